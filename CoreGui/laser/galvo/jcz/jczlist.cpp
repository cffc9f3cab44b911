// The JCZ board thread's routines: immediate commands and their status
// replies, list batching into packets, list execution and the board
// start-up and axis sequences.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "platform/keepawake.h"

#include <QDebug>
#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

void logLine(const char *text)
{
    if (debugLogFlag)
        qDebug().noquote() << QString::fromLatin1(text);
}

int32_t clampField(double v)
{
    return int32_t(std::clamp(std::round(v), -32767.0, 32767.0));
}

} // namespace

QByteArray Protocol_JCZFiber_Thread::packCommand(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                                 uint16_t p4, uint16_t p5)
{
    QByteArray out(kCommandBytes, '\0');
    const uint16_t words[6] = {opcode, p1, p2, p3, p4, p5};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<uint16_t>(words[i], out.data() + 2 * i);
    return out;
}

void Protocol_JCZFiber_Thread::nap()
{
    if (sleepBetweenPolls)
        QThread::msleep(1);
}

bool Protocol_JCZFiber_Thread::writeCommand(const QByteArray &command)
{
    if (disconnected || !connection)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (connection->write(command.constData(), int(command.size())) == int(command.size()))
            return true;
    disconnected = true;
    return false;
}

bool Protocol_JCZFiber_Thread::sendImmediate(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                             uint16_t p4, uint16_t p5)
{
    lastReply.clear();
    if (!writeCommand(packCommand(opcode, p1, p2, p3, p4, p5)))
        return false;
    // Reading stops at 8 bytes or when the connection has nothing more.
    QByteArray reply;
    while (reply.size() < kReplyBytes) {
        QByteArray piece;
        if (!connection->read(piece) || piece.isEmpty())
            break;
        reply.append(piece);
    }
    lastReply = reply.left(kReplyBytes);
    if (lastReply.size() <= 6)
        return false;
    decodeStatus(uint8_t(lastReply[6]));
    return lastReply.size() == kReplyBytes;
}

void Protocol_JCZFiber_Thread::decodeStatus(uint8_t status)
{
    ready = (status & 0x20) != 0;
    busy = (status & 0x04) != 0;
    paused = (status & 0x08) != 0;
    const bool wasAxisBusy = axisBusy.exchange((status & 0x40) != 0);
    if (wasAxisBusy && !axisBusy)
        raiseStateChanged();
}

bool Protocol_JCZFiber_Thread::readStatus()
{
    return sendImmediate(0x07);
}

bool Protocol_JCZFiber_Thread::readInputs()
{
    if (!sendImmediate(0x25))
        return false;
    // Active low on the wire.
    inputWord = uint16_t(~qFromLittleEndian<uint16_t>(lastReply.constData() + 2));
    return true;
}

bool Protocol_JCZFiber_Thread::readHeadPosition()
{
    headX = headY = 32768;
    if (!sendImmediate(0x0C))
        return false;
    headX = qFromLittleEndian<uint16_t>(lastReply.constData() + 2);
    headY = qFromLittleEndian<uint16_t>(lastReply.constData() + 4);
    return true;
}

// ---- list batching ----

void Protocol_JCZFiber_Thread::queueListCommand(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                                uint16_t p4, uint16_t p5)
{
    bool full = false;
    {
        QMutexLocker lock(&batchMutex);
        listBuffer.append(packCommand(opcode, p1, p2, p3, p4, p5));
        // Read under the lock: a stop can leave a buffer that never went out.
        full = listBuffer.size() >= kPacketBytes;
    }
    if (full)
        flushListBuffer(false);
}

void Protocol_JCZFiber_Thread::flushListBuffer(bool final)
{
    QMutexLocker lock(&batchMutex);
    if (commandState == 5) {
        // A stopped job's commands must not ride in the next job's packet.
        listBuffer.clear();
        return;
    }
    packetQueue.push_back({listBuffer, final});
    listBuffer.clear();
    ++queuedPackets;
}

void Protocol_JCZFiber_Thread::queueLongDelay(int64_t microseconds)
{
    int64_t n = std::max<int64_t>(0, microseconds / 10);
    while (n > 0) {
        const int64_t step = std::min<int64_t>(n, 65000);
        queueListCommand(0x8004, uint16_t(step));
        n -= step;
    }
}

