// Running lists on the fake JCZ board: packets and the start of execution,
// the outputs over a job and a stop, the normal end with its message, done
// pulse and finished-job event, the external stop and door inputs, stops in
// idle, the shutdown at quit, the axis requests, and the waits that must
// end however the board behaves.

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "app/core/eventrecorder.h"
#include "platform/keepawake.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using T = Protocol_JCZFiber_Thread;

namespace {

using Seq = std::vector<JczCmd>;

// Ports for the outputs of a job: ready 0, busy 1, red light 2, done 3.
void wireOutputs(T &t)
{
    t.readyPortBit = 0;
    t.busyPortBit = 1;
    t.redLightPortBit = 2;
    t.doneMarkPortBit = 3;
    t.doneMarkDuration = 5;
}

std::vector<uint16_t> outputWords(const Seq &commands)
{
    std::vector<uint16_t> out;
    for (const JczCmd &c : commands)
        if (c.opcode == 0x21)
            out.push_back(c.p[0]);
    return out;
}

// Runs the rig's loop until the board is idle, then posts a job of the given
// size in job or frame mode.
void startJob(JczRig &rig, int commands, bool jobMode, const std::function<void()> &onIdle = {})
{
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardKind != 0 && !rig.posted().isEmpty(); }, kHangMs));
    if (onIdle)
        rig.board.locked(onIdle);
    rig.board.clearLog();
    rig.thread->jobMode = jobMode;
    rig.thread->frameMode = !jobMode;
    rig.queueList(commands);
    rig.thread->requestDone = false;
    rig.thread->request = T::kStartList;
}

bool waitJobEnd(JczRig &rig, int ms = kHangMs)
{
    return pollUntil([&] { return rig.thread->linkState == T::kIdle && rig.thread->requestDone; }, ms);
}

bool isCompletion(const QString &text)
{
    return text.startsWith(QStringLiteral("Job completed in "));
}

int completions(JczRig &rig)
{
    int n = 0;
    for (const QString &m : rig.posted())
        n += isCompletion(m);
    return n;
}

// The single commands after the last packet was written.
Seq afterLastPacket(const FakeJczBoard &board)
{
    Seq out;
    for (const FakeJczBoard::Record &r : board.records()) {
        if (r.packet)
            out.clear();
        else
            out.push_back(r.command);
    }
    return out;
}

} // namespace

TEST(JczExecution, OnePacketJobsStartAtOnceLongerOnesAfterTheSecondPacket)
{
    for (int commands : {10, 256 + 10, 3 * 256 + 1}) {
        JczRig rig;
        startJob(rig, commands, true);
        ASSERT_TRUE(waitJobEnd(rig)) << commands;
        std::vector<std::string> stream;
        int packets = 0;
        for (const FakeJczBoard::Record &r : rig.board.records()) {
            if (r.packet) {
                ++packets;
                stream.push_back("P");
            } else if (r.command.opcode != 0x07 && r.command.opcode != 0x25) {
                stream.push_back(QString::number(r.command.opcode, 16).toStdString() + ":" +
                                 std::to_string(r.command.p[0]));
            }
        }
        const int expectedPackets = commands / 256 + 1;
        EXPECT_EQ(packets, expectedPackets) << commands;
        // Find the packet hand-overs and what follows each one.
        std::vector<size_t> at;
        for (size_t i = 0; i < stream.size(); ++i)
            if (stream[i] == "P")
                at.push_back(i);
        ASSERT_EQ(at.size(), size_t(expectedPackets));
        EXPECT_EQ(stream[at[0] + 1], "19:0");
        if (expectedPackets == 1) {
            EXPECT_EQ(stream[at[0] + 2], "5:0");
            EXPECT_EQ(stream[at[0] + 3], "16:1");
        } else {
            EXPECT_NE(stream[at[0] + 2], "5:0");
            EXPECT_EQ(stream[at[1] + 1], "19:0");
            EXPECT_EQ(stream[at[1] + 2], "5:0");
            EXPECT_EQ(stream[at.back() + 1], "19:0");
            EXPECT_EQ(stream[at.back() + (expectedPackets == 2 ? 3 : 2)], "16:1");
        }
        EXPECT_EQ(rig.thread->packetsSent, 0); // the list was reset at its end
        EXPECT_EQ(completions(rig), 1) << commands;
    }
}

