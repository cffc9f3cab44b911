// Device activation: the old protocol and connection go, the device's own
// are made and set up, and the window shows only what that controller can
// do. Simple mode hides the advanced parts and forces the safe choices.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connectionsetup.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/layerlistcommands.h"
#include "ui/mainwindow/startup/windowgeometry.h"
#include "ui/quicklayersettings.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

namespace {

void showEnabled(QWidget *widget, bool on)
{
    widget->setVisible(on);
    widget->setEnabled(on);
}

void showEnabled(QAction *action, bool on)
{
    action->setVisible(on);
    action->setEnabled(on);
}

// actionAlignment_Tools goes before actionAlign_Centers (or before the Align
// submenu, where the menu holds that instead), once.
void insertAlignmentTools(QWidget *widget, QAction *tools, QAction *centers, QAction *alignMenu)
{
    const QList<QAction *> actions = widget->actions();
    if (actions.contains(tools))
        return;
    QAction *before = actions.contains(centers) ? centers : actions.contains(alignMenu) ? alignMenu : nullptr;
    widget->insertAction(before, tools);
}

} // namespace

// The commands that only a card machine or the Orvix head answer; on any
// other device their keys and entries would do nothing, so they are off.
void MainWindow::enableFamilyCommands(const QString &typeName)
{
    const bool card = typeName == QLatin1String("Faelite 2 / Core") || typeName == QLatin1String("Faelite Pro");
    for (QAction *a : {ui->actionTest_Fire_Faelite, ui->actionEdit_Calibration_Value, ui->actionUpload_new_Firmware})
        a->setEnabled(card);
    ui->actionOrvix_Device_Information->setEnabled(typeName == QLatin1String("Orvix"));
}

void MainWindow::hideMachineControls()
{
    if (MoveLaserWidget *jog = m_moveDock ? m_moveDock->moveWidget() : nullptr) {
        for (QWidget *w : {static_cast<QWidget *>(jog->pbSetOrigin), static_cast<QWidget *>(jog->pbClearOrigin),
                           static_cast<QWidget *>(jog->pbFocusZ), static_cast<QWidget *>(jog->cbJogContinuous)})
            w->hide();
        jog->reloadSavedPositions();
    }
    ui->pbFocus->hide();
    for (QAction *a : {ui->actionMachine_Settings, ui->actionRotary_Setup, ui->menuFaelite2->menuAction(),
                       ui->menuFaelite_Pro->menuAction(), ui->menuOrvix->menuAction(), ui->actionGet_Controller_Info})
        a->setVisible(false);
    enableFamilyCommands(QString());
    for (QWidget *w : {static_cast<QWidget *>(ui->lblMaterialHeight), static_cast<QWidget *>(ui->sbMaterialHeight),
                       static_cast<QWidget *>(ui->lblSupportHeight), static_cast<QWidget *>(ui->sbSupportHeight),
                       static_cast<QWidget *>(ui->pbGotoUserOrigin), static_cast<QWidget *>(ui->lblQPulseWidth),
                       static_cast<QWidget *>(ui->sbQPulseWidth), static_cast<QWidget *>(ui->lblFrequency),
                       static_cast<QWidget *>(ui->sbFrequency), static_cast<QWidget *>(ui->rbLaser1),
                       static_cast<QWidget *>(ui->rbLaser2), static_cast<QWidget *>(ui->cbLaserEnabled),
                       static_cast<QWidget *>(m_redLight)})
        w->hide();
    showEnabled(m_consoleDock, false);
    showEnabled(m_macroDock, false);
    m_laserFilesDock->hide();
}

void MainWindow::refreshDeviceLayerColumns()
{
    const Protocol *protocol = appState().protocol;
    const bool nonGalvo = !(protocol && protocol->isGalvo());
    m_layerCommands->nonGalvoDevice = nonGalvo;
    m_quickSettings->nonGalvoDevice = nonGalvo;
    // Also shows or hides the list's Air column.
    m_quickSettings->updateDeviceLayerControls();
}

