// The G-code family's GUI-thread side: commands with their time-out, raw
// console commands, job hand-over, pause, resume and stop against a small
// scripted controller; the frame, the answers, machine files, focus and the
// job end on fixture protocols.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "fakes/recordingconnection.h"
#include "fakes/tcppeer.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"
#include "support/answerwait.h"
#include "support/gcodecontrollerrig.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>

#include <future>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return TcpPeer::waitFor(pred, ms);
}

template <typename P = Protocol_GRBL>
using Rig = gcodetest::ControllerRig<P>;

TEST(GCodeControl, CommandWithTimeoutAnswersTheOutcome)
{
    Rig<> rig;
    ASSERT_TRUE(rig.start());
    // With true the call stays until the reply is in, so its answer is the outcome: ok gives true
    // and error:22 gives false. It also means that the line has reached the controller when the
    // next check looks for it.
    EXPECT_TRUE(rig.protocol->sendCommandWithTimeout("G0 X1\n", true));
    EXPECT_TRUE(rig.controller.lines().contains("G0 X1"));
    rig.controller.reply("G0 X2", "error:22\r\n");
    EXPECT_FALSE(rig.protocol->sendCommandWithTimeout("G0 X2\n", true));
    EXPECT_FALSE(rig.protocol->sendCommandWithTimeout(QByteArray(), false));

    // A command nobody answers gives up after ten polls without progress.
    const UserAnswerWait userWait;
    rig.controller.silent = true;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(rig.protocol->sendCommandWithTimeout("G0 X3\n", true));
    // The ten polls add up to about a second. The lower bound shows that the wait ran its course,
    // and the upper one leaves room on a loaded machine.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 5000);
    // Still awaiting that reply: the next one is refused at once.
    EXPECT_TRUE(rig.protocol->isBusy());
    // Giving up does not withdraw the command: its reply is still owed, so even a command that
    // would not wait is refused.
    EXPECT_FALSE(rig.protocol->sendCommandWithTimeout("G0 X4\n", false));
    // 2 is the refusal code, given here for a busy controller and further down for a protocol
    // without a thread; 0 means accepted.
    EXPECT_EQ(rig.protocol->sendJobData("G1 X1\n", false, false), 2);
}

TEST(GCodeControl, RawConsoleCommands)
{
    Rig<Protocol_Smoothie> smoothie;
    ASSERT_TRUE(smoothie.start());
    EXPECT_TRUE(smoothie.protocol->sendCommand("G0 X5", false));
    // This kind of sending does not wait for the controller, so the test has to. The line arriving
    // complete shows that the missing line end was added.
    EXPECT_TRUE(waitFor([&] { return smoothie.controller.lines().contains("G0 X5"); }));
    EXPECT_FALSE(smoothie.protocol->sendCommand("", false));
    EXPECT_FALSE(smoothie.protocol->sendCommand(nullptr, false));

    Rig<> grbl;
    ASSERT_TRUE(grbl.start());
    EXPECT_TRUE(grbl.protocol->sendCommand("G0 X6\n", true));
    EXPECT_TRUE(grbl.connection.written().endsWith("G0 X6\n")); // no second line end
}

TEST(GCodeControl, JobHandOverAndOverrides)
{
    // Without a thread everything is refused, and the state questions have
    // their neutral answers.
    Protocol_GRBL idle;
    EXPECT_EQ(idle.sendJobData("G1 X1\n", false, false), 2);
    EXPECT_FALSE(idle.sendCommandWithTimeout("G0\n", false));
    EXPECT_FALSE(idle.sendCommandSequence("G0\nG1\n"));
    // With no thread there is nothing to hold or stop, and these three answer true. With a thread
    // but nothing running, pause answers false instead.
    EXPECT_TRUE(idle.pause());
    EXPECT_TRUE(idle.resume());
    EXPECT_TRUE(idle.stop());

    Rig<> grbl;
    ASSERT_TRUE(grbl.start());
    EXPECT_FALSE(grbl.protocol->supportsOverrides());
    EXPECT_EQ(grbl.protocol->sendJobData("G1 X1\n", false, false), 0);
    EXPECT_TRUE(grbl.protocol->jobActive);
    // Overrides need both a GRBL kind and an active job: before the hand-over the same protocol
    // answered false, and Marlin answers false with its job running.
    EXPECT_TRUE(grbl.protocol->supportsOverrides());

    Rig<Protocol_Marlin> marlin;
    ASSERT_TRUE(marlin.start());
    EXPECT_EQ(marlin.protocol->sendJobData("G1 X1\n", false, false), 0);
    EXPECT_FALSE(marlin.protocol->supportsOverrides()); // not a GRBL kind
}