// With no output port configured a job writes no output of its own: the
// words are 0 in job mode (bit 8 cleared) and 0x100 when stopped or ended,
// so bit 0 is never switched on for the user.
TEST(JczExecution, AJobWithoutConfiguredPortsWritesOnlyTheGuideLightBit)
{
    JczRig rig;
    startJob(rig, 10, true);
    ASSERT_TRUE(waitJobEnd(rig));
    const std::vector<uint16_t> words = outputWords(rig.board.commands());
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), 0x0000);
    for (uint16_t w : words)
        EXPECT_EQ(w & ~0x100, 0) << std::hex << w;
}

TEST(JczExecution, AJobsOutputsMessageDonePulseAndEvent)
{
    EventRecorder recorder;
    JczRig rig;
    wireOutputs(*rig.thread);
    rig.thread->laserType = 1;
    startJob(rig, 10, true);
    ASSERT_TRUE(waitJobEnd(rig));
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.types().contains(int(JobFinished)));
    EXPECT_EQ(completions(rig), 1);
    EXPECT_FALSE(systemAwakeHeld());
    EXPECT_FALSE(rig.owner.lastJobCutOff());

    const Seq all = rig.board.commands();
    const std::vector<uint16_t> words = outputWords(all);
    // Start: ready inactive, busy active, red light off in job mode, bit 8 cleared.
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(words[0] & 0x01, 0);
    EXPECT_EQ(words[1] & 0x02, 0x02);
    EXPECT_EQ(words[2] & 0x04, 0);
    EXPECT_EQ(words[3] & 0x100, 0);
    // The oscillator opens at the start and closes at the end.
    EXPECT_EQ(commandsFrom(all, 0x33).front(), jcz(0x33, 1));
    // End: red light off, then ready active, busy inactive and the done pulse.
    const std::vector<uint16_t> end = outputWords(afterLastPacket(rig.board));
    ASSERT_GE(end.size(), 4u);
    const uint16_t last = end.back();
    EXPECT_EQ(last & 0x0F, 0x01);
    EXPECT_EQ(end[end.size() - 2] & 0x08, 0x08); // done on
    EXPECT_EQ(end[end.size() - 1] & 0x08, 0);    // and off again
    const Seq tail = afterLastPacket(rig.board);
    size_t jobEnd41 = 0;
    for (const JczCmd &c : tail)
        jobEnd41 += c.opcode == 0x41 && c.p[0] == 3;
    EXPECT_EQ(jobEnd41, 2u);
}

TEST(JczExecution, SeriesAndFramingDialogsKeepTheEndOutputsButNotTheMessage)
{
    for (int which : {0, 1}) {
        EventRecorder recorder;
        if (which == 0)
            setJobSeriesActive(true);
        else
            setAdvancedFrameOpen(true);
        JczRig rig;
        wireOutputs(*rig.thread);
        startJob(rig, 10, true);
        const bool ended = waitJobEnd(rig);
        setJobSeriesActive(false);
        setAdvancedFrameOpen(false);
        ASSERT_TRUE(ended);
        QCoreApplication::processEvents();
        EXPECT_FALSE(recorder.types().contains(int(JobFinished))) << which;
        EXPECT_EQ(completions(rig), 1) << which;
        // No done pulse and the ready/busy pair untouched after the end.
        for (uint16_t w : outputWords(afterLastPacket(rig.board)))
            EXPECT_EQ(w & 0x0B, 0x02) << which << " word " << w;
    }
}

TEST(JczExecution, FramesShowTheRedLightAndReportNothing)
{
    EventRecorder recorder;
    JczRig rig;
    wireOutputs(*rig.thread);
    startJob(rig, 10, false);
    ASSERT_TRUE(waitJobEnd(rig));
    QCoreApplication::processEvents();
    const std::vector<uint16_t> words = outputWords(rig.board.commands());
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(words[0] & 0x01, 0);      // ready inactive
    EXPECT_EQ(words[1] & 0x02, 0);      // busy stays inactive
    EXPECT_EQ(words[2] & 0x04, 0x04);   // red light on
    EXPECT_EQ(words[3] & 0x106, 0x104); // bit 8 set
    EXPECT_EQ(completions(rig), 0);
    EXPECT_FALSE(recorder.types().contains(int(JobFinished)));
}

TEST(JczExecution, TheCompletionTexts)
{
    EXPECT_EQ(Protocol_Galvo::jobCompletedText(59600), QStringLiteral("Job completed in 1:00"));
    EXPECT_EQ(Protocol_Galvo::jobCompletedText(3725000), QStringLiteral("Job completed in 1:02:05"));
    EXPECT_EQ(Protocol_Galvo::jobCompletedText(9400), QStringLiteral("Job completed in 0:09"));
    EXPECT_EQ(Protocol_Galvo::jobCompletedText(3599499), QStringLiteral("Job completed in 59:59"));
    EXPECT_EQ(Protocol_Galvo::jobCompletedText(36000000), QStringLiteral("Job completed in 10:00:00"));
}

