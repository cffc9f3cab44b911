// A G-code stream in each of its waits, on the fake GRBL behind a
// pseudo-terminal: Stop and Pause act at once while lines go out, while the
// lines a refusal left in the controller are drained, while the tool-off
// waits for its answer, while a line or a Home waits for its answer; and
// what the program says after a halt follows what the controller did: the
// laser's word only once its tool-off ran, the state from a report taken
// after it, the air the job's own words switched on, a command block the
// locked controller refused.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "support/gcodeptyrig.h"
#include "support/protocolmessages.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>

namespace {

using gcodetest::PtyRig;

bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
{
    return pollUntil(pred, ms);
}

// A job that switches the laser and the air on in one line (M3 S200 and the
// air, which GRBL takes in one block and so runs at once) and cuts, with a
// line GRBL refuses (error:20, as for M117) after a few cuts: on a GRBL
// whose blocks take their time, its planner still holds the cuts when the
// refusal comes, and its receive buffer the lines after it, each owed an
// answer. Refused once the planner is full, every line in the receive
// buffer is owed; refused earlier, those that fill the planner are
// answered at once.
QByteArray haltingJob(const QByteArray &air = "M8", int refusedAt = 5)
{
    QByteArray job = "M3 S200 " + air + "\nG90\n";
    for (int i = 0; i < 200; ++i) {
        if (i == refusedAt)
            job += "M117 hello\n";
        job += "G1X" + QByteArray::number(i % 40) + "Y" + QByteArray::number(i % 7) + "F600\n";
    }
    return job;
}

const QString kSwitchedOff = QStringLiteral("Job halted by the controller: the laser was switched off.");
const QString kNoAnswer = QStringLiteral("Job halted by the controller, which did not answer the laser's switch-off: "
                                         "the laser may still be on.");

bool halted(gcodetest::Messages &messages)
{
    return !messages.since(QStringLiteral("On or near line")).isEmpty();
}

bool saysMayStillBeOn(gcodetest::Messages &messages)
{
    QMutexLocker lock(&messages.mutex);
    for (const QString &t : messages.texts)
        if (t.contains(QLatin1String("may still be on")))
            return true;
    return false;
}

} // namespace

namespace {

enum class Wait { Drain, ToolOff, LineReply, Home };
enum class Press { Stop, PauseStop, PauseResume };

struct WaitCase
{
    const char *name;
    Wait wait;
    Press press;
};

const WaitCase kWaitCases[] = {
    {"DrainStop", Wait::Drain, Press::Stop},
    {"DrainPauseStop", Wait::Drain, Press::PauseStop},
    {"DrainPauseResume", Wait::Drain, Press::PauseResume},
    {"ToolOffStop", Wait::ToolOff, Press::Stop},
    {"ToolOffPauseResume", Wait::ToolOff, Press::PauseResume},
    {"LineByLinePauseStop", Wait::LineReply, Press::PauseStop},
    {"HomeStop", Wait::Home, Press::Stop},
};

// Puts the tool-off's quiet bound back however the case ends.
struct QuietBoundScope
{
    explicit QuietBoundScope(int ms) { Protocol_GCode_Thread::switchOffQuietMs = ms; }
    ~QuietBoundScope() { Protocol_GCode_Thread::switchOffQuietMs = saved; }
    const int saved = Protocol_GCode_Thread::switchOffQuietMs;
};

class GCodeHaltWait : public ::testing::TestWithParam<WaitCase>
{};

} // namespace

