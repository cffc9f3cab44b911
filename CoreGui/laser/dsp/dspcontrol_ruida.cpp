// Ruida machine control: head position, moves, continuous jogs, home,
// focus, user origin, and pause, resume and stop of a running job.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/dsptoolmove.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>

namespace {
// Drives the machine through short exchanges, with a ConnectionUse held over each one. A move
// checks that the controller is idle, sends speed and power, sends the axis command and then tells
// the application's tool model where the head went, so a failed send leaves that axis unrecorded.
// The detected model decides which axis carries Z, which is why detection comes before the choice
// of code or key. A continuous jog stores its axis and direction for jogCancel, while pause and
// resume decide from a status word read just before.
constexpr int kSettleMs = 150;
constexpr uint16_t kSpeed = 0xC902;
constexpr uint16_t kPower1 = 0xC601;
constexpr uint16_t kPower2 = 0xC621;
constexpr uint16_t kMoveXY = 0x1000;
constexpr uint16_t kMoveX = 0x0000;
constexpr uint16_t kMoveY = 0x0100;
constexpr uint16_t kMoveZ = 0x0200;
constexpr uint16_t kMoveU = 0x0300;
constexpr uint8_t kAbsolute = 0x00;
constexpr uint8_t kRelative = 0x02;
constexpr uint16_t kFocus = 0xD82E;
constexpr uint16_t kStop = 0xD801;
constexpr uint16_t kPause = 0xD802;
constexpr uint16_t kResume = 0xD803;
constexpr uint16_t kPositionRegisters[4] = {0x0421, 0x0431, 0x0441, 0x0451};

// Any kind other than Relative is sent as absolute. The result is ORed into the low byte of a move
// code, which is zero in the kMove constants: 0x1000 with 0x02 gives 0x1002.
uint8_t modeFor(int kind) { return kind == Relative ? kRelative : kAbsolute; }

// Start keys by axis, positive then negative; the stop key is 0x10 above.
bool jogKey(char axis, bool positive, uint8_t &key)
{
    // The pairs do not all run the same way: X has its positive key on the odd code, the other
    // axes on the even one. An unknown axis leaves key untouched and returns false.
    switch (axis) {
    case 'X':
        key = positive ? 0x21 : 0x20;
        return true;
    case 'Y':
        key = positive ? 0x22 : 0x23;
        return true;
    case 'Z':
        key = positive ? 0x24 : 0x25;
        return true;
    case 'A':
        key = positive ? 0x26 : 0x27;
        return true;
    default:
        return false;
    }
}

// Builds one axis command: 0xD9, the two-byte sub-code, then the values in the order given, each
// as a 35-bit number. JogXYZ uses it to put more commands behind the first in one packet.
QByteArray axisBytes(uint16_t subCode, std::initializer_list<int32_t> values)
{
    QByteArray out;
    out.append(char(0xD9));
    dsp::appendU16(out, subCode);
    for (int32_t v : values)
        dsp::append35(out, v, dsp::kMask35Ruida);
    return out;
}

// The pointer to member lets one function serve both mirror flags. Without a device the axis
// counts as not mirrored.
bool mirrored(bool LaserDevice::*flag)
{
    const LaserDevice *device = appState().device;
    return device && device->*flag;
}
} // namespace

bool Protocol_Ruida::readPositionAxes(float &x, float &y, std::optional<float> *z, std::optional<float> *u)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!detectController())
        return false;
    int32_t vx = 0, vy = 0;
    // Both registers are read before x or y is assigned, so a failure here leaves the caller's
    // values as they were.
    if (!readRegister(kPositionRegisters[0], vx) || !readRegister(kPositionRegisters[1], vy))
        return false;
    // Starts with no axis set, so the tool model is told about no axis that was not read.
    ToolPosition position = noAxes();
    // The registers count micrometres: 12345 becomes 12.345 mm.
    x = float(vx) / 1000.0f;
    y = float(vy) / 1000.0f;
    position.set(ToolPosition::X, x);
    position.set(ToolPosition::Y, y);
    if (z && u) {
        int32_t vz = 0, vu = 0;
        if (model == KT332N) {
            // This model keeps its Z on the fourth axis register.
            if (!readRegister(kPositionRegisters[3], vz))
                return false;
            *u = 0.0f;
        } else {
            // A failure from here on returns false although x and y have already been assigned;
            // the tool model is still unchanged.
            if (!readRegister(kPositionRegisters[2], vz) || !readRegister(kPositionRegisters[3], vu))
                return false;
            *u = float(vu) / 1000.0f;
            // Set in this branch alone: on the KT332N the caller gets a U of 0, but the tool model
            // is not given one.
            position.set(ToolPosition::U, **u);
        }
        *z = float(vz) / 1000.0f;
        position.set(ToolPosition::Z, **z);
    }
    appState().toolModel.state().setPositions(position, nullptr);
    return true;
}

