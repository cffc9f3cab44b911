// The JCZ board thread's link and main loop: one command and its reply as
// one exchange, the status and input reads, the output word, and the loop
// that connects, polls, carries out requests and recovers from a lost link.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

void debugLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

QString threadText(const char *text)
{
    return QCoreApplication::translate("jcz_fiber_thread", text);
}

} // namespace

Protocol_JCZFiber_Thread::Protocol_JCZFiber_Thread(Protocol_JCZFiber *o) : owner(o)
{
    resetList();
}

Protocol_JCZFiber_Thread::~Protocol_JCZFiber_Thread()
{
    if (isRunning()) {
        quitRequested = true;
        wait();
    }
}

void Protocol_JCZFiber_Thread::post(const QString &text)
{
    if (owner && owner->msgCallback)
        owner->msgCallback->postMessage(text, 0);
}

void Protocol_JCZFiber_Thread::nap(int ms)
{
    if (sleepBetweenPolls && ms > 0)
        QThread::msleep(unsigned(ms));
}

void Protocol_JCZFiber_Thread::clearRequest(int32_t which)
{
    int32_t expected = which;
    request.compare_exchange_strong(expected, kNoRequest);
}

// ---- the link ----

void Protocol_JCZFiber_Thread::writeFrame(const QByteArray &frame)
{
    // A connection the loop has closed is no failure of the link (the job
    // output may ask for the position meanwhile).
    if (linkError || !connection || !connection->isOpen())
        return;
    const int n = int(frame.size());
    if (connection->write(frame.constData(), n) == n)
        return;
    if (connection->write(frame.constData(), n) != n)
        linkError = true;
}

void Protocol_JCZFiber_Thread::sendCommand(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                           uint16_t p4, uint16_t p5)
{
    QMutexLocker lock(&m_exchange);
    writeFrame(packCommand(opcode, p1, p2, p3, p4, p5));
}

void Protocol_JCZFiber_Thread::readReply(QByteArray &reply, int wanted)
{
    QMutexLocker lock(&m_exchange);
    reply.clear();
    if (linkError || !connection)
        return;
    while (connection->isOpen() && reply.size() < wanted) {
        // A board that does not answer within the read time-out is gone.
        if (!connection->read(reply)) {
            linkError = true;
            return;
        }
    }
}

void Protocol_JCZFiber_Thread::exchange(QByteArray &reply, uint16_t opcode, uint16_t p1, uint16_t p2,
                                        uint16_t p3, uint16_t p4, uint16_t p5)
{
    QMutexLocker lock(&m_exchange);
    sendCommand(opcode, p1, p2, p3, p4, p5);
    readReply(reply);
}

void Protocol_JCZFiber_Thread::sendCommandWithReply(QByteArray &reply, uint16_t opcode, uint16_t p1,
                                                    uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5)
{
    exchange(reply, opcode, p1, p2, p3, p4, p5);
    parseReply(reply, false);
}

void Protocol_JCZFiber_Thread::sendCommandWithReply(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                                    uint16_t p4, uint16_t p5)
{
    QByteArray reply;
    sendCommandWithReply(reply, opcode, p1, p2, p3, p4, p5);
}

void Protocol_JCZFiber_Thread::writePacket(const QByteArray &packet)
{
    QMutexLocker lock(&m_exchange);
    if (linkError || !connection || !connection->isOpen())
        return;
    // A board left with half a packet would run whatever the rest was.
    if (connection->write(packet.constData(), int(packet.size())) != int(packet.size()))
        linkError = true;
}

void Protocol_JCZFiber_Thread::parseReply(const QByteArray &reply, bool withInputs)
{
    if (reply.size() >= 7) {
        const uint8_t status = uint8_t(reply[6]);
        boardReady = (status & kStatusReady) != 0;
        boardPaused = (status & kStatusPaused) != 0;
        boardBusy = (status & kStatusBusy) != 0;
        const bool axis = (status & kStatusAxisBusy) != 0;
        if (axisBusy.exchange(axis) && !axis)
            requestDone = true;
    }
    uint16_t word = 0;
    if (!withInputs || !replyInputWord(reply, word))
        return;
    auto level = [word](int bit, bool high) { return bool((word >> bit) & 1) == high; };
    auto feed = [&](InputLatch &latch, int bit, bool high, bool allowed) {
        if (bit >= 0 && bit <= 15 && allowed)
            latch.update(level(bit, high));
    };
    feed(frameLatch, startFramePortBit, startFrameBitHigh, !boardBusy);
    feed(markLatch, startMarkPortBit, startMarkBitHigh, !boardBusy || !jobMode);
    feed(stopLatch, stopMarkPortBit, stopMarkBitHigh, true);
    feed(doorLatch, doorProtectPortBit, doorProtectBitHigh, true);
    inputWord = word;
    if (debugLogFlag)
        debugLine(QStringLiteral("In: %1 %2").arg(word, 4, 16, QLatin1Char('0')).arg(word, 16, 2, QLatin1Char('0')));
}

