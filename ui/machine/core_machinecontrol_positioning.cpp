// The machine-control service's homing, zeroing, origins, finish position
// and absolute moves.

#include "ui/machine/core_machinecontrol.h"

#include "CoreGui/laser/protocolpositions.h"
#include "app/core/laserevent.h"
#include "ui/machine/machinecontrolsupport.h"

using namespace machinecontrol;

namespace {

// The pointer must not be null, so callers test the protocol earlier in the same condition.
bool isIdle(const Protocol *protocol)
{
    return !protocol->isBusy();
}

} // namespace

void Core_MachineControl::turnToolOff()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsFire() || !settings().toolOn())
        return;
    // The request is withdrawn before the off is sent, so it stays withdrawn even when the command
    // is empty or refused. Only the shown laser state waits for the controller to accept.
    settings().setToolOn(false, this);
    const QByteArray off = protocol->fireOffCommand();
    // The laser the tool kept on is off once the controller took the off.
    if (!off.isEmpty() && protocol->sendCommand(off.constData(), true))
        toolState().setLaserOn(false, this);
}

// Homing and zeroing leave idleness and the answers to the controller.
void Core_MachineControl::homeAxis(int axis)
{
    Protocol *protocol = appState().protocol;
    // A lit test fire is put out here, which also clears the tool request, so turnToolOff below
    // then finds nothing to do. A laser the tool keeps on passes this check and is switched off by
    // turnToolOff instead.
    if (!isReady(protocol) || !testFireOffFor("Home canceled: the test fire did not go off."))
        return;
    turnToolOff();
    // Axis 0 is X, 1 is Y and 2 is Z; Z alone takes the Z jog speed.
    protocol->homeAxis(axis, axis == 2 ? settings().effectiveJogZSpeed() : settings().effectiveJogSpeed());
}

void Core_MachineControl::zeroAxis(int axis)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !testFireOffFor("Zero canceled: the test fire did not go off."))
        return;
    turnToolOff();
    protocol->zeroAxis(axis);
    // Zeroing X or Y leaves the flag as it was; Z and ZeroAll set it.
    if (axis == 2)
        toolState().setWorkOriginZeroed(true);
}

void Core_MachineControl::HomeX_clicked() { homeAxis(0); }
void Core_MachineControl::HomeY_clicked() { homeAxis(1); }
void Core_MachineControl::HomeZ_clicked() { homeAxis(2); }

void Core_MachineControl::HomeXY_clicked()
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !testFireOffFor("Home canceled: the test fire did not go off."))
        return;
    turnToolOff();
    // One home request at the XY jog speed, not a homeAxis call for X and another for Y.
    protocol->home(settings().effectiveJogSpeed());
}

void Core_MachineControl::ZeroX_clicked() { zeroAxis(0); }
void Core_MachineControl::ZeroY_clicked() { zeroAxis(1); }
void Core_MachineControl::ZeroZ_clicked() { zeroAxis(2); }

void Core_MachineControl::ZeroAll_clicked()
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !testFireOffFor("Zero canceled: the test fire did not go off."))
        return;
    turnToolOff();
    protocol->zeroAll();
    toolState().setWorkOriginZeroed(true);
}

void Core_MachineControl::QueryPos_clicked()
{
    queryProtocolPositions();
}

void Core_MachineControl::SetOrigin_clicked()
{
    // Refused without a usable protocol, and by the controller where the
    // head's position is not known.
    if (!setUserOriginAtCurrentPosition())
        logRefusal("SetOrigin failed: no user origin was set.");
}

void Core_MachineControl::ClearOrigin_clicked()
{
    Protocol *protocol = appState().protocol;
    // The null test has to stay first, as the later ones call through the pointer. A refusal here
    // returns without a log line.
    if (!protocol || !protocol->supportsUserOrigin() || !protocol->isReady() || !isIdle(protocol))
        return;
    protocol->clearUserOrigin();
}

void Core_MachineControl::SetFinishPos_clicked()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsUserFinish() || !protocol->isReady() || !isIdle(protocol))
        return;
    protocol->setUserFinishHere();
}

int Core_MachineControl::moveCoordinateMode()
{
    return moveCoordinateKind();
}

// The event goes out even when a check below then refuses the move, so a listener cannot take it
// as proof that the head moved.
void Core_MachineControl::SetLaserPosition(const Point2 &position)
{
    // Told first: the main window measures its tool time-out from here.
    LaserEvent::send(LaserPositioned);
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        logRefusal("Cannot SetLaserPosition: No Protocol");
        return;
    }
    if (!appState().device) {
        logRefusal("Cannot SetLaserPosition: No Device Definition");
        return;
    }
    if (!testFireOffFor("Cannot SetLaserPosition: the test fire did not go off."))
        return;
    // movePower() is asked only after the test fire is off, because putting it out clears the tool
    // request. Read earlier, it could still see that request.
    if (!protocol->JogXY(position.x, position.y, settings().effectiveJogSpeed(), movePower(),
                         moveCoordinateMode()))
        logRefusal("Cannot SetLaserPosition: Protocol::JogXY failed.");
}

void Core_MachineControl::GoToUserOrigin()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsUserOriginQuery() || !protocol->isReady() || !isIdle(protocol))
        return;
    Point2 origin(0.0f, 0.0f);
    // When the protocol cannot give the origin nothing moves, so the 0, 0 set above never serves
    // as a destination.
    if (!protocol->userOrigin(origin))
        return;
    SetLaserPosition(origin);
}

void Core_MachineControl::GoToPos_clicked(ToolPosition &target, int kind)
{
    // The target's x and y go to JogXY as absolute coordinates, so an offset has no meaning here.
    if (kind == Relative) {
        logRefusal("GoToPos canceled: Relative target provided.");
        return;
    }
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        logRefusal("GoToPos canceled: Null protocol provided.");
        return;
    }
    // For example, kind 1 on a protocol without machine coordinates becomes kind 2 with the
    // converted position. The caller's target keeps that conversion even if the move is refused
    // further down.
    if (kind == Machine && !protocol->usesMachineCoordinates()) {
        target = toolState().convertPosition(target, Machine, Work);
        kind = Work;
    }
    // Checked after the conversion, so a converted position lacking X or Y is caught too. Z is not
    // checked, since only x and y are sent.
    if (!target.isValid(ToolPosition::X) || !target.isValid(ToolPosition::Y)) {
        logRefusal("GoToPos canceled: No x or y position provided.");
        return;
    }
    if (!testFireOffFor("GoToPos canceled: the test fire did not go off."))
        return;
    if (!protocol->JogXY(target.x(), target.y(), settings().effectiveJogSpeed(), movePower(), kind))
        logRefusal("GoToPos failed: Protocol::JogXY failed");
}
