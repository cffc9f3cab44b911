// Streaming jobs from the GRBL protocol through the threaded serial
// connection to the fake GRBL on a pseudo-terminal: both modes to the end,
// the room test and its long lines, pause and resume, halting replies, the
// lost link, and the times text; the room test's edges on a scripted peer.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "support/gcodejobplan.h"
#include "support/gcodeptyrig.h"
#include "support/gcodestreamready.h"
#include "support/protocolmessages.h"
#include "support/waitfor.h"
#include "platform/keepawake.h"
#include "platform/timerfunctions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <optional>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return pollUntil(pred, ms);
}

using gcodetest::Messages;

QByteArray rasterJob(int lines)
{
    QByteArray job = "G90\nM4\n";
    for (int i = 0; i < lines; ++i) {
        job += "G1X" + QByteArray::number(i % 400 * 0.1, 'f', 1) + "S" + QByteArray::number(i % 1000) + "\n";
        if (i % 500 == 0)
            job += "; Layer Raster " + QByteArray::number(i / 500) + "\n";
    }
    job += "M5\n";
    return job;
}

QList<QByteArray> jobLines(const QByteArray &job)
{
    QList<QByteArray> out;
    for (const QByteArray &l : job.split('\n'))
        if (!l.isEmpty() && !l.startsWith(';'))
            out.append(l);
    return out;
}

using gcodetest::PtyRig;

} // namespace

TEST(GCodeStream, JobStreamsToTheEndInBothModesWithoutOverflow)
{
    for (int mode : {0, 1}) {
        PtyRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.protocol.loadDeviceSettings();
        // Slow blocks fill the planner, so the receive buffer really fills.
        rig.fake->grbl.blockTimeMs = 1;
        ASSERT_TRUE(rig.start()) << mode;
        const int before = int(rig.fake->grbl.lines().size());
        const QByteArray job = rasterJob(mode == 0 ? 3000 : 600);
        rig.stream(job);
        ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }, 120000)) << mode;
        ASSERT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
        EXPECT_EQ(rig.streamedLines(before), jobLines(job)) << mode;
        EXPECT_EQ(rig.fake->grbl.overflowed.load(), 0) << mode;
        EXPECT_TRUE(rig.protocol.lastReplyOk) << mode;
        EXPECT_FLOAT_EQ(rig.protocol.jobProgress(), 1.0f);
        EXPECT_FALSE(systemAwakeHeld());
        // Layer comments reach the status line only when buffered.
        EXPECT_EQ(rig.messages.has(QStringLiteral("Layer Raster 1")), mode == 0) << mode;
        if (mode == 0) {
            EXPECT_EQ(rig.messages.levelOf(QStringLiteral("Layer Raster 1")), -1);
        }
    }
}

// The S word of each layer's cut, as the fake GRBL reads it (S max 1000): a
// power below 0 would be S-500, which GRBL refuses with the motion on its
// line, and one that is no number would leave the S word out, so the layer
// would cut at the previous layer's power. Each layer's power differs from
// the last, so each cut carries its own S.
TEST(GCodeStream, EachLayersCutCarriesItsPowerWithinZeroToSMax)
{
    PtyRig<> rig;
    ASSERT_TRUE(rig.start());
    const int before = int(rig.fake->grbl.lines().size());
    struct Case
    {
        float power;
        double s;
    };
    const Case cases[] = {{80.0f, 800}, {-50.0f, 0},   {150.0f, 1000},
                          {std::numeric_limits<float>::quiet_NaN(), 0}, {100.0f, 1000}, {0.0f, 0}};
    gcodetest::Plan plan;
    float y = 10.0f;
    for (const Case &c : cases) {
        plan.path(plan.layer("L", CutType_Line, 10.0f, c.power, 1, false), {{10, y}, {20, y}}, false);
        y += 5.0f;
    }
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    QByteArray job;
    ASSERT_TRUE(rig.protocol.generateJob(plan.items, options, job));
    rig.stream(job);
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    ASSERT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
    std::vector<double> powers;
    for (const QByteArray &line : rig.streamedLines(before)) {
        if (!line.startsWith("G1"))
            continue;
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("S(-?[0-9.]+)")).match(QString::fromLatin1(line));
        ASSERT_TRUE(m.hasMatch()) << "a cut without its S word: " << line.toStdString();
        powers.push_back(m.captured(1).toDouble());
    }
    std::vector<double> expected;
    for (const Case &c : cases)
        expected.push_back(c.s);
    // The end of the job may add a move with the laser off.
    ASSERT_GE(powers.size(), expected.size());
    EXPECT_EQ(std::vector<double>(powers.begin(), powers.begin() + long(expected.size())), expected);
    EXPECT_TRUE(rig.protocol.lastReplyOk);
}

// A job that runs past its estimate has no time left: 0, never a negative
// time, whose -1 would read as "no estimate" for the tick it lasts.
TEST(GCodeStream, AnOverrunJobHasNoTimeLeft)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "buffered" : "line by line");
        PtyRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.protocol.loadDeviceSettings();
        rig.fake->grbl.blockTimeMs = 60;
        ASSERT_TRUE(rig.start());
        rig.protocol.jobTimeEstimate = 0.2f;
        QByteArray job;
        for (int i = 0; i < 60; ++i)
            job += "G1X" + QByteArray::number(i % 10) + "F600\n";
        rig.stream(job);
        float least = 1e9f;
        float lateElapsed = 0.0f;
        float lateRemaining = -2.0f;
        QElapsedTimer t;
        t.start();
        while (!rig.messages.completed() && t.elapsed() < 20000) {
            const float remaining = rig.protocol.remainingJobTime();
            const float elapsed = rig.protocol.elapsedJobTime();
            if (rig.protocol.isBusy() && elapsed > 0.0f) {
                least = std::min(least, remaining);
                if (elapsed > 1.5f) {
                    lateElapsed = elapsed;
                    lateRemaining = remaining;
                }
            }
            QThread::msleep(5);
        }
        ASSERT_TRUE(rig.messages.completed());
        ASSERT_GT(lateElapsed, 1.5f); // the job ran well past its 0.2 s
        EXPECT_GE(least, 0.0f);
        EXPECT_EQ(lateRemaining, 0.0f);
    }
}

