// The machine-control service's switches: test fire, tool, coolant, vacuum,
// the focus routine and the live speed and power overrides.

#include "ui/machine/core_machinecontrol.h"

#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/protocolpositions.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/machinecontrolsupport.h"

#include <QElapsedTimer>
#include <QThread>

using namespace machinecontrol;

namespace {

// Commands go out without waiting for the reply; an empty one is nothing
// the controller could accept.
bool sendNow(Protocol *protocol, const QByteArray &command)
{
    return !command.isEmpty() && protocol->sendCommand(command.constData(), false);
}

bool canCommand(const Protocol *protocol)
{
    return protocol && !protocol->isBusy() && protocol->isReady();
}

// How often a busy controller is asked again whether it takes the fire-off.
constexpr int kFireOffPollMs = 10;

} // namespace

bool Core_MachineControl::sendFireOff()
{
    Protocol *protocol = appState().protocol;
    if (protocol && protocol->supportsFire()) {
        // The off is never refused for a busy controller: it waits, bounded,
        // for the answer the controller still owes.
        QElapsedTimer waited;
        waited.start();
        while (protocol->isBusy() && protocol->isConnected() && waited.elapsed() < s_fireOffWaitMs)
            QThread::msleep(kFireOffPollMs);
        // The laser is shown as the controller was told: a fire-off that did
        // not go out leaves it shown on, so the next try sends it again.
        const QByteArray off = protocol->fireOffCommand();
        if (!off.isEmpty() && !protocol->sendCommand(off.constData(), true)) {
            logRefusal("Fire failed: the fire-off command was not sent.");
            return false;
        }
    }
    m_testFireLit = false;
    toolState().setLaserOn(false, this);
    toolState().setLaserPower(0.0f, this);
    return true;
}

bool Core_MachineControl::switchTestFireOff()
{
    // While the tool is on the laser is the tool's, and moves carry it.
    if (!toolState().isLaserOn() || (settings().toolOn() && !m_testFireLit))
        return true;
    if (!sendFireOff())
        return false;
    // The Move panel's request for the tool went with its fire: the move
    // that follows carries no power.
    settings().setToolOn(false, this);
    return true;
}

bool Core_MachineControl::testFireOffBeforeMove(const char *refusal)
{
    Core_MachineControl *control = appState().machineControl;
    return !control || control->testFireOffFor(refusal);
}

bool Core_MachineControl::testFireOffFor(const char *refusal)
{
    if (switchTestFireOff())
        return true;
    logRefusal(refusal);
    return false;
}

void Core_MachineControl::Fire_clicked()
{
    if (toolState().isLaserOn()) {
        sendFireOff();
        return;
    }
    Protocol *protocol = appState().protocol;
    if (!canCommand(protocol) || !protocol->supportsFire() || !appState().device)
        return;
    float power = 0.0f;
    appState().device->getSettingFloat("LaserFire_Power", power);
    // The laser is shown lit only once a fire-on went out.
    const QByteArray command = protocol->fireOnCommand(power);
    if (command.isEmpty()) {
        logRefusal("Fire failed: the machine has no fire-on command.");
        return;
    }
    if (!protocol->sendCommand(command.constData(), false)) {
        logRefusal("Fire failed: the fire-on command was not sent.");
        return;
    }
    m_testFireLit = true;
    toolState().setLaserOn(true, this);
    toolState().setLaserPower(power, this);
}

void Core_MachineControl::ToolEnable_clicked()
{
    Protocol *protocol = appState().protocol;
    if (!canCommand(protocol))
        return;
    // The toggle follows the machine's state, not the request.
    QByteArray command;
    if (toolState().isLaserOn()) {
        settings().setToolOn(false, this);
        command = protocol->toolOffCommand();
    } else {
        settings().setToolOn(true, this);
        command = protocol->toolOnCommand(settings().toolPower());
    }
    if (sendNow(protocol, command)) {
        m_testFireLit = false;
        toolState().setLaserOn(settings().toolOn(), this);
    }
}