// Where the stream waits, and what the user presses there: a Stop resets
// GRBL at once (the laser and the air go off with it) while the lines the
// halt left still wait in its buffer, and no job line runs after it; a
// Pause holds at once (GRBL's feed hold), the wait stands still while held,
// and a Resume lets the halt end with its tool-off. Each case is a test of
// its own: several hold the machine for longer than the tool-off's bound.
TEST_P(GCodeHaltWait, StopAndPauseActAtOnce)
{
    const WaitCase &c = GetParam();
    // A tool-off that is never answered waits this long once nothing
    // holds the machine.
    const QuietBoundScope quiet(2000);
    PtyRig<> rig;
    FakeGrbl &grbl = rig.fake->grbl;
    // The poll off: the reports GRBL gives are those the program asks for.
    rig.device.positionTimerEnable = false;
    if (c.wait == Wait::LineReply)
        rig.device.settings[QStringLiteral("TransferMode")] = 1;
    rig.protocol.setDevice(&rig.device);
    rig.protocol.loadDeviceSettings();
    if (c.wait == Wait::ToolOff || c.wait == Wait::LineReply) {
        // GRBL answers in order: the air-off after an unanswered
        // tool-off is not answered either.
        grbl.console = [](const QByteArray &line) -> std::optional<QByteArray> {
            if (line == "M5" || line == "M9" || line == "G4P9")
                return QByteArray(); // no answer
            return std::nullopt;
        };
    }
    grbl.refuse("M117", 20);
    ASSERT_TRUE(rig.start());
    const int before = grbl.lineCount;
    const auto sent = [&](const QByteArray &line) { return rig.streamedLines(before).contains(line); };
    switch (c.wait) {
    case Wait::Drain:
        // Each owed answer comes within the drain's quiet bound: left to
        // itself, the drain lasts as long as the owed lines run.
        grbl.blockTimeMs = 500;
        // Refused once the planner is full: every line after it that is
        // already in the receive buffer is owed.
        rig.stream(haltingJob("M8", 20));
        ASSERT_TRUE(waitFor([&] { return halted(rig.messages); }));
        break;
    case Wait::ToolOff:
        grbl.blockTimeMs = 5;
        rig.stream(haltingJob());
        ASSERT_TRUE(waitFor([&] { return sent("M5") && sent("M9"); }));
        // Meanwhile GRBL reports the laser on, which it is.
        ASSERT_TRUE(waitFor([&] { return rig.protocol.reportsToolOn(); }));
        break;
    case Wait::LineReply:
        rig.stream("G90\nM3 S200\nG1X1F600\nG4P9\nG1X2F600\n");
        ASSERT_TRUE(waitFor([&] { return sent("G4P9"); }));
        break;
    case Wait::Home:
        grbl.holdHome = true;
        ASSERT_TRUE(rig.protocol.home(0));
        ASSERT_TRUE(waitFor([&] { return sent("$H"); }));
        break;
    }
    ASSERT_TRUE(rig.protocol.isBusy());

    const int resets = grbl.resets;
    const auto expectResetAtOnce = [&] {
        ASSERT_TRUE(waitFor([&] { return grbl.resets > resets; }));
        if (c.wait == Wait::Drain) {
            EXPECT_GT(grbl.rxAtReset.load(), 0) << "the reset waited for the drain";
        }
        const QList<QByteArray> after = grbl.lines().mid(grbl.linesAtReset);
        for (const QByteArray &line : after)
            EXPECT_FALSE(line.startsWith("G1") || line.startsWith("G4")) << line.toStdString();
        EXPECT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
        EXPECT_EQ(grbl.spindleMode(), 5);
        EXPECT_FALSE(grbl.floodOn());
        EXPECT_FALSE(saysMayStillBeOn(rig.messages)) << rig.messages.texts.join(" | ").toStdString();
        // No report since the reset says the laser is on: GRBL's greeting
        // after it is its word that everything is off.
        EXPECT_TRUE(waitFor([&] { return !rig.protocol.reportsToolOn(); }));
    };
    const auto expectHeld = [&] {
        ASSERT_TRUE(waitFor([&] { return grbl.feedHolds == 1; }));
        if (c.wait == Wait::Drain) {
            EXPECT_GT(grbl.rxAtFeedHold.load(), 0) << "the hold waited for the drain";
        }
        EXPECT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
        // Held: longer than the tool-off's bound, and nothing ends.
        const int parsed = grbl.lineCount;
        QThread::msleep(2500);
        EXPECT_EQ(grbl.lineCount.load(), parsed);
        EXPECT_TRUE(rig.protocol.isBusy());
        EXPECT_EQ(grbl.resets.load(), resets);
        EXPECT_FALSE(rig.messages.completed());
    };
    switch (c.press) {
    case Press::Stop:
        EXPECT_TRUE(rig.protocol.stop());
        expectResetAtOnce();
        break;
    case Press::PauseStop:
        EXPECT_TRUE(rig.protocol.pause());
        expectHeld();
        EXPECT_TRUE(rig.protocol.stop());
        expectResetAtOnce();
        break;
    case Press::PauseResume:
        EXPECT_TRUE(rig.protocol.pause());
        expectHeld();
        grbl.blockTimeMs = 0;
        grbl.endPlannedBlocks();
        EXPECT_TRUE(rig.protocol.resume());
        EXPECT_TRUE(waitFor([&] { return grbl.cycleStarts == 1; }));
        EXPECT_TRUE(waitFor([&] { return rig.messages.completed() && !rig.protocol.isBusy(); }));
        EXPECT_FALSE(rig.protocol.isPaused());
        EXPECT_EQ(grbl.resets.load(), resets);
        if (c.wait == Wait::Drain) {
            EXPECT_TRUE(rig.messages.has(kSwitchedOff)) << rig.messages.texts.join(" | ").toStdString();
            EXPECT_EQ(grbl.spindleMode(), 5);
            EXPECT_FALSE(grbl.floodOn());
        } else {
            EXPECT_TRUE(rig.messages.has(kNoAnswer)) << rig.messages.texts.join(" | ").toStdString();
        }
        break;
    }
    // A Stop given while a command waited is spent: the next job runs.
    if (c.wait == Wait::Home) {
        ASSERT_TRUE(waitFor([&] { return rig.settled(); }));
        rig.stream("G1X3F600\n");
        EXPECT_TRUE(waitFor([&] { return rig.messages.has(QStringLiteral("Stream completed in 0:00")); }));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWaitOfAStream, GCodeHaltWait, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase> &info) { return std::string(info.param.name); });