TEST(GCodeStream, DollarLinesLongLinesAndLongCommentsDoNotStallOrOverflow)
{
    PtyRig<> rig;
    rig.fake->grbl.blockTimeMs = 2;
    ASSERT_TRUE(rig.start());
    const int before = int(rig.fake->grbl.lines().size());
    QByteArray job = "$H\n$X\n";
    job += "G1X1" + QByteArray(140, ' ') + "Y2\n"; // longer than the whole buffer
    job += "; Layer " + QByteArray(200, 'n') + "\n";
    for (int i = 0; i < 300; ++i)
        job += (i % 20 == 0 ? "$G\n" : "G1X" + QByteArray::number(i) + "Y1S100\n");
    rig.stream(job);
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }, 60000));
    EXPECT_EQ(rig.streamedLines(before), jobLines(job));
    EXPECT_EQ(rig.fake->grbl.overflowed.load(), 0);
    EXPECT_TRUE(rig.protocol.lastReplyOk);
    EXPECT_TRUE(rig.messages.has(QStringLiteral("Layer ") + QString(200, QLatin1Char('n'))));
}

// A thread that does not count '$' lines, as the other dialects do: on GRBL,
// whose every line is answered, the counting falls behind and bytes are lost.
TEST(GCodeStream, UncountedDollarLinesOverflowAGrblBuffer)
{
    struct UncountingGrbl : Protocol_GRBL
    {
        Protocol_GCode_Thread *createStreamThread() override { return new Protocol_GCode_Thread_Marlin(this); }
    };
    PtyRig<UncountingGrbl> rig;
    rig.fake->grbl.blockTimeMs = 3;
    ASSERT_TRUE(rig.start());
    QByteArray job;
    for (int i = 0; i < 2000; ++i)
        job += i % 2 ? QByteArray("$G\n") : "G1X" + QByteArray::number(i) + "Y1S100\n";
    rig.stream(job);
    EXPECT_TRUE(waitFor([&] { return rig.fake->grbl.overflowed > 0; }));
    rig.protocol.streamThread->abortRequested = true;
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
}

TEST(GCodeStream, PauseTurnsTheLaserOffAndResumeOn)
{
    // GRBL-M3 has no pause command: the tool commands stand in for it.
    PtyRig<Protocol_GRBL_M3> rig;
    rig.fake->grbl.blockTimeMs = 5;
    ASSERT_TRUE(rig.start());
    const int before = int(rig.fake->grbl.lines().size());
    QByteArray job = "M3\n";
    for (int i = 0; i < 200; ++i)
        job += "G1X" + QByteArray::number(i) + "S500\n";
    rig.stream(job);
    Protocol_GCode_Thread *t = rig.protocol.streamThread;
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 40; }));
    t->pauseRequested = true;
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lines().contains("M5"); }));
    EXPECT_TRUE(rig.protocol.isPaused());
    QThread::msleep(100);
    const int whilePaused = rig.fake->grbl.lineCount;
    QThread::msleep(200);
    EXPECT_EQ(rig.fake->grbl.lineCount.load(), whilePaused); // nothing more while paused
    t->pauseRequested = false;
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    const QList<QByteArray> lines = rig.streamedLines(before);
    const qsizetype off = lines.indexOf("M5");
    ASSERT_GE(off, 1);
    EXPECT_EQ(lines.value(off + 1), QByteArray("M3"));
    EXPECT_TRUE(rig.protocol.lastReplyOk);
    EXPECT_EQ(rig.fake->grbl.overflowed.load(), 0);

    // GRBL in variable power mode pauses with feed hold and cycle start.
    PtyRig<> grbl;
    grbl.fake->grbl.blockTimeMs = 5;
    ASSERT_TRUE(grbl.start());
    const int start = grbl.fake->grbl.lineCount;
    grbl.stream(job);
    ASSERT_TRUE(waitFor([&] { return grbl.fake->grbl.lineCount > start + 40; }));
    grbl.protocol.streamThread->pauseRequested = true;
    ASSERT_TRUE(waitFor([&] { return grbl.fake->grbl.feedHolds == 1; }));
    grbl.protocol.streamThread->pauseRequested = false;
    ASSERT_TRUE(waitFor([&] { return grbl.messages.completed(); }));
    EXPECT_EQ(grbl.fake->grbl.cycleStarts.load(), 1);
    EXPECT_FALSE(grbl.fake->grbl.lines().mid(start).contains("M5"));
}

// Through the protocol's own calls, mid-job: feed hold, cycle start, then a
// stop that resets the controller and turns the tool off after the reset.
TEST(GCodeStream, PauseResumeAndStopMidJobReachTheFirmware)
{
    PtyRig<> rig;
    rig.fake->grbl.blockTimeMs = 5;
    ASSERT_TRUE(rig.start());
    const int before = rig.fake->grbl.lineCount;
    QByteArray job = "M4\n";
    for (int i = 0; i < 4000; ++i)
        job += "G1X" + QByteArray::number(i % 400) + "S500\n";
    rig.stream(job);
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 40; }));

    EXPECT_TRUE(rig.protocol.pause());
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.feedHolds == 1; }));
    EXPECT_TRUE(rig.protocol.resume());
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.cycleStarts == 1; }));
    const int resumedAt = rig.fake->grbl.lineCount;
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > resumedAt + 20; }));

    const int resetsBefore = rig.fake->grbl.resets;
    EXPECT_TRUE(rig.protocol.stop());
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.resets > resetsBefore; }));
    const int stoppedAt = rig.fake->grbl.lineCount;
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lines().mid(stoppedAt - 1).contains("M5"); }));
    // Nothing more of the job after the tool-off.
    QThread::msleep(300);
    const QList<QByteArray> after = rig.fake->grbl.lines().mid(stoppedAt - 1);
    const qsizetype off = after.indexOf("M5");
    for (qsizetype i = off + 1; i < after.size(); ++i)
        EXPECT_FALSE(after.at(i).startsWith("G1X")) << after.at(i).constData();
    EXPECT_LT(rig.fake->grbl.lineCount.load(), before + 4000);
}

