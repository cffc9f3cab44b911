// The commands that open another subsystem's dialog: what each is given,
// what it refuses without, and what the window refreshes once it closes;
// and the side-panel toggle.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/devicelayers.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/camera/camerachooser.h"
#include "ui/dialogs/camera/cameratypechooser.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/devicesettings/devicesettingsdialog.h"
#include "ui/dialogs/devicesettings/feederoptions.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/testpatterns/focustest.h"
#include "ui/dialogs/testpatterns/intervaltest.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/dialogs/helpers/booleanalignhelpers.h"
#include "ui/dialogs/helpers/closeshapeswidget.h"
#include "ui/dialogs/job/optimizationsettingsdialog2.h"
#include "ui/dialogs/machinesettings/machinesettings.h"
#include "ui/dialogs/project/notesdialog.h"
#include "ui/dialogs/properties/optimizeshapesdialog.h"
#include "ui/dialogs/properties/numericentrydialog.h"
#include "ui/dialogs/settings/settingsdialog.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/help/eulaviewer.h"
#include "ui/hotkeys/hotkeyeditor.h"
#include "ui/layerlistpanel.h"
#include "ui/quicklayersettings.h"
#include "ui/text/qtextoptions.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "ui/wizards/camera/cameracalibrationwizard.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"
#include "ui/wizards/camera/lenscalibrationwizard.h"

#include "ui_mainwindow.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QToolBar>

#include <array>
#include <memory>

namespace {

// The Device Settings refusal of a window without a device.
void warnNoDeviceConfigured(QWidget *parent)
{
    // MainWindow::tr is spelled out because a free function has no tr() of its own; the texts stay
    // in the window's translation context.
    showAlertWarning(MainWindow::tr("No device configured"),
                     MainWindow::tr("You have not selected a device from the devices list"), false, false, parent);
}

bool isFaeliteCardMachine(const Protocol *protocol)
{
    // A null protocol answers false, so after a true answer the caller may use the pointer without
    // a check of its own, as the lens calibration does before it sends its move.
    if (!protocol)
        return false;
    const QString name = protocol->name();
    // The whole name has to match, case included. A protocol whose name() changes without these
    // strings changing too would no longer get the move ahead of the lens wizard.
    return name == QLatin1String("Faelite 2 / Core") || name == QLatin1String("Faelite Pro");
}

// The three Material Test layers: made on the first test, kept for the run.
std::array<std::unique_ptr<CutSetting>, 3> &materialLayers()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // layers survive the window. The three pointers stay null until the Material Test action fills
    // them.
    static std::array<std::unique_ptr<CutSetting>, 3> layers;
    return layers;
}

// "Auto-save paused while open".
template <class Dialog>
int execWithoutAutoSave(MainWindow &window, Dialog &dialog)
{
    // The timer is stopped for the modal run only and started again whatever the result, so a
    // cancelled dialog resumes auto-save as well.
    window.stopAutoSaveTimer();
    const int result = execDialog(dialog);
    window.startAutoSaveTimer();
    return result;
}

} // namespace

// ---- the application settings ----

void MainWindow::on_actionSettingsMenu_triggered()
{
    ShowSettingsDialog();
}

void MainWindow::on_actionSettingsTool_triggered()
{
    ShowSettingsDialog();
}

