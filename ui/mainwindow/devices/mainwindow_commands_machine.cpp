// The machine and device commands: the F-keys, focus and red light, the
// rotary and cylinder switches, the port list's popup, the default device,
// the bridge rescan, the controller's information and firmware, the galvo
// and device dialogs, homing, the menu forms of the Laser dock's buttons,
// jogging and the camera capture.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/devicesettings/orvixdeviceinfo.h"
#include "ui/wizards/network/bridgediscoverywizard.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/galvo/galvodialogs.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/faelite/faelite3wifiwizard.h"

#include "ui_mainwindow.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

bool galvoActive()
{
    const Protocol *protocol = appState().protocol;
    return protocol && protocol->isGalvo();
}

// A menu form of a Laser dock button runs only what the button offers now.
bool buttonOffered(const QPushButton *button)
{
    return !button->isHidden() && button->isEnabled();
}

void jog(float dx, float dy)
{
    if (Core_MachineControl *control = appState().machineControl)
        control->JogXY(dx, dy, true);
}

} // namespace

void MainWindow::f1_action_triggered()
{
    if (!galvoActive()) {
        help_action_triggered();
        return;
    }
    focusCanvasAndCommitEdits();
    frameGalvo();
}

void MainWindow::f2_action_triggered()
{
    if (galvoActive())
        on_pbStart_clicked();
}

void MainWindow::f3_action_triggered()
{
    on_actionDevice_Settings_triggered();
}

void MainWindow::f4_action_triggered()
{
    if (galvoActive())
        help_action_triggered();
}

void MainWindow::on_pbFocus_clicked(bool checked)
{
    Protocol *protocol = appState().protocol;
    if (protocol && protocol->isGalvo() && protocol->hasFocusMode())
        protocol->setFocusMode(checked);
}

void MainWindow::EnableRedLight_StateChanged(int newState)
{
    if (Protocol *protocol = appState().protocol)
        protocol->setRedLight(newState != 0);
}

void MainWindow::on_cbRotaryEnabled_stateChanged(int arg1)
{
    if (m_settingRotaryBox)
        return;
    AppState &state = appState();
    bool mirror = false;
    if (state.device)
        state.device->getSettingBool("mirrorRotaryOutput", mirror);
    bool on = arg1 != Qt::Unchecked;
    if (Protocol *protocol = state.protocol) {
        if (!protocol->setRotaryEnabled(on)) {
            on = !on;
            postMessage(tr("Rotary setting update failed"), 0);
        } else {
            postMessage(tr("Rotary setting update successful"), 0);
        }
    }
    {
        const QSignalBlocker blocker(ui->cbRotaryEnabled);
        ui->cbRotaryEnabled->setChecked(on);
    }
    if (on)
        disableConflictingModes(kKeepRotary);
    setRotaryOutputMirror(on && mirror);
    updateModeIndicator();
}

void MainWindow::on_cbCylCorEnabled_stateChanged(int arg1)
{
    Q_UNUSED(arg1) // the box's checked state is what counts
    const bool on = ui->cbCylCorEnabled->isChecked();
    if (Protocol *protocol = appState().protocol)
        protocol->setCylinderCorrectionEnabled(on);
    if (on)
        disableConflictingModes(kKeepCylinderCorrection);
    updateModeIndicator();
}

void MainWindow::on_cbSerialPort_popupShown()
{
    AppState &state = appState();
    if (state.protocol) {
        enumeratePorts();
        return;
    }
    if (!state.device)
        return;
    // Only for the list: the device's protocol stands in while the ports
    // are enumerated and goes again.
    std::unique_ptr<Protocol> temporary(ProtocolDescriptor::createProtocol(state.device->name));
    if (!temporary)
        return;
    temporary->setDevice(state.device);
    state.protocol = temporary.get();
    enumeratePorts();
    state.protocol = nullptr;
}

void MainWindow::on_cbDeviceList_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    AppPrefs *prefs = appState().prefs;
    const int index = ui->cbDeviceList->currentIndex();
    if (!prefs || prefs->defaultDevice == index)
        return;
    prefs->defaultDevice = index;
    if (m_statusLabel2)
        m_statusLabel2->setText(tr("Default device changed"));
}

void MainWindow::on_pbRescan_clicked()
{
    std::unique_ptr<BridgeDiscoveryWizard> wizard = makeDialog<BridgeDiscoveryWizard>(this);
    wizard->setScanOnly(true);
    if (execDialog(*wizard) != QDialog::Accepted)
        return;
    if (LaserDevice *device = appState().device; device && !wizard->address().isEmpty()) {
        device->info = wizard->address();
        on_cbDeviceList_currentIndexChanged(ui->cbDeviceList->currentIndex());
    }
}