TEST(GCodeStream, HaltingRepliesEndTheJobWithTheirMessages)
{
    for (int mode : {0, 1}) {
        PtyRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.protocol.loadDeviceSettings();
        ASSERT_TRUE(rig.start());
        const int before = rig.fake->grbl.lineCount;
        QByteArray job = "G90\n; a comment\nG1X1\n";
        // Long enough that a loaded machine still scripts the error mid-job.
        for (int i = 0; i < 4000; ++i)
            job += "G1X" + QByteArray::number(i) + "\n";
        rig.fake->grbl.blockTimeMs = 5;
        rig.stream(job);
        ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 20; }));
        rig.fake->grbl.scriptErrors({20});
        ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }, 60000)) << mode;
        // The controller's line (and its explanation), then ours, in order.
        QStringList tail = rig.messages.since(QStringLiteral("error:20"));
        ASSERT_FALSE(tail.isEmpty()) << mode;
        tail.removeFirst();
        while (!tail.isEmpty() && !tail.first().startsWith(QLatin1String("On or near line ")))
            tail.removeFirst(); // the GRBL explanation
        ASSERT_GE(tail.size(), 2) << mode;
        if (mode == 0) {
            ASSERT_GE(tail.size(), 3);
            EXPECT_EQ(tail[1], QStringLiteral("Job halted"));
            EXPECT_TRUE(tail[2].startsWith(QLatin1String("Job halted after 0:"))) << tail[2].toStdString();
        } else {
            EXPECT_TRUE(tail[1].startsWith(QLatin1String("Job halted after 0:"))) << tail[1].toStdString();
            EXPECT_FALSE(rig.messages.has(QStringLiteral("Job halted")));
        }
        EXPECT_FALSE(rig.messages.has(QStringLiteral("Connection lost")));
        EXPECT_FALSE(rig.protocol.lastReplyOk);
        EXPECT_LT(rig.fake->grbl.lineCount.load(), before + 4000); // the rest was not sent
    }
}

// A machine in alarm refuses every line of a job with "error:9": the user
// is told once (the controller's line, its explanation, the line, the
// halt) and the refusals of the lines still in its buffer are one count.
TEST(GCodeStream, ARefusedJobIsToldOnce)
{
    PtyRig<> rig;
    ASSERT_TRUE(rig.start());
    rig.fake->grbl.raiseAlarm(1);
    ASSERT_TRUE(waitFor([&] { return rig.messages.has(QStringLiteral("ALARM:1")); }));
    const int before = rig.fake->grbl.lineCount;
    QByteArray job;
    for (int i = 0; i < 42; ++i)
        job += "G1X" + QByteArray::number(i) + "F600\n";
    // Handed over as the job road hands over a job.
    ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    // The job's lines; the tool-off after the halt is refused as well.
    int refused = 0;
    for (const QByteArray &line : rig.fake->grbl.lines().mid(before))
        refused += line.startsWith("G1X") ? 1 : 0;
    // The first refusal comes back while the buffer still holds more lines.
    ASSERT_GT(refused, 1);
    const QString explanation = QStringLiteral("G-code locked out during alarm or jog state.");
    EXPECT_EQ(rig.messages.count(QStringLiteral("error:9")), 1);
    EXPECT_EQ(rig.messages.count(explanation), 1);
    const QStringList tail = rig.messages.since(QStringLiteral("error:9"));
    const QStringList expected{QStringLiteral("error:9"), explanation, QStringLiteral("On or near line 1:"),
                               QStringLiteral("Job halted"),
                               QStringLiteral("Further lines refused: %1").arg(refused - 1)};
    ASSERT_GT(tail.size(), expected.size());
    EXPECT_EQ(tail.mid(0, expected.size()), expected);
    const QString end = tail.at(expected.size());
    EXPECT_TRUE(end.startsWith(QLatin1String("Job halted after 0:"))) << end.toStdString();
    EXPECT_TRUE(end.endsWith(QStringLiteral(" of 42 lines sent"))) << end.toStdString();
    EXPECT_FALSE(rig.protocol.lastReplyOk);
}

// A job that sets the air and the spindle (M3 constant power, M4 dynamic)
// and cuts at S200, with a line the controller refuses (GRBL's error:20, as
// for M117, which files from other programs carry) at its 301st cut.
QByteArray jobWithARefusedLine(const char *spindle)
{
    QByteArray job = QByteArray("G90\nM8\n") + spindle + " S200\n";
    for (int i = 0; i < 2000; ++i) {
        if (i == 300)
            job += "M117 hello\n";
        job += "G1X" + QByteArray::number(i % 400 * 0.1, 'f', 1) + "Y" + QByteArray::number(i % 7) + "F6000\n";
    }
    return job + "M5\nM9\n";
}

