// TopWisdom and Trocen framing: the outline traced with the head from the
// point nearest to it, then back to where the head stood.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspframe.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "job/joboptions.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kSettleMs = 150;
} // namespace

bool Protocol_Topwisdom::frame(const QList<Point2> &points, const FrameOptions &options, float speed, float,
                               bool, bool)
{
    // The head traces nothing over a running job.
    if (jobStarted)
        return false;
    ConnectionUse hold(connection, fixedTimeoutMs, kSettleMs);
    Point2 head;
    if (points.isEmpty() || !positionXY(head.x, head.y))
        return false;
    Point2 offset(0.0f, 0.0f);
    if (options.mode == 0) {
        offset = Point2(head.x - options.startX, head.y - options.startY);
    } else if (options.mode == 1) {
        Point2 origin;
        if (!userOrigin(origin))
            return false;
        offset = Point2(origin.x - options.startX, origin.y - options.startY);
    }
    const QList<Point2> trace = frameTrace(points, head, offset);

    QByteArray packet = speedPacket(speed);
    QByteArray reply;
    if (!sendFramed(std::move(packet), reply, 0))
        return false;
    for (const Point2 &p : trace)
        if (!sendMove(dsp::micrometres(p.x), dsp::micrometres(p.y)))
            return false;
    return sendMove(dsp::micrometres(head.x), dsp::micrometres(head.y));
}

bool Protocol_Trocen::frame(const QList<Point2> &points, const FrameOptions &options, float, float, bool, bool)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    // The head traces nothing over a running job.
    if (points.isEmpty() || !isOpenAndIdle())
        return false;
    Point2 head;
    if (!positionXY(head.x, head.y))
        return false;
    StartFromMode mode = StartFromMode(options.mode);
    // The controller's own mode decides where the job runs: without it the
    // outline would be traced somewhere the job will not go.
    if (mode == StartFromMode::ControllerSetting && (!readOriginMode(mode) || mode == StartFromMode::ControllerSetting))
        return false;
    Point2 offset(0.0f, 0.0f);
    if (mode == StartFromMode::CurrentPosition) {
        offset = Point2(head.x - options.startX, head.y - options.startY);
    } else if (mode == StartFromMode::UserOrigin) {
        Point2 origin;
        if (userOrigin(origin))
            offset = Point2(origin.x - options.startX, origin.y - options.startY);
    }
    for (const Point2 &p : frameTrace(points, head, offset)) {
        if (!sendValuePair(dsp::micrometres(p.x), dsp::micrometres(p.y)))
            return false;
        QElapsedTimer timer;
        timer.start();
        uint32_t word = 1;
        while (timer.elapsed() < frameCornerLimitMs) {
            if (!readStatusWord(word))
                return false;
            if (word == 0)
                break;
            QThread::msleep(uint32_t(framePollMs));
        }
    }
    return sendValuePair(dsp::micrometres(head.x), dsp::micrometres(head.y));
}