TEST(GCodeControl, CommandSequenceIsTakenLineByLine)
{
    Rig<> rig;
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.protocol->sendCommandSequence("G0 X1\nG0 X2\n"));
    // The request flag is already down when the call returns, so the thread has taken the text by
    // then. The line-by-line wish is consumed with it and the stored transfer mode stays
    // untouched, so a later job is not affected.
    EXPECT_FALSE(rig.protocol->sendRequested);
    EXPECT_EQ(rig.thread()->syncMode.load(), 1u); // whatever "TransferMode" says
    EXPECT_FALSE(rig.thread()->lineByLineRequested);
    EXPECT_EQ(rig.protocol->transferModeSetting, 0);
}

TEST(GCodeControl, PauseResumeAndStop)
{
    Rig<> rig;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.protocol->pause()); // nothing runs

    // Resuming a pause the program asked for sends nothing; until the stream
    // has written it, it is no pause yet.
    rig.thread()->pauseRequested = true;
    // Bytes written so far, compared after the resume to show that dropping the request put
    // nothing on the line.
    const QByteArray before = rig.connection.written();
    EXPECT_FALSE(rig.protocol->isPaused());
    EXPECT_TRUE(rig.protocol->resume());
    EXPECT_FALSE(rig.thread()->pauseRequested);
    EXPECT_EQ(rig.connection.written(), before);

    // Otherwise the resume command goes out as a command.
    EXPECT_TRUE(rig.protocol->resume());
    EXPECT_TRUE(waitFor([&] { return rig.controller.realtimeBytes().contains('~'); }));
    // The resume must be finished first: with a command still outstanding, stop would raise a
    // request instead of sending its byte.
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));

    // Stop outside a stream sends the soft reset without a line end.
    EXPECT_TRUE(rig.protocol->stop());
    EXPECT_TRUE(rig.connection.written().endsWith('\x18'));
    ASSERT_TRUE(waitFor([&] { return rig.settled(); }));

    // While something is outstanding, pause and stop only raise requests.
    rig.controller.silent = true;
    // Returns as soon as the command is handed over. The silent controller never answers it, which
    // keeps the protocol busy for the checks that follow.
    ASSERT_TRUE(rig.protocol->sendCommandWithTimeout("G0 X1\n", false));
    ASSERT_TRUE(waitFor([&] { return rig.protocol->isBusy(); }));
    const QByteArray held = rig.connection.written();
    EXPECT_TRUE(rig.protocol->pause());
    EXPECT_TRUE(rig.thread()->pauseRequested);
    EXPECT_FALSE(rig.protocol->isPaused()); // nothing streams to hold
    EXPECT_TRUE(rig.protocol->stop());
    EXPECT_TRUE(rig.thread()->abortRequested);
    // Neither call wrote a byte; the thread is left to act on the two flags.
    EXPECT_EQ(rig.connection.written(), held);
}