void Protocol_JCZFiber_Thread::readStatus()
{
    sendCommandWithReply(JczOp::kReadStatus, 0);
}

void Protocol_JCZFiber_Thread::readInputs()
{
    QByteArray reply;
    exchange(reply, JczOp::kReadInputs);
    parseReply(reply, true);
}

bool Protocol_JCZFiber_Thread::readPosition(uint16_t &x, uint16_t &y)
{
    QByteArray reply;
    sendCommandWithReply(reply, JczOp::kReadPosition);
    return replyDataWords(reply, x, y);
}

void Protocol_JCZFiber_Thread::parkRedDot()
{
    auto word = [](float v) {
        const double c = std::isfinite(v) ? std::clamp(std::round(double(v)), -32767.0, 32767.0) : 0.0;
        return positionWord(int32_t(c));
    };
    sendCommandWithReply(JczOp::kMoveGalvo, word(redDotRestX), word(redDotRestY));
}

void Protocol_JCZFiber_Thread::resetList()
{
    {
        QMutexLocker lock(&listMutex);
        packetQueue.clear();
        pendingList.clear();
    }
    lastAngle = 0.0;
    hasLastAngle = false;
    lastX = lastY = 0;
    packetsSent = 0;
    packetsQueued = 0;
    lastJumpSpeed = lastMarkSpeed = lastJumpDelay = lastPower = lastAnalogPower = -1;
    lastLaserOnDelay = lastLaserOffDelay = lastPolygonDelay = lastPeriod = kNothingSent;
    lastWordX = lastWordY = -1;
}

// ---- outputs ----

void Protocol_JCZFiber_Thread::driveOutput(int bit, bool high, bool active)
{
    // A port outside the 16-bit word is not connected.
    if (bit < 0 || bit > 15)
        return;
    const uint16_t mask = uint16_t(1u << bit);
    outputWord = active == high ? uint16_t(outputWord | mask) : uint16_t(outputWord & ~mask);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
}

void Protocol_JCZFiber_Thread::setBusyOutput(bool on)
{
    driveOutput(busyPortBit, busyBitHigh, on);
}

void Protocol_JCZFiber_Thread::setRedLightOutput(bool on)
{
    driveOutput(redLightPortBit, redLightBitHigh, on || redLightAlways);
}

void Protocol_JCZFiber_Thread::setReadyOutput(bool on)
{
    driveOutput(readyPortBit, readyBitHigh, on);
}

void Protocol_JCZFiber_Thread::setDoneOutput(bool on)
{
    driveOutput(doneMarkPortBit, doneMarkBitHigh, on);
}

// ---- the main loop ----

void Protocol_JCZFiber_Thread::run()
{
    boardFound = false;
    if (owner)
        connection = owner->connection;
    if (auto *usb = dynamic_cast<Connection_LibUSB *>(connection)) {
        usb->writeTimeoutMs = timing.replyTimeoutMs;
        usb->readTimeoutMs = timing.replyTimeoutMs;
    }
    post(QCoreApplication::translate("gcode_thread", "Waiting for connection..."));
    for (;;) {
        if (quitRequested) {
            // A list still running is stopped first: quitting must not leave
            // the board marking on its own.
            if (linkState == kExecuting)
                terminateJob();
            shutdownBoard();
            boardBusy = false;
            return;
        }
        switch (linkState) {
        case kDisconnected:
            connectPass();
            break;
        case kConnected:
            if (boardBusy) {
                nap(timing.busyWaitMs);
            } else {
                boardFound = true;
                connectBoard();
            }
            break;
        case kIdle:
            idlePass();
            break;
        case kExecuting:
            executingPass();
            break;
        default:
            linkState = kDisconnected;
            break;
        }
        if (linkError) {
            post(threadText("Error encountered - Disconnected"));
            QMutexLocker lock(&m_exchange);
            closeLink();
            linkError = false;
        }
        if ((!connection || !connection->isOpen()) && linkState != kDisconnected) {
            // A job the loss cut off is over: the board comes back started
            // afresh, no list may run on it by itself, and the protocol must
            // not report it busy for good.
            const int32_t r = request;
            if (linkState == kExecuting || r == kStartList || r == kPause || r == kResume) {
                if (jobMode)
                    jobCutOff = true;
                resetList();
                executionStarted = false;
                clearRequest(r);
                requestDone = true;
            }
            linkState = kDisconnected;
            boardFound = false;
            boardBusy = false;
            nap(timing.busyWaitMs);
        }
    }
}

