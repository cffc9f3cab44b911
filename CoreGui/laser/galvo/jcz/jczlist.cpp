// The JCZ board thread's list batching: list commands collected into
// 3072-byte packets under the list mutex, delays split into pieces, speeds,
// jumps and marks sent only when they change, and the laser power by source.

#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"
#include "CoreGui/laser/powerpercent.h"

#include <QMutexLocker>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

int32_t clampField(double v)
{
    return int32_t(std::clamp(std::round(v), -32767.0, 32767.0));
}

} // namespace

void Protocol_JCZFiber_Thread::queueListCommand(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                                uint16_t p4, uint16_t p5)
{
    bool full = false;
    {
        QMutexLocker lock(&listMutex);
        pendingList.append(packCommand(opcode, p1, p2, p3, p4, p5));
        // Read under the lock: a stop can leave a buffer that never went out.
        full = pendingList.size() >= kPacketBytes;
    }
    if (full)
        flushListBuffer(false);
}

void Protocol_JCZFiber_Thread::flushListBuffer(bool last)
{
    QMutexLocker lock(&listMutex);
    if (request == kStop) {
        // A stopped job's commands must not ride in the next job's packet.
        pendingList.clear();
        return;
    }
    packetQueue.push_back({pendingList, last});
    pendingList.clear();
    ++packetsQueued;
}

void Protocol_JCZFiber_Thread::queueLongDelay(int64_t microseconds)
{
    int64_t n = std::max<int64_t>(0, microseconds / 10);
    while (n > 0) {
        const int64_t step = std::min<int64_t>(n, 65000);
        queueListCommand(JczOp::kListDelay, uint16_t(step));
        n -= step;
    }
}

void Protocol_JCZFiber_Thread::queueSpeed(uint16_t opcode, double mmPerSecond, int32_t &last)
{
    // A speed past the word would wrap round to a slow one; the job check
    // says when one is capped here.
    const int32_t v = speedWord(mmPerSecond);
    if (v == last)
        return;
    last = v;
    queueListCommand(opcode, uint16_t(v));
}

int32_t Protocol_JCZFiber_Thread::speedWord(double mmPerSecond) const
{
    // A word of 0 marks at no speed with the laser on: the slowest the word
    // carries is 1, and the job check names a layer below it.
    const double word = mmPerSecond * speedFactor;
    if (!std::isfinite(word))
        return word > 0.0 ? 65535 : 1;
    return int32_t(std::clamp(std::round(word), 1.0, 65535.0));
}

void Protocol_JCZFiber_Thread::queueJumpSpeed(double mmPerSecond)
{
    queueSpeed(JczOp::kListJumpSpeed, mmPerSecond, lastJumpSpeed);
}

void Protocol_JCZFiber_Thread::queueMarkSpeed(double mmPerSecond)
{
    queueSpeed(JczOp::kListMarkSpeed, mmPerSecond, lastMarkSpeed);
}

int32_t Protocol_JCZFiber_Thread::jumpDelayFor(double distance) const
{
    if (maxJumpDistance > 0 && distance < maxJumpDistance)
        return int32_t(std::lround(minJumpDelay + double(maxJumpDelay - minJumpDelay) * distance /
                                                      maxJumpDistance));
    return maxJumpDelay;
}

void Protocol_JCZFiber_Thread::queueJumpTo(double x, double y, bool applyDelay)
{
    const int32_t ix = clampField(x), iy = clampField(y);
    const double d = std::hypot(double(ix - lastX), double(iy - lastY));
    const int32_t wx = positionWord(ix), wy = positionWord(iy);
    if (wx == lastWordX && wy == lastWordY)
        return;
    if (applyDelay) {
        const int32_t delay = std::clamp(jumpDelayFor(d) / 10, 0, 65535);
        if (delay != lastJumpDelay) {
            lastJumpDelay = delay;
            queueListCommand(JczOp::kListJumpDelay, uint16_t(delay));
        }
    }
    queueListCommand(JczOp::kListJump, uint16_t(wx), uint16_t(wy), 0, uint16_t(std::min(std::trunc(d), 65535.0)), 0);
    hasLastAngle = false;
    lastX = ix;
    lastY = iy;
    lastWordX = wx;
    lastWordY = wy;
}

void Protocol_JCZFiber_Thread::queueMarkTo(double x, double y)
{
    const int32_t ix = clampField(x), iy = clampField(y);
    const double dx = ix - lastX, dy = iy - lastY;
    const double d = std::min(std::trunc(std::hypot(dx, dy)), 65535.0);
    uint16_t corner = 0;
    if (d >= 1) {
        const double angle = qRadiansToDegrees(std::atan2(dy, dx));
        if (hasLastAngle) {
            // The smallest angle between the two directions: a straight run
            // across the ±180° seam is no sharp corner.
            double turn = std::fabs(std::remainder(angle - lastAngle, 360.0));
            turn = std::min(turn, 90.0);
            corner = uint16_t(std::min(std::trunc(turn * 32768.0 / 90.0), 32768.0));
        }
        lastAngle = angle;
        hasLastAngle = true;
    }
    // A mark of no length (a repeated point) keeps the direction it came
    // from: the turn after it is still a turn.
    const uint16_t wx = positionWord(ix), wy = positionWord(iy);
    queueListCommand(JczOp::kListMark, wx, wy, corner, uint16_t(d), 0);
    lastX = ix;
    lastY = iy;
    lastWordX = wx;
    lastWordY = wy;
}

void Protocol_JCZFiber_Thread::queueLaserPower(double power, bool force)
{
    switch (laserType.load()) {
    case 1:
    case 3: {
        // Full scale is 0x0FFF: the word of -5 % would be 0xFF33.
        const int32_t v = int32_t(std::lround(double(heldPowerPercent(float(power))) * 40.95));
        if (v != lastAnalogPower || force) {
            lastAnalogPower = v;
            queueListCommand(JczOp::kListPower, uint16_t(v));
        }
        break;
    }
    case 0: {
        const double percent = heldPowerPercent(float(power));
        const int32_t v = int32_t(std::min(std::lround(pulsePeriodNs * percent / 100.0 / 50.0), 65535L));
        if (v != lastPower || force) {
            lastPower = v;
            queueListCommand(JczOp::kListPulse, uint16_t(std::max(v, 0)));
        }
        break;
    }
    case 2: {
        const double asked = std::isfinite(power) ? power : double(uvMinPulse);
        const double width = std::min({std::max(asked, double(uvMinPulse)), double(uvMaxPulse), pulsePeriodNs / 1000.0});
        const int32_t v = int32_t(std::clamp(std::lround(width * 20.0), 1L, 65535L));
        if (v != lastPower || force) {
            lastPower = v;
            queueListCommand(JczOp::kListPulse, uint16_t(v));
        }
        break;
    }
    default:
        break;
    }
}