// Works by comparison: the preferences that need a follow-up are copied before the dialog runs and
// checked against the live ones afterwards. The dialog's result is not looked at, so the steps
// below it run after a cancel too. A new preference with a costly follow-up needs its own copy up
// here.
void MainWindow::ShowSettingsDialog()
{
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    if (!prefs)
        return;
    // A factor of zero or less is replaced by 1, which keeps the division on the next line
    // defined.
    const float factor = state.uiUnits.lengthFactor > 0.0f ? state.uiUnits.lengthFactor : 1.0f;
    // The box shows the height in display units, and those may change in the dialog, so the value
    // is held in millimetres meanwhile. With 2 in the box and a factor of 0.5 this is 4 mm; if the
    // factor is 1 afterwards, the box is set to 4.
    const double supportMm = ui->sbSupportHeight->value() / double(factor);
    const bool simpleMode = prefs->simpleMode;
    const bool defaultCapture = prefs->useDefaultCameraCapture;
    const bool paletteLabels = prefs->showPaletteLabels;
    const QString fontName = prefs->defaultFontName;
    const float fontHeight = prefs->defaultFontHeight;
    // A lambda, because the preference that counts depends on highDpi at the moment of the call.
    // Switching highDpi therefore counts as a font change when the two stored sizes differ, even
    // if neither was edited.
    const auto fontSize = [prefs] { return prefs->highDpi ? prefs->displayFontOffsetHDPI : prefs->displayFontHeight; };
    const float oldFontSize = fontSize();

    {
        auto dialog = makeDialog<SettingsDialog>(nullptr);
        // The dialog is made without a parent, so the window's style sheet would not reach it by
        // inheritance and is handed over.
        dialog->setStyleSheet(styleSheet());
        execDialog(*dialog);
    }

    // The units are applied before lengthFactor is read again further down; the two height boxes
    // are refilled with that later reading.
    state.deviceUnits.setMode(prefs->defaultUnits());
    applyUnitsToUi();
    if (fontSize() != oldFontSize)
        applyFontSize(fontSize());
    LaserEvent::send(ViewChanged);
    LaserEvent::send(DeviceChanged);
    // A changed "AutoSaveSeconds" takes effect.
    stopAutoSaveTimer();
    startAutoSaveTimer();
    // The two arrange toolbars stand in for each other: one is visible in simple mode, the other
    // outside it. Both are switched together, and only when the mode really changed.
    if (prefs->simpleMode != simpleMode) {
        ui->tbArrangeLong->setVisible(!prefs->simpleMode);
        ui->tbArrangement->setVisible(prefs->simpleMode);
        applySimpleMode(prefs->simpleMode);
    }
    if (prefs->useDefaultCameraCapture != defaultCapture)
        showAlertInformation(tr("Camera system change"),
                             tr("The camera system change will not take effect until you restart %1")
                                 .arg(QStringLiteral("Vantor")),
                             false, false, this);
    if (prefs->showPaletteLabels != paletteLabels)
        buildPaletteIcons(state, ui->tbCutPalette->actions(), font(), prefs->showPaletteLabels);
    // Applied without a comparison, since either the size or highDpi, which picks between the two
    // sizes, may have changed.
    setToolButtonSize(prefs->highDpi ? prefs->toolButtonSizeHDPI : prefs->toolButtonSize);
    // The next text is made with the new defaults; a text the bar shows
    // keeps its own values.
    applyTextDefaults(prefs->defaultFontName != fontName, prefs->defaultFontHeight != fontHeight);
    ui->cbRotaryEnabled->setVisible(showRotaryOnMain());
    ui->cbCylCorEnabled->setVisible(showCylinderCorrectionOnMain());

    const float newFactor = state.uiUnits.lengthFactor;
    // setValue() emits valueChanged just as typing does, so the guard is up while the window fills
    // the boxes itself. The earlier value is put back instead of false, which keeps an outer guard
    // in force if this runs inside one.
    const bool guard = m_updateGuard;
    m_updateGuard = true;
    ui->sbSupportHeight->setValue(supportMm * double(newFactor));
    const ProjectDocument *document = state.document;
    // The document's height is scaled by the same factor as the support height; without a document
    // the box shows 0.
    ui->sbMaterialHeight->setValue(document ? double(document->materialHeight) * double(newFactor) : 0.0);
    m_updateGuard = guard;

    // With NoFocus neither Tab nor a click gives the button the keyboard focus, so a press of the
    // space bar meant for something else cannot trigger it.
    ui->pbStart->setFocusPolicy(prefs->noStartKeyboardFocus ? Qt::NoFocus : Qt::StrongFocus);
}

// ---- the device ----