TEST(GCodeControl, NothingQueuedSurvivesADisconnect)
{
    // The GUI side: a command waiting for idle when the link goes is refused.
    {
        Rig<> rig;
        ASSERT_TRUE(rig.start());
        // Without this flag the protocol does not count as idle, so the command waits instead of
        // going out. The call blocks while it waits and therefore runs on a second thread.
        rig.protocol->connectedReady = false;
        auto result = std::async(std::launch::async, [&] {
            return rig.protocol->sendCommandWithTimeout("G0 X9\n", false);
        });
        // Gives the other thread time to enter its wait, so that the link drops during the wait
        // and not before the call.
        QThread::msleep(150);
        rig.connection.setOpen(false);
        ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_FALSE(result.get());
        rig.connection.setOpen(true);
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        // Leaves time after the reconnect for a leftover command to go out, so that its absence
        // means something. The second half does the same for the job text.
        QThread::msleep(100);
        EXPECT_FALSE(rig.controller.lines().contains("G0 X9"));
    }
    // The thread side: a request still pending when the link drops is
    // cleared with the job text.
    {
        Rig<> rig;
        ASSERT_TRUE(rig.start());
        rig.controller.silent = true;
        ASSERT_TRUE(rig.protocol->sendCommandWithTimeout("G0 X1\n", false));
        ASSERT_TRUE(waitFor([&] { return rig.protocol->isBusy(); }));
        {
            // The stream thread works on the same segments, so they are touched only under the job
            // lock.
            QMutexLocker lock(&rig.protocol->jobLock);
            rig.protocol->jobSegments = {QByteArrayLiteral("G1 X7\n")};
        }
        // Marks a stream request for the segments placed above. It stays pending because the
        // thread is still waiting for the reply to G0 X1.
        rig.protocol->handOverCommand(QByteArray(), true);
        rig.connection.setOpen(false);
        // The thread does the clearing when it notices the closed link, so the fields are looked
        // at only once it has reached this state.
        ASSERT_TRUE(waitFor([&] {
            return rig.thread()->state == Protocol_GCode_Thread::Disconnected;
        }));
        EXPECT_FALSE(rig.protocol->sendRequested);
        EXPECT_FALSE(rig.protocol->sendIsStream);
        {
            QMutexLocker lock(&rig.protocol->jobLock);
            EXPECT_TRUE(rig.protocol->jobSegments.isEmpty());
        }
        // Answers are needed again before the link opens, or the connect sequence could not
        // settle.
        rig.controller.silent = false;
        rig.connection.setOpen(true);
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        QThread::msleep(100);
        EXPECT_FALSE(rig.controller.lines().contains("G1 X7"));
    }
}

TEST(GCodeControl, SimulationFiguresFromTheControllerSettings)
{
    Rig<> rig;
    // Scripted before the start because the settings are read while connecting. There is
    // deliberately no $112 and no $121.
    rig.controller.reply("$$", "$110=6000.000\r\n$111=3000.000\r\n$120=800\r\nok\r\n");
    ASSERT_TRUE(rig.start());
    rig.protocol->skipWhite = true;
    rig.protocol->skipWhiteSpeed = 80.0f;
    SimSettings s;
    s.maxAccelX = 1.0f; // overwritten by the defaults first
    ASSERT_TRUE(rig.protocol->readSimParams(s));
    // The controller states mm/min and the simulation takes mm/s: 6000 / 60 is 100 and 3000 / 60
    // is 50. The rapid speed of 75 lies midway between the two.
    EXPECT_FLOAT_EQ(s.maxSpeedX, 100.0f);
    EXPECT_FLOAT_EQ(s.maxSpeedY, 50.0f);
    EXPECT_FLOAT_EQ(s.rapidSpeed, 75.0f);
    EXPECT_FLOAT_EQ(s.maxSpeedZ, 50.0f); // no $112: the Y speed
    // $120 without $121: the accelerations keep their defaults.
    EXPECT_FLOAT_EQ(s.maxAccelX, SimSettings().maxAccelX);
    EXPECT_FLOAT_EQ(s.scanAccelY, SimSettings().scanAccelY);
    EXPECT_TRUE(s.fastWhiteScan);
    EXPECT_FLOAT_EQ(s.fastWhiteScanSpeed, 80.0f);
    MachineSettingValues values;
    ASSERT_TRUE(rig.protocol->readMachineSettings(values));
    // The raw setting keeps the controller's unit, so 6000 is not converted here.
    EXPECT_DOUBLE_EQ(values.values.value(110).toDouble(), 6000.0);

    Rig<> bare;
    ASSERT_TRUE(bare.start());
    SimSettings none;
    EXPECT_FALSE(bare.protocol->readSimParams(none));
    EXPECT_FALSE(Protocol_GRBL().readSimParams(none)); // no thread
}

// ---- fixtures without a thread ----

