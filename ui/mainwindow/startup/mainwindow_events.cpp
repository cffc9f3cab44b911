// What the window does with the program's change events, with its own
// activation, with closing, and with locale and language changes.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/numberseparators.h"
#include "app/core/startupsettings.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/undo/undohooks.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/mainwindow/startup/windowgeometry.h"
#include "ui/quicklayersettings.h"
#include "ui/soundplayer.h"
#include "ui/text/qtextoptions.h"
#include "vision/cameracap.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QLocale>
#include <QMimeData>
#include <QSoundEffect>
#include <QStatusBar>

#include <cmath>

namespace {

// The tolerant form leaves the box alone for differences a user cannot see.
constexpr float kMaterialHeightTolerance = 0.00001f;
// A type nothing names any more; the cut library dock still hears of it.
constexpr int kForwardOnlyEvent = QEvent::User + 21;

// Reads as off without a device, and also when getSettingBool() returns false, whatever it left in
// the variable.
bool deviceSettingOn(const char *key)
{
    bool on = false;
    const LaserDevice *device = appState().device;
    return device && device->getSettingBool(key, on) && on;
}

} // namespace

// Raises the flag and nothing more; the callers refresh the title and start the auto-save timer
// themselves. Without a document it does nothing.
void MainWindow::markDocumentModified()
{
    if (ProjectDocument *document = appState().document)
        document->modified = true;
}

// The shared end of the shape edit events. It does not set the modified flag, so callers run
// markDocumentModified() first. The job buttons are refreshed when shapes come or go, not when
// existing ones are edited.
void MainWindow::modificationTail(bool updateJobButtons)
{
    updateWindowTitle(false);
    startAutoSaveTimer();
    if (updateJobButtons)
        updateOutputButtons();
    updateSelectionFields();
    revalidatePrintCut();
}

void MainWindow::revalidatePrintCut()
{
    // A target whose shape went or moved invalidates the registration.
    if (PrintCutRegistration *registration = printCutRegistration())
        registration->validate();
}

void MainWindow::showMaterialHeight(bool tolerant)
{
    const ProjectDocument *document = appState().document;
    // The document's height is turned into the user's length unit before comparing, because the
    // box holds the converted number. No document shows as 0.
    const double shown = document ? double(document->materialHeight) * appState().uiUnits.lengthFactor : 0.0;
    const double now = ui->sbMaterialHeight->value();
    // With 3.0 in the box and 3.000001 to show, the tolerant form leaves the box alone, since the
    // gap is below 0.00001; the exact form writes it.
    const bool differs = tolerant ? std::fabs(now - shown) > kMaterialHeightTolerance : now != shown;
    if (differs)
        ui->sbMaterialHeight->setValue(shown);
}