void MainWindow::on_actionDevice_Settings_triggered()
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol) {
        showAlertWarning(tr("No device selected"), tr("You cannot change device settings without a device selected"),
                         false, false, this);
        return;
    }
    LaserDevice *device = state.device;
    AppPrefs *prefs = state.prefs;
    // Carries size and mirroring from the device to the workspace and the preferences; without a
    // device it does nothing. A device of 300 by 200 sets the alternate area to 300 by 200, and on
    // a galvo the bed size as well. It captures by reference and is called only after the dialog
    // was accepted.
    const auto copyDevice = [&] {
        if (!device)
            return;
        const Point2 bed(device->width, device->height);
        state.workspace.setAlternateAreaSize(bed);
        if (protocol->isGalvo())
            state.workspace.setBedSize(bed);
        if (prefs) {
            prefs->mirrorX = device->mirrorX;
            prefs->mirrorY = device->mirrorY;
        }
    };

    if (protocol->isGalvo()) {
        auto dialog = makeDialog<DeviceSettingsDialog_Galvo>(this);
        dialog->device = device;
        dialog->protocol = protocol;
        // A cancel leaves the galvo branch at once, with no notices sent. The other branch sends
        // its notices after a cancel too.
        if (execDialog(*dialog) != QDialog::Accepted)
            return;
        copyDevice();
        LaserEvent::send(DeviceChanged);
        LaserEvent::send(RepaintCanvas);
        m_quickSettings->setFrequencyRange(device);
        protocol->loadDeviceSettings();
        // Missing preferences count as simple mode being off.
        applySimpleMode(prefs && prefs->simpleMode);
        return;
    }

    auto dialog = makeDialog<DeviceSettingsDialog>(this);
    dialog->device = device;
    dialog->protocol = protocol;
    if (execDialog(*dialog) == QDialog::Accepted) {
        copyDevice();
        // Both flags start as false, so without a device the Z axis counts as unusable and the
        // material height is hidden.
        bool enableZ = false;
        bool relativeZOnly = false;
        if (device) {
            device->getSettingBool("EnableZ", enableZ);
            device->getSettingBool("RelativeZOnly", relativeZOnly);
        }
        // Z has to be switched on and present, and a protocol that supports Z offsets must not be
        // limited to relative moves. With EnableZ and RelativeZOnly both true, a protocol with
        // offsets gives false, while one without offsets ignores RelativeZOnly and gives true.
        const bool zUsable = enableZ && protocol->hasZAxis() && !(protocol->supportsZOffsets() && relativeZOnly);
        const bool showMaterial = protocol->supportsMaterialHeight() && zUsable;
        // Label and box are switched together, so the label never stands alone.
        ui->lblMaterialHeight->setVisible(showMaterial);
        ui->sbMaterialHeight->setVisible(showMaterial);
        loadFromDevice(state.toolModel.settings(), device);
        protocol->loadDeviceSettings();
        applyLaserFireSettings(device);
    }
    // Outside the accepted branch on purpose of order: the notices go out last, when workspace,
    // tool settings and protocol already hold the new values.
    LaserEvent::send(DeviceChanged);
    LaserEvent::send(RepaintCanvas);
    LaserEvent::send(ToolSettingsChanged);
}

void MainWindow::on_pbDevices_clicked()
{
    // The check comes first, so while a job holds the device list nothing is stored and no dialog
    // opens.
    if (deviceListHeldByJob())
        return;
    // The layers are stored ahead of the dialog, so whatever is done to the device list there
    // finds them already put away.
    storeLayersInDevice(true);
    auto dialog = makeDialog<DevicesDialog>(this, false);
    execDialog(*dialog);
}

void MainWindow::on_actionDevice_Management_triggered()
{
    // Goes through the button's slot to get the same job check and the same storing of the layers.
    on_pbDevices_clicked();
}

void MainWindow::on_pbOptimizationSettings_clicked()
{
    auto dialog = makeDialog<OptimizationSettingsDialog2>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionMachine_Settings_triggered()
{
    auto dialog = makeDialog<MachineSettings>(this, appState().protocol);
    execDialog(*dialog);
}

void MainWindow::on_actionFeeder_Setup_triggered()
{
    auto dialog = makeDialog<FeederOptions>(this, appState().protocol, appState().device);
    execDialog(*dialog);
}

void MainWindow::on_actionRotary_Setup_triggered()
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol) {
        warnNoDeviceConfigured(this);
        return;
    }
    // The two kinds of machine have separate dialog classes. Both take device and protocol through
    // fields, which must be set before the dialog is run.
    if (protocol->isGalvo()) {
        auto dialog = makeDialog<RotarySetupDialog_Galvo>(this);
        dialog->device = state.device;
        dialog->protocol = protocol;
        execDialog(*dialog);
    } else {
        auto dialog = makeDialog<RotarySetupDialog>(this);
        dialog->device = state.device;
        dialog->protocol = protocol;
        execDialog(*dialog);
    }
    // The result is not looked at: the rotary state and the mode indicator are brought up to date
    // after a cancel as well.
    applyRotaryState(true);
    updateModeIndicator();
}

