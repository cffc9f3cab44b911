// TopWisdom machine control: head position, moves, continuous jogs, home,
// clearing the user origin, and pause, resume and stop.

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/dsptoolmove.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"

namespace {
// Drives the machine with framed packets and keeps two flags of its own to decide what may be
// sent. While jobStarted is set, moves and jogs are refused; pauseToggled remembers which way the
// single pause byte was last used. A jog stores its axis so that jogCancel can find the stop key,
// and stop clears both flags. Homing and clearing the origin are built on JogXY, so they inherit
// its refusal during a job.
constexpr int kSettleMs = 150;
constexpr uint8_t kRead = 0xD4;
constexpr uint8_t kRecord = 0x01;
constexpr uint16_t kPositionRegisters[4] = {0x0421, 0x0431, 0x0441, 0x0451};
constexpr int kXYReplyLength = 18;
constexpr int kXYZUReplyLength = 36;
constexpr int kMoveReplyLength = 11;
constexpr uint8_t kPauseToggle = 0xCE;
constexpr uint16_t kStop = 0xD101;
constexpr uint16_t kAfterOriginClear = 0xD112;

// Start keys positive then negative, and the axis's one stop key.
bool jogKeys(char axis, bool positive, uint8_t &start, uint8_t &stop)
{
    switch (axis) {
    case 'X':
        start = positive ? 0x41 : 0x40;
        stop = 0x60;
        return true;
    case 'Y':
        start = positive ? 0x42 : 0x43;
        stop = 0x61;
        return true;
    case 'Z':
        start = positive ? 0x45 : 0x44;
        stop = 0x62;
        return true;
    case 'A':
        start = positive ? 0x47 : 0x46;
        stop = 0x63;
        return true;
    default:
        return false;
    }
}

bool mirrored(bool LaserDevice::*flag)
{
    const LaserDevice *device = appState().device;
    return device && device->*flag;
}
} // namespace

bool Protocol_Topwisdom::readPositionAxes(float &x, float &y, std::optional<float> *z, std::optional<float> *u)
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    // Four registers are asked for only when the caller wants both Z and U. The expected reply
    // length has to follow the same choice.
    const bool all = z && u;
    QByteArray packet = dsp::readRequests(QByteArray(2, '\0'), kRead,
                                          QList<uint16_t>(kPositionRegisters, kPositionRegisters + (all ? 4 : 2)));
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, all ? kXYZUReplyLength : kXYReplyLength))
        return false;
    return takeReadPosition(reply, replyHeaderLength, kRead, kRecord, kPositionRegisters, x, y, z, u);
}

bool Protocol_Topwisdom::position(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
{
    return readPositionAxes(x, y, &z, &u);
}

bool Protocol_Topwisdom::positionXY(float &x, float &y) { return readPositionAxes(x, y, nullptr, nullptr); }

// Moves wait for the job: the controller would run them over it.
bool Protocol_Topwisdom::JogXY(float x, float y, float speed, float, int originType)
{
    if (jobStarted)
        return false;
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    // The packet and the tool model both use x, y and kind as absoluteTarget leaves them, not as
    // the caller passed them.
    int kind = originType;
    if (!absoluteTarget(*this, x, y, kind))
        return false;
    QByteArray packet = speedPacket(speed);
    packet.append(char(0x85));
    dsp::append35(packet, dsp::micrometres(x), dsp::kMask35Topwisdom);
    dsp::append35(packet, dsp::micrometres(y), dsp::kMask35Topwisdom);
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, kMoveReplyLength))
        return false;
    // Recorded only once the framed exchange has succeeded.
    applyToolMove(ToolPosition(x, y), kind);
    return true;
}

bool Protocol_Topwisdom::sendJogKey(QByteArray keyBytes)
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    QByteArray packet(2, '\0');
    packet.append(char(0xD1)).append(keyBytes);
    QByteArray reply;
    return sendFramed(std::move(packet), reply, 0);
}

bool Protocol_Topwisdom::jog(char axis, float direction, float)
{
    float d = direction;
    if ((axis == 'X' && mirrored(&LaserDevice::mirrorX)) || (axis == 'Y' && mirrored(&LaserDevice::mirrorY)))
        d = -d;
    uint8_t start = 0, stop = 0;
    if (jobStarted || !jogKeys(axis, d >= 0.0f, start, stop))
        return false;
    // Kept before the key is sent, so jogCancel can still stop the axis if the send reports a
    // failure.
    jogAxis = axis;
    QByteArray key;
    // A start key is followed by a zero byte; the stop key in jogCancel goes alone.
    key.append(char(start)).append('\0');
    return sendJogKey(key);
}

bool Protocol_Topwisdom::jogCancel()
{
    uint8_t start = 0, stop = 0;
    // The direction passed here does not matter, since an axis has one stop key: Y started with
    // 0x42 or 0x43 stops with 0x61. An axis of 0, meaning no pending jog, returns false.
    if (!jogKeys(jogAxis, true, start, stop))
        return false;
    if (!sendJogKey(QByteArray(1, char(stop))))
        return false;
    jogAxis = 0;
    return true;
}

bool Protocol_Topwisdom::home(float speed) { return JogXY(0.0f, 0.0f, speed, 0.0f, Machine); }

// The head must reach machine zero before the second command goes out; if the move is refused or
// fails, that command is not sent. The outer hold spans both exchanges.
bool Protocol_Topwisdom::clearUserOrigin()
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    return JogXY(0.0f, 0.0f, 0.0f, 0.0f, Machine) && sendCommand(kAfterOriginClear);
}

// One byte toggles between paused and running: a pause is sent only while
// not paused, a resume only while paused, so a press never undoes itself.
bool Protocol_Topwisdom::togglePause(bool toPaused)
{
    // The decision rests on the flag kept here, as the controller is not asked. A resume without
    // an earlier pause is therefore refused.
    if (pauseToggled == toPaused)
        return false;
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    if (!sendByte(kPauseToggle))
        return false;
    // Changed only after the byte was sent, so a failed attempt can be repeated in the same
    // direction.
    pauseToggled = toPaused;
    return true;
}

bool Protocol_Topwisdom::pause() { return togglePause(true); }

bool Protocol_Topwisdom::resume() { return togglePause(false); }

bool Protocol_Topwisdom::stop()
{
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    if (!sendCommand(kStop))
        return false;
    // Without these resets later moves would stay refused, and a pause of the next job would be
    // taken for one already in force.
    jobStarted = false;
    pauseToggled = false;
    return true;
}
