// The machine-control service's jogging: steps with their modifiers, mirror
// and clamp to the bed, continuous jogs from press to release, and steps of
// a given distance.

#include "ui/machine/core_machinecontrol.h"

#include "CoreGui/laser/protocolpositions.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/machine/machinecontrolsupport.h"

#include <cmath>

using namespace machinecontrol;

namespace {

// Shorter steps than this count as no step at all, mm.
constexpr float kZeroDistance = 0.0001f;

// Without preferences an axis counts as not mirrored. They are read at each jog, so a changed
// setting applies from the next one.
bool mirroredX()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->mirrorX;
}

bool mirroredY()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->mirrorY;
}

// Positions are refreshed before steps in absolute kinds; false when they
// could not be.
bool positionsReadyFor(int kind, const char *refusal)
{
    // A relative step does not depend on where the head is, so it needs no query. For the other
    // kinds the target is worked out from the current position, and an old one would send the head
    // to the wrong place.
    if (kind == Relative || queryProtocolPositions())
        return true;
    logRefusal(refusal);
    return false;
}

} // namespace

// The key pair is tested before the single keys, since either test would otherwise catch it. A
// distance of 10 becomes 1 with Ctrl and Shift, 2 with Ctrl, 50 with Shift and 0.2 with Alt. Alt
// counts only when neither Ctrl nor Shift is held.
float jogModifierScale(float distance)
{
    const Qt::KeyboardModifiers held = heldKeyboardModifiers();
    const bool ctrl = held & Qt::ControlModifier;
    const bool shift = held & Qt::ShiftModifier;
    if (ctrl && shift)
        return distance * 0.1f;
    if (ctrl)
        return distance * 0.2f;
    if (shift)
        return distance * 5.0f;
    if (held & Qt::AltModifier)
        return distance * 0.02f;
    return distance;
}

// Answers for X and Y. Z and A depend on other abilities of the controller, which continuousOn
// checks for each axis.
bool continuousJogAvailable()
{
    const Protocol *protocol = appState().protocol;
    return protocol && protocol->supportsDiagonalJog() && settings().jogContinuous();
}

namespace {

// Continuous jogging is on for an axis when the user chose it and the
// controller jogs that axis ('X' and 'Y' together, 'Z', 'A') continuously.
bool continuousOn(const Protocol *protocol, char axis)
{
    if (!protocol || !settings().jogContinuous())
        return false;
    // X and Y share one ability. Z is asked for through supportsJogStepA, and what remains, here
    // A, through supportsJogStepB.
    switch (axis) {
    case 'X':
    case 'Y':
        return protocol->supportsDiagonalJog();
    case 'Z':
        return protocol->supportsJogStepA();
    default:
        return protocol->supportsJogStepB();
    }
}

void showZeroDistanceBox()
{
    showAlertCritical(Core_MachineControl::tr("Move distance is zero"),
                      Core_MachineControl::tr("You have entered a zero move distance"), false, false, nullptr);
}

} // namespace

Core_MachineControl::Core_MachineControl(QObject *parent) : QObject(parent) {}

Core_MachineControl::~Core_MachineControl()
{
    qDebug().noquote() << "destructing: Core Machine Control";
}

