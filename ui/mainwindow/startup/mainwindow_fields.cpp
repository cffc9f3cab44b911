// The window's number fields kept in step with the two unit sets, the
// selection and the preferences, and the window's own settings stored on
// the way out.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/devicelayers.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting_fields.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/quicklayersettings.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Part of the height fields: a shown value this close counts as equal.
constexpr double kHeightTolerance = 0.0001;

// Sets a box only when it differs by more than the tolerance, so that a
// refresh of an unchanged value emits no change signal.
void setIfApart(QDoubleSpinBox *box, double value)
{
    if (box && std::fabs(box->value() - value) > kHeightTolerance)
        box->setValue(value);
}

// A tool bar shows a widget by its action (at its next layout, which would
// undo a change of the widget alone); the widget follows at once.
void setToolBarWidgetVisible(QToolBar *bar, QWidget *widget, bool visible)
{
    if (!widget)
        return;
    for (QAction *action : bar ? bar->actions() : QList<QAction *>()) {
        if (bar->widgetForAction(action) == widget)
            action->setVisible(visible);
    }
    widget->setVisible(visible);
}

} // namespace

void MainWindow::refreshMovePanelUnits()
{
    if (m_moveDock && m_moveDock->moveWidget())
        m_moveDock->moveWidget()->updateUnits();
}

bool MainWindow::holdLayerFieldGuard()
{
    if (!m_quickSettings || m_quickSettings->updatingMainControls)
        return false;
    m_quickSettings->updatingMainControls = true;
    return true;
}

void MainWindow::releaseLayerFieldGuard(bool held)
{
    if (held && m_quickSettings)
        m_quickSettings->updatingMainControls = false;
}

void MainWindow::syncHeightFields()
{
    const AppState &state = appState();
    if (!state.prefs)
        return;
    // The box handlers would write the refreshed (rounded) values back into
    // the preferences and the document's undo history.
    const bool held = holdLayerFieldGuard();
    const double factor = state.uiUnits.lengthFactor;
    setIfApart(ui->sbSupportHeight, state.prefs->supportHeight() * factor);
    setIfApart(ui->sbMaterialHeight, state.document ? state.document->materialHeight * factor : 0.0);
    releaseLayerFieldGuard(held);
}

double MainWindow::supportHeightBox() const
{
    return ui->sbSupportHeight->value();
}

void MainWindow::setSupportHeightBox(double shown)
{
    // The box's own change handler stores it, as the user's edit would.
    ui->sbSupportHeight->setValue(shown);
}

void MainWindow::applyUnitsToUi()
{
    AppState &state = appState();
    const Units &uiUnits = state.uiUnits;
    const Units &deviceUnits = state.deviceUnits;
    const bool updateGuard = std::exchange(m_updateGuard, true);
    refreshMovePanelUnits();
    if (m_unitsButton)
        m_unitsButton->setText(deviceUnits.lengthAbbrev);
    const bool held = holdLayerFieldGuard();

    const CutFieldBounds speed = cutBoxBounds(CutEditor_LaserWindow, ui->sbSpeed->objectName());
    uiUnits.setupSpeedSpinBox(ui->sbSpeed, speed.low, speed.high, 5.0, 2);
    if (uiUnits.mode == 4 || uiUnits.mode == 5) {
        // Inch lengths with metric speeds: the interval stays metric.
        ui->sbInterval->setUnitMode(0);
        ui->lblInterval->setText(tr("Interval (mm)"));
    } else {
        ui->sbInterval->setUnitMode(uiUnits.mode >= 2 ? 1 : 0);
        ui->lblInterval->setText(tr("Interval (%1)").arg(uiUnits.lengthAbbrev));
    }
    uiUnits.setupLengthSpinBox(ui->sbSupportHeight, 0.0, 50.0, 0.1, 1);
    uiUnits.setupLengthSpinBox(ui->sbMaterialHeight, 0.0, 300.0, 0.1, 1);

    const bool inch = deviceUnits.mode > 1;
    if (m_radiusEntry)
        m_radiusEntry->setUnitMode(inch ? 1 : 0);
    if (m_dockPadding)
        m_dockPadding->setUnitMode(inch ? 1 : 0);
    if (m_positionControl)
        m_positionControl->setUnitMode(inch ? 1 : 0);
    if (m_sizeControl)
        m_sizeControl->setUnitMode(inch ? 1 : 0);
    if (m_textOptions)
        m_textOptions->updateUnits();

    ui->lblSpeed->setText(tr("Speed (%1)").arg(uiUnits.speedShortAbbrev));
    ui->lblSupportHeight->setText(supportHeightLabel());
    ui->lblMaterialHeight->setText(tr("Material (%1)").arg(uiUnits.lengthAbbrev));
    syncHeightFields();

    releaseLayerFieldGuard(held);
    m_updateGuard = updateGuard;

    if (m_layerList)
        m_layerList->rebuildLayerTree();
    if (m_quickSettings)
        m_quickSettings->RedrawQuickCutSettings();
    if (m_cutLibraryDock)
        m_cutLibraryDock->applyUnits();
    refreshMovePanelUnits();
    if (m_shapePropertiesDock)
        m_shapePropertiesDock->refresh();
}