template <typename P>
void expectARefusedLineEndsWithTheToolOff(const char *flavour, const QJsonObject &settings, const char *spindle,
                                          int mode, const QByteArray &toolOff, bool reports)
{
    SCOPED_TRACE(testing::Message() << flavour << ", " << spindle << (mode == 0 ? ", buffered" : ", line by line"));
    PtyRig<P> rig;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        rig.device.settings[it.key()] = it.value();
    rig.device.settings[QStringLiteral("TransferMode")] = mode;
    rig.device.positionTimerEnable = reports; // GRBL's status reports while idle
    rig.protocol.setDevice(&rig.device);
    rig.protocol.loadDeviceSettings();
    rig.fake->grbl.refuse("M117", 20);
    // Slow blocks: the planner is full when the refusal comes.
    rig.fake->grbl.blockTimeMs = 5;
    ASSERT_TRUE(rig.start());
    const int before = rig.fake->grbl.lineCount;
    rig.stream(jobWithARefusedLine(spindle));
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed() && !rig.protocol.isBusy(); }, 60000));
    // What the job's halt left is settled once the stream is idle again.
    const QString off = QStringLiteral("Job halted by the controller: the laser was switched off.");
    EXPECT_EQ(rig.messages.levelOf(off), -1) << rig.messages.texts.join(" | ").toStdString(); // the status line

    // The controller's side: off after the moves it still held.
    EXPECT_EQ(rig.fake->grbl.spindleMode(), 5);
    EXPECT_EQ(rig.fake->grbl.spindleSpeedAtRest(), 0.0);
    EXPECT_FALSE(rig.fake->grbl.floodOn());
    // And what the program reads of it.
    if (reports) {
        EXPECT_TRUE(waitFor([&] {
            return rig.protocol.streamThread->reportedSpindleSpeed.load() == float(rig.fake->grbl.spindleSpeedAtRest());
        }));
    }
    EXPECT_EQ(rig.protocol.reportsToolOn(), reports && rig.fake->grbl.spindleMode() != 5);

    QList<QByteArray> lines = rig.streamedLines(before);
    lines.removeAll(QByteArray()); // the line ends of the idle status polls
    const qsizetype refused = lines.indexOf("M117 hello");
    ASSERT_GE(refused, 0);
    // The lines after the refused one run (those already sent), then the
    // tool-off and the air-off, and nothing more of the job.
    const qsizetype toolAt = lines.indexOf(toolOff, refused);
    ASSERT_GT(toolAt, refused);
    for (qsizetype i = refused + 1; i < toolAt; ++i)
        EXPECT_TRUE(lines[i].startsWith("G1X")) << lines[i].toStdString();
    // Buffered, the lines already sent follow the refusal; line by line
    // nothing was.
    if (mode == 0) {
        EXPECT_GT(toolAt, refused + 1);
    } else {
        EXPECT_EQ(toolAt, refused + 1);
    }
    EXPECT_EQ(lines.mid(toolAt + 1), QList<QByteArray>{"M9"});
}

TEST(GCodeStream, ARefusedLineEndsTheJobWithTheToolOffAfterTheLinesInFlight)
{
    for (const char *spindle : {"M3", "M4"}) {
        for (const int mode : {0, 1}) {
            expectARefusedLineEndsWithTheToolOff<Protocol_GRBL>("GRBL", {}, spindle, mode, "M5", true);
            expectARefusedLineEndsWithTheToolOff<Protocol_Marlin>("Marlin", QJsonObject{{"MarlinUseM3", true}}, spindle,
                                                                  mode, "M05", false);
        }
    }
}

enum class Alarm { Probe, Limit };

void expectAnAlarmEndsWithOneReset(Alarm alarm)
{
    SCOPED_TRACE(alarm == Alarm::Probe ? "probe alarm" : "hard limit");
    PtyRig<> rig;
    rig.fake->grbl.blockTimeMs = 5;
    ASSERT_TRUE(rig.start());
    const int before = rig.fake->grbl.lineCount;
    rig.stream(jobWithARefusedLine("M3").replace("M117 hello\n", ""));
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 100; }));
    ASSERT_EQ(rig.fake->grbl.spindleMode(), 3);
    const int resets = rig.fake->grbl.resets;
    if (alarm == Alarm::Probe)
        rig.fake->grbl.raiseAlarm(5);
    else
        rig.fake->grbl.hitLimit(1);
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed() && !rig.protocol.isBusy(); }, 60000));
    QThread::msleep(200); // room for a second reset, which must not come
    EXPECT_EQ(rig.fake->grbl.resets.load(), resets + 1);
    EXPECT_FALSE(rig.streamedLines(before).contains("M5"));
    EXPECT_EQ(rig.fake->grbl.spindleMode(), 5);
    EXPECT_FALSE(rig.fake->grbl.floodOn());
    const QString reset = QStringLiteral("Job halted by the controller: it was reset, which switched the laser off.");
    EXPECT_EQ(rig.messages.levelOf(reset), -1) << rig.messages.texts.join(" | ").toStdString();
}

// GRBL in alarm takes no line: the laser goes off by its reset, which the
// program sends unless GRBL asked for one itself ("Reset to continue"
// after a limit), and no tool-off it would refuse goes out.
TEST(GCodeStream, AnAlarmMidJobIsEndedByOneResetThatSwitchesTheLaserOff)
{
    expectAnAlarmEndsWithOneReset(Alarm::Probe);
    expectAnAlarmEndsWithOneReset(Alarm::Limit);
}

