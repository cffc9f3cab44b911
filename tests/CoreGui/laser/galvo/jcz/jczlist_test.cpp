// The JCZ board thread's list batching: packets of 256 commands, delays
// split into pieces, speeds and jumps sent only on change, the corner word
// of marks and the laser power by source.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"
#include "fakes/jcz/fakejczboard.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Cmd = FakeJczBoard::Command;

std::vector<Cmd> commandsOf(const QByteArray &bytes)
{
    return FakeJczBoard::decodePacket(bytes);
}

class JczList : public ::testing::Test
{
protected:
    std::vector<Cmd> buffered()
    {
        QMutexLocker lock(&thread.listMutex);
        return commandsOf(thread.pendingList);
    }

    Protocol_JCZFiber_Thread thread;
};

} // namespace

TEST_F(JczList, ThePacketFlushesAtTheTwoHundredFiftySixthCommand)
{
    for (int i = 0; i < 255; ++i)
        thread.queueListCommand(0x8004, uint16_t(i + 1));
    EXPECT_TRUE(thread.packetQueue.empty());
    thread.queueListCommand(0x8004, 256);
    ASSERT_EQ(thread.packetQueue.size(), 1u);
    EXPECT_EQ(thread.packetQueue.front().bytes.size(), 3072);
    EXPECT_FALSE(thread.packetQueue.front().last);
    EXPECT_EQ(thread.packetsQueued, 1);
    thread.queueListCommand(0x8004, 257);
    ASSERT_EQ(buffered().size(), 1u);
    EXPECT_EQ(buffered()[0].p[0], 257);

    // A stopped job's commands are dropped, not carried into the next job.
    thread.request = 5;
    thread.flushListBuffer(true);
    EXPECT_EQ(thread.packetQueue.size(), 1u);
    EXPECT_TRUE(buffered().empty());
    thread.request = 0;
    thread.queueListCommand(0x8004, 1);
    thread.flushListBuffer(true);
    ASSERT_EQ(thread.packetQueue.size(), 2u);
    EXPECT_EQ(thread.packetQueue.back().bytes.size(), 12);
    EXPECT_TRUE(thread.packetQueue.back().last);
}

TEST_F(JczList, LongDelaysSplitIntoPiecesOf65000)
{
    const struct
    {
        int64_t us;
        std::vector<uint16_t> pieces;
    } cases[] = {{9, {}}, {-50, {}}, {650000, {65000}}, {1000000, {65000, 35000}}, {1300010, {65000, 65000, 1}}};
    for (const auto &c : cases) {
        thread.pendingList.clear();
        thread.queueLongDelay(c.us);
        std::vector<uint16_t> got;
        for (const Cmd &cmd : buffered()) {
            EXPECT_EQ(cmd.opcode, 0x8004);
            got.push_back(cmd.p[0]);
        }
        EXPECT_EQ(got, c.pieces) << c.us;
    }
}

TEST_F(JczList, JumpsAndSpeedsAreQueuedOnlyWhenTheyChange)
{
    thread.speedFactor = 2.0;
    thread.queueJumpSpeed(100.4);
    thread.queueJumpSpeed(100.4);
    thread.queueMarkSpeed(50);
    thread.queueMarkSpeed(50);
    thread.minJumpDelay = 100;
    thread.maxJumpDelay = 1000;
    thread.maxJumpDistance = 1000;
    thread.queueJumpTo(300, 400, true); // d = 500: (100 + 900 / 2) / 10
    thread.queueJumpTo(300.2, 399.8, true);
    thread.queueJumpTo(40000, -40000, true); // long: the maximum delay
    thread.queueJumpTo(40000, -40000, false);
    thread.queueJumpTo(-40000, 40000, false);
    const std::vector<Cmd> got = buffered();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].opcode, 0x8006);
    EXPECT_EQ(got[0].p[0], 201);
    EXPECT_EQ(got[1].opcode, 0x800C);
    EXPECT_EQ(got[1].p[0], 100);
    EXPECT_EQ(got[2].opcode, 0x800D);
    EXPECT_EQ(got[2].p[0], 55);
    EXPECT_EQ(got[3].opcode, 0x8001);
    EXPECT_EQ(got[3].p[0], 300 + 32768);
    EXPECT_EQ(got[3].p[1], 400 + 32768);
    EXPECT_EQ(got[3].p[2], 0);
    EXPECT_EQ(got[3].p[3], 500);
    EXPECT_EQ(got[4].opcode, 0x800D);
    EXPECT_EQ(got[4].p[0], 100);
    EXPECT_EQ(got[5].opcode, 0x8001);
    EXPECT_EQ(got[5].p[0], 0xFFFF);
    EXPECT_EQ(got[5].p[1], 0x0001);
    EXPECT_EQ(got[5].p[3], 46412); // 46412.88, truncated
    EXPECT_EQ(got[6].opcode, 0x8001);
    EXPECT_EQ(got[6].p[0], 0x0001);
    EXPECT_EQ(got[6].p[3], 65535); // the length is capped
}

