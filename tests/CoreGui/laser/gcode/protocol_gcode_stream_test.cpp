// Streaming jobs from the GRBL protocol through the threaded serial
// connection to the fake GRBL on a pseudo-terminal: both modes to the end,
// the room test and its long lines, pause and resume, halting replies, the
// lost link, and the times text; the room test's edges on a scripted peer.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"
#include "platform/keepawake.h"
#include "platform/timerfunctions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <functional>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = 20000)
{
    return pollUntil(pred, ms);
}

struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int level) override
    {
        QMutexLocker lock(&mutex);
        texts.append(text);
        levels.append(level);
    }
    bool has(const QString &text)
    {
        QMutexLocker lock(&mutex);
        return texts.contains(text);
    }
    int levelOf(const QString &text)
    {
        QMutexLocker lock(&mutex);
        const qsizetype i = texts.indexOf(text);
        return i < 0 ? -99 : levels[i];
    }
    // The texts from the first one starting with from.
    QStringList since(const QString &from)
    {
        QMutexLocker lock(&mutex);
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].startsWith(from))
                return texts.mid(i);
        return {};
    }
    bool completed()
    {
        QMutexLocker lock(&mutex);
        for (const QString &t : texts)
            if (t.startsWith(QLatin1String("Stream completed in")))
                return true;
        return false;
    }
    QMutex mutex;
    QStringList texts;
    QList<int> levels;
};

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

// The GRBL protocol on a threaded serial connection to the fake.
template <typename P = Protocol_GRBL>
struct PtyRig
{
    explicit PtyRig(int bytesPerSecond = 0)
        : fake(std::make_unique<FakeGrblPty>(bytesPerSecond))
    {
        fake->injectAsOnlyPort();
        device.homeOnStartup = false;
        connection.enableDtr = true; // no settle wait on open
        protocol.msgCallback = &messages;
        protocol.setDevice(&device);
    }
    ~PtyRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
    }
    bool start()
    {
        protocol.setConnection(&connection);
        connection.enableDtr = true;
        return protocol.init() && waitFor([this] { return settled(); });
    }
    bool settled()
    {
        Protocol_GCode_Thread *t = protocol.streamThread;
        return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy;
    }
    void stream(const QByteArray &job)
    {
        {
            QMutexLocker lock(&protocol.jobLock);
            protocol.jobSegments = {job};
        }
        protocol.handOverCommand({}, true);
    }
    // The lines the fake parsed after the connect steps.
    QList<QByteArray> streamedLines(int skip) const { return fake->grbl.lines().mid(skip); }

    struct Owner : P
    {
        void stopThread() { this->stopStreamThread(); }
    };
    std::unique_ptr<FakeGrblPty> fake;
    LaserDevice device;
    Connection_Serial_Async connection;
    Messages messages;
    Owner protocol;
};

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
            EXPECT_TRUE(tail[2].startsWith(QLatin1String("Stream completed in 0:")));
        } else {
            EXPECT_TRUE(tail[1].startsWith(QLatin1String("Stream completed in 0:"))) << tail[1].toStdString();
            EXPECT_FALSE(rig.messages.has(QStringLiteral("Job halted")));
        }
        EXPECT_FALSE(rig.messages.has(QStringLiteral("Connection lost")));
        EXPECT_FALSE(rig.protocol.lastReplyOk);
        EXPECT_LT(rig.fake->grbl.lineCount.load(), before + 4000); // the rest was not sent
    }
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

TEST(GCodeStream, CompletedTimeTexts)
{
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(3725.4f, false), QStringLiteral("Stream completed in 1:02:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(3725.4f, true), QStringLiteral("Stream completed in 62:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(125.0f, false), QStringLiteral("Stream completed in 2:05"));
    EXPECT_EQ(Protocol_GCode_Thread::streamCompletedText(125.0f, true), QStringLiteral("Stream completed in 2:05"));
}

// The GRBL protocol on a peer whose replies the test hands out one by one.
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

    struct Owner : Protocol_GRBL
    {
        void stopThread() { stopStreamThread(); }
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
    ScriptedRig rig;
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

TEST(GCodeStream, PauseWaitsUntilTheReserveFits)
{
    ScriptedRig rig;
    ASSERT_TRUE(rig.start());
    QByteArray job;
    for (int i = 0; i < 12; ++i)
        job += "G1X123456Y1234\n"; // n = 15: eight are 120 bytes in flight
    rig.stream(job);
    ASSERT_TRUE(waitFor([&] { return rig.written().count("G1X") == 8; }));
    rig.protocol.streamThread->pauseRequested = true;
    QThread::msleep(100);
    // 120 in flight + the 8 bytes of "!", "~", "M5\n" and "M4\n" reach 128.
    EXPECT_FALSE(rig.written().contains('!'));
    rig.connection.serve("ok\r\n");
    ASSERT_TRUE(waitFor([&] { return rig.written().contains('!'); }));
    EXPECT_EQ(rig.written().count("G1X"), 8); // no line while pausing
    rig.answerAll = true;
    rig.protocol.streamThread->pauseRequested = false;
    ASSERT_TRUE(waitFor([&] { return rig.written().contains('~'); }));
    rig.connection.serve(QByteArray("ok\r\n").repeated(7));
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed(); }));
    EXPECT_EQ(rig.written().count("G1X"), 12);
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