void Core_MachineControl::toggleAccessory(bool vacuum)
{
    Protocol *protocol = appState().protocol;
    const bool isOn = vacuum ? toolState().isVacuumOn() : toolState().isCoolantOn();
    const QByteArray command = vacuum ? (isOn ? protocol->vacuumOffCommand() : protocol->vacuumOnCommand())
                                      : (isOn ? protocol->coolantOffCommand() : protocol->coolantOnCommand());
    const bool request = !isOn;
    if (vacuum)
        settings().setVacuumRequested(request, nullptr);
    else
        settings().setCoolantRequested(request, nullptr);
    if (command.isEmpty()) {
        showAlertWarning(QStringLiteral("Missing gcode command"),
                         vacuum ? QStringLiteral("The command to modify the vacuum state is not defined in "
                                                 "the device settings.")
                                : QStringLiteral("The command to modify the coolant state is not defined in "
                                                 "the device settings."),
                         false, false, nullptr);
        return;
    }
    if (!sendNow(protocol, command))
        return;
    if (vacuum)
        toolState().setVacuumOn(settings().vacuumRequested(), this);
    else
        toolState().setCoolantOn(settings().coolantRequested(), this);
}

void Core_MachineControl::Coolant_clicked()
{
    if (!canCommand(appState().protocol))
        return;
    toggleAccessory(false);
}

void Core_MachineControl::Vacuum_clicked()
{
    const Protocol *protocol = appState().protocol;
    if (!protocol) {
        logRefusal("Machine not ready - no protocol.");
        return;
    }
    if (protocol->isBusy()) {
        logRefusal("Machine not ready - serial port busy.");
        return;
    }
    if (!protocol->isReady()) {
        logRefusal("Machine not ready - cannot send command.");
        return;
    }
    if (!queryProtocolPositions()) {
        logRefusal("Machine not ready - failed to query position");
        return;
    }
    toggleAccessory(true);
}

void Core_MachineControl::Focus_clicked()
{
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        logRefusal("Focus Z canceled: Null protocol provided.");
        return;
    }
    if (!protocol->supportsJogZ() || !protocol->supportsFocusZ()) {
        logRefusal("Focus Z canceled: unsupported by protocol.");
        return;
    }
    if (!testFireOffFor("Focus Z canceled: the test fire did not go off."))
        return;
    // The Orvix focuses by what its board reported of itself.
    if (protocol->name() == QLatin1String("Orvix")) {
        if (auto *orvix = qobject_cast<Protocol_GRBL_Orvix *>(protocol);
            orvix && orvix->deviceName.isEmpty() && orvix->hardwareVersion.isEmpty()
            && orvix->firmwareVersion.isEmpty())
            orvix->readDeviceInfo();
    }
    protocol->focusZ(settings().effectiveJogZSpeed());
}

bool Core_MachineControl::overrideStep(int step, bool speed)
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsOverrides()) {
        logRefusal("Device does not support override");
        return false;
    }
    if (!(speed ? protocol->setSpeedOverride(step) : protocol->setPowerOverride(step))) {
        logRefusal(speed ? "failed to set speed override" : "failed to set power override");
        return false;
    }
    int &percent = speed ? m_speedOverridePercent : m_powerOverridePercent;
    switch (step) {
    case -2:
        percent -= 10;
        break;
    case -1:
        percent -= 1;
        break;
    case 0:
        percent = 100;
        break;
    case 1:
        percent += 1;
        break;
    case 2:
        percent += 10;
        break;
    default:
        break;
    }
    return true;
}

void Core_MachineControl::OverrideSpeed_clicked(int step)
{
    if (overrideStep(step, true))
        emit speedOverridePercentUpdated(m_speedOverridePercent);
}

void Core_MachineControl::OverridePower_clicked(int step)
{
    if (overrideStep(step, false))
        emit powerOverridePercentUpdated(m_powerOverridePercent);
}
