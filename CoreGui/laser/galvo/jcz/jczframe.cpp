// The JCZ red-light frames: the one-shot outline traced for a fixed time,
// and the repeating frame the framing dialogs keep fed, with the red light
// blanked over the jumps that are not part of the outline.

#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include "model/document/laserdevice.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

using JczThread = Protocol_JCZFiber_Thread;

namespace {

int queuedPackets(JczThread &t)
{
    QMutexLocker lock(&t.listMutex);
    return int(t.packetQueue.size());
}

// A delay command with its change-only cache.
void queueZeroDelay(JczThread &t, uint16_t opcode, int32_t &last)
{
    if (last == 0)
        return;
    last = 0;
    t.queueListCommand(opcode, 0);
}

// The frame's end: a stop, also when the thread has not taken the start yet
// (the frame's packets would otherwise run later and never end).
void postFrameStop(JczThread &t)
{
    int32_t expected = JczThread::kNoRequest;
    if (!t.request.compare_exchange_strong(expected, JczThread::kStop)) {
        expected = JczThread::kStartList;
        if (!t.request.compare_exchange_strong(expected, JczThread::kStop))
            return;
    }
    t.requestDone = false;
}

} // namespace

void Protocol_JCZFiber::beginFrameList()
{
    JczThread &t = *thread;
    t.resetList();
    t.queueListCommand(JczOp::kListBegin);
    t.queueJumpSpeed(settings.frameSpeed);
    t.queueMarkSpeed(settings.frameSpeed);
    queueZeroDelay(t, JczOp::kListLaserOnDelay, t.lastLaserOnDelay);
    queueZeroDelay(t, JczOp::kListLaserOffDelay, t.lastLaserOffDelay);
    queueZeroDelay(t, JczOp::kListPolygonDelay, t.lastPolygonDelay);
    queueZeroDelay(t, JczOp::kListJumpDelay, t.lastJumpDelay);
    t.frameMode = true;
    t.jobMode = false;
}

bool Protocol_JCZFiber::frame(const QList<Point2> &points, const FrameOptions &, float, float, bool, bool)
{
    // Queued for a board that is not started, the frame would run once the
    // board comes back; over a running list it would replace its rest.
    if (!thread || thread->linkState != JczThread::kIdle)
        return false;
    JczThread &t = *thread;
    const float half = settings.fieldSize / 2.0f;
    Point2 origin(-half, -half);
    if (device && device->enableProcessOffset)
        origin = Point2(device->processOffsetX - half, device->processOffsetY - half);
    beginFrameList();
    postRequest(JczThread::kStartList);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waits.frameTraceMs) {
        if (points.isEmpty() || queuedPackets(t) >= kFramePackets) {
            QThread::msleep(1);
            continue;
        }
        for (const Point2 &p : points) {
            const Point2 q = galvoTransform.map(Point2((p.x + origin.x) * settings.redDotScaleX,
                                                       (p.y + origin.y) * settings.redDotScaleY));
            t.queueJumpTo(q.x, q.y, false);
        }
    }
    postFrameStop(t);
    return true;
}

void Protocol_JCZFiber::galvoPrepare()
{
    const float half = settings.fieldSize / 2.0f;
    frameResumeIndex = 0;
    frameOffset = Point2(settings.redDotOffsetX - half, settings.redDotOffsetY - half);
    framePath.clear();
    frameRunning = false;
}

void Protocol_JCZFiber::waitForIdleBoard(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (thread->boardFound && thread->linkState != JczThread::kIdle && timer.elapsed() < limitMs)
        QThread::msleep(1);
}

void Protocol_JCZFiber::galvoSetParams(const QList<Point2> &path, const Point2 &offset)
{
    if (frameRunning && thread) {
        frameRunning = false;
        thread->request = JczThread::kStop;
        waitForIdleBoard(waits.frameStopMs);
    }
    frameRunning = false;
    const float half = settings.fieldSize / 2.0f;
    framePath = path;
    frameResumeIndex = 0;
    frameOffset = Point2(settings.redDotOffsetX - half + offset.x, settings.redDotOffsetY - half + offset.y);
}

void Protocol_JCZFiber::queueFramePoint(const Point2 &p)
{
    JczThread &t = *thread;
    const GalvoSettings &s = settings;
    if (p.x >= 0.0f) {
        const Point2 q = galvoTransform.map(Point2((p.x + frameOffset.x) * s.redDotScaleX,
                                                   (p.y + frameOffset.y) * s.redDotScaleY));
        t.queueJumpTo(q.x, q.y, false);
        return;
    }
    // Reached with the dot off: the point is stored negated.
    const Point2 q = galvoTransform.map(Point2((frameOffset.x - p.x) * s.redDotScaleX,
                                               (frameOffset.y - p.y) * s.redDotScaleY));
    if (!s.redLightBlanking || s.redLightPortBit < 0 || s.redLightPortBit > 15) {
        t.queueJumpTo(q.x, q.y, false);
        return;
    }
    const uint16_t active = uint16_t((s.redLightBitHigh ? 1u : 0u) << s.redLightPortBit);
    const uint16_t inactive = uint16_t((s.redLightBitHigh ? 0u : 1u) << s.redLightPortBit);
    if (s.redLightJumpDelay > 0)
        t.queueLongDelay(s.redLightJumpDelay);
    t.queueListCommand(JczOp::kListOutputs, inactive);
    t.queueJumpTo(q.x, q.y, false);
    if (s.redLightJumpDelay >= 1)
        t.queueLongDelay(s.redLightJumpDelay);
    t.queueListCommand(JczOp::kListOutputs, active);
}

void Protocol_JCZFiber::galvoStartFrameLoop()
{
    if (!thread || !isConnected() || framePath.isEmpty())
        return;
    JczThread &t = *thread;
    if (!frameRunning) {
        if (t.linkState != JczThread::kIdle)
            return;
        beginFrameList();
        // The list start put the speeds first; the jump-delay figures follow
        // the device's defaults, the distance limit in board units.
        t.minJumpDelay = settings.minJumpDelay;
        t.maxJumpDelay = settings.maxJumpDelay;
        t.maxJumpDistance = int32_t(std::lround(double(settings.maxJumpDistance) * unitsPerMm()));
        postRequest(JczThread::kStartList);
        frameRunning = true;
    }
    const int n = int(framePath.size());
    if (frameResumeIndex < 0 || frameResumeIndex >= n)
        frameResumeIndex = 0;
    // Fills the queue, but by no more than it holds per call: a board that
    // takes packets as fast as they come, a path whose points all coincide
    // (nothing appended) or a pending stop (packets dropped) must not keep
    // the GUI thread here.
    const int32_t startQueued = t.packetsQueued;
    for (int appended = 0; appended < kFramePackets * JczThread::kPacketCommands; ++appended) {
        if (queuedPackets(t) >= kFramePackets || t.packetsQueued - startQueued >= kFramePackets ||
            t.request == JczThread::kStop)
            break;
        queueFramePoint(framePath.at(frameResumeIndex));
        frameResumeIndex = (frameResumeIndex + 1) % n;
    }
    QThread::msleep(1);
}

void Protocol_JCZFiber::galvoStopFrameLoop()
{
    if (thread)
        thread->request = JczThread::kStop;
    frameRunning = false;
    framePath.clear();
    frameResumeIndex = 0;
}