bool Protocol_Ruida::position(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
{
    return readPositionAxes(x, y, &z, &u);
}

bool Protocol_Ruida::positionXY(float &x, float &y) { return readPositionAxes(x, y, nullptr, nullptr); }

bool Protocol_Ruida::sendSpeedAndPower(float speed, float power)
{
    // Held as the job's powers are: the 14-bit word wraps (-1 % would
    // frame at 99 %, 120 % at 20 %).
    const int32_t p = dsp::ruidaPower(heldPowerPercent(power));
    // The two power settings get the same value, and the first failed send ends the chain, so true
    // means that all three went out.
    return sendCommand35(kSpeed, dsp::micrometres(speed)) && sendCommand14(kPower1, p)
           && sendCommand14(kPower2, p);
}

bool Protocol_Ruida::JogXY(float x, float y, float speed, float power, int originType)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !sendSpeedAndPower(speed, power))
        return false;
    const uint8_t mode = modeFor(originType);
    const int32_t ux = dsp::micrometres(x), uy = dsp::micrometres(y);
    // With the combined move one command carries both axes. Otherwise X and Y go out one after the
    // other and are recorded one by one, so that a failed Y still leaves the finished X in the
    // tool model.
    if (combinedXYMove) {
        if (!sendAxisCommand2(kMoveXY | mode, ux, uy))
            return false;
        applyToolMove(ToolPosition(x, y), originType);
        return true;
    }
    if (!sendAxisCommand(kMoveX | mode, ux))
        return false;
    applyToolMoveX(x, originType);
    if (!sendAxisCommand(kMoveY | mode, uy))
        return false;
    applyToolMoveY(y, originType);
    return true;
}

// Speed and power go first because the axis command carries neither. The caller must already hold
// the connection and have checked for idle.
bool Protocol_Ruida::moveAxis(uint16_t subCode, float value, float speed, float power)
{
    return sendSpeedAndPower(speed, power) && sendAxisCommand(subCode, dsp::micrometres(value));
}

bool Protocol_Ruida::JogZ(float z, float speed, float power, int originType)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // Detection first: the model decides which axis carries Z.
    if (!ensureIdle())
        return false;
    const uint8_t mode = modeFor(originType);
    if (model == KT332N) {
        if (!moveAxis(kMoveU | mode, z, speed, power))
            return false;
        applyToolMoveU(z, originType);
        return true;
    }
    if (!moveAxis(kMoveZ | mode, z, speed, power))
        return false;
    applyToolMoveZ(z, originType);
    return true;
}

// On the KT332N this is the same axis that JogZ moves, since Z travels on U there.
bool Protocol_Ruida::JogA(float a, float speed, float power, int originType)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !moveAxis(kMoveU | modeFor(originType), a, speed, power))
        return false;
    applyToolMoveU(a, originType);
    return true;
}

bool Protocol_Ruida::JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power, int originType)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !sendSpeedAndPower(speedXY, power))
        return false;
    const uint8_t mode = modeFor(originType);
    QByteArray body = axisBytes(kMoveXY | mode, {dsp::micrometres(x), dsp::micrometres(y)});
    // The Z speed rides behind the XY move in the same packet. Placed before it, it would replace
    // speedXY for that move.
    dsp::appendU16(body, kSpeed);
    dsp::append35(body, dsp::micrometres(speedZ), dsp::kMask35Ruida);
    if (!sendBytes(body))
        return false;
    // Recorded before Z is sent, so the XY part stays known if the Z command fails.
    applyToolMove(ToolPosition(x, y), originType);
    const bool onU = model == KT332N;
    if (!sendAxisCommand((onU ? kMoveU : kMoveZ) | mode, dsp::micrometres(z)))
        return false;
    if (onU)
        applyToolMoveU(z, originType);
    else
        applyToolMoveZ(z, originType);
    return true;
}

bool Protocol_Ruida::jogKeyFor(char axis, float direction, uint8_t &key) const
{
    // This model drives its Z through the fourth axis.
    const char keyAxis = (axis == 'Z' && model == KT332N) ? 'A' : axis;
    // A direction of exactly 0 counts as positive.
    return jogKey(keyAxis, direction >= 0.0f, key);
}