// dx and dy are directions that multiply the stored jog distance. The step is scaled, mirrored,
// converted to the coordinates the controller expects and clamped to the bed, in that order,
// before it is sent.
void Core_MachineControl::JogXY(float dx, float dy, bool useModifiers)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol)) {
        logRefusal("Core_MachineControl::JogXY Aborted: no protocol or protocol not ready");
        return;
    }
    // The test fire has to be off before the head moves; otherwise the jog is given up.
    if (!testFireOffFor("JogXY aborted - the test fire did not go off."))
        return;
    const float power = movePower();
    float d = settings().jogDistance();
    if (useModifiers)
        d = jogModifierScale(d);
    // With a distance of 10, the directions -1 and 1 give a step of -10 and 10, so a diagonal step
    // covers about 14.1. Mirroring X turns the first value into 10.
    float mx = d * dx;
    float my = d * dy;
    if (mirroredX())
        mx = -mx;
    if (mirroredY())
        my = -my;
    // Both parts must be close to zero, because a step along one axis has a zero for the other.
    if (std::fabs(mx) < kZeroDistance && std::fabs(my) < kZeroDistance) {
        showZeroDistanceBox();
        return;
    }
    const int kind = protocol->jogMode();
    if (!positionsReadyFor(kind, "JogXY aborted - cannot query current position."))
        return;
    // In an absolute kind the result is a position and not a length: a step of 10 from 100 gives
    // 110.
    ToolPosition target = toolState().convertPosition(ToolPosition(mx, my), Relative, kind);
    if (const LaserDevice *device = appState().device) {
        // Clamped where the bed is, in machine coordinates; an axis whose
        // machine position is unknown cannot be, and keeps its step.
        const ToolPosition onBed = toolState().convertPosition(target, kind, Machine);
        ToolPosition clamped = onBed;
        if (onBed.isValid(ToolPosition::X))
            clamped.set(ToolPosition::X, device->clampX(onBed.x()));
        if (onBed.isValid(ToolPosition::Y))
            clamped.set(ToolPosition::Y, device->clampY(onBed.y()));
        // Only a step that would leave the bed changes; the others keep
        // their length exactly.
        const ToolPosition back = toolState().convertPosition(clamped, Machine, kind);
        // With X ending at 400, the head at 395 and a relative step of 10, the machine position
        // 405 is clamped to 400 and the step becomes 5.
        for (int axis : {ToolPosition::X, ToolPosition::Y})
            if (clamped.value(axis) != onBed.value(axis) && back.isValid(axis))
                target.set(axis, back.value(axis));
    } else {
        // Without a device there are no bed limits to apply, and the step goes out as requested.
        logRefusal("Could not clamp to machine - no device definition.");
    }
    if (!protocol->JogXY(target.x(), target.y(), settings().effectiveJogSpeed(), power, kind))
        logRefusal("Core_MachineControl::JogXY failed: Protocol::JogXY failed");
}

void Core_MachineControl::JogZ(float direction, bool useModifiers)
{
    Protocol *protocol = appState().protocol;
    // Z is neither mirrored nor clamped to the bed here; its direction depends on the protocol's
    // own inversion flag.
    if (!protocol || !testFireOffFor("JogZ aborted - the test fire did not go off."))
        return;
    const float power = movePower();
    // The sign carries the direction through all the steps below: a distance of 5 upwards becomes
    // -5 on an inverted axis, and -1 with Ctrl held.
    float d = settings().jogZDistance() * direction;
    if (protocol->zJogInverted())
        d = -d;
    if (useModifiers)
        d = jogModifierScale(d);
    // The sign is dropped for the test, since a negative distance is a real step.
    if (std::fabs(d) < kZeroDistance) {
        showZeroDistanceBox();
        return;
    }
    const int kind = protocol->jogMode();
    if (!positionsReadyFor(kind, "JogZ aborted - cannot query current position."))
        return;
    const ToolPosition target = toolState().convertPosition(ToolPosition(0.0f, 0.0f, d), Relative, kind);
    if (!protocol->JogZ(target.z(), settings().effectiveJogZSpeed(), power, kind))
        logRefusal("Core_MachineControl::JogZ failed: Protocol::JogZ failed");
}

void Core_MachineControl::JogA(float direction)
{
    // A public operation: without a protocol there is nothing to ask.
    Protocol *protocol = appState().protocol;
    if (!protocol || !testFireOffFor("JogA aborted - the test fire did not go off."))
        return;
    // This axis uses the jog distance of X and Y, and the modifier keys apply at each call.
    const float d = jogModifierScale(settings().jogDistance() * direction);
    if (std::fabs(d) < kZeroDistance) {
        showZeroDistanceBox();
        return;
    }
    const float power = movePower();
    const int kind = protocol->jogMode();
    if (!positionsReadyFor(kind, "JogA aborted - cannot query current position."))
        return;
    // The step travels as the fourth value of the position and is read back as u.
    const ToolPosition target =
        toolState().convertPosition(ToolPosition(0.0f, 0.0f, 0.0f, d), Relative, kind);
    protocol->JogA(target.u(), settings().effectiveJogSpeed(), power, kind);
}

