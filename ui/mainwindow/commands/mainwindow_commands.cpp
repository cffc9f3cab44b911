// The document and job-origin commands: the cut-selected and selection-
// origin switches, the job and edit origin choosers, the dock options and
// the four Dock commands, the unit button and the recent-font timer.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/units.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/projectdocument.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QTimer>

#include <cmath>

namespace {

constexpr int kAbsoluteCoords = 2; // the Start-from mode that ignores the selection's origin

void markModifiedWhen(bool preference)
{
    if (ProjectDocument *doc = appState().document; doc && preference)
        doc->modified = true;
}

} // namespace

void MainWindow::on_cbCutSelected_clicked(bool checked)
{
    ProjectDocument *doc = appState().document;
    if (doc)
        doc->optimizeSettings.cutSelected = checked;
    if (!checked || startFromMode() == kAbsoluteCoords) {
        ui->cbSelectionOrigin->setEnabled(false);
        ui->cbSelectionOrigin->setChecked(false);
        if (doc)
            doc->optimizeSettings.useSelectedOrigin = false;
    } else {
        ui->cbSelectionOrigin->setEnabled(true);
    }
    if (const AppPrefs *prefs = appState().prefs)
        markModifiedWhen(prefs->saveSelectionPrefsToProject);
    LaserEvent::send(RepaintCanvas);
}

void MainWindow::on_cbSelectionOrigin_clicked(bool checked)
{
    if (ProjectDocument *doc = appState().document)
        doc->optimizeSettings.useSelectedOrigin = checked;
    if (const AppPrefs *prefs = appState().prefs)
        markModifiedWhen(prefs->saveSelectionPrefsToProject);
    LaserEvent::send(RepaintCanvas);
}

void MainWindow::on_JobOriginChanged(ALIGN_H hAlign, ALIGN_V vAlign)
{
    ProjectDocument *doc = appState().document;
    if (m_updateGuard || !doc)
        return;
    // The document's anchors are the job's; the preferences and the device
    // keep them for the next document.
    AppPrefs *prefs = appState().prefs;
    setAnchorH(doc->optimizeSettings, hAlign, prefs);
    setAnchorV(doc->optimizeSettings, vAlign, prefs);
    if (prefs)
        markModifiedWhen(prefs->saveJobOriginPrefsToProject);
    LaserEvent::send(RepaintCanvas);
    updateWindowTitle(false);
}

void MainWindow::on_EditOriginChanged(ALIGN_H hAlign, ALIGN_V vAlign)
{
    const AppPrefs *prefs = appState().prefs;
    if (m_selection.shapes.isEmpty() || !prefs || !m_positionControl)
        return;
    const Point2 p = prefs->anchorPoint(boundsOfShapes(m_selection.shapes), hAlign, vAlign);
    const float factor = appState().deviceUnits.lengthFactor;
    m_positionControl->setValue(p.x * factor, 0);
    m_positionControl->setValue(p.y * factor, 1);
}

void MainWindow::DockMoveAsGroup_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->dockMoveAsGroup = checked;
}

void MainWindow::DockLockInner_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->dockLockInner = checked;
}

void MainWindow::DockPadding_Clicked(const QString &value)
{
    Q_UNUSED(value) // the entry's own value is read, in millimetres
    AppPrefs *prefs = appState().prefs;
    if (m_updateGuard || !prefs || !m_dockPadding)
        return;
    const float padding = m_dockPadding->valueInUnits(0, false);
    if (std::fabs(padding - prefs->dockPadding) >= kDockPaddingStep)
        prefs->dockPadding = padding;
}

void MainWindow::dockSelection(DockCommand command)
{
    if (!editCommandsAllowed())
        return;
    const AppPrefs &prefs = *appState().prefs;
    // The view shows a mirrored axis reversed, so the sides the user means
    // swap with it.
    if (prefs.mirrorX && (command == DockCommand::Left || command == DockCommand::Right))
        command = command == DockCommand::Left ? DockCommand::Right : DockCommand::Left;
    if (prefs.mirrorY && (command == DockCommand::Up || command == DockCommand::Down))
        command = command == DockCommand::Up ? DockCommand::Down : DockCommand::Up;
    dockShapes(m_selection.shapes, dockCommandDirection(command, prefs), prefs);
}

void MainWindow::on_actionDock_Left_triggered()
{
    dockSelection(DockCommand::Left);
}

void MainWindow::on_actionDock_Right_triggered()
{
    dockSelection(DockCommand::Right);
}

void MainWindow::on_actionDock_Up_triggered()
{
    dockSelection(DockCommand::Up);
}

void MainWindow::on_actionDock_Down_triggered()
{
    dockSelection(DockCommand::Down);
}

void MainWindow::pbUnits_clicked(bool checked)
{
    Q_UNUSED(checked)
    QTimer::singleShot(kSwitchUnitsDelayMs, this, &MainWindow::SwitchUnits);
}

int MainWindow::switchedUnitMode(int mode)
{
    switch (mode) {
    case 0:
        return 4; // mm/s speeds kept, lengths in inches
    case 1:
        return 5;
    case 3:
    case 5:
        return 1; // per-minute speeds go back to millimetres per minute
    default:
        return 0;
    }
}

void MainWindow::SwitchUnits()
{
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    if (!prefs)
        return;
    // The support height is kept in millimetres before its box changes unit.
    if (state.uiUnits.lengthFactor > 0.0f)
        prefs->setSupportHeight(float(ui->sbSupportHeight->value()) / state.uiUnits.lengthFactor);
    const int mode = switchedUnitMode(prefs->defaultUnits());
    state.deviceUnits.setMode(mode);
    prefs->setDefaultUnits(mode);
    applyUnitsToUi();
    LaserEvent::send(RepaintCanvas);
}

void MainWindow::recent_font_timer()
{
    if (m_recentFontTimer)
        m_recentFontTimer->stop();
    if (!m_recentFont.family.isEmpty() && appState().prefs)
        appState().prefs->addRecentFont(m_recentFont);
}