TEST_F(JczList, MarksCarryTheCornerWordOfTheTurn)
{
    thread.queueJumpTo(0, 0, false);
    const struct
    {
        double x, y;
        uint16_t corner;
    } marks[] = {
        {1000, 0, 0},        // first segment after a jump: no previous direction
        {2000, 0, 0},        // straight on
        {2000, 1000, 32768}, // 90°
        {1000, 2000, 16384}, // 45°
        {0, 1000, 32768},    // 90°
        {-1000, 1000, 16384}, // 45°
        {-2000, 1035, 728},  // ~2° across ±180°: nearly straight, not sharp
        {-3000, 1000, 1460}, // ~4°
        {-3000, 1000, 0},    // no length: the direction is kept
        {-2000, 1000, 32768}, // a reversal counts at most 90°
    };
    for (const auto &m : marks)
        thread.queueMarkTo(m.x, m.y);
    const std::vector<Cmd> got = buffered();
    ASSERT_EQ(got.size(), std::size(marks) + 1);
    for (size_t i = 0; i < std::size(marks); ++i) {
        const Cmd &c = got[i + 1];
        EXPECT_EQ(c.opcode, 0x8005);
        EXPECT_EQ(c.p[0], uint16_t(std::lround(marks[i].x) + 32768)) << i;
        EXPECT_EQ(c.p[1], uint16_t(std::lround(marks[i].y) + 32768)) << i;
        EXPECT_NEAR(c.p[2], marks[i].corner, 2) << i;
    }
    EXPECT_EQ(got[2].p[3], 1000);
}

// The corner word and the lengths are truncated, not rounded.
TEST_F(JczList, CornerAndLengthWordsAreTruncated)
{
    thread.queueJumpTo(0, 0, false);
    thread.queueMarkTo(1000, 0);
    thread.queueMarkTo(2000, 400); // 21.80° × 32768 / 90 = 7937.65; length 1077.03
    thread.queueMarkTo(2002, 403); // length 3.61
    thread.queueJumpTo(2004, 406, false); // length 3.61
    const std::vector<Cmd> got = buffered();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2].p[2], 7937);
    EXPECT_EQ(got[2].p[3], 1077);
    EXPECT_EQ(got[3].p[3], 3);
    EXPECT_EQ(got[4].opcode, 0x8001);
    EXPECT_EQ(got[4].p[3], 3);
}

TEST_F(JczList, LaserPowerByLaserType)
{
    const struct
    {
        int type;
        double period, power;
        uint16_t opcode;
        int value; // -1: nothing
    } cases[] = {
        {1, 0, 50, 0x8012, 2048},      // round(50 × 40.95)
        {3, 0, 100, 0x8012, 4095},
        {0, 20000, 50, 0x800B, 200},   // 20000 × 50 / 100 / 50
        {0, 1e7, 100, 0x800B, 65535},  // capped
        {2, 20000, 5, 0x800B, 100},    // 5 × 20
        {2, 20000, 0.01, 0x800B, 20},  // raised to the UV minimum 1
        {2, 20000, 500, 0x800B, 400},  // held to the period / 1000 = 20
        {5, 20000, 50, 0, -1},
    };
    for (const auto &c : cases) {
        Protocol_JCZFiber_Thread t;
        t.laserType = c.type;
        t.pulsePeriodNs = c.period;
        t.uvMinPulse = 1;
        t.uvMaxPulse = 40;
        t.queueLaserPower(c.power, false);
        t.queueLaserPower(c.power, false);
        const std::vector<Cmd> got = commandsOf(t.pendingList);
        if (c.value < 0) {
            EXPECT_TRUE(got.empty()) << c.type;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.type << " " << c.power;
        EXPECT_EQ(got[0].opcode, c.opcode);
        EXPECT_EQ(got[0].p[0], c.value) << c.type << " " << c.power;
        t.queueLaserPower(c.power, true);
        EXPECT_EQ(commandsOf(t.pendingList).size(), 2u);
    }
}