// Returns true when the event is one of the program's own, even if a missing canvas or dock left
// nothing to do. event() relies on this to choose between the cut library dock and Qt's default
// handling.
bool MainWindow::handleLaserEvent(QEvent *event)
{
    AppState &state = appState();
    // Switching on the int lets the labels be event numbers that QEvent::Type has no names for.
    switch (int(event->type())) {
    case RepaintCanvas:
    case ToolInputChanged:
        if (m_canvas)
            m_canvas->laserEvent(int(event->type()));
        break;
    case ShapesTransformed:
        if (m_canvas)
            m_canvas->laserEvent(ShapesTransformed);
        // Also here, not only after the edit that follows: a moved target
        // must not be framed against for a moment.
        revalidatePrintCut();
        break;
    case ViewChanged: {
        const Point2 &area = state.workspace.activeSize;
        // Centres on the middle of the work area at factor 1: an area of 400 by 300 gives the
        // point (200, 150).
        if (m_canvas)
            m_canvas->zoomAt(Point2(area.x / 2.0f, area.y / 2.0f), 1.0f);
        const bool smooth = state.prefs && state.prefs->antialiasing;
        const bool filled = state.prefs && state.prefs->filledView;
        // The two flags pick exactly one of the four actions: filled on with smoothing off checks
        // Filled_Coarse alone. Without preferences both count as off, which checks
        // Wireframe_Coarse.
        ui->actionView_Wireframe_Coarse->setChecked(!filled && !smooth);
        ui->actionView_Wireframe_Smooth->setChecked(!filled && smooth);
        ui->actionView_Filled_Coarse->setChecked(filled && !smooth);
        ui->actionView_Filled_Smooth->setChecked(filled && smooth);
        break;
    }
    case SingleInstanceChanged:
        // The settings dialog hands the new flag (a bool) with the event.
        if (auto *e = dynamic_cast<LaserEvent_Arg *>(event); e && e->arg)
            writeReuseSingleInstance(state.settingsFolder, *static_cast<const bool *>(e->arg));
        break;
    case DeviceChanged:
        applyUnitsToUi();
        storeUiSettings();
        updateWindowTitle(true);
        break;
    case UndoStackChanged:
        updateUndoRedoActions();
        break;
    case UndoPerformed:
        if (m_canvas)
            m_canvas->laserEvent(UndoPerformed);
        updateUndoRedoActions();
        revalidatePrintCut();
        break;
    case ProjectReplaced:
        // The targets' shapes may have gone with the old document.
        revalidatePrintCut();
        // And the history with it: Undo offers nothing of the old design.
        updateUndoRedoActions();
        if (m_canvas)
            m_canvas->update();
        updateWindowTitle(true);
        setDrawingActionsEnabled(state.document != nullptr);
        if (m_layerList)
            m_layerList->rebuildLayerTree();
        updateOutputButtons();
        if (m_variableTextDock)
            m_variableTextDock->refresh();
        showMaterialHeight(true);
        // Has to follow the rebuild above, which makes the rows of the new document. The other
        // refreshes in between do not depend on a chosen row here.
        if (m_layerList)
            m_layerList->selectFirstLayerRow();
        updateModeIndicator();
        // Needed because updateSelectionFields() leaves the numbers standing when the selection is
        // empty.
        resetSelectionFields();
        break;
    case ShapesAddedOrRemoved:
        markDocumentModified();
        modificationTail(true);
        break;
    case MaterialHeightChanged:
        // setValue() emits the box's change signal just as typing does, so the guard stays up
        // around both writes and comes down after either branch.
        m_updateGuard = true;
        if (!state.document) {
            ui->sbMaterialHeight->setValue(0.0);
        } else {
            markDocumentModified();
            showMaterialHeight(false);
            updateWindowTitle(false);
            startAutoSaveTimer();
        }
        m_updateGuard = false;
        break;
    case ShapesEdited:
        markDocumentModified();
        modificationTail(false);
        break;
    case TextOrLayerEdited:
        // Unlike the shape edit events, this one refreshes the views without marking the document
        // modified or starting auto-save.
        if (m_canvas)
            m_canvas->shapesChanged();
        updateActionStates();
        if (m_layerList)
            m_layerList->selectLayerOfSelection(currentSelection());
        updateSelectionFields();
        if (m_shapePropertiesDock)
            m_shapePropertiesDock->event(event);
        break;
    case ShapePropertiesChanged:
        markDocumentModified();
        updateWindowTitle(false);
        startAutoSaveTimer();
        updateSelectionFields();
        updateActionStates();
        if (m_canvas)
            m_canvas->shapesChanged();
        if (m_shapePropertiesDock)
            m_shapePropertiesDock->event(event);
        break;
    case LayersChanged:
        if (m_layerList)
            m_layerList->rebuildLayerTree();
        break;
    case LayerSelectionChanged: {
        // Null when there is no panel or no chosen row; enableLayerActions() then switches both
        // layer commands off.
        CutSetting *selected = m_layerList ? m_layerList->selectedCutSetting() : nullptr;
        if (m_layerList)
            m_layerList->refreshLayerRow(selected);
        enableLayerActions(selected);
        break;
    }
    case LayerSettingsChanged:
        // Not while the quick settings fill the layer editor themselves.
        if (m_layerList && !(m_quickSettings && m_quickSettings->intervalCommitting)) {
            // The argument is an untyped pointer that is cast without a check, so senders must
            // pass a CutSetting. An event that carries no argument refreshes no row.
            if (auto *e = dynamic_cast<LaserEvent_Arg *>(event))
                m_layerList->refreshLayerRow(static_cast<CutSetting *>(e->arg));
        }
        break;
    case LayerListSelectionChanged:
        // Choosing a row is the only way the two layer commands come back
        // once the action states switched them off.
        enableLayerActions(m_layerList ? m_layerList->selectedCutSetting() : nullptr);
        break;
    case kForwardOnlyEvent:
        break; // the cut library dock alone reacts
    case DeviceListChanged:
        reloadDeviceList(QString());
        break;
    case FocusCanvas:
        if (m_canvas)
            m_canvas->setFocus(Qt::OtherFocusReason);
        break;
    case TabsChanged:
        markDocumentModified();
        updateWindowTitle(true);
        startAutoSaveTimer();
        break;
    case SelectDefaultTool:
        selectTool(ToolSelection);
        break;
    case JobFinished:
        if (deviceSettingOn("PlayCompletionSound") && m_jobCompletedSound)
            playSound(*m_jobCompletedSound);
        break;
    case ViewSettingsChanged:
        storeUiSettings();
        break;
    case LaserPositioned:
        m_activityClock.restart();
        break;
    case PreferencesReloaded:
        // When the device cannot be released, the reloaded preferences are not applied and the
        // setup after them is skipped as well.
        if (!releaseDeviceForPreferences())
            break;
        applyPreferences(false);
        finishPreferencesSetup();
        break;
    case TransferFailed:
        if (m_transferErrorSound)
            playSound(*m_transferErrorSound);
        break;
    case FeederChanged: {
        // The feeder shows only when the protocol supports it and the device has it switched on;
        // with no protocol or no device it is off.
        const bool feeder = state.protocol && state.protocol->supportsFeeder() && deviceSettingOn("Feeder_Enable");
        ui->lsLaserStatus->setAutoFeed(feeder);
        break;
    }
    case CameraDefaultsChanged:
        if (m_cameraDock)
            m_cameraDock->applyDeviceCameraDefaults();
        break;
    case CameraSettingsChanged:
        if (m_cameraDock)
            m_cameraDock->CameraPreferencesChanged();
        break;
    case SelectLayerShapes:
        on_actionSelect_layer_vectors_triggered();
        break;
    case ReselectDevice:
        // Calls the handler directly, because a combo box emits no index change when its current
        // index stays the same.
        on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
        break;
    case ToolSettingsChanged:
        // The panel that changed its jog settings is the source: the others
        // follow it, and the device keeps the new values.
        if (auto *e = dynamic_cast<LaserEvent_Arg *>(event)) {
            state.toolModel.refreshControlWidgets(e->arg);
            if (state.device)
                storeToDevice(state.toolModel.settings(), state.device);
        }
        break;
    default:
        return false;
    }
    return true;
}