// Where the tool-off does not take, the status line says the laser may
// still be on: a refusal on Marlin, and a GRBL that never answers it while
// it reports standing still (the wait ends at its bound, shortened here).
TEST(GCodeStream, TheStatusLineSaysWhenTheLaserCouldNotBeSwitchedOff)
{
    const int savedQuiet = Protocol_GCode_Thread::switchOffQuietMs;
    Protocol_GCode_Thread::switchOffQuietMs = 300;
    {
        PtyRig<Protocol_Marlin> rig;
        rig.device.settings[QStringLiteral("MarlinUseM3")] = true;
        rig.protocol.loadDeviceSettings();
        rig.fake->grbl.refuse("M117", 20);
        rig.fake->grbl.refuse("M05", 3);
        ASSERT_TRUE(rig.start());
        rig.stream(jobWithARefusedLine("M3"));
        const QString refused = QStringLiteral("Job halted by the controller, which refused to switch the laser off "
                                               "(error:3): the laser may still be on.");
        EXPECT_TRUE(waitFor([&] { return rig.messages.has(refused); }, 60000))
            << rig.messages.texts.join(" | ").toStdString();
        EXPECT_EQ(rig.messages.levelOf(refused), -1);
    }
    {
        PtyRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = 1;
        rig.protocol.loadDeviceSettings();
        rig.fake->grbl.refuse("M117", 20);
        rig.fake->grbl.console = [](const QByteArray &line) -> std::optional<QByteArray> {
            if (line == "M5" || line == "M9")
                return QByteArray(); // no answer, and none for what follows
            return std::nullopt;
        };
        ASSERT_TRUE(rig.start());
        rig.stream(jobWithARefusedLine("M3"));
        const QString silent = QStringLiteral("Job halted by the controller, which did not answer the laser's "
                                              "switch-off: the laser may still be on.");
        EXPECT_TRUE(waitFor([&] { return rig.messages.has(silent); }, 60000))
            << rig.messages.texts.join(" | ").toStdString();
        EXPECT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
    }
    Protocol_GCode_Thread::switchOffQuietMs = savedQuiet;
}

TEST(GCodeStream, LostLinkEndsTheJobAndNothingStaleReachesTheNextPort)
{
    PtyRig<> rig;
    rig.fake->grbl.blockTimeMs = 1;
    ASSERT_TRUE(rig.start());
    const int before = rig.fake->grbl.lineCount;
    rig.fake->closeAfterLines = before + 300;
    rig.stream(rasterJob(5000));
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    EXPECT_EQ(rig.messages.since(QStringLiteral("Connection lost")).size() >= 2, true);
    EXPECT_EQ(rig.messages.levelOf(QStringLiteral("Connection lost")), 2);
    EXPECT_FALSE(rig.protocol.lastReplyOk);

    // A fresh controller on a fresh terminal gets the connect steps only.
    auto fresh = std::make_unique<FakeGrblPty>();
    fresh->injectAsOnlyPort();
    ASSERT_TRUE(waitFor([&] { return rig.settled() && fresh->grbl.lineCount >= 3; }));
    QThread::msleep(300);
    for (const QByteArray &line : fresh->grbl.lines())
        EXPECT_TRUE(line == "G0" || line == "$I" || line == "$#" || line.isEmpty()) << line.toStdString();
    const QByteArray bytes = fresh->grbl.received();
    EXPECT_FALSE(bytes.contains("G1X")) << bytes.left(80).toStdString();
    rig.protocol.stopThread();
    rig.connection.close();
}

// The end message of a job on the fake GRBL, in both modes: its time only
// when it ran to its end; after a stop or a dropped terminal what ended it,
// with the time and the job lines sent of the job's 2003 (comments left out).
TEST(GCodeStream, TheEndMessageTellsCompletionFromStopAndLoss)
{
    enum End { Complete, Stop, Drop };
    const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d)"));
    for (const int mode : {0, 1}) {
        for (const End end : {Complete, Stop, Drop}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", end " << end);
            PtyRig<> rig;
            rig.device.settings[QStringLiteral("TransferMode")] = mode;
            rig.protocol.loadDeviceSettings();
            rig.fake->grbl.blockTimeMs = end == Complete ? 0 : 2;
            ASSERT_TRUE(rig.start());
            const int before = rig.fake->grbl.lineCount;
            const QByteArray job = rasterJob(2000);
            ASSERT_EQ(Protocol_GCode_Thread::jobLineCount(job), 2003); // G90, M4, 2000 moves, M5
            if (end == Drop)
                rig.fake->closeAfterLines = before + 300;
            rig.stream(job);
            if (end == Stop) {
                ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 300; }));
                EXPECT_TRUE(rig.protocol.stop());
            }
            ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }, 60000));

            QStringList ends;
            {
                QMutexLocker lock(&rig.messages.mutex);
                for (const QString &t : rig.messages.texts)
                    if (t.startsWith(QLatin1String("Stream completed in")) || t.contains(QLatin1String(" after ")))
                        ends << t;
            }
            ASSERT_EQ(ends.size(), 1) << ends.join(" | ").toStdString();
            const QString text = ends.first();
            if (end == Complete) {
                EXPECT_TRUE(text.startsWith(QLatin1String("Stream completed in 0:"))) << text.toStdString();
                continue;
            }
            const QString lead = end == Stop ? QStringLiteral("Job halted after ") : QStringLiteral("Connection lost after ");
            ASSERT_TRUE(text.startsWith(lead)) << text.toStdString();
            const QString rest = text.mid(lead.size());
            const QRegularExpressionMatch m = clock.match(rest);
            ASSERT_TRUE(m.hasMatch()) << text.toStdString();
            EXPECT_LT(m.captured(2).toInt(), 60);
            const QStringList parts = rest.mid(m.capturedLength()).split(QLatin1Char(' '));
            // ", N of 2003 lines sent"
            ASSERT_EQ(parts.size(), 6) << text.toStdString();
            EXPECT_EQ(parts[0], QStringLiteral(","));
            const int sent = parts[1].toInt();
            EXPECT_GE(sent, 300);
            EXPECT_LT(sent, 2003);
            EXPECT_EQ(parts.mid(2).join(QLatin1Char(' ')), QStringLiteral("of 2003 lines sent"));
            EXPECT_EQ(rig.messages.levelOf(text), mode == 0 ? -1 : 0);
        }
    }
}

