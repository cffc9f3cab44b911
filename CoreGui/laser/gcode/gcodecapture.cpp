// The captured console exchange of the G-code family.

#include "CoreGui/laser/gcode/gcodecapture.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <optional>

namespace {

std::atomic<int> g_captureWaitMs{kCaptureWaitMs};

} // namespace

int captureWaitMs()
{
    return g_captureWaitMs.load();
}

void setCaptureWaitMs(int ms)
{
    g_captureWaitMs = ms;
}

StatusPollSuppression::StatusPollSuppression(Protocol_GCode_Base &protocol)
{
    if (Protocol_GCode_Thread *thread = protocol.streamThread) {
        m_flag = &thread->statusPollSuppressed;
        // exchange hands back the earlier state, so a nested guard restores true and leaves the
        // outer one in force.
        m_before = m_flag->exchange(true);
    }
}

StatusPollSuppression::~StatusPollSuppression()
{
    if (m_flag)
        *m_flag = m_before;
}

QByteArray captureReply(Protocol_GCode_Base &protocol, const QByteArray &command,
                        bool suppressPoll, bool *sent)
{
    if (sent)
        *sent = false;
    Protocol_GCode_Thread *thread = protocol.streamThread;
    if (!thread)
        return {};
    // Declared outside the branch so that the suppression, once begun, lasts until the function
    // returns.
    std::optional<StatusPollSuppression> quiet;
    if (suppressPoll) {
        quiet.emplace(protocol);
        // Gives the answer to an earlier poll time to arrive before the text is cleared below.
        QThread::msleep(kCaptureSettleMs);
    }
    {
        QMutexLocker lock(&thread->replyLock);
        thread->collectedText.clear();
    }
    // Switched on before sending, or the first lines of a quick reply could be missed.
    thread->collectReplies = true;
    // A command that never left has no reply to wait for.
    const bool left = protocol.sendCommand(command.constData(), false);
    if (sent)
        *sent = left;
    const int waitMs = captureWaitMs();
    QElapsedTimer timer;
    timer.start();
    // Ends when collectReplies is cleared elsewhere or the time is up; a command that never left
    // skips the loop.
    while (left && thread->collectReplies.load() && timer.elapsed() < waitMs)
        QThread::msleep(kCapturePollMs);
    thread->collectReplies = false;
    QThread::msleep(kCaptureAfterMs);
    QByteArray text;
    {
        QMutexLocker lock(&thread->replyLock);
        // Swapping under the lock takes the text and leaves the shared buffer empty.
        text.swap(thread->collectedText);
    }
    return text;
}