void Protocol_JCZFiber_Thread::closeLink()
{
    QMutexLocker lock(&m_exchange);
    if (connection)
        connection->close();
}

void Protocol_JCZFiber_Thread::connectPass()
{
    debugLine(QStringLiteral("Attemping connection..."));
    {
        QMutexLocker lock(&m_exchange);
        if (connection)
            connection->open(0);
    }
    if (!connection || !connection->isOpen()) {
        nap(timing.reconnectMs);
        return;
    }
    debugLine(QStringLiteral("Connected"));
    auto *usb = dynamic_cast<Connection_LibUSB *>(connection);
    if (usb && usb->foundProductId == kDriverlessProductId) {
        if (cardDriverImage.empty()) {
            // Nothing to load: treated as a device that does not open.
            debugLine(QStringLiteral("No card driver image to load; the board needs its driver loaded by other means"));
            closeLink();
            nap(timing.reconnectMs);
            return;
        }
        flashCardDriver();
        nap(timing.openSettleMs);
        closeLink();
        return;
    }
    // Whatever the board still had to say belongs to an earlier conversation.
    QByteArray stale;
    {
        QMutexLocker lock(&m_exchange);
        while (!quitRequested && connection->read(stale)) {
            debugLine(QStringLiteral("-- read buffered data"));
            stale.clear();
        }
    }
    boardKind = 0;
    linkState = kConnected;
    nap(timing.openSettleMs);
}

void Protocol_JCZFiber_Thread::idlePass()
{
    switch (request) {
    case kResendParameters:
        sendStartupParamsForKind();
        break;
    case kStop:
        terminateJob();
        break;
    case kMoveAxis:
        runAxisMove();
        break;
    case kReadAxis: {
        int32_t position = 0;
        axisTarget = readAxisPosition(axisIndex, position) ? position : kAxisReadFailed;
        clearRequest(kReadAxis);
        requestDone = true;
        break;
    }
    case kRestoreOutputs:
        restoreStatusOutputs();
        break;
    default:
        break;
    }
    if (linkState == kIdle && redLightAlways != appliedRedLightAlways) {
        setRedLightOutput(false);
        appliedRedLightAlways = redLightAlways;
    }
    if (boardKind >= 1 && boardKind <= 7) {
        readStatus();
        if (++m_pass % 2 == 0)
            readInputs();
        if (m_axisSettling) {
            // The bit rose: its fall marks the move done. Otherwise a move
            // that finished between two polls would keep the request open.
            if (axisBusy) {
                m_axisSettling = false;
            } else if (m_axisSettle.elapsed() > timing.axisSettleMs) {
                m_axisSettling = false;
                requestDone = true;
            }
        }
        if (request == kStartList && boardReady && !boardBusy) {
            // A correction update that came while another request was
            // pending still reaches the board before the list runs.
            if (owner && owner->correctionPending)
                sendStartupParamsForKind();
            startJobExecution();
        }
    }
    nap(timing.idleMs);
}

void Protocol_JCZFiber_Thread::executingPass()
{
    const int32_t r = request;
    if (r == kStop) {
        terminateJob();
    } else if (r == kPause) {
        pauseList();
    } else if (r == kResume) {
        resumeList();
    } else if (jobMode && doorLatch.consume() && !boardPaused) {
        request = kPause;
    } else if (jobMode && stopLatch.consume()) {
        request = kStop;
        post(threadText("External stop triggered"));
    } else {
        sendNextPacket();
    }
}