void Protocol_JCZFiber_Thread::queueSpeed(uint16_t opcode, double mmPerSecond, int32_t &last)
{
    const int32_t v = int32_t(std::lround(mmPerSecond * speedScale));
    if (v == last)
        return;
    last = v;
    queueListCommand(opcode, uint16_t(v));
}

void Protocol_JCZFiber_Thread::queueJumpSpeed(double mmPerSecond)
{
    queueSpeed(0x8006, mmPerSecond, lastJumpSpeed);
}

void Protocol_JCZFiber_Thread::queueMarkSpeed(double mmPerSecond)
{
    queueSpeed(0x800C, mmPerSecond, lastMarkSpeed);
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
        const int32_t delay = jumpDelayFor(d) / 10;
        if (delay != lastJumpDelay) {
            lastJumpDelay = delay;
            queueListCommand(0x800D, uint16_t(delay));
        }
    }
    queueListCommand(0x8001, uint16_t(wx), uint16_t(wy), 0, uint16_t(std::min(std::lround(d), 65535L)), 0);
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
    const long d = std::min(std::lround(std::hypot(dx, dy)), 65535L);
    uint16_t corner = 0;
    if (d >= 1) {
        const double angle = qRadiansToDegrees(std::atan2(dy, dx));
        if (hasLastAngle) {
            // The smallest angle between the two directions.
            double turn = std::fabs(std::remainder(angle - lastAngle, 360.0));
            turn = std::min(turn, 90.0);
            corner = uint16_t(std::min(std::lround(turn * 32768.0 / 90.0), 32768L));
        }
        lastAngle = angle;
        hasLastAngle = true;
    }
    const uint16_t wx = positionWord(ix), wy = positionWord(iy);
    queueListCommand(0x8005, wx, wy, corner, uint16_t(d), 0);
    lastX = ix;
    lastY = iy;
    lastWordX = wx;
    lastWordY = wy;
}

void Protocol_JCZFiber_Thread::queueLaserPower(double power, bool force)
{
    switch (laserType) {
    case 1:
    case 3: {
        const int32_t v = int32_t(std::lround(power * 40.95));
        if (v != lastAnalogPower || force) {
            lastAnalogPower = v;
            queueListCommand(0x8012, uint16_t(v));
        }
        break;
    }
    case 0: {
        const int32_t v = int32_t(std::min(std::lround(pulsePeriodNs * power / 100.0 / 50.0), 65535L));
        if (v != lastPower || force) {
            lastPower = v;
            queueListCommand(0x800B, uint16_t(std::max(v, 0)));
        }
        break;
    }
    case 2: {
        const double width = std::min({std::max(power, uvMinPulse), uvMaxPulse, pulsePeriodNs / 1000.0});
        const int32_t v = int32_t(std::clamp(std::lround(width * 20.0), 1L, 65535L));
        if (v != lastPower || force) {
            lastPower = v;
            queueListCommand(0x800B, uint16_t(v));
        }
        break;
    }
    default:
        break;
    }
}

// ---- list execution ----

void Protocol_JCZFiber_Thread::startJobExecution()
{
    {
        QMutexLocker lock(&batchMutex);
        if (packetQueue.empty())
            return;
    }
    logLine("Starting job execution");
    threadMode = kModeRunning;
    int expected = 2;
    commandState.compare_exchange_strong(expected, 0);
    holdSystemAwake(false);
    jobTimer.start();
    packetsSent = 0;
    jobStarted = false;
    readInputs();
    if (jobRunningBit >= 0) {
        const uint16_t bit = uint16_t(1u << jobRunningBit);
        outputPort = jobRunningInverted ? uint16_t(outputPort & ~bit) : uint16_t(outputPort | bit);
        sendImmediate(0x21, outputPort);
    }
    applyOutputModes();
    if (jobOutputMode)
        outputPort = uint16_t(outputPort & ~0x100);
    else if (frameOutputMode)
        outputPort = uint16_t(outputPort | 0x100);
    sendImmediate(0x21, outputPort);
    if (boardKind == 4 && jobOutputMode && laserType == 1 && fiberType >= 1 && fiberType <= 3)
        sendImmediate(0x34);
    sendImmediate(0x12);
    readHeadPosition();
    sendImmediate(0x0D, uint16_t(headX + 1), uint16_t(headY + 1));
    if (jobOutputMode && laserType == 1) {
        if (!skipLaserEnableAtStart())
            sendImmediate(0x33, 1);
        laserEnableSent = true;
    }
}