TEST(JczExecution, TheStopSwitchStopsAMarkingJobAndCentresTheGalvo)
{
    EventRecorder recorder;
    JczRig rig;
    wireOutputs(*rig.thread);
    rig.thread->stopMarkPortBit = 6;
    rig.board.holdList = true;
    rig.thread->speedFactor = 0.5;
    startJob(rig, 10, true, [&] {
        rig.board.galvoX = 0x9000; // after the start-up parked the red dot
        rig.board.galvoY = 0x7000;
    });
    ASSERT_TRUE(pollUntil([&] { return rig.thread->executionStarted.load(); }, kHangMs));
    rig.board.locked([&] { rig.board.inputWire = uint16_t(~0x0040); });
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("External stop triggered")));
    ASSERT_TRUE(pollUntil([&] { return rig.thread->linkState == T::kIdle && rig.board.packets().size() == 2; }, kHangMs));
    QThread::msleep(20);
    QCoreApplication::processEvents();

    // The stop packet: back to the centre from the galvo's last position plus one.
    const auto packets = rig.board.packetCommands();
    ASSERT_EQ(packets.size(), 2u);
    const auto &stop = packets[1];
    ASSERT_EQ(stop.size(), 256u);
    EXPECT_EQ(stop[0], jcz(0x8051));
    EXPECT_EQ(stop[1], jcz(0x8006, 2000)); // nothing sent in this list: the default jump speed × factor
    EXPECT_EQ(stop[2], jcz(0x800D, 0x20));
    const uint16_t distance = uint16_t(std::trunc(std::hypot(0x1002, -0x0FFE)));
    EXPECT_EQ(stop[3], jcz(0x8001, 0x8000, 0x8000, 0, distance, 0));
    for (size_t i = 4; i < stop.size(); ++i)
        EXPECT_EQ(stop[i], jcz(0x8002));
    EXPECT_EQ(rig.board.galvoX, 0x8000);
    EXPECT_EQ(rig.board.galvoY, 0x8000);

    const Seq all = rig.board.commands();
    const Seq stopped = commandsFrom(all, 0x1F);
    ASSERT_FALSE(stopped.empty());
    // The job's start nudged the galvo to 9001/7001; the stop nudges it once more.
    EXPECT_EQ(commandsFrom(stopped, 0x0D)[0], jcz(0x0D, 0x9002, 0x7002));
    // Ready active and busy inactive at the end, and the done pulse of a job.
    const std::vector<uint16_t> words = outputWords(stopped);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0] & 0x100, 0x100);
    EXPECT_EQ(words.back() & 0x0B, 0x01);
    EXPECT_EQ(words[words.size() - 2] & 0x08, 0x08);
    // A stopped job did not complete.
    EXPECT_EQ(completions(rig), 0);
    EXPECT_FALSE(recorder.types().contains(int(JobFinished)));
    EXPECT_EQ(rig.thread->request, 0);
}

TEST(JczExecution, TheDoorPausesOnceAndAResumeGoesOn)
{
    LogCapture log;
    debugLogFlag = false; // the pause lines are written all the same
    JczRig rig;
    rig.thread->doorProtectPortBit = 5;
    rig.board.holdList = true;
    startJob(rig, 10, true);
    ASSERT_TRUE(pollUntil([&] { return rig.thread->executionStarted.load(); }, kHangMs));
    rig.board.locked([&] { rig.board.inputWire = uint16_t(~0x0020); }); // door open
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardPaused.load(); }, kHangMs));
    QThread::msleep(50); // the door stays open: no second pause
    int pauses = 0;
    for (const JczCmd &c : rig.board.commands())
        pauses += c.opcode == 0x20;
    EXPECT_EQ(pauses, 1);
    rig.board.locked([&] { rig.board.inputWire = 0xFFFF; });
    QThread::msleep(60); // the door latch resets
    rig.thread->request = T::kResume;
    ASSERT_TRUE(pollUntil([&] { return !rig.thread->boardPaused; }, kHangMs));
    EXPECT_FALSE(commandsFrom(rig.board.commands(), 0x13).empty());
    rig.board.locked([&] { rig.board.holdList = false; });
    ASSERT_TRUE(waitJobEnd(rig));
    EXPECT_EQ(completions(rig), 1);
    EXPECT_EQ(log.lines().count(QStringLiteral("T_Pause")), 1);
    EXPECT_EQ(log.lines().count(QStringLiteral("T_Resume")), 1);
    EXPECT_FALSE(log.lines().contains(QStringLiteral("Ending job")));
}