bool MainWindow::event(QEvent *event)
{
    // Activation is also Qt's own event, so it goes on to the base class whether or not the
    // clipboard was looked at. It does not reach the cut library dock.
    if (event->type() == QEvent::WindowActivate) {
        const AppPrefs *prefs = appState().prefs;
        if (prefs && prefs->useSystemClipboard)
            checkClipboardAndArt();
        return QMainWindow::event(event);
    }
    if (!handleLaserEvent(event))
        return QMainWindow::event(event);
    // The dock hears of an event after the window has acted on it, so it finds layer list, title
    // and actions already brought up to date. An event the window has no work for still gets here,
    // as long as handleLaserEvent() returns true.
    if (m_cutLibraryDock)
        m_cutLibraryDock->event(event);
    return true;
}

bool MainWindow::canPaste(const QMimeData *data)
{
    if (!data)
        return false;
    // Looks at the formats on offer and not at their content, so plain text of whatever kind is
    // enough to enable both paste actions.
    return data->hasImage() || data->hasFormat(QLatin1String(kShapeListMimeType)) || data->hasText()
           || data->hasFormat(QLatin1String(kSvgMimeType))
           || data->hasFormat(QLatin1String(kIllustratorMimeType));
}

void MainWindow::checkClipboardAndArt()
{
    // The clipboard owns this object and may replace it when its content changes, so the pointer
    // is used at once and not kept.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (debugLogFlag && data)
        qDebug() << "Clipboard data present:" << data->formats();
    const bool paste = canPaste(data);
    ui->actionPaste->setEnabled(paste);
    ui->actionPaste_in_place->setEnabled(paste);

    statusBar()->showMessage(tr("Checking for modified art libraries..."));
    // The test order matters: without an art browser the libraries are not checked or reloaded at
    // all.
    if (m_artBrowser && ArtLibrary::reloadChanged())
        m_artBrowser->refreshContent();
    statusBar()->clearMessage();
}

