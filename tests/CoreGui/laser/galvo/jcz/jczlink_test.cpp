// The JCZ board link and main loop against the fake board: one exchange per
// command, the repeated short write, failed reads as a lost link, the output
// word, the connect sequence, the idle polls, reconnection after a silent,
// short or unplugged board, and the exchange lock against the GUI thread.

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using T = Protocol_JCZFiber_Thread;

TEST(JczLink, TheThreadStartsWithTheDefaultsOfItsFields)
{
    T t;
    EXPECT_FALSE(t.quitRequested);
    EXPECT_EQ(t.linkState, 0);
    EXPECT_FALSE(t.boardReady || t.boardBusy || t.boardPaused || t.axisBusy);
    EXPECT_EQ(t.inputWord, 0);
    EXPECT_FALSE(t.jobMode);
    EXPECT_TRUE(t.frameMode);
    EXPECT_EQ(t.request, 0);
    EXPECT_TRUE(t.requestDone);
    EXPECT_FALSE(t.boardFound || t.linkError);
    EXPECT_EQ(t.outputWord, 0);
    for (int bit : {int(t.readyPortBit), int(t.busyPortBit), int(t.doorProtectPortBit), int(t.doneMarkPortBit),
                    int(t.redLightPortBit), int(t.startFramePortBit), int(t.startMarkPortBit), int(t.stopMarkPortBit)})
        EXPECT_EQ(bit, -1);
    for (bool high : {bool(t.readyBitHigh), bool(t.busyBitHigh), bool(t.doorProtectBitHigh), bool(t.doneMarkBitHigh),
                      bool(t.redLightBitHigh), bool(t.startFrameBitHigh), bool(t.startMarkBitHigh), bool(t.stopMarkBitHigh)})
        EXPECT_TRUE(high);
    EXPECT_EQ(t.doneMarkDuration, 50);
    EXPECT_FALSE(t.oscillatorOnDemand);
    EXPECT_FALSE(t.redLightAlways);
    EXPECT_FLOAT_EQ(t.maxFreq, 80.0f);
    EXPECT_FLOAT_EQ(t.ticklePulse, 1.0f);
    EXPECT_FLOAT_EQ(t.tickleFreq, 5.0f);
    EXPECT_FLOAT_EQ(t.uvMinPulse, 1.0f);
    EXPECT_FLOAT_EQ(t.uvMaxPulse, 20.0f);
    EXPECT_FLOAT_EQ(t.spiSimmer, 0.0f);
    EXPECT_TRUE(t.tickleEnable && t.pwmEnabled);
    EXPECT_FALSE(t.qPulseWidthEnabled || t.simmerOn);
    EXPECT_FLOAT_EQ(t.fieldSize, 100.0f);
    EXPECT_EQ(t.boardKind, 0);
    EXPECT_TRUE(t.markLatch.releaseMode);

    // The board's link and the waits of the loop.
    EXPECT_EQ(T::kVendorId, 0x9588);
    EXPECT_EQ(T::kProductId, 0x9899);
    EXPECT_EQ(T::kDriverlessProductId, 0x9980);
    EXPECT_EQ(T::kOutEndpoint, 0x02);
    EXPECT_EQ(T::kInEndpoint, 0x88);
    EXPECT_EQ(Connection_LibUSB::kReadBuffer, 1024);
    const T::Timing timing;
    EXPECT_EQ(timing.replyTimeoutMs, 300);
    EXPECT_EQ(timing.reconnectMs, 500);
    EXPECT_EQ(timing.openSettleMs, 100);
    EXPECT_EQ(timing.busyWaitMs, 20);
    EXPECT_EQ(timing.idleMs, 1);
    EXPECT_EQ(timing.endWatchMs, 10);
    EXPECT_EQ(timing.pausePollMs, 50);
}