TEST(JczExecution, AStopWhileIdleCentresTheGalvoAndAQuitShutsTheBoardDown)
{
    const struct
    {
        uint8_t b2, b3;
        int kind;
        Seq tail;
    } kinds[] = {
        {0x08, 0x84, 1, {jcz(0x21, 0x20), jcz(0x1D, 2000, 20, 0), jcz(0x33, 0), jcz(0x21, 0)}},
        {0x21, 0x84, 3, {jcz(0x21, 0), jcz(0x1D, 2000, 20, 0), jcz(0x33, 0), jcz(0x22, 0x199)}},
        {0x02, 0x23, 4, {jcz(0x21, 0), jcz(0x1D, 2000, 20, 0), jcz(0x33, 0), jcz(0x22, 0x199)}},
        {0x20, 0x8C, 2, {}},
    };
    for (const auto &k : kinds) {
        JczRig rig;
        rig.board.signature2 = k.b2;
        rig.board.signature3 = k.b3;
        rig.start();
        ASSERT_TRUE(rig.waitState(T::kIdle));
        ASSERT_TRUE(pollUntil([&] { return rig.thread->boardKind == k.kind; }, kHangMs));
        // Stop with nothing running.
        rig.board.locked([&] {
            rig.board.galvoX = 0x8100;
            rig.board.clearLog();
        });
        rig.thread->request = T::kStop;
        ASSERT_TRUE(pollUntil([&] { return rig.thread->request == 0 && rig.board.packets().size() == 1; }, kHangMs));
        ASSERT_TRUE(pollUntil([&] { return rig.board.galvoX == 0x8000; }, kHangMs)) << k.kind;
        EXPECT_FALSE(commandsFrom(rig.board.commands(), 0x1F).empty());

        // Quit: the shutdown packet, then the kind's tail.
        rig.board.clearLog();
        ASSERT_TRUE(rig.stop(5000));
        const auto packets = rig.board.packetCommands();
        ASSERT_EQ(packets.size(), 1u) << k.kind;
        const Seq want = {jcz(0x8051), jcz(0x8004, 800), jcz(0x8006, 664), jcz(0x800D, 15),
                          jcz(0x8001, 0x8000, 0x8000, 0, 1, 0)};
        EXPECT_EQ(Seq(packets[0].begin(), packets[0].begin() + 5), want);
        for (size_t i = 5; i < 256; ++i)
            EXPECT_EQ(packets[0][i], jcz(0x8002));
        const Seq before = commandsFrom(rig.board.commands(), 0x12);
        ASSERT_GE(before.size(), 3u);
        EXPECT_EQ(before[1], jcz(0x0C));
        EXPECT_EQ(before[2], jcz(0x0D, 0x8001, 0x8001));
        const Seq after = afterLastPacket(rig.board);
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(Seq(after.begin(), after.begin() + 3), (Seq{jcz(0x19, 1), jcz(0x05), jcz(0x16, 1)}));
        Seq tail;
        for (size_t i = 3; i < after.size(); ++i)
            if (after[i].opcode != 0x07)
                tail.push_back(after[i]);
        EXPECT_EQ(tail, k.tail) << k.kind;
    }
}