namespace {

// The messages, with a look at what stood when a given one was posted.
struct SamplingMessages : gcodetest::Messages
{
    void postMessage(const QString &text, int level) override
    {
        if (sample && text.startsWith(watched))
            sample();
        Messages::postMessage(text, level);
    }
    QString watched;
    std::function<void()> sample;
};

} // namespace

// The laser's word after a halt, and the state the window shows with the
// poll off, come once GRBL has run the lines the halt left in it and then
// the tool-off: not on the answer to one of those lines while it still cuts,
// and from a report taken after the tool-off, not one taken mid-cut. The
// wait for those lines' answers ends early here (a long move answers
// nothing for longer): the tool-off's wait takes the rest.
TEST(GCodeHalt, TheWordsAfterAHaltComeOnceTheToolOffRan)
{
    const int savedDrain = Protocol_GCode_Thread::haltDrainQuietMs;
    Protocol_GCode_Thread::haltDrainQuietMs = 20;
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "buffered" : "line by line");
        PtyRig<> rig;
        rig.device.settings[QStringLiteral("TransferMode")] = mode;
        rig.device.positionTimerEnable = false; // the poll off
        rig.protocol.setDevice(&rig.device);
        rig.protocol.loadDeviceSettings();
        FakeGrbl &grbl = rig.fake->grbl;
        grbl.refuse("M117", 20);
        // Long enough for GRBL's reports of the cut while the tool-off waits.
        grbl.blockTimeMs = 100;
        SamplingMessages messages;
        rig.protocol.msgCallback = &messages;
        struct At
        {
            int spindle = -1;
            float reportedSpeed = -2.0f;
            bool toolOn = true, busy = false;
        };
        At atWord;
        ASSERT_TRUE(rig.start());
        messages.watched = kSwitchedOff;
        messages.sample = [&] {
            atWord.spindle = grbl.spindleMode();
            atWord.reportedSpeed = rig.protocol.streamThread->reportedSpindleSpeed;
            atWord.toolOn = rig.protocol.reportsToolOn();
            atWord.busy = rig.protocol.isBusy();
        };
        rig.stream(haltingJob("M8", 30));
        ASSERT_TRUE(waitFor([&] { return messages.has(kSwitchedOff) && !rig.protocol.isBusy(); }))
            << messages.texts.join(" | ").toStdString();
        EXPECT_EQ(atWord.spindle, 5) << "said while GRBL still cut";
        EXPECT_TRUE(atWord.busy) << "the stream ended before its word";
        EXPECT_EQ(atWord.reportedSpeed, 0.0f) << "no report after the tool-off";
        EXPECT_FALSE(atWord.toolOn);
        EXPECT_FALSE(rig.protocol.reportsToolOn());
        EXPECT_FALSE(rig.protocol.isInAlarm());
    }
    Protocol_GCode_Thread::haltDrainQuietMs = savedDrain;
}