TEST(JczLink, AShortWriteIsWrittenOnceMoreAndASecondOneLosesTheLink)
{
    JczRig rig;
    rig.openDirect();
    T &t = *rig.thread;
    rig.board.writeScript = {5};
    t.sendCommandWithReply(0x12, 7);
    EXPECT_FALSE(t.linkError);
    ASSERT_EQ(rig.board.commands(), std::vector<JczCmd>{jcz(0x12, 7)}); // the whole second write
    EXPECT_EQ(rig.board.writes.size(), 2u);

    rig.board.writeScript = {5, 5};
    t.readStatus();
    EXPECT_TRUE(t.linkError);
    const size_t before = rig.board.writes.size();
    t.readStatus();
    t.sendCommand(0x10, 1, 2);
    QByteArray reply("junk");
    t.readReply(reply);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(rig.board.writes.size(), before);
}

TEST(JczLink, RepliesAreReadWholeAndAFailedReadLosesTheLink)
{
    JczRig rig;
    rig.openDirect();
    T &t = *rig.thread;
    // A reply that arrives in two pieces is one reply.
    rig.board.silent = true;
    t.sendCommand(0x0C);
    rig.board.reads.push_back({0, std::string("\x00\x00\x01\x90", 4)});
    rig.board.reads.push_back({0, std::string("\x00\x70\x24\x00", 4)});
    QByteArray reply;
    t.readReply(reply);
    ASSERT_EQ(reply.size(), 8);
    t.parseReply(reply, false);
    EXPECT_TRUE(t.boardReady && t.boardBusy);
    EXPECT_FALSE(t.linkError);

    // A board that does not answer is a lost link.
    t.readStatus();
    EXPECT_TRUE(t.linkError);
    EXPECT_TRUE(t.boardReady); // the flags keep their last values

}

TEST(JczLink, ShortAndClosedRepliesGiveNoData)
{
    // A 6-byte reply gives no position; the outputs keep the centre.
    {
        JczRig rig;
        rig.openDirect();
        rig.board.shortReplies = true;
        rig.board.galvoX = 0x1234;
        uint16_t x = 0x8000, y = 0x8000;
        EXPECT_FALSE(rig.thread->readPosition(x, y));
        EXPECT_EQ(x, 0x8000);
        EXPECT_EQ(y, 0x8000);
    }
    // Closed meanwhile: the reply stays short, with no error.
    {
        JczRig rig;
        rig.openDirect();
        rig.connection.close();
        QByteArray reply("junk");
        rig.thread->readReply(reply);
        EXPECT_TRUE(reply.isEmpty());
        // The job output's position read while the loop has the link closed.
        uint16_t x = 0x8000, y = 0x8000;
        EXPECT_FALSE(rig.thread->readPosition(x, y));
        EXPECT_FALSE(rig.thread->linkError);
        EXPECT_TRUE(rig.board.commands().empty());
    }
}

TEST(JczLink, OutputsFollowTheirPortsLevelsAndTheRedLightSetting)
{
    JczRig rig;
    rig.openDirect();
    T &t = *rig.thread;
    // No port: nothing is touched or written.
    t.setBusyOutput(true);
    t.setReadyOutput(true);
    t.setRedLightOutput(true);
    t.setDoneOutput(true);
    EXPECT_TRUE(rig.board.commands().empty());
    EXPECT_EQ(t.outputWord, 0);

    t.outputWord = 0x100;
    t.readyPortBit = 0;
    t.busyPortBit = 1;
    t.busyBitHigh = false;
    t.redLightPortBit = 2;
    t.doneMarkPortBit = 15;
    t.setReadyOutput(true);   // 0x101
    t.setBusyOutput(true);    // active low: bit 1 stays clear
    t.setBusyOutput(false);   // 0x103
    t.setRedLightOutput(true); // 0x107
    t.redLightAlways = true;
    t.setRedLightOutput(false); // kept on
    t.redLightAlways = false;
    t.setRedLightOutput(false); // 0x103
    t.setDoneOutput(true);     // 0x8103
    t.setReadyOutput(false);   // 0x8102
    const std::vector<JczCmd> expected = {jcz(0x21, 0x101), jcz(0x21, 0x101), jcz(0x21, 0x103), jcz(0x21, 0x107),
                                          jcz(0x21, 0x107), jcz(0x21, 0x103), jcz(0x21, 0x8103), jcz(0x21, 0x8102)};
    EXPECT_EQ(rig.board.commands(), expected);

    // Bits outside the word count as not connected.
    t.busyPortBit = 16;
    t.setBusyOutput(true);
    EXPECT_EQ(rig.board.commands().size(), expected.size());
}