void MainWindow::on_actionCylinderProject_triggered()
{
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        warnNoDeviceConfigured(this);
        return;
    }
    // A protocol without this feature ends the command silently; only a missing protocol gets the
    // warning.
    if (!protocol->supportsCylinderCorrection())
        return;
    auto dialog = makeDialog<ProjectionSetupDialog>(this, protocol);
    // The dialog's own fields hold the values throughout: the protocol fills them here, the user
    // edits them, and they go back to the protocol only on acceptance. The order of the five
    // arguments must match the call that writes them back.
    protocol->cylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter, dialog->focus, dialog->convex);
    if (execDialog(*dialog) == QDialog::Accepted) {
        protocol->setCylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter, dialog->focus,
                                        dialog->convex);
        // Only switching the correction on can clash with another mode; switching it off leaves
        // the others as they are.
        if (dialog->enabled)
            disableConflictingModes(kKeepCylinderCorrection);
    }
    updateModeIndicator();
}

// ---- cameras ----

bool MainWindow::cameraChosen()
{
    // A true answer also promises that m_cameraDock is not null; the wizard slots use the dock
    // without testing it again. Without a dock the refusal is silent, as there is no panel to
    // point the user to.
    if (!m_cameraDock)
        return false;
    if (m_cameraDock->cameraAvailable())
        return true;
    showAlertWarning(tr("Choose Camera First"),
                     tr("Select a camera in the Camera Control window before running any wizards"), false, false,
                     this);
    // show() brings back a closed dock, and raise() puts it in front when it shares a tab group;
    // one without the other could leave it out of sight.
    m_cameraDock->show();
    m_cameraDock->raise();
    return false;
}

QList<QAction *> MainWindow::cameraActions()
{
    return {ui->actionCamera_Chooser, ui->actionCamera_Calibrate_Lens, ui->actionCamera_Calibrate,
            ui->actionCamera_Calibrate_Alignment};
}

void MainWindow::on_actionCamera_Chooser_triggered()
{
    auto dialog = makeDialog<CameraChooser>(this, appState().device);
    execDialog(*dialog);
}

void MainWindow::on_actionCamera_Calibrate_Lens_triggered()
{
    if (!cameraChosen())
        return;
    auto dialog = makeDialog<CameraCalibrationWizard>(this, appState().device, m_cameraDock->selectedCameraId());
    execDialog(*dialog);
}

void MainWindow::on_actionCamera_Calibrate_Alignment_triggered()
{
    if (!cameraChosen())
        return;
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    const QString cameraId = m_cameraDock->selectedCameraId();
    // On a galvo this default stands and the question is skipped. Any other protocol, and also no
    // protocol at all, leads to the chooser, and cancelling that ends the command.
    int choice = CameraTypeChooser::BedCamera;
    if (!protocol || !protocol->isGalvo()) {
        auto chooser = makeDialog<CameraTypeChooser>(this);
        if (execDialog(*chooser) != QDialog::Accepted)
            return;
        choice = chooser->choice();
    }
    if (choice == CameraTypeChooser::BedCamera) {
        auto wizard = makeDialog<CameraAlignmentWizard>(this, state.device, protocol, cameraId);
        execDialog(*wizard);
    } else if (choice == CameraTypeChooser::HeadCamera) {
        auto wizard = makeDialog<HeadCameraAlignmentWizard>(this, state.device, cameraId);
        execDialog(*wizard);
        // Runs whether the head camera wizard was finished or cancelled; the bed camera branch
        // leaves the dock alone.
        m_cameraDock->resetForDevice();
    }
}

void MainWindow::on_actionCamera_Calibrate_triggered()
{
    if (!cameraChosen())
        return;
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    // The card machines park the head out of the camera's view first.
    if (isFaeliteCardMachine(protocol))
        protocol->sendCommand(kFaeliteLensClearMove, false);
    auto lens = makeDialog<LensCalibrationWizard>(this, m_cameraDock->selectedCameraId(), state.device, protocol);
    execDialog(*lens);
    // The wizard's own answer decides, not the result of running it, so closing it without asking
    // for alignment ends here.
    if (!lens->continueToAlignment())
        return;
    // The camera id comes from the lens wizard this time, not from the dock, so the alignment
    // works on the camera the lens wizard names.
    auto wizard = makeDialog<CameraAlignmentWizard>(this, state.device, protocol, lens->alignmentCameraId());
    execDialog(*wizard);
}

// ---- bundles, notes and the small dialogs ----