// Stores the distance, and a speed if given, as the new jog settings and then makes an ordinary
// step. For dx of -12.5 the stored distance becomes 12.5 and the direction -1. Modifier keys held
// at that moment still scale it.
bool Core_MachineControl::jogByDistance(float dx, float dy, float speed)
{
    // Exactly one axis must be given: two zeros and two non-zero values are both refused, before a
    // setting is touched.
    if ((dx != 0.0f) == (dy != 0.0f))
        return false;
    // A speed of zero keeps the current one.
    if (speed != 0.0f)
        settings().setJogSpeed(speed, this);
    const float v = dx != 0.0f ? dx : dy;
    settings().setJogDistance(std::fabs(v), this);
    const float sign = v > 0.0f ? 1.0f : -1.0f;
    if (dx != 0.0f)
        JogXY(sign, 0.0f, true);
    else
        JogXY(0.0f, sign, true);
    // True means that the request was accepted. JogXY may still have refused or failed, which it
    // reports by itself.
    return true;
}

bool Core_MachineControl::jogZByDistance(float dz)
{
    if (dz == 0.0f)
        return false;
    // As with X and Y, the settings keep the size and the direction argument carries the sign.
    settings().setJogZDistance(std::fabs(dz), nullptr);
    JogZ(dz > 0.0f ? 1.0f : -1.0f, true);
    return true;
}

// ---- the jog buttons ----

void Core_MachineControl::pressXY(char axis, float direction)
{
    // Qt sends pressed, released and clicked in that order. In continuous mode the press starts
    // the jog, the release stops it and the click is ignored; in step mode only the click does
    // something.
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !continuousOn(protocol, axis)
        || !testFireOffFor("Jog aborted - the test fire did not go off."))
        return;
    // Mirroring is done here because a continuous jog does not pass through JogXY.
    if ((axis == 'X' && mirroredX()) || (axis == 'Y' && mirroredY()))
        direction = -direction;
    // Remembered so that the release reaches the controller that is moving, even if another one
    // has become active or continuous jogging has been switched off meanwhile.
    m_jogProtocol = protocol;
    m_jogAxis = axis;
    protocol->jog(axis, direction, settings().effectiveJogSpeed());
}

void Core_MachineControl::clickXY(float dx, float dy)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || continuousOn(protocol, 'X'))
        return;
    // The directions are passed on unmirrored, because JogXY mirrors them itself.
    JogXY(dx, dy, true);
}

void Core_MachineControl::releaseJog(char axis)
{
    // A jog this service started is always stopped, on the controller it
    // runs on, so the head never runs on to a limit.
    if (m_jogAxis == axis) {
        // Cleared before the stop is sent, so that one jog is not cancelled twice. If the
        // controller has gone meanwhile, the active one is tried below.
        m_jogAxis = 0;
        if (Protocol *started = m_jogProtocol.data()) {
            m_jogProtocol.clear();
            started->jogCancel();
            // The jog had no fixed length, so the position has to be asked for again once it ends.
            queryProtocolPositions();
            return;
        }
    }
    Protocol *protocol = appState().protocol;
    // In step mode a release sends no cancel, which could otherwise cut short a step from an
    // earlier click that is still running.
    if (!isReady(protocol) || !continuousOn(protocol, axis))
        return;
    protocol->jogCancel();
    queryProtocolPositions();
}

void Core_MachineControl::clickDiagonal(float dx, float dy)
{
    Protocol *protocol = appState().protocol;
    // The diagonal buttons have no press or release handling, so they do nothing in continuous
    // mode. A missing protocol is left for JogXY to report.
    if (protocol && continuousOn(protocol, 'X'))
        return;
    // Diagonal steps ignore the modifier keys.
    JogXY(dx, dy, false);
}

void Core_MachineControl::pressZ(float direction)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !continuousOn(protocol, 'Z')
        || !testFireOffFor("Jog aborted - the test fire did not go off."))
        return;
    // Recorded before the jog starts, so that releaseJog can stop it.
    m_jogProtocol = protocol;
    m_jogAxis = 'Z';
    protocol->jog('Z', direction, settings().effectiveJogZSpeed());
}