TEST(JczLink, ResetListForgetsTheQueueAndEveryLastValue)
{
    T t;
    t.speedFactor = 1.0;
    t.queueJumpSpeed(100);
    t.queueMarkSpeed(100);
    t.queueJumpTo(10, 10, true);
    t.queueLaserPower(50, false);
    t.flushListBuffer(true);
    t.packetsSent = 3;
    t.resetList();
    EXPECT_TRUE(t.packetQueue.empty());
    EXPECT_TRUE(t.pendingList.isEmpty());
    EXPECT_EQ(t.packetsSent, 0);
    EXPECT_EQ(t.packetsQueued, 0);
    for (int32_t v : {t.lastJumpSpeed, t.lastMarkSpeed, t.lastJumpDelay, t.lastPower, t.lastAnalogPower,
                      t.lastWordX, t.lastWordY})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(t.lastX, 0);
    EXPECT_EQ(t.lastY, 0);
    // So the same values go out again in the next list.
    t.queueJumpSpeed(100);
    t.queueJumpTo(10, 10, false);
    EXPECT_EQ(FakeJczBoard::decodePacket(t.pendingList).size(), 2u);
}

TEST(JczLink, TheLoopConnectsDiscardsStaleDataStartsTheBoardAndPolls)
{
    LogCapture log;
    JczRig rig;
    rig.board.queueBuffered(QByteArray("stale"));
    rig.board.queueBuffered(QByteArray("more"));
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Found USB-Lite")));
    EXPECT_EQ(rig.posted().first(), QStringLiteral("Waiting for connection..."));
    EXPECT_EQ(log.lines().count(QStringLiteral("-- read buffered data")), 2);
    EXPECT_TRUE(log.has(QStringLiteral("Connected")));
    EXPECT_TRUE(rig.thread->boardFound);
    EXPECT_EQ(rig.thread->boardKind, 3);
    EXPECT_EQ(rig.connection.readTimeoutMs, 50);
    EXPECT_EQ(rig.connection.writeTimeoutMs, 50);
    // Identification comes first, after the stale data.
    const std::vector<uint16_t> ops = rig.board.opcodes();
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], 0x09);
    EXPECT_EQ(rig.board.commands()[1], jcz(0x07, 1));

    // Idle: a status read every pass, the inputs every second one.
    ASSERT_TRUE(pollUntil([&] { return rig.board.opcodes().size() > ops.size() + 40; }, kHangMs));
    const std::vector<uint16_t> all = rig.board.opcodes();
    const std::vector<uint16_t> idle(all.begin() + long(ops.size()), all.end());
    int statusSinceInputs = 0;
    bool seenInputs = false;
    for (uint16_t op : idle) {
        ASSERT_TRUE(op == 0x07 || op == 0x25) << op;
        if (op == 0x07) {
            ++statusSinceInputs;
            continue;
        }
        if (seenInputs) {
            EXPECT_EQ(statusSinceInputs, 2);
        }
        seenInputs = true;
        statusSinceInputs = 0;
    }
    // Nothing pressed: the wire word 0xFFFF is the input word 0.
    EXPECT_TRUE(log.has(QStringLiteral("In: 0000 0000000000000000")));
}