// Gives the outer frame's corner together with the inner client size. For a normal window with
// frame (100, 100, 816 x 639) and client (108, 131, 800 x 600), the offsets are -8 and -31 and the
// extras 16 and 39, so the result is position (100, 100) and size 800 x 600.
MainWindow::StoredPlacement MainWindow::storedPlacement(const QRect &frame, const QRect &client,
                                                        const QRect &normal, bool maximised)
{
    const int offsetX = frame.x() - client.x();
    const int offsetY = frame.y() - client.y();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    StoredPlacement p;
    p.maximised = maximised;
    const QRect &from = maximised ? normal : frame;
    // A maximised window's frame says nothing about where it returns to, so the position then
    // comes from the normal rectangle, shifted by the frame offset.
    p.x = maximised ? normal.left() + offsetX : frame.left();
    p.y = maximised ? normal.top() + offsetY : frame.top();
    p.width = from.width() - extraWidth;
    p.height = from.height() - extraHeight;
    return p;
}

void MainWindow::refuseClose(QCloseEvent *event)
{
    event->ignore();
    // closeEvent() raises this flag before it asks its questions, so a refusal has to lower it
    // again. The two refusals ahead of that point ignore the event directly.
    appState().closing = false;
}

// The order carries the rules: first the checks that can refuse without having changed anything,
// then the window state is noted, then the project and the library may still refuse, and only
// after that is the machine stopped and the camera closed.
void MainWindow::closeEvent(QCloseEvent *event)
{
    AppState &state = appState();
    const Protocol *protocol = state.protocol;
    // A transfer holds the machine (a card upload may start its job at its
    // end): the program does not end under it.
    if (protocol && protocol->isTransferring()) {
        showAlertWarning(tr("Transfer under way"),
                         tr("The machine is still taking a file.\nWait for the transfer to finish, then close."),
                         false, false, this);
        event->ignore();
        return;
    }
    // The question comes up only for a streamed job that is still running; a false answer keeps
    // the window open.
    if (protocol && protocol->isStreamed() && protocol->isBusy()
        && !showAlertWarning(tr("Confirm Close"),
                             tr("You are currently streaming to your device. Are you sure you want to close?"),
                             true, false, this)) {
        event->ignore();
        return;
    }
    if (modelessDialog) {
        modelessDialog->close();
        // Lets events the dialog's closing has queued run before the window state is read.
        QCoreApplication::processEvents();
    }
    // The side-panel toggle's hidden panels come back, so the stored state
    // has them.
    if (m_panelsHidden)
        toggleSidePanels(true);

    AppPrefs *prefs = state.prefs;
    // The 0 is the layout's version number; restoreState() accepts the data only when it is given
    // the same number.
    if (prefs)
        prefs->windowState = saveState(0);
    state.closing = true;
    if (prefs) {
        // Written to the preferences in memory before the questions below. If the close is refused
        // they stay there, and the next attempt overwrites them.
        const StoredPlacement p = storedPlacement(frameGeometry(), geometry(), normalGeometry(), isMaximized());
        prefs->windowPosX = float(p.x);
        prefs->windowPosY = float(p.y);
        prefs->windowSizeX = float(p.width);
        prefs->windowSizeY = float(p.height);
        prefs->windowIsMaximized = p.maximised;
    }

    if (!closeProject()) {
        refuseClose(event);
        return;
    }
    // Libraries kept for other devices after a failed save count too.
    if (m_cutLibraryDock &&
        !m_cutLibraryDock->askToSaveEdits(
            tr("Your cut settings library has been modified\n\nWould you like to save before closing?"), true)) {
        refuseClose(event);
        return;
    }

    // The close is certain now: a running job is stopped, not cut off, and
    // no laser stays on.
    stopMachineBeforeTeardown();
    // Unlike state.closing, this is set once nothing can refuse the close any more, so it is never
    // taken back here.
    m_closing = true;
    event->accept();
    // In Qt the children of a hidden window do not count as visible, so storing from a hidden
    // window could record docks as closed that the user had open.
    if (isVisible())
        storeDockVisibility();
    cameraCap().closeCamera();
}