void MainWindow::resetSelectionFields()
{
    // An empty selection keeps what the fields last showed, but not across
    // documents: the closed one's values describe nothing in the new one.
    if (m_positionControl)
        m_positionControl->setValues(0.0f, 0.0f, 0);
    if (m_sizeControl)
        m_sizeControl->setValues(0.0f, 0.0f, 0);
    if (m_scaleControl) {
        m_scaleControl->setValue(100.0f, 0);
        m_scaleControl->setValue(100.0f, 1);
    }
    if (m_rotateEdit)
        m_rotateEdit->setValue(0.0f);
}

void MainWindow::updateSelectionFields()
{
    const QList<Shape *> &shapes = m_selection.shapes;
    UITool *tool = m_canvas ? m_canvas->tool.get() : nullptr;
    const bool editsAllowed = !tool || tool->allowsEditCommands();

    if (m_textOptions) {
        if (!m_canvas || m_canvas->toolId == ToolText) {
            m_textOptions->setEnabled(true);
        } else {
            const bool allTexts = !shapes.isEmpty() && std::all_of(shapes.cbegin(), shapes.cend(), [](Shape *s) {
                return s->type() == ShapeType::Text;
            });
            if (allTexts && editsAllowed)
                m_textOptions->setTextShapes(shapes);
            else
                m_textOptions->setTextShape(nullptr, false);
        }
    }

    if (m_artBrowser)
        m_artBrowser->updateImportFromProject(!shapes.isEmpty());

    if (!shapes.isEmpty() && appState().prefs) {
        const Rect2 bounds = boundsOfShapes(shapes);
        if (m_sizeControl)
            m_sizeControl->setValues(bounds.width, bounds.height, 0);
        if (m_scaleControl) {
            m_scaleControl->setValue(100.0f, 0);
            m_scaleControl->setValue(100.0f, 1);
        }
        if (m_positionControl) {
            const Point2 anchor = editBarPivot(bounds);
            m_positionControl->setValues(anchor.x, anchor.y, 0);
        }
        if (m_rotateEdit)
            m_rotateEdit->setValue(0.0f);
    }

    const bool enable = !shapes.isEmpty() && editsAllowed;
    ui->actionLock_Aspect->setEnabled(enable);
    if (m_editOrigin)
        m_editOrigin->setEnabled(enable);
    ui->actionOptimize_selected_shapes->setEnabled(enable);
}

void MainWindow::storeUiSettings()
{
    AppState &state = appState();
    if (!state.prefs)
        return;
    AppPrefs &prefs = *state.prefs;
    storeLayersInDevice(false);
    prefs.setSupportHeight(float(ui->sbSupportHeight->value() / state.uiUnits.lengthFactor));
    if (m_positionControl)
        m_positionControl->setPostfix(state.deviceUnits.lengthAbbrev);
    if (m_sizeControl)
        m_sizeControl->setPostfix(state.deviceUnits.lengthAbbrev);
    prefs.lockAspect = ui->actionLock_Aspect->isChecked();
    if (m_editOrigin) {
        int h = 1;
        int v = 1;
        m_editOrigin->origin(h, v);
        prefs.anchorH = h;
        prefs.anchorV = v;
    }
    // Only once the browser has opened the stored libraries does the list
    // stand for them.
    if (m_artBrowser)
        saveArtLibraryList();
    QString reason;
    if (backupAndSavePreferences(&reason)) {
        m_prefsSaveFailure.clear();
        return;
    }
    // Every later save fails the same way until the cause is mended: said
    // once, not at each of them.
    if (reason.isEmpty())
        reason = tr("unknown reason");
    if (reason == m_prefsSaveFailure)
        return;
    m_prefsSaveFailure = reason;
    showAlertCritical(tr("Settings Not Saved"),
                      tr("Your settings could not be saved in %1:\n%2\n\nThe previous settings file stays as it "
                         "was; changes since then are lost when %3 closes unless a later save succeeds.")
                          .arg(QDir::toNativeSeparators(settingsFolder()), reason, productName()),
                      false, false, this);
}

void MainWindow::showFilletRadius(bool show)
{
    setToolBarWidgetVisible(ui->tbBoolTools, m_radiusLabel, show);
    setToolBarWidgetVisible(ui->tbBoolTools, m_radiusEntry, show);
}