// Air a job switched on goes off after a halt, in whichever of GRBL's air
// words and spellings the file has it (this device's own is M8); air the
// file switched off again is left alone.
TEST(GCodeHalt, AirTheJobSwitchedOnInAnyOfItsWordsGoesOffAfterAHalt)
{
    const struct
    {
        const char *air; // the job's air lines
        bool offAfter;
    } cases[] = {
        {"M8", true}, {"M08", true}, {"M8 (air)", true}, {"M7", true}, {"m7 ; mist", true}, {"M8\nM9", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.air);
        PtyRig<> rig;
        FakeGrbl &grbl = rig.fake->grbl;
        grbl.refuse("M117", 20);
        grbl.blockTimeMs = 2;
        ASSERT_TRUE(rig.start());
        const int before = grbl.lineCount;
        rig.stream(haltingJob(c.air));
        ASSERT_TRUE(waitFor([&] { return rig.messages.completed() && !rig.protocol.isBusy(); }));
        EXPECT_TRUE(rig.messages.has(kSwitchedOff)) << rig.messages.texts.join(" | ").toStdString();
        const QList<QByteArray> lines = rig.streamedLines(before);
        const qsizetype refused = lines.indexOf("M117 hello");
        ASSERT_GE(refused, 0);
        EXPECT_EQ(lines.mid(refused).contains("M9"), c.offAfter);
        EXPECT_FALSE(grbl.floodOn());
        EXPECT_FALSE(grbl.mistOn());
    }
}

// A command block (a macro, as the Macros dock sends one, or a sequence of
// "$" and G-code lines) that GRBL, locked in its alarm, refuses ran
// nothing: it is said as refused on the status line, not as a halted job,
// and nothing follows it.
TEST(GCodeHalt, ACommandBlockTheLockedControllerRefusedIsSaidAsRefused)
{
    const QString refusedWord = QStringLiteral("Refused by the controller, which is locked in its alarm (error:9): "
                                               "none of it ran.");
    for (const bool sequence : {false, true}) {
        SCOPED_TRACE(sequence ? "a command sequence" : "plain commands");
        PtyRig<> rig;
        FakeGrbl &grbl = rig.fake->grbl;
        ASSERT_TRUE(rig.start());
        grbl.raiseAlarm(5);
        ASSERT_TRUE(waitFor([&] { return rig.messages.has(QStringLiteral("ALARM:5")); }));
        ASSERT_TRUE(waitFor([&] { return rig.protocol.isInAlarm(); }));
        const int before = grbl.lineCount;
        const int resets = grbl.resets;
        const QByteArray block = "G0X10\nG0Y10\nG0X0\n";
        if (sequence)
            ASSERT_TRUE(rig.protocol.sendCommandSequence(block));
        else
            ASSERT_EQ(rig.protocol.sendJobData(block, false, true), 0);
        ASSERT_TRUE(waitFor([&] { return rig.messages.has(refusedWord) && !rig.protocol.isBusy(); }))
            << rig.messages.texts.join(" | ").toStdString();
        EXPECT_EQ(rig.messages.levelOf(refusedWord), -1);
        QThread::msleep(300); // room for a tool-off or a reset, which must not come
        {
            QMutexLocker lock(&rig.messages.mutex);
            for (const QString &t : rig.messages.texts)
                EXPECT_FALSE(t.startsWith(QLatin1String("Job halted"))) << t.toStdString();
        }
        EXPECT_EQ(grbl.resets.load(), resets);
        for (const QByteArray &line : rig.streamedLines(before))
            EXPECT_TRUE(line.startsWith("G0")) << line.toStdString();
        EXPECT_TRUE(rig.protocol.isInAlarm());
    }
}