bool Protocol_Ruida::jog(char axis, float direction, float speed)
{
    // A mirrored axis turns the direction round before the key is chosen, so X positive on a
    // mirrored machine sends 0x20 instead of 0x21.
    float d = direction;
    if ((axis == 'X' && mirrored(&LaserDevice::mirrorX)) || (axis == 'Y' && mirrored(&LaserDevice::mirrorY)))
        d = -d;
    uint8_t key = 0;
    // Refuses an unknown axis before the connection is used at all.
    if (!jogKeyFor(axis, d, key))
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !sendCommand35(kSpeed, dsp::micrometres(speed)))
        return false;
    // Kept before the key goes out: a key the controller took without its
    // acknowledgement still needs its stop. The stop pairs with the key as
    // sent, mirrored or not: the caller's release no longer says which way
    // it pressed, and a stop key of the other direction would leave the
    // head running.
    jogAxis = axis;
    jogDirection = d;
    // The key is worked out again after detection, because a model found only now can move Z to
    // the keys of the fourth axis.
    if (!detectController() || !jogKeyFor(axis, d, key))
        return false;
    return sendBytes(QByteArray::fromRawData("\xD9\xD8", 2) + char(key));
}

bool Protocol_Ruida::jogCancel()
{
    uint8_t key = 0;
    // With no jog pending jogAxis is 0, which has no key, so the call returns false without an
    // exchange.
    if (!jogKeyFor(jogAxis, jogDirection, key))
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!ensureIdle() || !jogKeyFor(jogAxis, jogDirection, key))
        return false;
    // The stop key is the start key plus 0x10: a jog begun with 0x21 ends with 0x31.
    if (!sendBytes(QByteArray::fromRawData("\xD9\xD8", 2) + char(key + 0x10)))
        return false;
    // Cleared only after the stop went out; after a failure the axis is kept and the caller can
    // try again.
    jogAxis = 0;
    return true;
}

bool Protocol_Ruida::home(float speed)
{
    if (speed == 0.0f)
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // Both powers are set to 0 before the head travels to the absolute zero of X and Y, so no
    // earlier jog power applies to the way home.
    return ensureIdle() && sendCommand35(kSpeed, dsp::micrometres(speed)) && sendCommand14(kPower1, 0)
           && sendCommand14(kPower2, 0) && sendAxisCommand2(kMoveXY | kAbsolute, 0, 0);
}

bool Protocol_Ruida::focusZ(float speed)
{
    // The speed only decides whether to act; it is not sent with the focus command.
    if (speed == 0.0f)
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return ensureIdle() && sendCommand(kFocus);
}

bool Protocol_Ruida::setUserOriginHere(int)
{
    // The controller keeps the origin itself; only the position is refreshed.
    float x = 0.0f, y = 0.0f;
    positionXY(x, y);
    // Returns false even when the position was read, so the result says nothing about the refresh.
    return false;
}

bool Protocol_Ruida::clearUserOrigin()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return false;
}

bool Protocol_Ruida::readRunState(uint32_t &word)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return detectController() && readStatusAndExtents(word);
}

bool Protocol_Ruida::isPaused() const
{
    // The query is an exchange; the answer depends on nothing kept here.
    auto &self = const_cast<Protocol_Ruida &>(*this);
    uint32_t word = 0;
    // A failed read answers "not paused", so false does not prove that the job is running.
    if (!self.readRunState(word))
        return false;
    if (debugLogFlag) {
        QString state;
        if (word & kStatusRunning)
            state += QStringLiteral("running:");
        if (word & kStatusPaused)
            state += QStringLiteral("paused:");
        if (word & kStatusFraming)
            state += QStringLiteral("framing:");
        if (!state.isEmpty())
            qDebug().noquote() << state;
    }
    // Both bits are needed: a paused bit without a running job does not count as a pause.
    return (word & kStatusRunning) && (word & kStatusPaused);
}

bool Protocol_Ruida::pause()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    uint32_t word = 0;
    // Sent only to a job that runs and is not paused yet. A status word that cannot be read
    // refuses the pause as well.
    if (!readStatusAndExtents(word) || !(word & kStatusRunning) || (word & kStatusPaused))
        return false;
    return detectController() && sendCommand(kPause);
}

bool Protocol_Ruida::resume()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    uint32_t word = 0;
    // The counterpart of pause: the job must be running and paused, else nothing is sent.
    if (!readStatusAndExtents(word) || !(word & kStatusRunning) || !(word & kStatusPaused))
        return false;
    return sendCommand(kResume);
}

// Sent whatever the status word says: a reply lost on the way must not
// cost the stop, and a stop to an idle controller changes nothing.
bool Protocol_Ruida::stop()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return sendCommand(kStop);
}