void MainWindow::on_actionGet_Controller_Info_triggered()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsControllerInfo())
        return;
    QString text;
    if (!protocol->controllerInfo(text))
        text = tr("There was an error reading the status information from the controller.");
    showAlertCritical(tr("Controller Status Info"), text, false, false, this);
}

void MainWindow::on_actionShow_Installed_Firmware_triggered()
{
    if (m_consoleDock) {
        m_consoleDock->show();
        m_consoleDock->raise();
    }
    if (Protocol *protocol = appState().protocol)
        protocol->sendCommand("version", false);
}

void MainWindow::on_actionRepeat_Marking_triggered()
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol)
        return;
    bool rotary = false;
    if (protocol->rotaryEnabled(rotary) && rotary) {
        showAlertWarning(tr("Rotary mode enabled"),
                         tr("You currently have rotary mode enabled.\nPlease disable rotary mode to "
                            "use Repeat Marking."),
                         false, false, this);
        return;
    }
    std::unique_ptr<RepeatMarking_Galvo> dialog =
        makeDialog<RepeatMarking_Galvo>(this, protocol, state.device);
    execDialog(*dialog);
}

void MainWindow::on_action9_Point_Correction_triggered()
{
    std::unique_ptr<GalvoCorrectionWizard> wizard = makeDialog<GalvoCorrectionWizard>(this);
    execDialog(*wizard);
}

void MainWindow::on_actionConnect_to_WIFI_triggered()
{
    std::unique_ptr<Faelite3WifiWizard> wizard = makeDialog<Faelite3WifiWizard>(this);
    execDialog(*wizard);
}

void MainWindow::on_actionOrvix_Device_Information_triggered()
{
    // Only the Orvix protocol itself can answer the head's queries.
    auto *protocol = qobject_cast<Protocol_GRBL_Orvix *>(appState().protocol);
    if (!protocol)
        return;
    std::unique_ptr<OrvixDeviceInfo> dialog = makeDialog<OrvixDeviceInfo>(this);
    dialog->protocol = protocol;
    execDialog(*dialog);
}

void MainWindow::on_pbHome_clicked()
{
    if (Core_MachineControl *control = appState().machineControl)
        control->HomeXY_clicked();
}

void MainWindow::on_pbHomeAlternate_clicked()
{
    on_pbHome_clicked();
}

void MainWindow::on_actionHome_Laser_triggered()
{
    if (appState().protocol && !galvoActive())
        on_pbHome_clicked();
}

void MainWindow::on_pbGotoUserOrigin_clicked()
{
    if (Core_MachineControl *control = appState().machineControl)
        control->GoToUserOrigin();
}

void MainWindow::on_actionGo_to_User_Origin_triggered()
{
    if (buttonOffered(ui->pbGotoUserOrigin))
        on_pbGotoUserOrigin_clicked();
}

void MainWindow::on_actionFrame_Laser_triggered()
{
    if (buttonOffered(ui->pbFrame))
        on_pbFrame_clicked();
}

void MainWindow::on_actionRubber_Band_Frame_Laser_triggered()
{
    if (buttonOffered(ui->pbOFrame))
        on_pbOFrame_clicked();
}

void MainWindow::on_actionSend_to_Laser_triggered()
{
    if (buttonOffered(ui->pbSendFile))
        on_pbSendFile_clicked();
}

void MainWindow::on_actionStartLaser_triggered()
{
    if (!ui->pbStart->isHidden())
        on_pbStart_clicked();
}

void MainWindow::on_actionJog_Laser_Left_triggered()
{
    jog(-1.0f, 0.0f);
}

void MainWindow::on_actionJog_Laser_Right_triggered()
{
    jog(1.0f, 0.0f);
}

void MainWindow::on_actionJog_Laser_Down_triggered()
{
    jog(0.0f, -1.0f);
}

void MainWindow::on_actionJog_Laser_Up_triggered()
{
    jog(0.0f, 1.0f);
}

void MainWindow::on_actionCapture_Camera_Image_triggered()
{
    if (m_cameraDock)
        m_cameraDock->captureImage();
}

// The print-and-cut pair belongs to the job controls; these slots hand over.
void MainWindow::on_actionSet_First_Target_Position_triggered()
{
    setFirstTargetPosition();
}

void MainWindow::on_actionAlign_Output_to_Targets_triggered(bool checked)
{
    alignOutputToTargets(checked);
}

void MainWindow::on_actionAlign_Output_to_Targets_no_scaling_triggered(bool checked)
{
    alignOutputToTargetsUnscaled(checked);
}
