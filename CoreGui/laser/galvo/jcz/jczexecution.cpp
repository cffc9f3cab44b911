// The JCZ board thread around a running list: starting execution, handing
// over packets, the watch over a list's end with its pause, stop and door
// inputs, the stop and shutdown packets, the end-of-job outputs and
// message, and the external axis requests.

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"

#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "platform/keepawake.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

void debugLine(const char *text)
{
    if (debugLogFlag)
        qDebug().noquote() << QString::fromLatin1(text);
}

void fillPacket(QByteArray &packet)
{
    while (packet.size() < Protocol_JCZFiber_Thread::kPacketBytes)
        Protocol_JCZFiber_Thread::encodeCommand(packet, JczOp::kListNop);
}

} // namespace

void Protocol_JCZFiber_Thread::startJobExecution()
{
    {
        QMutexLocker lock(&listMutex);
        if (packetQueue.empty())
            return;
    }
    debugLine("Starting job execution");
    linkState = kExecuting;
    clearRequest(kStartList);
    holdSystemAwake(false);
    jobTimer.start();
    packetsSent = 0;
    executionStarted = false;
    readInputs();
    setReadyOutput(false);
    setBusyOutput(jobMode);
    setRedLightOutput(frameMode);
    if (jobMode)
        outputWord = uint16_t(outputWord & ~kRedGuideBit);
    else if (frameMode)
        outputWord = uint16_t(outputWord | kRedGuideBit);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    if (boardKind == 4 && jobMode && fiberQuery()) {
        sendCommandWithReply(JczOp::kFiberStatus);
        readStatus();
    }
    sendCommandWithReply(JczOp::kListPrepare);
    uint16_t x = 0x8000, y = 0x8000;
    readPosition(x, y);
    sendCommandWithReply(JczOp::kMoveGalvo, uint16_t(x + 1), uint16_t(y + 1));
    if (jobMode && laserType == 1) {
        if (!oscillatorOnDemand)
            sendCommandWithReply(JczOp::kOscillator, 1);
        oscillatorOpen = true;
    }
}

void Protocol_JCZFiber_Thread::sendNextPacket()
{
    bool nothingToSend = false;
    {
        QMutexLocker lock(&listMutex);
        nothingToSend = packetQueue.empty();
    }
    if (nothingToSend || boardPaused) {
        readInputs();
        readStatus();
        nap(timing.idleMs);
        return;
    }
    for (int polls = 0;; ++polls) {
        if (boardPaused)
            return;
        readInputs();
        readStatus();
        if (boardReady)
            break;
        // The loop calls again after a give-up, so the bound only keeps its
        // other requests, and a quit, from waiting on a board that never
        // turns ready.
        if (request == kStop || linkError || quitRequested || polls >= maxWaitPolls)
            return;
        // While the first packets go out the board turns ready again quickly.
        if (packetsSent >= 9)
            nap(timing.idleMs);
    }
    QueueEntry entry;
    {
        QMutexLocker lock(&listMutex);
        if (packetQueue.empty())
            return;
        entry = packetQueue.front();
        packetQueue.pop_front();
    }
    writePacket(entry.bytes);
    if (linkError) {
        // The board may hold part of a list: stop it (nothing more reaches a
        // lost link) and let the loop disconnect.
        if (jobMode)
            jobCutOff = true;
        terminateJob();
        return;
    }
    sendCommandWithReply(JczOp::kPacketWritten, 0);
    ++packetsSent;
    if (packetsSent == 2) {
        sendCommandWithReply(JczOp::kExecuteList);
        executionStarted = true;
    }
    if (entry.last) {
        if (packetsSent == 1) {
            sendCommandWithReply(JczOp::kExecuteList);
            executionStarted = true;
        }
        sendCommandWithReply(JczOp::kListEnd, 1);
        endJob();
    }
}

void Protocol_JCZFiber_Thread::pauseList()
{
    if (!boardPaused)
        sendCommandWithReply(JczOp::kPauseList);
    clearRequest(kPause);
}

void Protocol_JCZFiber_Thread::resumeList()
{
    if (boardPaused)
        sendCommandWithReply(JczOp::kResumeList);
    clearRequest(kResume);
}