TEST(JczExecution, AxisRequests)
{
    JczRig rig;
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardKind == 3; }, kHangMs));
    rig.board.locked([&] { rig.board.axisPosition = -0x1234; }); // start-up's 0x03 zeroed it
    T &t = *rig.thread;

    // Request 8: the position, then the request cleared and done.
    t.requestDone = false;
    t.request = T::kReadAxis;
    ASSERT_TRUE(pollUntil([&] { return t.request == 0 && t.requestDone; }, kHangMs));
    EXPECT_EQ(t.axisTarget, -0x1234);

    // A move: 0x26 and 0x27 with the three motion words, the fiber's
    // oscillator closed, then the target; done when axis busy falls.
    rig.board.clearLog();
    t.axisParam1 = 500;
    t.axisParam2 = 3000;
    t.axisParam3 = 100;
    t.axisTarget = 0;
    t.axisPrepare = false;
    t.requestDone = false;
    t.request = T::kMoveAxis;
    ASSERT_TRUE(pollUntil([&] { return t.request == 0 && t.requestDone; }, kHangMs));
    Seq move;
    for (const JczCmd &c : rig.board.commands())
        if (c.opcode != 0x07 && c.opcode != 0x25)
            move.push_back(c);
    EXPECT_EQ(move, (Seq{jcz(0x26, 500, 3000), jcz(0x27, 100), jcz(0x33, 0), jcz(0x29, 0, 0)}));

    // A move that never shows axis busy counts done after the settle time.
    rig.board.locked([&] { rig.board.axisBusyReplies = 0; });
    t.axisTarget = -1;
    t.requestDone = false;
    QElapsedTimer timer;
    timer.start();
    t.request = T::kMoveAxis;
    ASSERT_TRUE(pollUntil([&] { return t.requestDone.load(); }, kHangMs));
    EXPECT_GE(timer.elapsed(), t.timing.axisSettleMs);
    EXPECT_EQ(rig.board.axisPosition, -1);

    // With the prepare flag and target 0: 0x03, the shared parameters and a status read.
    rig.board.clearLog();
    t.axisPrepare = true;
    t.axisTarget = 0;
    t.requestDone = false;
    t.request = T::kMoveAxis;
    ASSERT_TRUE(pollUntil([&] { return t.request == 0 && t.requestDone; }, kHangMs));
    const Seq prepared = commandsFrom(rig.board.commands(), 0x03);
    ASSERT_GE(prepared.size(), 3u);
    EXPECT_EQ(prepared[1], jcz(0x15, 0));
    const Seq afterParams = commandsFrom(prepared, 0x32);
    ASSERT_GE(afterParams.size(), 2u);
    EXPECT_EQ(afterParams[1], jcz(0x07));
    for (const JczCmd &c : prepared)
        EXPECT_FALSE(c.opcode == 0x26 || c.opcode == 0x29);

    // A short reply to 0x2A: the failure mark, and the link is gone.
    rig.board.locked([&] { rig.board.shortReplyOpcode = 0x2A; });
    t.requestDone = false;
    t.request = T::kReadAxis;
    ASSERT_TRUE(pollUntil([&] { return t.request == 0 && t.requestDone; }, kHangMs));
    EXPECT_EQ(t.axisTarget, T::kAxisReadFailed);
    EXPECT_EQ(uint32_t(T::kAxisReadFailed), 0x80000000u);
}

TEST(JczExecution, RequestNineRestoresTheOutputsAndPulsesDone)
{
    JczRig rig;
    wireOutputs(*rig.thread);
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    ASSERT_TRUE(pollUntil([&] { return !rig.posted().isEmpty() && rig.thread->boardKind == 3; }, kHangMs));
    rig.board.clearLog();
    rig.thread->requestDone = false;
    rig.thread->request = T::kRestoreOutputs;
    ASSERT_TRUE(pollUntil([&] { return rig.thread->request == 0 && rig.thread->requestDone; }, kHangMs));
    ASSERT_TRUE(pollUntil([&] { return outputWords(rig.board.commands()).size() >= 4; }, kHangMs));
    const std::vector<uint16_t> words = outputWords(rig.board.commands());
    EXPECT_EQ(words[0] & 0x03, 0x01); // busy inactive
    EXPECT_EQ(words[1] & 0x03, 0x01); // ready active
    EXPECT_EQ(words[2] & 0x08, 0x08); // done pulse
    EXPECT_EQ(words[3] & 0x08, 0);
}