QString MainWindow::languageCodeOfLocale(const QString &localeName)
{
    // Cuts at the last underscore: de_DE gives de, and zh_Hans_CN gives zh_Hans. A name without
    // one, such as C, gives an empty string.
    const qsizetype cut = localeName.lastIndexOf(QLatin1Char('_'));
    return cut < 0 ? QString() : localeName.left(cut);
}

void MainWindow::retranslateWindow()
{
    // Puts the form's own texts back, which overwrites those set at run time. The steps that fill
    // in headers, combo entries and unit labels therefore have to come after it.
    ui->retranslateUi(this);
    ui->tvCutSettings->setHeaderLabels(LayerListPanel::buildLayerHeaderLabels());
    fillStartFromCombo();
    if (m_recentMenu)
        m_recentMenu->setTitle(tr("&Recent Projects", "recent project files menu item name"));

    // Generic because the docks are of unrelated classes that share just the method's name; a dock
    // that was not made is skipped.
    auto retranslate = [](auto *dock) {
        if (dock)
            dock->retranslate();
    };
    retranslate(m_moveDock);
    retranslate(m_laserFilesDock);
    retranslate(m_consoleDock);
    retranslate(m_cameraDock);
    retranslate(m_variableTextDock);
    retranslate(m_shapePropertiesDock);
    retranslate(m_cutLibraryDock);
    retranslate(m_artBrowser);
    ui->lsLaserStatus->retranslate();
    retranslateDockOptions();

    retranslateEditBar();
    setMachineFileTexts();

    if (m_editOrigin)
        m_editOrigin->retranslate();
    if (m_textOptions)
        m_textOptions->retranslate();
    // Rebuilds labels that name a unit, such as the speed and material ones, which the form has
    // just reset.
    applyUnitsToUi();
    updateWindowTitle(true);
    // The form's texts came back with their default shortcuts.
    // Only once the registry holds this window's actions.
    if (hotkeyRegistry().actionByName(ui->action_New->objectName()) == ui->action_New)
        hotkeyRegistry().loadUserFile();
}

void MainWindow::changeEvent(QEvent *event)
{
    // A language or locale change can arrive before the form stands.
    if (!m_canvas) {
        // Without a canvas the event gets Qt's default handling alone, so neither the separators
        // nor the texts are touched.
        QMainWindow::changeEvent(event);
        return;
    }
    if (event->type() == QEvent::LocaleChange) {
        const QLocale system = QLocale::system();
        adoptNumberSeparators(system);
        // The texts are not redone in this branch: Qt sends LanguageChange when a translator is
        // installed or removed, and the branch below answers that.
        loadTranslations(languageCodeOfLocale(system.name()));
    } else if (event->type() == QEvent::LanguageChange) {
        retranslateWindow();
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::enableLayerActions(const CutSetting *selected)
{
    if (!m_layerCommands)
        return;
    // The pointer serves as the flag here: null disables both commands, and a layer enables them.
    m_layerCommands->actionSelect_layer_vectors->setEnabled(selected);
    m_layerCommands->actionFlash_layer_shapes->setEnabled(selected);
}