void Protocol_JCZFiber_Thread::endJob()
{
    debugLine("Ending job");
    watchJobEnd();
    // A stop, a quit while the board still runs, or a lost link: the list is
    // stopped, not reported as completed.
    if (request == kStop || quitRequested || linkError) {
        if (linkError && jobMode)
            jobCutOff = true;
        terminateJob();
        return;
    }
    setRedLightOutput(false);
    sendStandby(tickleFreq, ticklePulse, tickleEnable);
    if (laserType == 1) {
        sendCommandWithReply(JczOp::kOscillator, 0);
        oscillatorOpen = false;
    }
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    sendCommandWithReply(JczOp::kJobEnd41, 3);
    sendCommandWithReply(JczOp::kJobEnd41, 3);
    resetList();
    if (jobMode) {
        reportJobCompleted();
        // A series or an open framing dialog runs jobs back to back: the
        // outputs and the finished-job sound wait for its end.
        if (!advancedFrameOpen() && !jobSeriesActive()) {
            restoreStatusOutputs();
            LaserEvent::post(JobFinished);
        }
    }
    executionStarted = false;
    holdSystemAwake(true);
    linkState = kIdle;
    requestDone = true;
}

void Protocol_JCZFiber_Thread::watchJobEnd()
{
    for (;;) {
        nap(timing.endWatchMs);
        readStatus();
        readInputs();
        if (jobMode && doorLatch.consume() && !boardPaused)
            request = kPause;
        if (jobMode && stopLatch.consume()) {
            request = kStop;
            post(QCoreApplication::translate("jcz_fiber_thread", "External stop triggered"));
        }
        if (request == kPause) {
            qDebug().noquote() << QStringLiteral("T_Pause");
            pauseList();
            // Only a resume or a stop ends the pause; a quit or a lost link
            // must end it too, or the thread never returns.
            while (request != kResume) {
                if (request == kStop || quitRequested || linkError)
                    break;
                readStatus();
                readInputs();
                nap(timing.pausePollMs);
            }
        }
        if (request == kResume) {
            qDebug().noquote() << QStringLiteral("T_Resume");
            resumeList();
        }
        if (!boardBusy || request == kStop || quitRequested || linkError)
            return;
    }
}

void Protocol_JCZFiber_Thread::waitWhileBusy(bool withInputs)
{
    QElapsedTimer limit;
    limit.start();
    do {
        if (withInputs) {
            nap(timing.idleMs);
            readInputs();
        }
        readStatus();
    } while (boardBusy && !linkError && limit.elapsed() < timing.idleBoardLimitMs);
}

void Protocol_JCZFiber_Thread::terminateJob()
{
    clearRequest(kStop);
    debugLine("Terminating job");
    readStatus();
    sendCommandWithReply(JczOp::kStopList);
    if (laserType == 1 && oscillatorOpen) {
        sendCommandWithReply(JczOp::kOscillator, 0);
        oscillatorOpen = false;
    }
    outputWord = uint16_t(outputWord | kRedGuideBit);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    readStatus();
    sendCommandWithReply(JczOp::kListPrepare);
    uint16_t x = 0x8000, y = 0x8000;
    readPosition(x, y);
    const uint16_t nx = uint16_t(x + 1), ny = uint16_t(y + 1);
    sendCommandWithReply(JczOp::kMoveGalvo, nx, ny);
    lastX = int32_t(nx) - 0x8000;
    lastY = int32_t(ny) - 0x8000;

    // Back to the centre at the last jump speed; after a list reset none was
    // sent, and the "nothing sent" mark is no speed to jump at.
    const int32_t speed =
        lastJumpSpeed >= 0 ? lastJumpSpeed
                           : int32_t(std::clamp(std::round(double(defaultJumpSpeed) * speedFactor), 0.0, 65535.0));
    const double distance = std::min(std::trunc(std::hypot(double(lastX), double(lastY))), 65535.0);
    QByteArray packet;
    encodeCommand(packet, JczOp::kListBegin);
    encodeCommand(packet, JczOp::kListJumpSpeed, uint16_t(speed));
    encodeCommand(packet, JczOp::kListJumpDelay, 0x20);
    encodeCommand(packet, JczOp::kListJump, 0x8000, 0x8000, 0, uint16_t(distance), 0);
    fillPacket(packet);
    writePacket(packet);
    sendCommandWithReply(JczOp::kPacketWritten, 1);
    sendCommandWithReply(JczOp::kExecuteList);
    sendCommandWithReply(JczOp::kListEnd, 1);
    waitWhileBusy(false);

    sendCommandWithReply(JczOp::kWriteOutputs, kRedGuideBit);
    sendStandby(tickleFreq, ticklePulse, tickleEnable);
    setRedLightOutput(false);
    setBusyOutput(false);
    setReadyOutput(true);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    sendCommandWithReply(JczOp::kWriteOutputs, outputWord);
    resetList();
    executionStarted = false;
    parkRedDot();
    // A stopped job did not complete, so no completion message; the done
    // pulse still ends the cycle for automation wired to it.
    if (jobMode)
        pulseDoneOutput();
    holdSystemAwake(true);
    linkState = kIdle;
    // The stopped list's start request is answered too: the protocol must
    // not report the board busy after a stop or a frame's end.
    requestDone = true;
}