TEST(JczExecution, EveryWaitEndsWhateverTheBoardDoes)
{
    // A paused job ends at quit, and the board is stopped and shut down.
    {
        JczRig rig;
        rig.board.holdList = true;
        startJob(rig, 10, true);
        ASSERT_TRUE(pollUntil([&] { return rig.thread->executionStarted.load(); }, kHangMs));
        rig.thread->request = T::kPause;
        ASSERT_TRUE(pollUntil([&] { return rig.thread->boardPaused.load(); }, kHangMs));
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(rig.stop(5000));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_FALSE(rig.board.commands().empty());
        EXPECT_FALSE(commandsFrom(rig.board.commands(), 0x1F).empty()); // the list was stopped first
        EXPECT_EQ(completions(rig), 0);
    }
    // A board that stays busy: the stop's and the shutdown's waits give up
    // after the idle-board limit.
    {
        JczRig rig;
        rig.start();
        ASSERT_TRUE(rig.waitState(T::kIdle));
        rig.board.locked([&] { rig.board.stayBusy = true; });
        QElapsedTimer timer;
        timer.start();
        rig.thread->request = T::kStop;
        ASSERT_TRUE(pollUntil([&] { return rig.thread->request == 0 && rig.board.packets().size() == 1; }, kHangMs));
        ASSERT_TRUE(rig.stop(5000));
        EXPECT_GE(timer.elapsed(), 2 * rig.thread->timing.idleBoardLimitMs);
        EXPECT_LT(timer.elapsed(), 4000);
    }
    // A board that does not turn ready again: the packet wait gives way to a stop.
    {
        JczRig rig;
        rig.board.capacity = 1;
        rig.board.holdList = true;
        startJob(rig, 2 * 256 + 10, true);
        ASSERT_TRUE(pollUntil([&] { return rig.board.packets().size() == 1; }, kHangMs));
        QThread::msleep(30);
        EXPECT_EQ(rig.board.packets().size(), 1u);
        rig.thread->request = T::kStop;
        ASSERT_TRUE(pollUntil([&] { return rig.thread->linkState == T::kIdle; }, kHangMs));
        EXPECT_EQ(completions(rig), 0);
    }
}

TEST(JczExecution, ALostLinkDuringAJobIsNoCompletedJob)
{
    // The packet itself is written short: the job stops and the loop drops the link.
    {
        JczRig rig;
        rig.board.packetWriteBytes = 100;
        startJob(rig, 10, true);
        ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
        ASSERT_TRUE(rig.waitState(T::kIdle));
        EXPECT_EQ(completions(rig), 0);
        EXPECT_FALSE(systemAwakeHeld());
        EXPECT_TRUE(rig.owner.lastJobCutOff());
    }
    // A stop packet written short: nothing follows it, and the link is dropped.
    {
        JczRig rig;
        rig.start();
        ASSERT_TRUE(rig.waitState(T::kIdle));
        rig.board.locked([&] {
            rig.board.packetWriteBytes = 100;
            rig.board.clearLog();
        });
        rig.thread->request = T::kStop;
        ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
        const Seq sent = commandsFrom(rig.board.commands(), 0x1F);
        ASSERT_FALSE(sent.empty());
        for (const JczCmd &c : sent)
            EXPECT_FALSE(c.opcode == 0x19 || c.opcode == 0x05) << c.opcode;
    }
    // Unplugged while the list ends.
    {
        JczRig rig;
        rig.board.holdList = true;
        startJob(rig, 10, true);
        ASSERT_TRUE(pollUntil([&] { return rig.thread->executionStarted.load(); }, kHangMs));
        rig.board.unplug();
        ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
        ASSERT_TRUE(rig.waitState(T::kDisconnected));
        EXPECT_EQ(completions(rig), 0);
        EXPECT_FALSE(systemAwakeHeld());
        EXPECT_TRUE(rig.owner.lastJobCutOff());
        // Back on the bus it reads idle, and the job still did not finish.
        rig.board.locked([&] {
            rig.board.executing = false;
            rig.board.stored.clear();
        });
        rig.board.plugIn();
        ASSERT_TRUE(pollUntil([&] { return rig.thread->linkState == T::kIdle && !rig.owner.isBusy(); }, kHangMs));
        EXPECT_TRUE(rig.owner.lastJobCutOff());
    }
}

// A pause asked while the board has not begun the queued list cannot be
// made: it is refused (the caller asks again), and none goes out. Once the
// list runs, the pause is taken and the board pauses.
TEST(JczExecution, APauseBeforeTheBoardRunsTheListIsRefusedThenTaken)
{
    JczRig rig;
    rig.board.holdList = true;
    startJob(rig, 10, true, [&] { rig.board.forcedStatus = 0; }); // not ready: the list waits
    QThread::msleep(20);
    EXPECT_TRUE(rig.owner.isBusy());
    EXPECT_FALSE(rig.owner.pause());
    EXPECT_FALSE(rig.owner.isPaused());
    rig.board.locked([&] { rig.board.forcedStatus = -1; });
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardBusy.load(); }, kHangMs));
    EXPECT_TRUE(rig.owner.pause());
    ASSERT_TRUE(pollUntil([&] { return rig.owner.isPaused(); }, kHangMs));
    int pauses = 0;
    for (const JczCmd &c : rig.board.commands())
        pauses += c.opcode == 0x20;
    EXPECT_EQ(pauses, 1);
    ASSERT_TRUE(rig.owner.stop());
    ASSERT_TRUE(waitJobEnd(rig));
}