void MainWindow::on_actionExport_Bundle_triggered()
{
    auto dialog = makeDialog<BundleExportDialog>(this, false);
    execDialog(*dialog);
}

void MainWindow::on_actionExport_Vendor_Bundle_triggered()
{
    // The flag is the only difference from the plain export above: both use one dialog class.
    auto dialog = makeDialog<BundleExportDialog>(this, true);
    execDialog(*dialog);
}

void MainWindow::on_actionImport_Bundle_triggered()
{
    int filterIndex = 0;
    // The suffixes are filled in after translation, so a translated text cannot alter them; the
    // pattern ends up as (*.vtzip *.vtvendor). It is a single filter, which is why the index
    // starts at 0.
    const QStringList filters{
        tr("%1 Bundle (*.%2 *.%3)").arg(QStringLiteral("Vantor"), QStringLiteral("vtzip"), QStringLiteral("vtvendor"))};
    const QStringList paths = openExternalFileDialog(this, tr("Import Bundle"), filters, filterIndex,
                                                     defaultDocumentsFolder(), FileDialogOpenFile, QString(),
                                                     QString());
    // An empty list and an empty first path both count as a cancel. Only the first path is used.
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    openBundleImportDialog(paths.first(), this, false);
}

void MainWindow::on_action_ShowNotes_triggered()
{
    auto dialog = makeDialog<NotesDialog>(this, appState().document);
    execDialog(*dialog);
}