TEST(JczLink, ASilentBoardIsDroppedAndFoundAgain)
{
    LogCapture log;
    JczRig rig;
    rig.board.silent = true;
    rig.start();
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
    EXPECT_FALSE(rig.posted().contains(QStringLiteral("Found USB-Lite")));
    // It keeps trying while the board stays silent, each time after the reconnect wait.
    ASSERT_TRUE(pollUntil([&] { return rig.posted().count(QStringLiteral("Error encountered - Disconnected")) >= 3; }, kHangMs));
    EXPECT_GE(log.lines().count(QStringLiteral("Attemping connection...")), 3);
    EXPECT_GE(rig.board.closes, 2);
    rig.board.locked([&] { rig.board.silent = false; });
    ASSERT_TRUE(rig.waitState(T::kIdle));
    EXPECT_TRUE(rig.waitPosted(QStringLiteral("Found USB-Lite")));
}

TEST(JczLink, UnpluggingWhileIdleDropsTheBoardUntilItIsBack)
{
    LogCapture log;
    JczRig rig;
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    rig.board.unplug();
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
    ASSERT_TRUE(rig.waitState(T::kDisconnected));
    EXPECT_FALSE(rig.thread->boardFound);
    const int attempts = log.lines().count(QStringLiteral("Attemping connection..."));
    ASSERT_TRUE(pollUntil([&] { return log.lines().count(QStringLiteral("Attemping connection...")) > attempts + 2; }, kHangMs));
    EXPECT_FALSE(rig.connection.isOpen());
    rig.board.plugIn();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    EXPECT_EQ(rig.posted().count(QStringLiteral("Found USB-Lite")), 2);
}

TEST(JczLink, TwoShortWritesWhileIdleDropTheLink)
{
    JczRig rig;
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    rig.board.locked([&] { rig.board.writeScript = {3, 3}; });
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
    ASSERT_TRUE(pollUntil([&] { return rig.posted().count(QStringLiteral("Found USB-Lite")) == 2; }, kHangMs));
}

TEST(JczLink, IdleRequestsAndTheRedLight)
{
    JczRig rig;
    rig.thread->redLightPortBit = 3;
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    // A pause has nothing to pause while idle: it stays posted.
    rig.thread->request = T::kPause;
    QThread::msleep(30);
    EXPECT_EQ(rig.thread->request, T::kPause);
    rig.thread->request = T::kNoRequest;

    auto lastOutputs = [&] {
        uint16_t word = 0xFFFF;
        for (const JczCmd &c : rig.board.commands())
            if (c.opcode == 0x21)
                word = c.p[0];
        return word;
    };
    EXPECT_EQ(lastOutputs() & 0x08, 0);
    rig.thread->redLightAlways = true;
    ASSERT_TRUE(pollUntil([&] { return (lastOutputs() & 0x08) != 0; }, kHangMs));
    rig.thread->redLightAlways = false;
    ASSERT_TRUE(pollUntil([&] { return (lastOutputs() & 0x08) == 0; }, kHangMs));
}

TEST(JczLink, TheGuiThreadsPositionReadNeverTakesAPollsReply)
{
    JczRig rig;
    rig.board.inputWire = 0x9ABC; // a different word in every poll reply
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    // After the start-up parked the red dot.
    rig.board.locked([&] {
        rig.board.galvoX = 0x1234;
        rig.board.galvoY = 0x5678;
    });
    int good = 0;
    for (int i = 0; i < 300; ++i) {
        uint16_t x = 0x8000, y = 0x8000;
        if (rig.thread->readPosition(x, y) && x == 0x1234 && y == 0x5678)
            ++good;
    }
    EXPECT_EQ(good, 300);
    EXPECT_EQ(rig.thread->linkState, T::kIdle);
    EXPECT_FALSE(rig.posted().contains(QStringLiteral("Error encountered - Disconnected")));
}