void Core_MachineControl::clickZ(float direction)
{
    Protocol *protocol = appState().protocol;
    // Needs an axis that can be jogged, and leaves continuous mode to the press and release
    // handlers.
    if (!isReady(protocol) || !protocol->supportsJogZ() || continuousOn(protocol, 'Z'))
        return;
    JogZ(direction, true);
}

void Core_MachineControl::pressA(float direction)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !continuousOn(protocol, 'A')
        || !testFireOffFor("Jog aborted - the test fire did not go off."))
        return;
    m_jogProtocol = protocol;
    m_jogAxis = 'A';
    // If the controller turns down the continuous jog, a single step is made instead. The click
    // that follows would not make one, because continuous mode is on.
    if (!protocol->jog('A', direction, settings().effectiveJogSpeed()))
        JogA(direction);
}

void Core_MachineControl::clickA(float direction)
{
    Protocol *protocol = appState().protocol;
    if (!isReady(protocol) || !protocol->supportsJogA() || continuousOn(protocol, 'A'))
        return;
    JogA(direction);
}

// The slots for the buttons supply the axis and the sign; the shared methods above decide whether
// a press or a click counts in the current mode.
void Core_MachineControl::JogXPos_pressed() { pressXY('X', 1.0f); }
void Core_MachineControl::JogXNeg_pressed() { pressXY('X', -1.0f); }
void Core_MachineControl::JogYPos_pressed() { pressXY('Y', 1.0f); }
void Core_MachineControl::JogYNeg_pressed() { pressXY('Y', -1.0f); }
void Core_MachineControl::JogXPos_clicked() { clickXY(1.0f, 0.0f); }
void Core_MachineControl::JogXNeg_clicked() { clickXY(-1.0f, 0.0f); }
void Core_MachineControl::JogYPos_clicked() { clickXY(0.0f, 1.0f); }
void Core_MachineControl::JogYNeg_clicked() { clickXY(0.0f, -1.0f); }
// Both directions of an axis end the same way, since stopping needs no sign.
void Core_MachineControl::JogXPos_released() { releaseJog('X'); }
void Core_MachineControl::JogXNeg_released() { releaseJog('X'); }
void Core_MachineControl::JogYPos_released() { releaseJog('Y'); }
void Core_MachineControl::JogYNeg_released() { releaseJog('Y'); }
void Core_MachineControl::JogZPos_pressed() { pressZ(1.0f); }
void Core_MachineControl::JogZNeg_pressed() { pressZ(-1.0f); }
void Core_MachineControl::JogAPos_pressed() { pressA(1.0f); }
void Core_MachineControl::JogANeg_pressed() { pressA(-1.0f); }
void Core_MachineControl::JogZPos_clicked() { clickZ(1.0f); }
void Core_MachineControl::JogZNeg_clicked() { clickZ(-1.0f); }
void Core_MachineControl::JogAPos_clicked() { clickA(1.0f); }
void Core_MachineControl::JogANeg_clicked() { clickA(-1.0f); }
void Core_MachineControl::JogZPos_released() { releaseJog('Z'); }
void Core_MachineControl::JogZNeg_released() { releaseJog('Z'); }
void Core_MachineControl::JogAPos_released() { releaseJog('A'); }
void Core_MachineControl::JogANeg_released() { releaseJog('A'); }
void Core_MachineControl::JogXNegYPos_clicked() { clickDiagonal(-1.0f, 1.0f); }
void Core_MachineControl::JogXPosYPos_clicked() { clickDiagonal(1.0f, 1.0f); }
void Core_MachineControl::JogXPosYNeg_clicked() { clickDiagonal(1.0f, -1.0f); }
void Core_MachineControl::JogXNegYNeg_clicked() { clickDiagonal(-1.0f, -1.0f); }

void Core_MachineControl::ContinuousJog_clicked(bool on)
{
    // A jog that is running when this is switched off is still stopped by its release, because
    // releaseJog checks the recorded axis before the setting.
    settings().setJogContinuous(on, this);
}
