// Print and cut: recording and clearing the two registration targets, the
// two ways of applying the alignment, and opening the print-and-cut wizard
// and the centre finder, which stay open while the user jogs.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "geometry/printcut/printcutregistration.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/helpers/centerfinderdialog.h"
#include "ui/dialogs/job/pncdialog.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"

#include "ui_mainwindow.h"

// ---- the targets ----

namespace {

// The one selected shape a target is set on; null, after the warning for
// several, when there is none.
Shape *targetShape(const QList<Shape *> &selected, QWidget *parent)
{
    if (selected.size() > 1)
        showAlertWarning(MainWindow::tr("Print and Cut"),
                         MainWindow::tr("Must only have one shape selected. Please group multiple shapes to use "
                                        "as a target"),
                         false, false, parent);
    return selected.size() == 1 ? selected.first() : nullptr;
}

} // namespace

void MainWindow::setFirstTargetPosition()
{
    // The registration keeps the shape: never a tool's preview copy.
    PrintCutRegistration *registration = editCommandsAllowed() ? printCutRegistration() : nullptr;
    Shape *shape = registration ? targetShape(m_selection.shapes, this) : nullptr;
    if (!shape)
        return;
    registration->setFirstTarget(shape, appState().protocol);
    ui->actionSet_First_Target_Position->setChecked(registration->firstValid);
    if (!registration->firstValid)
        showAlertCritical(tr("Communication failed"), tr("Unable to query the current position of the laser"),
                          false, false, this);
    updatePrintAndCutAlignment();
}

void MainWindow::on_actionSet_Second_Target_Position_triggered()
{
    PrintCutRegistration *registration = editCommandsAllowed() ? printCutRegistration() : nullptr;
    Shape *shape = registration ? targetShape(m_selection.shapes, this) : nullptr;
    if (!shape)
        return;
    registration->setSecondTarget(shape, appState().protocol);
    if (!registration->secondValid) {
        QString text;
        if (shape == registration->firstShape)
            text = tr("You need to select a different target for the second position");
        else if (registration->firstActual.x == registration->secondActual.x
                 && registration->firstActual.y == registration->secondActual.y)
            text = tr("You must move the laser to the location of the second target");
        else
            text = tr("Insufficient separation between targets");
        showAlertCritical(tr("Target Set Failed"), text, false, false, this);
    }
    ui->actionSet_Second_Target_Position->setChecked(registration->secondValid);
    updatePrintAndCutAlignment();
}

void MainWindow::on_actionReset_Print_Cut_triggered()
{
    if (mainWindowObject() != this)
        return;
    if (PrintCutRegistration *registration = printCutRegistration())
        registration->reset();
    ui->actionSet_First_Target_Position->setChecked(false);
    ui->actionSet_Second_Target_Position->setChecked(false);
    updatePrintAndCutAlignment();
    updateModeIndicator();
    LaserEvent::send(RepaintCanvas);
}

// ---- the alignment ----

namespace {

bool bothTargetsValid()
{
    const PrintCutRegistration *registration = printCutRegistration();
    return registration && registration->firstValid && registration->secondValid;
}

} // namespace

void MainWindow::applyAlignmentChoice(bool scaled)
{
    QAction *chosen = scaled ? ui->actionAlign_Output_to_Targets : ui->actionAlign_Output_to_Targets_no_scaling;
    QAction *other = scaled ? ui->actionAlign_Output_to_Targets_no_scaling : ui->actionAlign_Output_to_Targets;
    if (!bothTargetsValid()) {
        // The menu toggled the mark before the slot ran; without both targets
        // no alignment is in force, so both stay off.
        chosen->setChecked(false);
        other->setChecked(false);
        return;
    }
    chosen->setChecked(true);
    other->setChecked(false);
    (scaled ? printCutRegistration()->alignScaled : printCutRegistration()->alignUnscaled) = true;
    updatePrintAndCutAlignment();
    updateModeIndicator();
}

// The operations set both marks themselves, so the menu's new check state is
// not needed.
void MainWindow::alignOutputToTargets(bool)
{
    applyAlignmentChoice(true);
}

void MainWindow::alignOutputToTargetsUnscaled(bool)
{
    applyAlignmentChoice(false);
}

// ---- the wizard and the centre finder ----

bool MainWindow::openTargetDialog(QDialog *dialog, void (MainWindow::*closed)(int))
{
    stopAutoSaveTimer();
    toolToRestore = m_toolId;
    selectTool(ToolSelection);
    if (m_canvas && m_canvas->tool)
        m_canvas->tool->interactive = false;
    if (m_canvas)
        m_canvas->viewLocked = true;
    if (m_moveDock) {
        m_moveDock->show();
        m_moveDock->raise();
    }
    QList<QWidget *> keep{centralWidget()};
    if (m_moveDock)
        keep << m_moveDock;
    return showModelessDialog(dialog, keep, [this, closed](int result) { (this->*closed)(result); });
}

// Both openers refuse before anything changes while another modeless
// dialog is open: its close must find the tool, the timer and the flags as
// it left them.
void MainWindow::on_actionPnCWizard_triggered()
{
    if (modelessDialog)
        return;
    auto dialog = makeDialog<PnCDialog>(this);
    PnCDialogCallbacks callbacks;
    callbacks.setFirstTarget = [this] { setFirstTargetPosition(); };
    callbacks.setSecondTarget = [this] { on_actionSet_Second_Target_Position_triggered(); };
    callbacks.reset = [this] { on_actionReset_Print_Cut_triggered(); };
    callbacks.alignScaled = [this] { alignOutputToTargets(true); };
    callbacks.alignUnscaled = [this] { alignOutputToTargetsUnscaled(true); };
    dialog->setCallbacks(std::move(callbacks));
    openTargetDialog(dialog.release(), &MainWindow::actionPnCWizard_closed);
}

void MainWindow::on_actionCenter_Finder_triggered()
{
    if (modelessDialog)
        return;
    auto dialog = makeDialog<CenterFinderDialog>(this, appState().protocol);
    openTargetDialog(dialog.release(), &MainWindow::actionCenter_Finder_closed);
}