void MainWindow::applyDeviceCapabilities(LaserDevice *device, const QString &port, bool connectNow)
{
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    // 1.
    disconnectProtocol();
    ui->pbRescan->hide();

    // 2.
    if (!device) {
        fillStartFromCombo();
        hideMachineControls();
        m_nonGalvo = true;
        refreshDeviceLayerColumns();
        return;
    }
    // The buttons are the new device's before anything can click them: a
    // click runs the current device's macro of the button's index.
    if (m_macroDock)
        m_macroDock->refresh();

    // 3-4.
    applyDockVisibility();
    Protocol *protocol = ProtocolDescriptor::createProtocol(device->name);
    Connection *connection = nullptr;
    if (protocol) {
        protocol->msgCallback = this;
        protocol->setDevice(device);
        device->protocolFlag = protocol->consoleMode() == 1;
        device->protocolIsGalvo = protocol->isGalvo();
        // Also the network rows of the set-up: ports and host by type.
        connection = createDeviceConnection(*protocol, *device);
    }
    if (!protocol || !connection) {
        delete connection;
        delete protocol;
        QCoreApplication::processEvents();
        return;
    }
    state.protocol = m_ownProtocol = protocol;
    state.connection = m_ownConnection = connection;
    const bool galvo = protocol->isGalvo();
    const bool simple = prefs && prefs->simpleMode;
    const QString name = protocol->name();

    // 5.
    const Point2 bed(device->width, device->height);
    const Point2 areaBefore = state.workspace.activeSize;
    state.workspace.setAlternateAreaSize(bed);
    state.workspace.setBedSize(bed);
    // A bed of another size (the first device of a fresh start among them,
    // whose page was fitted while it had no size) is shown whole, so the bed
    // is in view and imports land on it.
    if (state.workspace.activeSize.x != areaBefore.x || state.workspace.activeSize.y != areaBefore.y)
        on_actionZoom_to_Page_triggered();
    if (prefs) {
        prefs->mirrorX = device->mirrorX;
        prefs->mirrorY = device->mirrorY;
        if (state.uiUnits.mode != prefs->units())
            state.uiUnits.setMode(prefs->units());
        if (state.deviceUnits.mode != prefs->defaultUnits())
            state.deviceUnits.setMode(prefs->defaultUnits());
    }
    applyUnitsToUi();

    // 6.
    ui->menuFaelite2->menuAction()->setVisible(name == QLatin1String("Faelite 2 / Core"));
    ui->menuFaelite_Pro->menuAction()->setVisible(name == QLatin1String("Faelite Pro"));
    ui->menuOrvix->menuAction()->setVisible(name == QLatin1String("Orvix"));
    enableFamilyCommands(name);

    // 7.
    ui->actionMachine_Settings->setVisible(protocol->supportsMachineSettings());
    ui->actionRotary_Setup->setVisible(protocol->supportsRotary());
    ui->cbRotaryEnabled->setVisible(showRotaryOnMain());
    ui->cbCylCorEnabled->setVisible(showCylinderCorrectionOnMain());
    ui->actionFeeder_Setup->setVisible(protocol->supportsFeeder());
    ui->lsLaserStatus->setAutoFeed(protocol->supportsFeeder() && settingBool(*device, "Feeder_Enable", false));
    MoveLaserWidget *jog = m_moveDock->moveWidget();
    jog->pbSetOrigin->setVisible(protocol->supportsUserOrigin() && !simple);
    jog->pbClearOrigin->setVisible(protocol->supportsUserOrigin() && !simple);
    jog->pbSetFinishPos->setVisible(protocol->supportsUserFinish() && !simple);
    jog->pbFocusZ->setVisible(protocol->supportsFocusZ());
    ui->pbFocus->setCheckable(false);
    showEnabled(ui->pbFocus, name == QLatin1String("Orvix") && protocol->supportsFocusZ());
    ui->lblMinPower->setEnabled(protocol->supportsMinPower());
    ui->sbMinPower->setEnabled(protocol->supportsMinPower());
    const bool zEnabled = settingBool(*device, "EnableZ", false) && protocol->hasZAxis() &&
                          !(protocol->supportsZOffsets() && settingBool(*device, "RelativeZOnly", false));
    ui->lblMaterialHeight->setVisible(protocol->supportsMaterialHeight() && zEnabled);
    ui->sbMaterialHeight->setVisible(protocol->supportsMaterialHeight() && zEnabled);
    ui->lblSupportHeight->setVisible(protocol->supportsFocusHeight());
    ui->sbSupportHeight->setVisible(protocol->supportsFocusHeight());
    ui->lblSupportHeight->setToolTip(name == QLatin1String("SnapMaker") ? tr("Height used for laser focusing")
                                                                         : QString());
    ui->pbGotoUserOrigin->setVisible(protocol->supportsUserOriginQuery() && !simple);
    ui->actionGet_Controller_Info->setVisible(protocol->supportsControllerInfo());
    showEnabled(m_consoleDock, protocol->supportsConsole());
    showEnabled(m_macroDock, protocol->supportsConsole());
    ui->actionFocus_Test->setVisible(protocol->hasZAxis());
    ui->pbOFrame->setVisible(protocol->supportsRubberBandFrame() && !protocol->hidesRubberBandFrame());

    // 8.
    ui->menuPrint_and_Cut->setEnabled(!galvo);
    ui->actionCenter_Finder->setVisible(!galvo);
    ui->actionInterval_Test->setVisible(!galvo);
    showEnabled(ui->actionRepeat_Marking, galvo);
    ui->lblMaxPower->setEnabled(!galvo || protocol->supportsPowerField());
    ui->sbMaxPower->setEnabled(!galvo || protocol->supportsPowerField());
    if (galvo) {
        m_quickSettings->setFrequencyRange(device);
        ui->lblFrequency->show();
        ui->sbFrequency->show();
        const bool pulse = protocol->supportsQPulseWidth();
        if (pulse)
            m_quickSettings->setPulseWidthRange(protocol->hasFinePulseWidth());
        ui->lblQPulseWidth->setVisible(pulse);
        ui->sbQPulseWidth->setVisible(pulse);
        m_redLight->setVisible(settingInt(*device, "RedLightPortBit", -1) >= 0);
        {
            const QSignalBlocker blocker(m_redLight);
            m_redLight->setChecked(settingBool(*device, "RedLightAlways", false));
        }
        if (protocol->hasFocusMode()) {
            ui->pbFocus->setCheckable(true);
            showEnabled(ui->pbFocus, true);
        }
    } else {
        for (QWidget *w : {static_cast<QWidget *>(ui->lblFrequency), static_cast<QWidget *>(ui->sbFrequency),
                           static_cast<QWidget *>(ui->lblQPulseWidth), static_cast<QWidget *>(ui->sbQPulseWidth),
                           static_cast<QWidget *>(m_redLight)})
            w->hide();
    }

    // 9.
    const bool machineFiles = protocol->supportsMachineFiles();
    const bool sendFiles = protocol->supportsControllerFiles();
    const bool faelitePro = name == QLatin1String("Faelite Pro");
    setMachineFileTexts();
    ui->pbSaveToUFile->setVisible(machineFiles);
    ui->actionSave_cut_file->setVisible(machineFiles);
    ui->pbRunFile->setVisible(machineFiles);
    ui->pbSendFile->setVisible(sendFiles);
    ui->pbSendFile->setEnabled(sendFiles && machineFiles);
    ui->pbStart->setVisible(!(sendFiles && (faelitePro || settingBool(*device, "DisableStart", false))));
    if (faelitePro) {
        ui->pbSendFile->setText(tr("Queue", "Send the file and Queue it for execution"));
        ui->pbRunFile->setText(tr("Queue GCode"));
    } else {
        ui->pbSendFile->setText(tr("Send"));
    }
    m_laserFilesDock->setEnabled(sendFiles);
    m_laserFilesDock->setAvailable(sendFiles);

    // 10.
    const bool fire = protocol->supportsFire();
    bool fireEnabled = false;
    if (fire) {
        fireEnabled = settingBool(*device, "LaserFire_Enable", false);
        jog->setFirePower(settingFloat(*device, "LaserFire_Power", 0.0f));
        m_frameWithLaser = settingBool(*device, "LaserFrame_Enable", false);
    }
    jog->lblPower->setVisible(fireEnabled);
    jog->sbFirePower->setVisible(fireEnabled);
    jog->pbFire->setVisible(fireEnabled);
    bool continuous = protocol->supportsContinuousJog();
    if (protocol->consoleMode() == 1)
        continuous = continuous && protocol->jogsByJCommand() && settingBool(*device, "EnableGrblJCommand", false);
    jog->cbJogContinuous->setVisible(continuous);
    jog->cbJogContinuous->setChecked(continuous && device->jogContinuous);
    jog->updateJogButtons(jog->cbJogContinuous->isChecked());
    loadFromDevice(state.toolModel.settings(), device);
    // The list of the device now in force: an entry of the one before
    // would move the head to another device's position.
    jog->reloadSavedPositions();
    m_moveDock->setEnabled(!galvo);

    // 11. The network rows were set when the connection was made.
    if (connection->connectionType() == 4)
        ui->pbRescan->show();
    if (!port.isEmpty()) {
        if (auto *serial = qobject_cast<Connection_Serial *>(connection))
            serial->setAllowedDevices(port);
        else if (auto *cdm = qobject_cast<Connection_CDM *>(connection))
            cdm->setAllowedDevices(port);
        else if (auto *usb = qobject_cast<Connection_LibUSB *>(connection))
            usb->deviceSelector = port;
    }

    // 12.
    if (connectNow) {
        protocol->setConnection(connection);
        // The port settles; the window keeps drawing meanwhile.
        QPointer<Protocol> alive(protocol);
        QEventLoop settle;
        QTimer::singleShot(kConnectSettleMs, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
        // Another activation may have replaced the pair while we waited.
        if (!alive || state.protocol != protocol)
            return;
        if (protocol->init()) {
            applyRotaryState(true);
            m_machineConnected = true;
        }
    }

    // 13.
    const bool twoLasers = protocol->laserCount() >= 2 && protocol->laserOutputMode() == 3;
    ui->rbLaser1->setChecked(true);
    ui->rbLaser1->setVisible(twoLasers);
    ui->rbLaser2->setVisible(twoLasers);
    if (!twoLasers)
        ui->cbLaserEnabled->setChecked(true);
    ui->cbLaserEnabled->setVisible(twoLasers);

    // 14.
    fillStartFromCombo();
    if (galvo) {
        if (!m_galvoTimerId)
            m_galvoTimerId = startTimer(kGalvoPollMs, Qt::CoarseTimer);
        m_nonGalvo = false;
    } else {
        m_nonGalvo = true;
    }
    ui->actionCylinderProject->setVisible(galvo);

    // 15.
    refreshDeviceLayerColumns();
    if (m_cameraDock)
        m_cameraDock->applyDeviceCameraDefaults();
    if (m_cutLibraryDock) {
        m_cutLibraryDock->populateLibraryChoice();
        if (!device->lastDevLibraryPath.isEmpty())
            m_cutLibraryDock->openLibrary(device->lastDevLibraryPath);
        else
            m_cutLibraryDock->unloadLibrary(false);
    }

    // 16.
    applySimpleMode(simple);
    if (ProjectDocument *document = state.document) {
        // The project's or the user's origin goes with it to this device; a
        // document without one takes this device's.
        OptimizeSettings &settings = document->optimizeSettings;
        if (settings.ownAnchors) {
            setAnchorH(settings, anchorH(settings), prefs);
            setAnchorV(settings, anchorV(settings), prefs);
        } else if (prefs) {
            takeDefaultAnchors(settings, *prefs);
        }
    }
    fillStartFromCombo();
    m_laserFilesDock->refreshList();
    m_laserFilesDock->updateStartCaption();
    updateModeIndicator();
    LaserEvent::send(RepaintCanvas);
    LaserEvent::send(LayersChanged);
}

void MainWindow::applySimpleMode(bool simple)
{
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    const Protocol *protocol = state.protocol;
    const bool galvo = protocol && protocol->isGalvo();

    // 1.
    const bool faelite = protocol && protocol->name().startsWith(QLatin1String("Faelite"));
    const bool keepStartFrom = !((simple && faelite) || galvo);
    if (galvo)
        setStartFromMode(2, false);

    // 2.
    for (QCheckBox *toggle : {m_showMove, m_showScale, m_showRotate, m_showShear}) {
        if (!toggle)
            continue;
        toggle->setVisible(!simple);
        if (simple && !toggle->isChecked())
            toggle->click();
    }

    // 3.
    if (simple) {
        if (prefs)
            prefs->optimizeCuts = true;
        ui->cbCutSelected->setChecked(false);
        ui->pbShowLaserPos->setChecked(false);
        if (!keepStartFrom)
            setStartFromMode(2, false);
    }
    for (QAction *a : {ui->actionUnion, ui->actionSubtract, ui->actionIntersection})
        a->setVisible(!simple);
    const QList<QAction *> alignActions{ui->actionAlign_Centers, ui->actionAlign_Top,
                                        ui->actionAlign_Bottom, ui->actionAlign_Left,
                                        ui->actionAlign_Right, ui->actionAlign_Horizontal_Centers,
                                        ui->actionAlign_Vertical_Centers, ui->actionAlign_Horizontally,
                                        ui->actionAlign_Vertically};
    QAction *alignMenu = ui->menuAlign->menuAction();
    for (QWidget *place : {static_cast<QWidget *>(ui->tbArrangeLong), static_cast<QWidget *>(ui->tbArrangement),
                           static_cast<QWidget *>(ui->menuAlignArrange)}) {
        if (simple)
            insertAlignmentTools(place, ui->actionAlignment_Tools, ui->actionAlign_Centers, alignMenu);
        else
            place->removeAction(ui->actionAlignment_Tools);
    }
    for (QAction *a : alignActions)
        a->setVisible(!simple);
    alignMenu->setVisible(!simple);

    // 4.
    ui->cbRotaryEnabled->setVisible(showRotaryOnMain());
    ui->cbCylCorEnabled->setVisible(showCylinderCorrectionOnMain());

    // 5.
    for (QWidget *w : {static_cast<QWidget *>(ui->cbCutSelected), static_cast<QWidget *>(ui->cbSelectionOrigin),
                       static_cast<QWidget *>(ui->pbShowLaserPos), static_cast<QWidget *>(ui->pbOptimizationSettings)})
        w->setVisible(!simple);
    if (!simple && state.document) {
        const OptimizeSettings &settings = state.document->optimizeSettings;
        const QSignalBlocker blockCut(ui->cbCutSelected);
        const QSignalBlocker blockOrigin(ui->cbSelectionOrigin);
        ui->cbCutSelected->setChecked(settings.cutSelected);
        ui->cbSelectionOrigin->setEnabled(settings.cutSelected && startFromMode() != 2);
        ui->cbSelectionOrigin->setChecked(settings.cutSelected && settings.useSelectedOrigin);
    }

    // 6.
    for (QWidget *w : {static_cast<QWidget *>(ui->lblStartPos), static_cast<QWidget *>(ui->cbCutOrigin),
                       static_cast<QWidget *>(ui->lblJobOrigin), static_cast<QWidget *>(ui->owJobOrigin)})
        w->setVisible(keepStartFrom);
    ui->pbGotoUserOrigin->setVisible(protocol && protocol->supportsUserOriginQuery() && keepStartFrom);

    // 7.
    const bool communicates = protocol && protocol->allowsCommunication();
    const bool machineFiles = protocol && protocol->supportsMachineFiles();
    const bool sendFiles = protocol && protocol->supportsControllerFiles();
    ui->pbRunFile->setVisible(!simple && machineFiles && communicates);
    ui->pbRunFile->setEnabled(machineFiles && communicates);
    showEnabled(ui->pbSaveToUFile, machineFiles);
    showEnabled(ui->pbSendFile, sendFiles);

    // 8.
    const bool communicatingNonGalvo = communicates && !galvo;
    showEnabled(m_moveDock, communicatingNonGalvo);
    for (QWidget *w : {static_cast<QWidget *>(ui->pbOFrame), static_cast<QWidget *>(ui->pbShowLaserPos),
                       static_cast<QWidget *>(ui->pbFrame), static_cast<QWidget *>(ui->pbPause),
                       static_cast<QWidget *>(ui->pbStop)})
        showEnabled(w, communicates);
    if (simple)
        ui->pbShowLaserPos->hide();
    if (protocol && !(protocol->supportsRubberBandFrame() && !protocol->hidesRubberBandFrame()))
        ui->pbOFrame->hide();
    if (m_cameraDock)
        m_cameraDock->setEnabled(communicates);
    ui->actionCamera_Calibrate->setEnabled(communicates);
    ui->actionCamera_Calibrate_Alignment->setEnabled(communicates);
    showEnabled(ui->menuMove_Laser_to_Selection->menuAction(), communicatingNonGalvo);
    for (QAction *a : ui->menuMove_Laser_to_Selection->actions())
        showEnabled(a, communicatingNonGalvo);
    showEnabled(ui->actionMove_to_Laser_Position, communicatingNonGalvo);
    showEnabled(ui->menuPrint_and_Cut->menuAction(), communicatingNonGalvo);
    showEnabled(ui->actionPrint_and_Cut, communicatingNonGalvo);
    showEnabled(ui->actionCenter_Finder, communicatingNonGalvo);
    showEnabled(ui->actionRepeat_Marking, galvo);
    showEnabled(ui->menuCalibrate_Galvo_Lens->menuAction(), galvo);
    showEnabled(ui->actionPosition_Laser, communicatingNonGalvo);
    ui->lsLaserStatus->setVisible(communicates);

    // 9.
    const LaserDevice *device = state.device;
    const bool startHidden = sendFiles && ((protocol && protocol->name() == QLatin1String("Faelite Pro")) ||
                                           (device && settingBool(*device, "DisableStart", false)));
    ui->pbStart->setVisible(communicates && !startHidden);

    // 10.
    ui->actionStart_Points->setVisible(!simple);
    ui->pbHome->setVisible(keepStartFrom && communicates);
    ui->pbHomeAlternate->setVisible(!keepStartFrom && !galvo);
    ui->cbSelectionOrigin->setVisible(keepStartFrom && !simple);

    // 11.
    for (QAction *a : {ui->actionMirror_Across_Line, ui->actionDistribute_Vertically,
                       ui->actionDistribute_Horizontally, ui->actionDistribute_Vertical_Spaced,
                       ui->actionDistribute_Vertical_Centered, ui->actionDistribute_Horizontal_Spaced,
                       ui->actionDistribute_Horizontal_Centered, ui->actionAddTabs})
        a->setVisible(!simple);

    // 12.
    ui->dwLaser->setMinimumHeight(simple ? kSimpleLaserDockHeight : kLaserDockHeight);
}

void MainWindow::setCameraCaptureEnabled(bool enabled)
{
    ui->actionCapture_Camera_Image->setEnabled(enabled);
}

void MainWindow::setRotaryOutputMirror(bool mirror)
{
    m_outputTransform = Matrix2::identity;
    ui->lsLaserStatus->setMirrorOutput(mirror);
    if (mirror && ui->actionAlign_Output_to_Targets->isChecked())
        ui->actionAlign_Output_to_Targets->setChecked(false);
    if (mirror) {
        // Y flipped about the bed: scale (1, -1), then up by the bed height.
        const float height = appState().workspace.bedSize.y;
        m_outputTransform = Matrix2(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, height);
    }
}

void MainWindow::setConsoleFlag(bool on)
{
    if (Protocol *protocol = appState().protocol)
        protocol->setConsoleEcho(on);
}