template <typename Base>
class Fixture : public Base
{
public:
    bool isConnected() const override { return connectedFlag; }
    bool isBusy() const override { return busyFlag; }
    // Reports the head position set by the test. The two optional values are left as the caller
    // passed them.
    bool position(float &x, float &y, std::optional<float> &, std::optional<float> &) override
    {
        x = headX;
        y = headY;
        return true;
    }
    // Counts the calls, so a test can tell whether a refusal came before or after the refresh.
    void refreshZFocusOffset() override { ++refreshes; }
    // Reads the first job segment under the lock and answers an empty text when nothing was
    // queued.
    QByteArray queuedJob()
    {
        QMutexLocker lock(&this->jobLock);
        return this->jobSegments.value(0);
    }

    bool connectedFlag = true;
    bool busyFlag = false;
    float headX = 0.0f, headY = 0.0f;
    int refreshes = 0;
};

// Callers pass "G1 " with its space, so that G17 in the opening line is not counted as a move.
int countLines(const QByteArray &text, const char *prefix)
{
    int n = 0;
    for (const QByteArray &l : text.split('\n'))
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

// A closed outline: the first corner is repeated at the end, so five points make four edges.
const QList<Point2> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

TEST(GCodeFrame, RelativeFrameTracesEachEdgeOnceAndReturns)
{
    Fixture<Protocol_GRBL> p;
    FrameOptions o;
    ASSERT_TRUE(p.frame(kSquare, o, 10.0f, 0.0f, false, false));
    const QByteArray text = p.queuedJob();
    EXPECT_TRUE(text.startsWith("G00 G17 G40 G21 G54\nG91\n")) << text.constData();
    EXPECT_EQ(countLines(text, "G1 "), 4) << text.constData();
    // Power and feed stand on the first edge alone and hold for the rest, and an axis that does
    // not move is left out. The trace ends where it began, so the return move after it has no
    // distance to write.
    EXPECT_TRUE(text.contains("G1 X10S0F600\nG1 Y10\nG1 X-10\nG1 Y-10\n")) << text.constData();
    EXPECT_TRUE(text.endsWith("G0 \nG90\n")) << text.constData(); // back to the start
    EXPECT_FALSE(text.contains("M3") || text.contains("M2"));
    EXPECT_FALSE(p.jobActive); // a frame offers no overrides
}

TEST(GCodeFrame, AbsoluteFrameStartsNearestAndDoesNotReturn)
{
    Fixture<Protocol_GRBL> p;
    // From (12, 11) the corner (10, 10) is the nearest. The rapid goes there, and the closed trace
    // comes back to it from (10, 0), which makes G1 Y10 the last edge.
    p.headX = 12.0f;
    p.headY = 11.0f;
    FrameOptions o;
    o.mode = 2;
    ASSERT_TRUE(p.frame(kSquare, o, 10.0f, 0.0f, false, false));
    const QByteArray text = p.queuedJob();
    EXPECT_TRUE(text.startsWith("G00 G17 G40 G21 G54\nG90\nG0 X10Y10\n")) << text.constData();
    EXPECT_FALSE(text.contains("G91"));
    // Around from (10, 10) and back to it, then nothing but the mode line.
    EXPECT_EQ(countLines(text, "G1 "), 4);
    EXPECT_TRUE(text.endsWith("G1 Y10\nG90\n")) << text.constData();
}

TEST(GCodeFrame, PowerKeepsOnAndWaitsWithProgramEnd)
{
    Fixture<Protocol_GRBL> p;
    FrameOptions o;
    // From (20, 0) the nearest corner is (10, 0), so the relative rapid is X-10, and after the
    // closed trace X10 leads back to the start.
    o.startX = 20.0f;
    ASSERT_TRUE(p.frame(kSquare, o, 10.0f, 5.0f, false, true));
    QByteArray text = p.queuedJob();
    // A rapid to the nearest corner, the laser on without variable power,
    // off after the trace, and the program end for the wait.
    EXPECT_TRUE(text.contains("G91\nG0 X-10\nM3\nG1 ")) << text.constData();
    EXPECT_TRUE(text.contains("M5\nG0 X10\nG0\nG90\nM2\n")) << text.constData();

    Fixture<Protocol_GRBL> keep;
    ASSERT_TRUE(keep.frame(kSquare, FrameOptions(), 10.0f, 5.0f, true, false));
    text = keep.queuedJob();
    EXPECT_FALSE(text.contains("M5"));
    EXPECT_FALSE(text.contains("\nG0\n"));

    Fixture<Protocol_GRBL> refused;
    // A single point has no edge to trace.
    EXPECT_FALSE(refused.frame({{1, 1}}, FrameOptions(), 10.0f, 0.0f, false, false));
    refused.busyFlag = true;
    EXPECT_FALSE(refused.frame(kSquare, FrameOptions(), 10.0f, 0.0f, false, false));
}

TEST(GCodeFrame, CustomFrameNeverWaits)
{
    Fixture<Protocol_GCode_Custom> p;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(p.frame(kSquare, FrameOptions(), 10.0f, 0.0f, false, true));
    EXPECT_LT(t.elapsed(), 2000); // a wait would take 30 s
    EXPECT_TRUE(p.queuedJob().startsWith("G00 G17 G40 "));
}

// ---- answers ----

TEST(GCodeAnswers, NetworkPort)
{
    struct Case
    {
        QJsonValue value;
        quint16 port;
    };
    // A JSON number from 1 to 65535 is used and everything else falls back to 23, the text "8080"
    // included. 70000 must not wrap round into a valid-looking 4464, and a fraction is cut off, so
    // 2000.7 is 2000.
    const Case cases[] = {
        {QJsonValue(), 23},         {QJsonValue(QStringLiteral("8080")), 23},
        {QJsonValue(8080), 8080},   {QJsonValue(65535), 65535},
        {QJsonValue(70000), 23},    {QJsonValue(0), 23},
        {QJsonValue(-5), 23},       {QJsonValue(2000.7), 2000},
    };
    for (const Case &c : cases) {
        LaserDevice device;
        if (!c.value.isUndefined())
            device.settings.insert(QStringLiteral("NetworkPort"), c.value);
        Protocol_GRBL p;
        p.setDevice(&device);
        quint16 port = 0;
        EXPECT_TRUE(p.GetTCPPort(port));
        EXPECT_EQ(port, c.port) << c.value.toVariant().toString().toStdString();
    }
}

TEST(GCodeAnswers, BaudRateScaleAndOrigin)
{
    LaserDevice device;
    device.settings.insert(QStringLiteral("BaudRate"), 57600.9);
    device.settings.insert(QStringLiteral("S_Scale"), 500.0);
    Protocol_GRBL grbl;
    grbl.setDevice(&device);
    // The fraction is cut, not rounded. Asking also stores the result in baudRateSetting, and
    // sValueScale does the same with sMax.
    EXPECT_EQ(grbl.baudRate(), 57600);
    EXPECT_EQ(grbl.baudRateSetting, 57600);
    EXPECT_FLOAT_EQ(grbl.sValueScale(), 500.0f);
    EXPECT_FLOAT_EQ(grbl.sMax, 500.0f);

    Protocol_GRBL_LPC lpc;
    lpc.setDevice(&device);
    // This flavour and Smoothie answer 0 although the device holds a rate; Smoothie's scale
    // likewise stays at 1 despite S_Scale.
    EXPECT_EQ(lpc.baudRate(), 0);
    Protocol_Smoothie smoothie;
    smoothie.setDevice(&device);
    EXPECT_EQ(smoothie.baudRate(), 0);
    EXPECT_FLOAT_EQ(smoothie.sValueScale(), 1.0f);
    EXPECT_EQ(Protocol_Marlin().baudRate(), 250000);
    EXPECT_EQ(Protocol_GCode_Custom().baudRate(), 115200);

    grbl.userOriginX = 3.0f;
    grbl.userOriginY = 4.0f;
    Point2 origin;
    EXPECT_TRUE(grbl.userOrigin(origin));
    EXPECT_EQ(origin, Point2(3.0f, 4.0f));
}

TEST(GCodeAnswers, RotaryAnswers)
{
    Protocol_GRBL grbl;
    // Starts as true so that the false expected from an empty device must have been written by the
    // call.
    bool enabled = true, on = true;
    int32_t axis = 0;
    float steps = 0, diameter = 0;
    EXPECT_FALSE(grbl.rotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(grbl.rotaryEnabled(on));
    LaserDevice device;
    grbl.setDevice(&device);
    EXPECT_TRUE(grbl.rotarySettings(enabled, axis, steps, diameter));
    // What a device without rotary settings yields: off, axis 1, 360 steps and a diameter of 50.
    EXPECT_EQ(std::make_tuple(enabled, axis, steps, diameter),
              std::make_tuple(false, 1, 360.0f, 50.0f));
    EXPECT_TRUE(grbl.rotaryEnabled(on));
    EXPECT_FALSE(on);
    device.settings.insert(QStringLiteral("rotaryMode"), true);
    device.settings.insert(QStringLiteral("rotaryAxis"), 3);
    EXPECT_TRUE(grbl.rotarySettings(enabled, axis, steps, diameter));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 3);
    // The left side runs first and writes the variable that the right side then tests.
    EXPECT_TRUE(grbl.rotaryEnabled(on) && on);

    Protocol_SnapMaker snap;
    Protocol_GCode_Custom custom;
    // Axis numbers count from 1. The GRBL kind takes 1 to 3 and the SnapMaker 1 and 4, and in both
    // the highest one has unit code 1.
    for (int a = 1; a <= 4; ++a) {
        EXPECT_EQ(grbl.supportsRotaryAxis(a), a <= 3) << a;
        EXPECT_EQ(snap.supportsRotaryAxis(a), a == 1 || a == 4) << a;
        EXPECT_FALSE(custom.supportsRotaryAxis(a)) << a;
        EXPECT_EQ(grbl.rotaryAxisUnits(a), a == 3 ? 1 : 0) << a;
        EXPECT_EQ(snap.rotaryAxisUnits(a), a == 4 ? 1 : 0) << a;
    }
}

TEST(GCodeAnswers, InchesAndConnectionKinds)
{
    EXPECT_FALSE(Protocol_GRBL().reportsInches());
    EXPECT_TRUE(Protocol_Marlin().reportsInches());
    EXPECT_FALSE(Protocol_GCode_Custom().reportsInches());
    EXPECT_FALSE(Protocol_Smoothie().reportsInches());

    for (int id = 0; id <= 10; ++id)
        EXPECT_EQ(isNetworkConnectionType(id), id == 2 || id == 3 || id == 4 || id == 7) << id;
    // A connection whose type is 0, which is no network type; the plain recording connection
    // counts as one.
    struct Serial : RecordingConnection
    {
        int connectionType() const override { return 0; }
    } serial;
    RecordingConnection tcp;
    EXPECT_FALSE(isNetworkConnection(&serial));
    EXPECT_TRUE(isNetworkConnection(&tcp));
    EXPECT_FALSE(isNetworkConnection(nullptr));
}

TEST(GCodeAnswers, CustomFlavourWithoutThreadConnectsButStaysOffline)
{
    LaserDevice device;
    device.settings.insert(QStringLiteral("GCodeFlavor"), QStringLiteral("linuxcnc"));
    Protocol_GCode_Custom p;
    p.setDevice(&device);
    ASSERT_EQ(p.customFlavour(), 7);
    EXPECT_FALSE(p.init()); // no connection yet
    RecordingConnection connection;
    p.setConnection(&connection);
    // Succeeds once a connection is set although this flavour gets no thread. The calls below must
    // cope with that: progress is -1 and there are no machine settings to hand out.
    EXPECT_TRUE(p.init());
    EXPECT_EQ(p.streamThread, nullptr);
    EXPECT_FALSE(p.isConnected());
    EXPECT_FALSE(p.isBusy());
    EXPECT_FLOAT_EQ(p.jobProgress(), -1.0f);
    MachineSettingValues values;
    EXPECT_FALSE(p.readMachineSettings(values));
}

// ---- machine files, focus, job end ----

TEST(GCodeMachineFiles, TypeAndExtensions)
{
    Protocol_GRBL grbl;
    EXPECT_EQ(grbl.machineFileType(), QStringLiteral("GCode"));
    EXPECT_EQ(grbl.machineFileFilter(),
              (QStringList{"gc", "g", "gcode", "txt", "nc", "ngc"}));

    LaserDevice device;
    device.settings.insert(QStringLiteral("SaveFileExtension"), QStringLiteral("nc"));
    // The shared state points at a local device for a while, so the old pointer must be put back
    // before that device goes out of scope.
    LaserDevice *const before = appState().device;
    appState().device = &device;
    Protocol_GCode_Custom custom;
    custom.setDevice(&device);
    // The device's extension moves to the front and is not listed twice. Asking for the filter
    // also stores it as the last export extension.
    EXPECT_EQ(custom.machineFileFilter(), (QStringList{"nc", "gc", "g", "gcode", "txt", "ngc"}));
    QString stored;
    EXPECT_TRUE(device.getSettingString("LastExportExt", stored));
    EXPECT_EQ(stored, QStringLiteral("nc"));
    appState().device = before;

    Protocol_GCode_Custom plain;
    EXPECT_EQ(plain.machineFileFilter(), grbl.machineFileFilter());
}

// Makes the focus text settable, so that the checks behind an empty one can be reached.
class FocusFixture : public Fixture<Protocol_GRBL>
{
public:
    QByteArray focusCommand() const override { return focus; }
    QByteArray focus;
};

TEST(GCodeMachineFiles, FocusGuards)
{
    FocusFixture p;
    EXPECT_FALSE(p.focusZ(5.0f)); // no focus command
    // The refresh comes before the look at the focus text, so it counts even though the call is
    // refused. The busy and the offline check come earlier, which is why the count below ends at
    // 2.
    EXPECT_EQ(p.refreshes, 1);
    p.focus = "G28.2Z\nG92 Z0\n";
    EXPECT_TRUE(p.focusZ(5.0f));
    // Taking the text out does not clear the request flag, which is still up in the next check.
    EXPECT_EQ(p.takePendingCommand(), p.focus);
    EXPECT_TRUE(p.sendRequested);
    p.busyFlag = true;
    EXPECT_FALSE(p.focusZ(5.0f));
    p.busyFlag = false;
    p.connectedFlag = false;
    EXPECT_FALSE(p.focusZ(5.0f));
    EXPECT_EQ(p.refreshes, 2);

    Fixture<Protocol_GCode_Custom> custom; // no "focus_z" block renders
    EXPECT_FALSE(custom.focusZ(5.0f));
}

TEST(GCodeMachineFiles, JobEndForms)
{
    struct Case
    {
        int mode;
        bool userFinish;
        bool z;
        const char *expect;
    };
    // From a last position of (50, 30), mode 0 returns with the negated distances X-50Y-30. Mode 2
    // ends in G90 and moves only to a user finish position. The Z block appears in modes 0 and 1
    // and closes its own G91 with G90, hence the two G90 lines of mode 1.
    const Case cases[] = {
        {2, false, false, "G1 S0\nM5\nG90\n"},
        {2, true, false, "G1 S0\nM5\nG90\n; return to user-defined finish pos\nG0 X10Y20\n"},
        {0, false, false, "G1 S0\nM5\n; return to starting pos\nG0 X-50Y-30\n"},
        {2, false, true, "G1 S0\nM5\nG90\n"},
        {0, false, true, "G1 S0\nM5\nG91\nG0 Z-100\nG90\n; return to starting pos\nG0 X-50Y-30\n"},
        {1, false, true, "G1 S0\nM5\nG91\nG0 Z-100\nG90\nG90\n"},
        {3, false, false, "G1 S0\nM5\n"},
    };
    for (const Case &c : cases) {
        Protocol_GRBL p;
        p.enableUserFinish = c.userFinish;
        p.userFinishX = 10.0f;
        p.userFinishY = 20.0f;
        p.zEnabled = c.z;
        p.lastX = 50.0;
        p.lastY = 30.0;
        EXPECT_EQ(p.finishMoveCommand(c.mode), c.expect) << c.mode << c.userFinish << c.z;
    }
    Protocol_Marlin marlin;
    marlin.lastX = 50.0;
    marlin.lastY = 30.0;
    const QByteArray text = marlin.finishMoveCommand(0);
    // Marlin writes the return with spaces between the words and a feed on the move, which the
    // GRBL form leaves out.
    EXPECT_TRUE(text.contains("; return to starting pos\nG0 X-50 Y-30 F")) << text.constData();
}

} // namespace