TEST(GCodeStream, CompletedTimeTexts)
{
    EXPECT_EQ(Protocol_GCode_Thread::streamEndedText(false, 3725.4f, 12, 40),
              QStringLiteral("Job halted after 1:02:05, 12 of 40 lines sent"));
    EXPECT_EQ(Protocol_GCode_Thread::streamEndedText(true, 27.9f, 300, 3000),
              QStringLiteral("Connection lost after 0:27, 300 of 3000 lines sent"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(3725.4f, false), QStringLiteral("Stream completed in 1:02:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(3725.4f, true), QStringLiteral("Stream completed in 62:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(125.0f, false), QStringLiteral("Stream completed in 2:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(125.0f, true), QStringLiteral("Stream completed in 2:05"));
}

// A protocol on a peer whose replies the test hands out one by one.
template <typename P = Protocol_GRBL>
struct ScriptedRig
{
    ScriptedRig()
    {
        device.homeOnStartup = false;
        connection.onWrite = [this](const QByteArray &bytes) {
            const QByteArray replies = grbl.feed(bytes);
            if (answerAll)
                connection.serve(replies);
        };
        protocol.msgCallback = &messages;
        protocol.setDevice(&device);
        protocol.targetBufferSize = 128;
        protocol.setConnection(&connection);
    }
    ~ScriptedRig() { protocol.stopThread(); }
    bool start()
    {
        if (!protocol.init() || !waitFor([&] {
                auto *t = protocol.streamThread;
                return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy;
            }))
            return false;
        answerAll = false;
        connection.clearRecord();
        return true;
    }
    void stream(const QByteArray &job)
    {
        {
            QMutexLocker lock(&protocol.jobLock);
            protocol.jobSegments = {job};
        }
        protocol.handOverCommand({}, true);
    }
    QByteArray written()
    {
        QByteArray all;
        for (const auto &c : connection.calls())
            all += c.taken;
        return all;
    }

    struct Owner : P
    {
        void stopThread() { this->stopStreamThread(); }
    };
    LaserDevice device;
    RecordingConnection connection;
    FakeGrbl grbl;
    std::atomic<bool> answerAll{true};
    Messages messages;
    Owner protocol;
};

TEST(GCodeStream, RoomTestAndAcknowledgementsOnAScriptedPeer)
{
    ScriptedRig<> rig;
    ASSERT_TRUE(rig.start());
    const QByteArray longLine = "G1X1" + QByteArray(122, '0'); // 126 bytes, n = 127
    rig.stream("G1 X1\n" + longLine + "\n");
    ASSERT_TRUE(waitFor([&] { return rig.written().contains("G1 X1\n"); }));
    QThread::msleep(100);
    EXPECT_FALSE(rig.written().contains(longLine)); // 6 + 127 would not fit
    rig.connection.serve("ok\r\n");
    ASSERT_TRUE(waitFor([&] { return rig.written().contains(longLine); }));
    // "ok" with more text frees the line but is no plain "ok".
    rig.connection.serve("ok:extra\r\n");
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    ASSERT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
    EXPECT_FALSE(rig.protocol.lastReplyOk);
}

// GRBL takes its feed hold with a full receive buffer: "!" goes out at once,
// and the protocol reports the pause only once it is on the wire. The
// tool-off that stands in for a pause where there is none is a line, and
// waits for its room.
TEST(GCodeStream, FeedHoldGoesOutAtOnceAndAToolOffWaitsForRoom)
{
    QByteArray job;
    for (int i = 0; i < 12; ++i)
        job += "G1X123456Y1234\n"; // n = 15: eight are 120 bytes in flight
    {
        ScriptedRig<> rig;
        std::atomic<int> pausedWhenHeld{-1};
        const auto peer = rig.connection.onWrite;
        rig.connection.onWrite = [&, peer](const QByteArray &bytes) {
            if (bytes.contains('!'))
                pausedWhenHeld = rig.protocol.isPaused();
            peer(bytes);
        };
        ASSERT_TRUE(rig.start());
        rig.stream(job);
        ASSERT_TRUE(waitFor([&] { return rig.written().count("G1X") == 8; }));
        // A few writes take nothing: the hold is still on its way.
        rig.connection.zeroWritesLeft = 20;
        EXPECT_TRUE(rig.protocol.pause());
        ASSERT_TRUE(waitFor([&] { return rig.written().contains('!'); }));
        EXPECT_EQ(pausedWhenHeld.load(), 0);
        EXPECT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
        EXPECT_EQ(rig.written().count("G1X"), 8); // no line while paused
        EXPECT_TRUE(rig.protocol.resume());
        ASSERT_TRUE(waitFor([&] { return rig.written().contains('~'); }));
        EXPECT_FALSE(rig.protocol.isPaused());
        rig.answerAll = true;
        rig.connection.serve(QByteArray("ok\r\n").repeated(8));
        ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
        EXPECT_EQ(rig.written().count("G1X"), 12);
    }
    {
        // Marlin: 120 in flight + "M106 S0" and the "M106 S204" that
        // restores the power reach the rig's 128 bytes; one answer makes room.
        ScriptedRig<Protocol_Marlin> rig;
        ASSERT_TRUE(rig.start());
        rig.stream("M106 S204\n" + job);
        ASSERT_TRUE(waitFor([&] { return rig.written().count("G1X") == 7; }));
        EXPECT_TRUE(rig.protocol.pause());
        QThread::msleep(100);
        EXPECT_FALSE(rig.written().contains("M106 S0"));
        EXPECT_FALSE(rig.protocol.isPaused());
        rig.connection.serve("ok\r\n");
        ASSERT_TRUE(waitFor([&] { return rig.written().contains("M106 S0\n"); }));
        EXPECT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
        EXPECT_EQ(rig.written().count("G1X"), 7);
        rig.answerAll = true;
        rig.connection.serve(QByteArray("ok\r\n").repeated(8));
        EXPECT_TRUE(rig.protocol.resume());
        ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
        EXPECT_TRUE(rig.written().contains("G1X123456Y1234\nM106 S0\nM106 S204\nG1X"));
        EXPECT_TRUE(rig.protocol.lastReplyOk); // the two extra lines answered too
    }
}

// An override the user gives right after handing over a job, before the
// stream thread has picked it up, is for that job: it reaches the controller
// ahead of the job's lines, in both modes. Once the job has ended an override
// is refused, and nothing of it reaches the next job. The thread is held in
// its status poll, so the override always lands before the stream starts.
TEST(GCodeStream, OverrideGivenRightAfterTheHandOverReachesTheJob)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ScriptedRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.protocol.loadDeviceSettings();
        std::atomic<bool> holdPoll{false}, held{false}, release{false};
        const auto peer = rig.connection.onWrite;
        rig.connection.onWrite = [&, peer](const QByteArray &bytes) {
            if (bytes.startsWith('?') && holdPoll.exchange(false)) {
                held = true;
                pollUntil([&] { return release.load(); }, kHangMs);
            }
            peer(bytes);
        };
        ASSERT_TRUE(rig.start());
        rig.answerAll = true;
        const auto idle = [&] { return waitFor([&] { return gcodetest::streamIdle(rig.protocol); }); };

        holdPoll = true;
        const bool pollHeld = waitFor([&] { return held.load(); });
        const int handOver = pollHeld ? rig.protocol.sendJobData("G1X1\nG1X2\n", false, false) : -1;
        const bool taken = pollHeld && rig.protocol.setSpeedOverride(2);
        release = true;
        ASSERT_TRUE(pollHeld);
        ASSERT_EQ(handOver, 0);
        EXPECT_TRUE(taken);
        ASSERT_TRUE(idle());
        const QByteArray first = rig.grbl.received();
        EXPECT_EQ(first.count(char(0x91)), 1);
        EXPECT_GE(first.indexOf(char(0x91)), 0);
        EXPECT_LT(first.indexOf(char(0x91)), first.indexOf("G1X1"));
        EXPECT_EQ(rig.grbl.lines().mid(rig.grbl.lines().indexOf("G1X1")),
                  (QList<QByteArray>{"G1X1", "G1X2"}));

        EXPECT_FALSE(rig.protocol.setSpeedOverride(-2)); // no job runs
        ASSERT_EQ(rig.protocol.sendJobData("G1X3\n", false, false), 0);
        ASSERT_TRUE(waitFor([&] { return rig.grbl.lines().contains("G1X3"); }));
        ASSERT_TRUE(idle());
        EXPECT_FALSE(rig.grbl.received().contains(char(0x92)));
        EXPECT_EQ(rig.grbl.overrideBytes.load(), 1);
    }
}

// While the controller works on a line and has not answered it, an override
// goes out at once, in both modes (line by line, the thread is waiting for
// that answer).
TEST(GCodeStream, OverrideDuringAnUnansweredLineGoesOutAtOnce)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ScriptedRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.protocol.loadDeviceSettings();
        ASSERT_TRUE(rig.start());
        ASSERT_EQ(rig.protocol.sendJobData("G1X1F100\nG1X2\n", false, false), 0);
        ASSERT_TRUE(waitFor([&] { return rig.written().contains("G1X1F100\n"); }));
        EXPECT_TRUE(rig.protocol.setPowerOverride(-2));
        EXPECT_TRUE(waitFor([&] { return rig.grbl.received().contains(char(0x9B)); }));
        EXPECT_EQ(rig.grbl.received().count(char(0x9B)), 1);
        rig.answerAll = true;
        // Buffered, both lines are out; line by line, the second follows
        // the first answer.
        rig.connection.serve(mode == 0 ? "ok\r\nok\r\n" : "ok\r\n");
        ASSERT_TRUE(waitFor([&] { return gcodetest::streamIdle(rig.protocol); }));
        EXPECT_TRUE(rig.protocol.lastReplyOk);
    }
}