void MainWindow::on_actionEdit_Hotkeys_triggered()
{
    auto dialog = makeDialog<HotKeyEditor>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionEnd_User_License_Agreement_triggered()
{
    auto dialog = makeDialog<EULAViewer>(this);
    execDialog(*dialog);
}

void MainWindow::on_actionTest_QNumEntry_triggered()
{
    auto dialog = makeDialog<NumericEntryDialog>(nullptr);
    execDialog(*dialog);
}

void MainWindow::on_actionPrint_and_Cut_triggered()
{
    on_actionPnCWizard_triggered();
    // Refreshed here after the wizard's slot returns, whatever the user did in it.
    updateModeIndicator();
}

// ---- test runs ----

void MainWindow::on_actionFocus_Test_triggered()
{
    auto dialog = makeDialog<FocusTest>(this, appState().protocol, appState().device);
    execDialog(*dialog);
}

void MainWindow::on_actionInterval_Test_triggered()
{
    auto dialog = makeDialog<IntervalTest>(this, appState().device);
    execWithoutAutoSave(*this, *dialog);
}

void MainWindow::on_actionLens_Correction_Test_triggered()
{
    auto dialog = makeDialog<GalvoCorrectionTest>(this);
    execDialog(*dialog);
}

// Gives bare pointers in the order of the store, which keeps ownership: callers must not delete
// them. Before the first Material Test the list is empty, afterwards it has three entries.
QList<CutSetting *> MainWindow::materialTestLayers()
{
    QList<CutSetting *> out;
    for (const auto &layer : materialLayers()) {
        if (layer)
            out << layer.get();
    }
    return out;
}

void MainWindow::on_actionMaterial_Test_triggered()
{
    auto &layers = materialLayers();
    // The first slot speaks for all three, because they are filled together in one pass. Later
    // tests skip this block and so find the layers as the last test left them.
    if (!layers[0]) {
        for (int i = 0; i < 3; ++i) {
            const CutSetting *palette = defaultCutSettingForLayer(i, false);
            // Each layer is a copy of the default setting for its index, so edits made in the test
            // do not reach the palette. Where there is no default, a plain CutSetting takes its
            // place and the slot is still filled.
            auto layer = palette ? std::make_unique<CutSetting>(*palette) : std::make_unique<CutSetting>();
            // The palette's entries go with the window that made them; these
            // layers outlive it, so each keeps a copy of its own.
            if (layer->paletteEntry && !layer->paletteEntry->owned) {
                auto *entry = new LayerPaletteEntry(*layer->paletteEntry);
                // Marked as owned before the layer receives it, so the entry never sits in the
                // layer looking like a borrowed one.
                entry->owned = true;
                layer->setPaletteEntry(entry);
            }
            layers[size_t(i)] = std::move(layer);
        }
        // The count is tested first because subLayer(0) needs at least one sub-layer. As part of
        // the first-time setup this does not overwrite a type chosen in a later test.
        if (layers[2]->subLayerCount() > 0)
            layers[2]->subLayer(0).type = CutType_Line;
    }
    // The user's settings stay from one test to the next; a library link
    // never does.
    for (const auto &layer : layers) {
        // Cleared at each start, not just at creation, since a link may have come with the copied
        // setting or been made during an earlier test. Setting the pointer to null only drops the
        // reference; nothing is deleted here.
        layer->linkPath.clear();
        layer->linkDirty = true;
        layer->linkedEntry = nullptr;
    }
    auto dialog = makeDialog<MaterialTest>(this, appState().protocol, materialTestLayers(),
                                             static_cast<CanvasHost *>(this));
    execDialog(*dialog);
}

// ---- design helpers ----

void MainWindow::on_actionAlignment_Tools_triggered()
{
    // A disabled action emits no triggered signal, so this matters when the slot is called
    // directly by other code.
    if (!ui->actionAlignment_Tools->isEnabled())
        return;
    // The window is passed twice: as a pointer for the parent and as a reference for the helper to
    // work on.
    auto dialog = makeDialog<AlignToolsHelper>(this, *this);
    execWithoutAutoSave(*this, *dialog);
}

void MainWindow::on_actionBoolean_Tools_triggered()
{
    if (!ui->actionBoolean_Tools->isEnabled())
        return;
    auto dialog = makeDialog<BooleanHelper>(this, *this);
    execWithoutAutoSave(*this, *dialog);
}

void MainWindow::on_actionClose_selected_shapes_with_tolerance_triggered()
{
    auto dialog = makeDialog<CloseShapesWidget>(this, *this);
    execWithoutAutoSave(*this, *dialog);
}

void MainWindow::on_actionOptimize_selected_shapes_triggered()
{
    // Pauses auto-save by hand instead of through the helper, because the tool change and its
    // reversal have to fall inside the pause too.
    stopAutoSaveTimer();
    const int remembered = m_canvas->toolId;
    // Set on the canvas directly and not through selectTool(), so m_toolId and the tool buttons
    // keep showing the user's tool while the dialog is open. The remembered id has to be read
    // before this call replaces it.
    m_canvas->setTool(ToolNodeHighlight);
    {
        auto dialog = makeDialog<OptimizeShapesDialog>(this);
        execDialog(*dialog);
    }
    m_canvas->setTool(remembered);
    startAutoSaveTimer();
}

// ---- side panels ----

QList<QWidget *> MainWindow::sidePanels() const
{
    QList<QWidget *> panels;
    // Docks that were not created are null and get dropped, so callers can use each pointer in the
    // list directly. A new side panel has to be added here to take part in the toggle.
    for (QWidget *panel : std::initializer_list<QWidget *>{
             m_moveDock, m_consoleDock, m_laserFilesDock, m_macroDock, m_variableTextDock, m_shapePropertiesDock,
             m_cameraDock, m_artBrowser, m_cutLibraryDock, ui->dwLaser, ui->dwCuts}) {
        if (panel)
            panels << panel;
    }
    return panels;
}

void MainWindow::on_actionToggle_Side_Panels_triggered()
{
    // The current state is the argument: true brings the panels back, false hides them.
    toggleSidePanels(m_panelsHidden);
}

void MainWindow::toggleSidePanels(bool panelsHidden)
{
    if (panelsHidden) {
        for (QWidget *panel : std::as_const(m_hiddenPanels))
            panel->show();
        // Emptied because the hiding branch adds to the list without clearing it; entries left
        // over would be shown again next time.
        m_hiddenPanels.clear();
        m_panelsHidden = false;
        return;
    }
    // The panels in front go first, so showing them again brings the same
    // tab of each tab group to the front.
    for (QWidget *panel : sidePanels()) {
        // A panel the user had closed is not recorded, so it stays closed when the others return.
        if (panel->isHidden())
            continue;
        // An empty visible region means the panel is open but out of sight, as behind another tab.
        // Take three open panels, the first behind a tab and the other two in front: the list
        // grows from first to second, first and then to third, second, first.
        if (panel->visibleRegion().isEmpty())
            m_hiddenPanels.append(panel);
        else
            m_hiddenPanels.prepend(panel);
    }
    // Hiding waits until the list is complete: hiding a front tab uncovers the one behind it,
    // which would then be sorted as a front panel.
    for (QWidget *panel : std::as_const(m_hiddenPanels))
        panel->hide();
    m_panelsHidden = true;
}