void Protocol_JCZFiber_Thread::sendNextPacket()
{
    {
        QMutexLocker lock(&batchMutex);
        if (packetQueue.empty() || paused) {
            lock.unlock();
            readInputs();
            readStatus();
            nap();
            return;
        }
    }
    for (int polls = 0;; ++polls) {
        if (paused)
            return;
        readInputs();
        readStatus();
        if (ready)
            break;
        // The thread loop calls again after a give-up, so the bound only
        // keeps the loop's other requests from waiting forever.
        if (commandState == 5 || disconnected || polls >= maxWaitPolls)
            return;
        // While the first packets go out the board turns ready again quickly.
        if (packetsSent >= 9)
            nap();
    }
    ListPacket packet;
    {
        QMutexLocker lock(&batchMutex);
        if (packetQueue.empty())
            return;
        packet = packetQueue.front();
        packetQueue.pop_front();
    }
    // A short write would leave the board running a truncated list.
    if (disconnected || !connection ||
        connection->write(packet.bytes.constData(), int(packet.bytes.size())) != int(packet.bytes.size())) {
        disconnected = true;
        commandState = 5;
        runStopRoutine();
        return;
    }
    sendImmediate(0x19);
    ++packetsSent;
    if (packetsSent == 2) {
        sendImmediate(0x05);
        jobStarted = true;
    }
    if (packet.final) {
        if (packetsSent == 1) {
            sendImmediate(0x05);
            jobStarted = true;
        }
        sendImmediate(0x16, 1);
        endJob();
    }
}

void Protocol_JCZFiber_Thread::pauseList()
{
    if (!paused)
        sendImmediate(0x20);
    int expected = 3;
    commandState.compare_exchange_strong(expected, 0);
}

void Protocol_JCZFiber_Thread::resumeList()
{
    if (paused)
        sendImmediate(0x13);
    int expected = 4;
    commandState.compare_exchange_strong(expected, 0);
}

void Protocol_JCZFiber_Thread::endJob()
{
    int expected = 6;
    commandState.compare_exchange_strong(expected, 0);
    logLine("Ending job");
    checkExternalInputs();
    if (commandState == 5) {
        runStopRoutine();
        return;
    }
    restoreOutputMode();
    sendEndOfJobLaserParameters();
    if (laserType == 1)
        sendImmediate(0x33, 0);
    sendImmediate(0x21, outputPort);
    sendImmediate(0x21, outputPort);
    sendImmediate(0x41, 3);
    sendImmediate(0x41, 3);
    resetListState();
    if (jobOutputMode) {
        finishOutputSequence();
        if (!advancedFrameOpen()) {
            raiseJobDoneOutput();
            LaserEvent::post(JobFinished);
        }
    }
    jobStarted = false;
    holdSystemAwake(true);
    threadMode = kModeIdle;
    raiseStateChanged();
}

void Protocol_JCZFiber_Thread::runAxisMove()
{
    if (axisMovePending) {
        sendImmediate(0x03);
        prepareAxis();
        readStatus();
    }
    if (axisDistance == 0) {
        raiseStateChanged();
    } else {
        sendImmediate(0x26, axisSpeedWord1, axisSpeedWord2);
        sendImmediate(0x27, axisAccelWord);
        const bool laserEnableBoard = boardKind == 1 || boardKind == 3 || boardKind == 4 ||
                                      boardKind == 6 || boardKind == 7;
        if (laserEnableBoard && laserType == 1)
            sendImmediate(0x33, 0);
        const uint32_t magnitude = uint32_t(std::abs(int64_t(axisDistance)));
        uint16_t high = uint16_t((magnitude >> 16) & 0x7FFF);
        if (axisDistance < 0)
            high = uint16_t(high | 0x8000);
        sendImmediate(0x29, uint16_t(magnitude & 0xFFFF), high);
    }
    axisMovePending = false;
    int expected = 7;
    commandState.compare_exchange_strong(expected, 0);
}

bool Protocol_JCZFiber_Thread::startupSequenceUsbLite()
{
    logLine("Running startup sequence (USB_Lite)");
    if (!disconnected) {
        for (int round = 0; round < 2; ++round) {
            sendImmediate(0x09);
            readStatus();
            sendImmediate(0x09);
            if (laserType == 1 && fiberType >= 1 && fiberType <= 3)
                sendImmediate(0x34);
        }
        sendImmediate(0x03);
        sendBoardStartupParameters();
    }
    return true;
}