// On a real controller with slow blocks the receive buffer stays full for
// seconds: the hold must not wait for an answer to make room.
TEST(GCodeStream, FeedHoldIsNotHeldBackByAFullBuffer)
{
    PtyRig<> rig;
    rig.fake->grbl.blockTimeMs = 3000;
    ASSERT_TRUE(rig.start());
    QByteArray job;
    for (int i = 0; i < 60; ++i)
        job += "G1X" + QByteArray::number(i) + "Y" + QByteArray::number(i) + "F600\n";
    rig.stream(job);
    // The planner holds 15 blocks, the receive buffer the rest it can.
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.bufferedBytes() > 100; }));
    // Right after a block ends, the next one is 3 s away.
    const int parsed = rig.fake->grbl.lineCount;
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > parsed; }));
    const int atPause = rig.fake->grbl.lineCount;
    EXPECT_TRUE(rig.protocol.pause());
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.feedHolds == 1; }));
    EXPECT_EQ(rig.fake->grbl.lineCount.load(), atPause); // no room was made for it
    EXPECT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
    EXPECT_TRUE(rig.protocol.stop());
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    EXPECT_EQ(rig.fake->grbl.overflowed.load(), 0);
}

namespace {

// The text of a line's last S or Q word ("S204"); empty when it has none.
QByteArray lastPowerWord(const QByteArray &line)
{
    const QByteArray code = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';'));
    QByteArray word;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] != 'S' && code[i] != 'Q')
            continue;
        qsizetype j = i + 1;
        while (j < code.size() && (std::isdigit(uchar(code[j])) || code[j] == '.'))
            ++j;
        if (j > i + 1)
            word = code.mid(i, j - i);
    }
    return word;
}

