// The GUI thread's side of a G-code machine: single commands with their
// time-out, command sequences, job hand-over, pause, resume, stop and the
// frame. Nothing here touches the connection; everything goes to the stream
// thread through the pending command and the request flags.

#include "CoreGui/laser/gcode/protocol_gcode.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/units.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPollMs = 100;
constexpr int kFrameSettleMs = 500;
constexpr int kAtPollMs = 50;
constexpr float kFrameTolerance = 0.1f;
constexpr int kFrameReachMs = 30000;
constexpr float kNearEnough = 0.001f;

// The polls of one answer wait (10 for the user).
int answerPolls()
{
    // 1000 ms in polls of 100 ms makes 10. The lower bound of 1 keeps at least one poll when
    // answerWaitMs is set below 100.
    return std::max(1, Protocol_GCode_Base::answerWaitMs / kPollMs);
}

float distance(const Point2 &a, const Point2 &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearest point to ref; the first one wins a tie.
int nearestIndex(const QList<Point2> &points, const Point2 &ref)
{
    // The list must not be empty, since the first point is read unchecked. Both frame functions
    // refuse fewer than two points, and planFrame drops at most one.
    int best = 0;
    float bestDist = distance(points[0], ref);
    for (int i = 1; i < points.size(); ++i) {
        const float d = distance(points[i], ref);
        if (d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

} // namespace

// ---- commands ----

Protocol_GCode_Base::IdleWait Protocol_GCode_Base::waitForIdle() const
{
    const int limit = answerPolls();
    // The flag is tested before anything else, so an idle thread costs no sleep. With a limit of
    // 10 the flag is looked at once more after the tenth sleep before the wait counts as timed
    // out.
    for (int polls = 0; !connectedReady.load(); ++polls) {
        if (!isConnected())
            return IdleWait::Lost;
        if (polls >= limit)
            return IdleWait::TimedOut;
        QThread::msleep(kPollMs);
    }
    return IdleWait::Idle;
}

bool Protocol_GCode_Base::sendCommandWithTimeout(const QByteArray &text, bool wait)
{
    if (isBusy() || !isConnected() || text.isEmpty())
        return false;
    // A command queued across a reconnect would run in a controller that
    // has forgotten everything before it.
    if (waitForIdle() != IdleWait::Idle)
        return false;
    jobActive = false;
    // The idle flag has to drop before the request goes up. Cleared afterwards, it could wipe out
    // a quick answer; left standing, the loop below would end at once and return the result of the
    // command before.
    connectedReady = false;
    handOverCommand(text, false);
    if (!wait)
        return true;
    if (debugLogFlag)
        qDebug() << "Command sending with timeout";
    // Without a stream thread the progress is a constant 1, so the wait simply runs out.
    float lastProgress = streamThread ? streamThread->progress.load() : 1.0f;
    const int stillLimit = answerPolls();
    int still = 0;
    while (isConnected() && !connectedReady.load()) {
        QThread::msleep(kPollMs);
        const float p = streamThread ? streamThread->progress.load() : 1.0f;
        if (p != lastProgress) {
            lastProgress = p;
            // Each change of progress restarts the count, so a slow command may take far longer
            // than ten polls in total; only ten in a row without change end the wait.
            still = 0;
        } else if (++still >= stillLimit) {
            if (debugLogFlag)
                qDebug() << "Command" << text << "timed out.";
            // Giving up does not withdraw the command. connectedReady stays false until the thread
            // is done, and the next command first waits for that in waitForIdle.
            return false;
        }
    }
    if (!connectedReady.load())
        return false; // the connection went before the answer came
    return lastReplyOk.load();
}

bool Protocol_GCode_Base::sendCommandSequence(const QByteArray &text)
{
    if (isBusy() || !isConnected() || !streamThread)
        return false;
    if (waitForIdle() != IdleWait::Idle)
        return false;
    // Set before the hand-over, so the request already stands when the thread picks the text up.
    streamThread->lineByLineRequested = true;
    {
        QMutexLocker lock(&jobLock);
        // A stream prefers jobSegments to the pending command, so segments left from an earlier
        // job would be sent in place of this text.
        jobSegments.clear();
    }
    jobActive = false;
    connectedReady = false;
    handOverCommand(text, true);
    const int limit = answerPolls();
    // This waits only for the thread to take the text, not for the controller to finish it. True
    // therefore says nothing about the replies to its lines.
    for (int polls = 0; sendRequested.load(); ++polls) {
        if (polls >= limit || !isConnected()) {
            if (debugLogFlag)
                qDebug() << "Command sequence failed after" << limit << "retries.";
            return false;
        }
        QThread::msleep(kPollMs);
    }
    return true;
}

bool Protocol_GCode_Base::sendCommand(const char *text, bool wait)
{
    if (isBusy() || !isConnected())
        return false;
    // A null pointer is treated as an empty text and refused just below.
    QByteArray command(text ? text : "");
    if (command.isEmpty())
        return false;
    // The console sends its lines with their line end already: a second
    // one would be an empty line whose extra "ok" upsets the reply count.
    if (rawCommandNeedsNewline() && !command.endsWith('\n'))
        command += '\n';
    return sendCommandWithTimeout(command, wait);
}

int Protocol_GCode_Base::sendJobData(const QByteArray &data, bool, bool overridesOff)
{
    if (isBusy() || !isConnected())
        return 2;
    if (waitForIdle() != IdleWait::Idle)
        return 2;
    // A frame passes overridesOff as true, so supportsOverrides stays false while it runs.
    jobActive = !overridesOff;
    {
        QMutexLocker lock(&jobLock);
        jobSegments = {data};
    }
    // Overrides given from here on are for this job.
    if (streamThread)
        streamThread->openRealtimeQueue(true);
    connectedReady = false;
    // The pending text is left empty because the data is already in jobSegments, which must be
    // filled before this call raises the request.
    handOverCommand(QByteArray(), true);
    return 0;
}

// ---- pause, resume, stop ----

bool Protocol_GCode_Base::pause()
{
    if (!streamThread)
        return true;
    // An idle machine has no stream to hold, so the pause is refused. Otherwise only a flag is set
    // here, and the thread carries out the pause.
    if (!streamThread->busy)
        return false;
    streamThread->pauseRequested = true;
    return true;
}

bool Protocol_GCode_Base::resume()
{
    if (!streamThread)
        return true;
    // A pause still on its way is withdrawn like one in force.
    if (streamThread->pauseRequested) {
        streamThread->pauseRequested = false;
        return true;
    }
    // With no pause of ours pending, the resume command goes out as an ordinary command. Its
    // outcome is not reported: true comes back even when the command is refused because the
    // machine is busy or the text is empty.
    sendCommandWithTimeout(resumeCommand(), false);
    return true;
}

bool Protocol_GCode_Base::stop()
{
    if (!streamThread)
        return true;
    if (streamThread->busy) {
        // The thread sends the abort and tool-off commands once the stream
        // loop has ended.
        streamThread->stopping = true;
        streamThread->abortRequested = true;
        return true;
    }
    QByteArray command = abortCommand();
    // Ctrl-X (0x18) is GRBL's soft reset, a real-time byte that acts without a line end. Any other
    // abort text needs one, and an empty abort command becomes a bare newline, which
    // sendCommandWithTimeout does not reject as empty.
    if (command.isEmpty() || command[0] != '\x18')
        command += '\n';
    sendCommandWithTimeout(command, true);
    return true;
}

bool Protocol_GCode_Base::waitUntilAt(float x, float y, float tolerance, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!isConnected() || timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(kAtPollMs);
        // Positions seen while the machine is busy do not count, so passing through the target on
        // the way is not taken for arrival. The time-out keeps running meanwhile.
        if (isBusy())
            continue;
        float px = 0.0f, py = 0.0f;
        // The tolerance applies to each axis on its own: with 0.1, an offset of 0.09 in both X and
        // Y still counts as reached.
        if (positionXY(px, py) && std::fabs(px - x) < tolerance && std::fabs(py - y) < tolerance) {
            if (debugLogFlag)
                qDebug() << "Reached position!";
            return true;
        }
    }
}

// ---- frame ----

namespace {

// What both frame forms share: the points without a repeated last one, the
// start point, the reference of the nearest-point search.
struct FramePlan
{
    QList<Point2> points;
    // Both frame functions write each point minus this one.
    Point2 start;
    Point2 current;
    int nearest = 0;
    bool rapidFirst = false;
};

FramePlan planFrame(const QList<Point2> &points, const FrameOptions &options, Point2 current,
                    Point2 userOrigin)
{
    FramePlan plan;
    plan.points = points;
    // The outline is walked as a ring, so a closing point equal to the first would only add a move
    // of zero length.
    if (plan.points.first() == plan.points.last())
        plan.points.removeLast();
    plan.current = current;
    const Point2 given(options.startX, options.startY);
    Point2 ref;
    if (options.mode == 0) {
        plan.start = given;
        ref = given;
    } else if (options.mode == 1) {
        // Example: head at (50, 20), given start (10, 10) and user origin (0, 0) make the start
        // (60, 30).
        plan.start = Point2(current.x + given.x - userOrigin.x, current.y + given.y - userOrigin.y);
        ref = plan.start;
    } else {
        // Absolute frames subtract nothing, so the points go out as they are, and the search
        // begins from where the head stands.
        plan.start = Point2(0.0f, 0.0f);
        ref = current;
    }
    plan.nearest = nearestIndex(plan.points, ref);
    // A head already within 0.001 of the nearest point needs no approach move.
    plan.rapidFirst = distance(plan.points[plan.nearest], ref) > kNearEnough;
    return plan;
}

Point2 minus(const Point2 &a, const Point2 &b) { return Point2(a.x - b.x, a.y - b.y); }

} // namespace

bool Protocol_GCode::frame(const QList<Point2> &points, const FrameOptions &options, float frameSpeed,
                           float framePower, bool keepLaserOn, bool wait)
{
    if (isBusy() || !isConnected() || points.size() < 2)
        return false;

    Point2 current;
    bool fromState = false;
    // Mode 1 computes its start from the head position, so a fresh status report is asked for
    // first. If that fails or either axis is not valid, the last known position serves instead.
    if (options.mode == 1 && !isBusy() && isConnected() &&
        sendCommandWithTimeout(statusQueryCommand(), true)) {
        const ToolPosition p = appState().toolModel.state().position(Machine);
        if (p.isValid(ToolPosition::X) && p.isValid(ToolPosition::Y)) {
            current = Point2(p.x(), p.y());
            fromState = true;
        }
    }
    if (!fromState) {
        float x = 0.0f, y = 0.0f;
        if (positionXY(x, y))
            current = Point2(x, y);
    }

    // Set before any move is written and switched off again once the text is complete, ahead of
    // every later return, so the rotary scale does not leak into other output.
    setRotaryOutput(options.rotaryOn, options.rotaryAxis, options.rotaryTravel,
                    options.rotaryDiameter);

    QByteArray out;
    writeModeLine(out);
    const bool absolute = options.mode == 2;
    out += absolute ? "G90" : "G91";
    out += '\n';
    // The writer's mode has to match the G90 or G91 just put into the text.
    relativeMode = !absolute;
    outputOffsetX = outputOffsetY = outputOffsetZ = 0.0f;
    lastX = lastY = 0.0;
    // No real feed or power is negative, so these values cannot be mistaken for ones already sent.
    lastFeed = -1.0f;
    lastPower = -1.0f;
    motionState = 0;
    speed = frameSpeed;
    power = framePower;

    const FramePlan plan = planFrame(points, options, current, Point2(userOriginX, userOriginY));
    const int n = int(plan.points.size());
    // In absolute mode the head is not where the writer's bookkeeping starts,
    // so the first move writes every word.
    if (plan.rapidFirst)
        writeMove(0, minus(plan.points[plan.nearest], plan.start), out, false, 0.0f, absolute);
    if (framePower > 0.0f)
        out += toolCommand(true, false);
    // Starts one past the nearest point and ends on it, which closes the outline. With four points
    // and nearest 2 the order is 3, 0, 1, 2.
    for (int i = 1; i <= n; ++i)
        writeMove(1, minus(plan.points[(plan.nearest + i) % n], plan.start), out, false, 0.0f,
                  false);
    const bool laserOff = framePower != 0.0f && !keepLaserOn;
    if (laserOff)
        out += toolCommand(false, false);
    // In relative mode the origin is where the head stood at the start, so this brings it back
    // there.
    if (!absolute)
        writeMove(0, Point2(0.0f, 0.0f), out, false, 0.0f, false);
    if (laserOff) {
        // Takes the controller out of the cutting motion mode; motionState is set to match, so the
        // writer and the controller agree.
        out += "G0\n";
        motionState = 0;
    }
    out += "G90\n";
    const bool programEnd = wait && endsWithM2();
    if (programEnd)
        out += "M2\n";
    setRotaryOutput(false, 0, 0.0f, 0.0f);

    if (sendJobData(out, false, true) != 0)
        return false;
    if (!wait)
        return true;
    if (programEnd) {
        // Gives the thread time to start on the job; asked straight after the hand-over, isBusy
        // could still be false and end the wait too early.
        QThread::msleep(kFrameSettleMs);
        while (isBusy() && isConnected())
            QThread::msleep(kPollMs);
        return true;
    }
    // Where the head ends up: relative targets count from where it stood.
    auto onMachine = [&](const Point2 &target) {
        // With the head at (50, 20), a relative target of (10, 0) lies at (60, 20).
        return absolute ? target
                        : Point2(current.x + target.x, current.y + target.y);
    };
    const Point2 first = minus(plan.points[plan.nearest], plan.start);
    // A relative frame ends where it began, so a check for the end alone could succeed before the
    // head has moved. Waiting for the first point shows that the frame is under way. Neither
    // result is examined: after a time-out the function still returns true.
    if (plan.rapidFirst)
        waitUntilAt(onMachine(first).x, onMachine(first).y, kFrameTolerance, kFrameReachMs);
    const Point2 last = absolute ? first : Point2(0.0f, 0.0f);
    waitUntilAt(onMachine(last).x, onMachine(last).y, kFrameTolerance, kFrameReachMs);
    return true;
}

bool Protocol_GCode_Custom::frame(const QList<Point2> &points, const FrameOptions &options,
                                  float frameSpeed, float framePower, bool keepLaserOn, bool wait)
{
    if (isBusy() || !isConnected() || points.size() < 2)
        return false;
    Point2 current;
    float x = 0.0f, y = 0.0f;
    if (positionXY(x, y))
        current = Point2(x, y);

    setRotaryOutput(options.rotaryOn, options.rotaryAxis, options.rotaryTravel,
                    options.rotaryDiameter);

    GCodeVariables &v = *jobVariables;
    v.clear();
    QByteArray out = "G00 G17 G40 ";
    settings->emitModeLine(appState().uiUnits.mode > 1 ? 4 : 3, out, v);
    out += "G54\n";
    const bool absolute = options.mode == 2;
    settings->emitModeLine(absolute ? 1 : 2, out, v);
    relativeMode = !absolute;
    outputOffsetX = outputOffsetY = outputOffsetZ = 0.0f;
    motionState = 0;
    speed = frameSpeed;
    power = framePower;

    const FramePlan plan = planFrame(points, options, current, Point2(userOriginX, userOriginY));
    const int n = int(plan.points.size());
    auto move = [&](int kind, const Point2 &target, bool force) {
        writeMove(kind, target.x, target.y, out, kGCodeAxisNotGiven, force);
    };
    // Only this approach move is forced, and only in absolute mode; the outline moves that follow
    // are not.
    if (plan.rapidFirst)
        move(0, minus(plan.points[plan.nearest], plan.start), absolute);
    if (framePower > 0.0f)
        out += fireOnCommand(framePower);
    for (int i = 1; i <= n; ++i)
        move(2, minus(plan.points[(plan.nearest + i) % n], plan.start), false);
    if (framePower > 0.0f && !keepLaserOn)
        out += fireOffCommand();
    if (!absolute)
        move(0, Point2(0.0f, 0.0f), false);
    if (framePower != 0.0f && !keepLaserOn) {
        out += "G0\n";
        motionState = 0;
    }
    // Back to the absolute mode line before the end block, whichever mode the frame used.
    settings->emitModeLine(1, out, v);
    settings->emitBlock(QStringLiteral("end_cmd"), out, v, false);
    // The fire command is repeated after the end block, so the laser is on at the end whatever
    // that block contains.
    if (keepLaserOn && framePower > 0.0f)
        out += fireOnCommand(framePower);
    setRotaryOutput(false, 0, 0.0f, 0.0f);
    if (wait && debugLogFlag)
        qDebug() << "Protocol_GCode_Custom::ShowTightFrame() deprecated code path - should never "
                    "be called";
    // Returns as soon as the frame is queued, with wait set too.
    return sendJobData(out, false, true) == 0;
}