// GRBL locked in an alarm that left the laser on (a failed probe keeps the
// spindle) refuses a job and then its tool-off ("error:9"): the reset
// switches the laser off.
TEST(GCodeHalt, AJobALockedGrblRefusesWithTheLaserOnEndsWithAReset)
{
    PtyRig<> rig;
    FakeGrbl &grbl = rig.fake->grbl;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.protocol.sendCommand("M3 S200\n", true));
    ASSERT_EQ(grbl.spindleMode(), 3);
    grbl.raiseAlarm(5);
    ASSERT_TRUE(waitFor([&] { return rig.messages.has(QStringLiteral("ALARM:5")); }));
    const int resets = grbl.resets;
    ASSERT_EQ(rig.protocol.sendJobData("G1X5F600\nG1X6F600\n", false, false), 0);
    ASSERT_TRUE(waitFor([&] { return rig.messages.completed() && !rig.protocol.isBusy(); }));
    // The reset is on its way to the controller when the job is over.
    EXPECT_TRUE(waitFor([&] { return grbl.resets == resets + 1; })) << rig.messages.texts.join(" | ").toStdString();
    EXPECT_EQ(grbl.spindleMode(), 5);
    const QString reset = QStringLiteral("Job halted by the controller: it was reset, which switched the laser off.");
    EXPECT_TRUE(rig.messages.has(reset)) << rig.messages.texts.join(" | ").toStdString();
}

// A Stop is under way until its reset and tool-off have gone out: the
// thread waits before each, and a window that saw the machine not busy
// would start a job or take the device away in between. The first moment
// the program says not busy, both have been written, in that order (the
// console echo is what was written); the same after a Pause.
TEST(GCodeHalt, AStopIsBusyUntilItsResetAndToolOffAreWritten)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        PtyRig<> rig;
        FakeGrbl &grbl = rig.fake->grbl;
        rig.protocol.setConsoleEcho(true);
        ASSERT_TRUE(rig.start());
        grbl.blockTimeMs = 5;
        QByteArray job = "M4 S300\nG90\n";
        for (int i = 0; i < 2000; ++i)
            job += "G1X" + QByteArray::number(i % 40) + "F600\n";
        const int before = grbl.lineCount;
        rig.stream(job);
        ASSERT_TRUE(waitFor([&] { return rig.protocol.isBusy() && grbl.lineCount > before + 20; }));
        if (paused) {
            ASSERT_TRUE(rig.protocol.pause());
            ASSERT_TRUE(waitFor([&] { return rig.protocol.isPaused(); }));
        }
        ASSERT_TRUE(rig.protocol.stop());
        ASSERT_TRUE(waitFor([&] { return !rig.protocol.isBusy(); }));
        const QStringList written = rig.messages.since(QStringLiteral("\x18"));
        EXPECT_TRUE(written.contains(QStringLiteral("M5\n"))) << written.join(" | ").toStdString();
        EXPECT_TRUE(waitFor([&] { return grbl.spindleMode() == 5; }));
    }
}
