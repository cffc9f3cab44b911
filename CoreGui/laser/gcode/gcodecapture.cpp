// The captured console exchange of the G-code family.

#include "CoreGui/laser/gcode/gcodecapture.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

QByteArray captureReply(Protocol_GCode_Base &protocol, const QByteArray &command,
                        bool suppressPoll)
{
    Protocol_GCode_Thread *thread = protocol.streamThread;
    if (!thread)
        return {};
    if (suppressPoll) {
        thread->statusPollSuppressed = true;
        QThread::msleep(kCaptureSettleMs);
    }
    {
        QMutexLocker lock(&thread->replyLock);
        thread->collectedText.clear();
    }
    thread->collectReplies = true;
    // A command that never left has no reply to wait for.
    const bool sent = protocol.sendCommand(command.constData(), false);
    QElapsedTimer timer;
    timer.start();
    while (sent && thread->collectReplies.load() && timer.elapsed() < kCaptureWaitMs)
        QThread::msleep(kCapturePollMs);
    thread->collectReplies = false;
    QThread::msleep(kCaptureAfterMs);
    QByteArray text;
    {
        QMutexLocker lock(&thread->replyLock);
        text.swap(thread->collectedText);
    }
    if (suppressPoll)
        thread->statusPollSuppressed = false;
    return text;
}