void Protocol_JCZFiber_Thread::shutdownBoard()
{
    debugLine("Sending shutdown sequence");
    waitWhileBusy(true);
    QByteArray packet;
    encodeCommand(packet, JczOp::kListBegin);
    encodeCommand(packet, JczOp::kListDelay, 800);
    encodeCommand(packet, JczOp::kListJumpSpeed, 664);
    encodeCommand(packet, JczOp::kListJumpDelay, 15);
    encodeCommand(packet, JczOp::kListJump, 0x8000, 0x8000, 0, 1, 0);
    fillPacket(packet);
    sendCommandWithReply(JczOp::kListPrepare);
    sendCommandWithReply(JczOp::kReadPosition);
    sendCommandWithReply(JczOp::kMoveGalvo, 0x8001, 0x8001);
    readStatus();
    writePacket(packet);
    sendCommandWithReply(JczOp::kPacketWritten, 1);
    sendCommandWithReply(JczOp::kExecuteList);
    sendCommandWithReply(JczOp::kListEnd, 1);
    waitWhileBusy(false);
    switch (boardKind) {
    case 1:
        sendCommandWithReply(JczOp::kWriteOutputs, 0x20);
        sendStandby(tickleFreq, ticklePulse, false);
        sendCommandWithReply(JczOp::kOscillator, 0);
        sendCommandWithReply(JczOp::kWriteOutputs, 0);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        sendCommandWithReply(JczOp::kWriteOutputs, 0);
        sendStandby(tickleFreq, ticklePulse, false);
        sendCommandWithReply(JczOp::kOscillator, 0);
        sendCommandWithReply(JczOp::kBoardValue, 0x199);
        break;
    default:
        break;
    }
}

void Protocol_JCZFiber_Thread::reportJobCompleted()
{
    post(Protocol_Galvo::jobCompletedText(jobTimer.isValid() ? jobTimer.elapsed() : 0));
}

void Protocol_JCZFiber_Thread::pulseDoneOutput()
{
    if (doneMarkPortBit < 0)
        return;
    setDoneOutput(true);
    if (doneMarkDuration > 0)
        nap(doneMarkDuration);
    setDoneOutput(false);
}

void Protocol_JCZFiber_Thread::restoreStatusOutputs()
{
    int32_t expected = kRestoreOutputs;
    if (request.compare_exchange_strong(expected, kNoRequest))
        requestDone = true;
    setBusyOutput(false);
    setReadyOutput(true);
    pulseDoneOutput();
}

bool Protocol_JCZFiber_Thread::readAxisPosition(int axis, int32_t &position)
{
    Q_UNUSED(axis) // one axis on the wire
    QByteArray reply;
    sendCommandWithReply(reply, JczOp::kReadAxis);
    return replyAxisPosition(reply, position);
}

void Protocol_JCZFiber_Thread::runAxisMove()
{
    const int32_t target = axisTarget;
    if (axisPrepare) {
        sendCommandWithReply(JczOp::kPrepare);
        sendStartupParamsShared();
        if (target == 0) {
            readStatus();
            requestDone = true;
            clearRequest(kMoveAxis);
            return;
        }
    }
    readStatus();
    sendCommandWithReply(JczOp::kAxisMotion, uint16_t(axisParam1), uint16_t(axisParam2));
    sendCommandWithReply(JczOp::kAxisAccel, uint16_t(axisParam3));
    const int kind = boardKind;
    if ((kind == 1 || kind == 3 || kind == 4 || kind == 6 || kind == 7) && laserType == 1) {
        sendCommandWithReply(JczOp::kOscillator, 0);
        oscillatorOpen = false;
    }
    uint16_t low = 0, high = 0;
    axisTargetWords(target, low, high);
    sendCommandWithReply(JczOp::kAxisMove, low, high);
    clearRequest(kMoveAxis);
    // Done when axis busy falls, or when it never rises within the settle time.
    m_axisSettling = !axisBusy;
    m_axisSettle.start();
}