// A long cut at 80 % and a short one at 50 %.
void buildPauseJob(gcodetest::Plan &plan)
{
    std::vector<Point2> a, b;
    for (int i = 0; i < 400; ++i)
        a.push_back({10.0f + float(i % 2), 10.0f + 0.25f * float(i)});
    for (int i = 0; i < 40; ++i)
        b.push_back({50.0f + float(i % 2), 10.0f + 0.25f * float(i)});
    plan.path(plan.layer("Long", CutType_Line, 20.0f, 80.0f, 1), a, false);
    plan.path(plan.layer("Short", CutType_Line, 20.0f, 50.0f, 1), b, false);
}

template <typename P>
void expectPauseLeavesTheToolOff(const QJsonObject &settings, int mode, const char *what)
{
    SCOPED_TRACE(what);
    PtyRig<P> rig;
    rig.device.positionTimerEnable = false; // no "M114" between the job's lines
    rig.device.settings = settings;
    rig.device.settings[QStringLiteral("TransferMode")] = mode;
    rig.protocol.setDevice(&rig.device);
    rig.protocol.loadDeviceSettings();
    gcodetest::Plan plan;
    buildPauseJob(plan);
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    QByteArray job;
    ASSERT_TRUE(rig.protocol.generateJob(plan.items, options, job));
    const QByteArray toolOff = rig.protocol.toolCommand(false, true).trimmed();
    ASSERT_FALSE(toolOff.isEmpty());
    // Power goes out as a word per cut: there is no tool-on text to look for.
    ASSERT_TRUE(rig.protocol.toolCommand(true, true).isEmpty()) << job.left(400).toStdString();

    rig.fake->grbl.blockTimeMs = 10;
    ASSERT_TRUE(rig.start());
    const int before = int(rig.fake->grbl.lines().size());
    rig.stream(job);
    ASSERT_TRUE(waitFor([&] { return rig.fake->grbl.lineCount > before + 60; }));
    ASSERT_TRUE(rig.protocol.pause());
    ASSERT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
    // Nothing more goes out while paused: what was sent before the pause
    // drains, then the lines stand still.
    ASSERT_TRUE(waitFor([&] {
        const int n = rig.fake->grbl.lineCount;
        QThread::msleep(150);
        return rig.fake->grbl.lineCount == n && rig.fake->grbl.bufferedBytes() == 0;
    }));
    const QList<QByteArray> paused = rig.streamedLines(before);
    ASSERT_TRUE(paused.last().trimmed() == toolOff) << paused.last().toStdString();
    ASSERT_TRUE(rig.protocol.resume());
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));

    // The job as written, with the tool-off and the restoring line between.
    const QList<QByteArray> expected = jobLines(job);
    const QList<QByteArray> streamed = rig.streamedLines(before);
    const qsizetype at = paused.size() - 1;
    ASSERT_EQ(streamed.size(), expected.size() + 2);
    EXPECT_EQ(streamed.mid(0, at), expected.mid(0, at));
    EXPECT_EQ(streamed.mid(at + 2), expected.mid(at));
    QByteArray inForce;
    for (qsizetype i = 0; i < at; ++i) {
        const QByteArray w = lastPowerWord(expected[i]);
        if (!w.isEmpty())
            inForce = expected[i].trimmed() == toolOff ? QByteArray() : w;
    }
    ASSERT_FALSE(inForce.isEmpty());
    EXPECT_NE(inForce.mid(1).toDouble(), 0.0);
    const QByteArray restore = streamed[at + 1];
    EXPECT_EQ(lastPowerWord(restore), inForce) << restore.toStdString();
    // It sets the power and does not move the head again.
    for (const char axis : {'X', 'Y', 'Z', 'F'})
        EXPECT_FALSE(restore.left(restore.indexOf(';') < 0 ? restore.size() : restore.indexOf(';')).contains(axis))
            << restore.toStdString();
    EXPECT_TRUE(rig.protocol.lastReplyOk);
    EXPECT_EQ(rig.fake->grbl.overflowed.load(), 0);
}

} // namespace

// A pause on a flavour without a pause command switches the tool off, and a
// resume brings back the power in force, on every form of Marlin power.
TEST(GCodeStream, PauseLeavesThePowerWordFlavoursOffAndResumeRestoresThePower)
{
    using O = QJsonObject;
    expectPauseLeavesTheToolOff<Protocol_Marlin>(O{}, 0, "Marlin, M106");
    expectPauseLeavesTheToolOff<Protocol_Marlin>(O{}, 1, "Marlin, M106, line by line");
    expectPauseLeavesTheToolOff<Protocol_Marlin>(O{{"MarlinUseM3", true}}, 0, "Marlin, M03");
    expectPauseLeavesTheToolOff<Protocol_Marlin>(O{{"MarlinUseInlinePower", true}}, 0, "Marlin, inline");
    expectPauseLeavesTheToolOff<Protocol_Marlin>(O{{"MarlinToolIndex", 2}}, 0, "Marlin, tool 2");
    expectPauseLeavesTheToolOff<Protocol_SnapMaker>(O{}, 0, "SnapMaker");
    expectPauseLeavesTheToolOff<Protocol_GCode_Custom>(O{{"GCodeFlavor", "marlin"}}, 0, "custom, marlin");
    expectPauseLeavesTheToolOff<Protocol_GCode_Custom>(O{{"GCodeFlavor", "marlin"}}, 1,
                                                       "custom, marlin, line by line");
}

TEST(KeepAwake, HeldOnceAndReleasedWithTheTimerPeriod)
{
    const int before = fineTimerResolutionRequests();
    holdSystemAwake(false);
    holdSystemAwake(false);
    EXPECT_TRUE(systemAwakeHeld());
    EXPECT_EQ(fineTimerResolutionRequests(), before + 1);
    holdSystemAwake(true);
    holdSystemAwake(true);
    EXPECT_FALSE(systemAwakeHeld());
    EXPECT_EQ(fineTimerResolutionRequests(), before);
}
