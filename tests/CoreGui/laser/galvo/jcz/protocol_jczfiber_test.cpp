// The JCZ board routines against the fake board behind the fake USB bus:
// command packing, list batching, delays, jumps, marks, laser power, list
// execution, start-up and axis sequences, the correction tables and the
// board type.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "app/core/eventrecorder.h"
#include "fakes/jcz/fakejczboard.h"
#include "platform/keepawake.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Cmd = FakeJczBoard::Command;

// The list commands of a byte buffer or packet.
std::vector<Cmd> commandsOf(const QByteArray &bytes)
{
    std::vector<Cmd> out;
    for (qsizetype i = 0; i + 12 <= bytes.size(); i += 12)
        out.push_back(FakeJczBoard::decode(bytes.mid(i, 12)));
    return out;
}

class JczBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection.allowedIds = {uint32_t(FakeJczBoard::kVendor) << 16 | FakeJczBoard::kProduct};
        connection.readTimeoutMs = 10;
        ASSERT_TRUE(connection.open(0));
        thread.sleepBetweenPolls = false;
    }
    std::vector<Cmd> buffered()
    {
        QMutexLocker lock(&thread.batchMutex);
        return commandsOf(thread.listBuffer);
    }

    FakeJczBoard board;
    Connection_LibUSB connection;
    Protocol_JCZFiber_Thread thread{&connection};
};

class StopCountingThread : public Protocol_JCZFiber_Thread
{
public:
    using Protocol_JCZFiber_Thread::Protocol_JCZFiber_Thread;
    void runStopRoutine() override { ++stops; }
    int stops = 0;
};

} // namespace

TEST(JczCommand, TwelveBytesLittleEndian)
{
    const QByteArray c = Protocol_JCZFiber_Thread::packCommand(0x8005, 0x1234, 2, 3, 4, 0xFFFF);
    EXPECT_EQ(c.toHex(), QByteArray("058034120200030004 00ffff").replace(" ", ""));
    EXPECT_EQ(c.size(), 12);
    EXPECT_EQ(Protocol_JCZFiber_Thread::positionWord(0), 0x8000);
    EXPECT_EQ(Protocol_JCZFiber_Thread::positionWord(-32767), 0x0001);
}

TEST_F(JczBoard, ThePacketFlushesAtTheTwoHundredFiftySixthCommand)
{
    for (int i = 0; i < 255; ++i)
        thread.queueListCommand(0x8004, uint16_t(i + 1));
    EXPECT_TRUE(thread.packetQueue.empty());
    thread.queueListCommand(0x8004, 256);
    ASSERT_EQ(thread.packetQueue.size(), 1u);
    EXPECT_EQ(thread.packetQueue.front().bytes.size(), 3072);
    EXPECT_FALSE(thread.packetQueue.front().final);
    EXPECT_EQ(thread.queuedPackets, 1);
    thread.queueListCommand(0x8004, 257);
    ASSERT_EQ(buffered().size(), 1u);
    EXPECT_EQ(buffered()[0].p[0], 257);

    // A stopped job's commands are dropped, not carried into the next job.
    thread.commandState = 5;
    thread.flushListBuffer(true);
    EXPECT_EQ(thread.packetQueue.size(), 1u);
    EXPECT_TRUE(buffered().empty());
    thread.commandState = 0;
    thread.queueListCommand(0x8004, 1);
    thread.flushListBuffer(true);
    ASSERT_EQ(thread.packetQueue.size(), 2u);
    EXPECT_EQ(thread.packetQueue.back().bytes.size(), 12);
    EXPECT_TRUE(thread.packetQueue.back().final);
}

TEST_F(JczBoard, LongDelaysSplitIntoPiecesOf65000)
{
    const struct
    {
        int64_t us;
        std::vector<uint16_t> pieces;
    } cases[] = {{9, {}}, {-50, {}}, {650000, {65000}}, {1000000, {65000, 35000}}, {1300010, {65000, 65000, 1}}};
    for (const auto &c : cases) {
        thread.listBuffer.clear();
        thread.queueLongDelay(c.us);
        std::vector<uint16_t> got;
        for (const Cmd &cmd : buffered()) {
            EXPECT_EQ(cmd.opcode, 0x8004);
            got.push_back(cmd.p[0]);
        }
        EXPECT_EQ(got, c.pieces) << c.us;
    }
}

TEST_F(JczBoard, JumpsAndSpeedsAreQueuedOnlyWhenTheyChange)
{
    thread.speedScale = 2.0;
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
    EXPECT_EQ(got[5].p[3], 46413);
    EXPECT_EQ(got[6].opcode, 0x8001);
    EXPECT_EQ(got[6].p[0], 0x0001);
    EXPECT_EQ(got[6].p[3], 65535); // the length is capped
}

TEST_F(JczBoard, MarksCarryTheCornerWordOfTheTurn)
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

TEST_F(JczBoard, LaserPowerByLaserType)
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
        const std::vector<Cmd> got = commandsOf(t.listBuffer);
        if (c.value < 0) {
            EXPECT_TRUE(got.empty()) << c.type;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.type << " " << c.power;
        EXPECT_EQ(got[0].opcode, c.opcode);
        EXPECT_EQ(got[0].p[0], c.value) << c.type << " " << c.power;
        t.queueLaserPower(c.power, true);
        EXPECT_EQ(commandsOf(t.listBuffer).size(), 2u);
    }
}

TEST_F(JczBoard, FieldMovesGoThroughTheFieldMatrix)
{
    Protocol_JCZFiber p;
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    // (a·x + c·y + e, b·x + d·y + f)
    p.fieldMatrix = Matrix2(2, 0, 1, 3, 10, 20);
    p.queueMoveTo(false, Point2(100, 50));
    p.queueMoveTo(true, Point2(100, 60));
    const std::vector<Cmd> got = commandsOf(p.thread->listBuffer);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].opcode, 0x8001);
    EXPECT_EQ(got[1].p[0], 260 + 32768);
    EXPECT_EQ(got[1].p[1], 170 + 32768);
    EXPECT_EQ(got[2].opcode, 0x8005);
    EXPECT_EQ(got[2].p[0], 270 + 32768);
    EXPECT_EQ(got[2].p[1], 200 + 32768);
}

TEST_F(JczBoard, ImmediateCommandsRetryOnceThenDisconnect)
{
    board.status = 0x20 | 0x04 | 0x08;
    ASSERT_TRUE(thread.sendImmediate(0x12, 7));
    EXPECT_TRUE(thread.ready && thread.busy && thread.paused);
    ASSERT_EQ(board.opcodes(), std::vector<uint16_t>{0x12});
    EXPECT_EQ(board.log[0].command.p[0], 7);

    board.writeScript = {5};
    EXPECT_TRUE(thread.sendImmediate(0x07));
    EXPECT_FALSE(thread.disconnected);

    board.writeScript = {5, 5};
    EXPECT_FALSE(thread.sendImmediate(0x07));
    EXPECT_TRUE(thread.disconnected);
    const size_t before = board.writes.size();
    EXPECT_FALSE(thread.sendImmediate(0x07));
    EXPECT_EQ(board.writes.size(), before);
}

TEST_F(JczBoard, StatusFlagsAndTheAxisBusyNotice)
{
    board.status = 0x40;
    thread.readStatus();
    EXPECT_TRUE(thread.axisBusy);
    EXPECT_EQ(thread.stateChangedCount, 0);
    board.status = 0x20;
    thread.readStatus();
    EXPECT_FALSE(thread.axisBusy);
    EXPECT_TRUE(thread.ready);
    EXPECT_EQ(thread.stateChangedCount, 1);

    // No reply keeps the flags as they were.
    board.silent = true;
    board.status = 0x00;
    EXPECT_FALSE(thread.readStatus());
    EXPECT_TRUE(thread.ready);

    board.silent = false;
    board.inputWire = uint16_t(~0x0005);
    board.headX = 0x9000;
    board.headY = 0x7000;
    ASSERT_TRUE(thread.readInputs());
    EXPECT_EQ(thread.inputWord, 0x0005);
    ASSERT_TRUE(thread.readHeadPosition());
    EXPECT_EQ(thread.headX, 0x9000);
    EXPECT_EQ(thread.headY, 0x7000);
    board.silent = true;
    EXPECT_FALSE(thread.readHeadPosition());
    EXPECT_EQ(thread.headX, 32768);
}

TEST_F(JczBoard, AJobStartsHandsOverItsPacketsAndEnds)
{
    thread.jobOutputMode = true;
    thread.laserType = 1;
    thread.fiberType = 1;
    thread.boardKind = 4;
    thread.jobRunningBit = 2;
    thread.outputPort = 0x100;
    board.headX = 0x8100;
    board.headY = 0x7F00;
    for (int i = 0; i < 256 + 3; ++i)
        thread.queueListCommand(0x8004, 1);
    thread.flushListBuffer(true);
    ASSERT_EQ(thread.packetQueue.size(), 2u);

    thread.commandState = 2;
    thread.startJobExecution();
    EXPECT_EQ(thread.commandState, 0);
    EXPECT_EQ(thread.threadMode, Protocol_JCZFiber_Thread::kModeRunning);
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x25, 0x21, 0x21, 0x34, 0x12, 0x0C, 0x0D, 0x33}));
    EXPECT_EQ(board.log[1].command.p[0], 0x104); // job-running bit set
    EXPECT_EQ(board.log[2].command.p[0], 0x004); // bit 0x100 cleared in job mode
    EXPECT_EQ(board.log[6].command.p[0], 0x8101);
    EXPECT_EQ(board.log[6].command.p[1], 0x7F01);
    EXPECT_EQ(board.log[7].command.p[0], 1);

    board.log.clear();
    thread.sendNextPacket();
    thread.sendNextPacket();
    ASSERT_EQ(board.packets().size(), 2u);
    EXPECT_EQ(board.packets()[0].size(), 3072);
    EXPECT_EQ(board.packets()[1].size(), 36);
    std::vector<uint16_t> expected = {0x25, 0x07, 0x19, 0x25, 0x07, 0x19, 0x05, 0x16,
                                      0x33, 0x21, 0x21, 0x41, 0x41};
    EXPECT_EQ(board.opcodes(), expected);
    EXPECT_TRUE(board.log[2].packet);
    EXPECT_TRUE(board.log[6].packet);
    EXPECT_EQ(thread.threadMode, Protocol_JCZFiber_Thread::kModeIdle);
    EXPECT_GE(thread.stateChangedCount, 1);
    for (const auto &r : board.log) {
        if (!r.packet && r.command.opcode == 0x41) {
            EXPECT_EQ(r.command.p[0], 3);
        }
    }
}

TEST_F(JczBoard, AFinalFirstPacketAlsoStartsTheList)
{
    thread.queueListCommand(0x8004, 1);
    thread.queueListCommand(0x8004, 2);
    thread.flushListBuffer(true);
    thread.sendNextPacket();
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x25, 0x07, 0x19, 0x05, 0x16, 0x21, 0x21, 0x41, 0x41}));
    EXPECT_TRUE(thread.packetQueue.empty());
}

TEST_F(JczBoard, TheJobEndTellsTheMainWindowUnlessAnAdvancedFrameIsOpen)
{
    EventRecorder recorder;
    thread.jobOutputMode = true;
    for (bool frameOpen : {false, true}) {
        setAdvancedFrameOpen(frameOpen);
        recorder.seen.clear();
        thread.queueListCommand(0x8004, 1);
        thread.queueListCommand(0x8004, 2);
        thread.flushListBuffer(true);
        thread.startJobExecution();
        EXPECT_TRUE(systemAwakeHeld());
        thread.sendNextPacket();
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.types().contains(int(JobFinished)), !frameOpen) << frameOpen;
        EXPECT_FALSE(systemAwakeHeld());
        EXPECT_EQ(thread.threadMode, Protocol_JCZFiber_Thread::kModeIdle);
    }
    setAdvancedFrameOpen(false);

    // A stop requested before the end runs the stop routine in place of the end.
    StopCountingThread t(&connection);
    t.sleepBetweenPolls = false;
    t.commandState = 5;
    board.log.clear();
    t.endJob();
    EXPECT_EQ(t.stops, 1);
    EXPECT_TRUE(board.opcodes().empty());
}

TEST_F(JczBoard, PacketsWaitForTheBoardToBeReady)
{
    thread.queueListCommand(0x8004, 1);
    thread.queueListCommand(0x8004, 2);
    thread.flushListBuffer(false);
    board.status = 0x04; // busy, not ready
    thread.maxWaitPolls = 5;
    thread.sendNextPacket();
    EXPECT_TRUE(board.packets().empty());
    EXPECT_EQ(thread.packetQueue.size(), 1u);

    // A stop request gives up at once.
    board.log.clear();
    thread.commandState = 5;
    thread.sendNextPacket();
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x25, 0x07}));

    // Paused: nothing is handed over.
    board.log.clear();
    thread.commandState = 0;
    board.status = 0x20 | 0x08;
    thread.readStatus();
    board.log.clear();
    thread.sendNextPacket();
    EXPECT_TRUE(board.packets().empty());

    board.status = 0x20;
    thread.readStatus();
    thread.sendNextPacket();
    EXPECT_EQ(board.packets().size(), 1u);
    EXPECT_EQ(thread.packetsSent, 1);
}

TEST_F(JczBoard, PauseAndResumeFollowTheBoardsState)
{
    thread.commandState = 3;
    thread.pauseList();
    EXPECT_EQ(board.opcodes(), std::vector<uint16_t>{0x20});
    EXPECT_EQ(thread.commandState, 0);
    board.log.clear();
    thread.commandState = 4;
    thread.resumeList(); // not paused: nothing to resume
    EXPECT_TRUE(board.opcodes().empty());
    EXPECT_EQ(thread.commandState, 0);
    board.status = 0x20 | 0x08;
    thread.readStatus();
    board.log.clear();
    thread.pauseList(); // already paused
    thread.resumeList();
    EXPECT_EQ(board.opcodes(), std::vector<uint16_t>{0x13});
}

TEST_F(JczBoard, AShortPacketWriteStopsTheJob)
{
    StopCountingThread t(&connection);
    t.sleepBetweenPolls = false;
    for (int i = 0; i < 10; ++i)
        t.queueListCommand(0x8004, 1);
    t.flushListBuffer(true);
    // The status polls go through; the packet moves only 100 bytes, twice.
    board.writeScript = {0, 0, 100};
    t.sendNextPacket();
    EXPECT_TRUE(t.disconnected);
    EXPECT_EQ(t.stops, 1);
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x25, 0x07}));
}

TEST_F(JczBoard, UsbLiteStartupAndTheAxisMove)
{
    thread.laserType = 1;
    thread.fiberType = 2;
    EXPECT_TRUE(thread.startupSequenceUsbLite());
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x09, 0x07, 0x09, 0x34, 0x09, 0x07, 0x09, 0x34, 0x03}));

    board.log.clear();
    thread.boardKind = 4;
    thread.axisMovePending = true;
    thread.axisSpeedWord1 = 11;
    thread.axisSpeedWord2 = 12;
    thread.axisAccelWord = 13;
    thread.axisDistance = -0x12345;
    thread.commandState = 7;
    thread.runAxisMove();
    EXPECT_EQ(board.opcodes(), (std::vector<uint16_t>{0x03, 0x07, 0x26, 0x27, 0x33, 0x29}));
    const Cmd &move = board.log.back().command;
    EXPECT_EQ(move.p[0], 0x2345);
    EXPECT_EQ(move.p[1], 0x8001);
    EXPECT_EQ(thread.commandState, 0);

    // A zero distance only tells the protocol.
    board.log.clear();
    thread.axisDistance = 0;
    const int notices = thread.stateChangedCount;
    thread.runAxisMove();
    EXPECT_TRUE(board.opcodes().empty());
    EXPECT_EQ(thread.stateChangedCount, notices + 1);

    // Disconnected: the start-up still reports success but sends nothing.
    thread.disconnected = true;
    EXPECT_TRUE(thread.startupSequenceUsbLite());
    EXPECT_TRUE(board.opcodes().empty());
}

TEST(JczCorrection, TablesFollowTheFactors)
{
    Protocol_JCZFiber p;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correction1.empty());
    EXPECT_TRUE(p.correction2.empty());
    EXPECT_TRUE(p.correctionChanged);

    p.Galvo_1_Trapezoid = 1.01f;
    p.buildCorrectionTables();
    ASSERT_EQ(p.correction1.size(), 65u * 65u);
    EXPECT_EQ(p.correction1.size() * 2, 8450u);
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            if (i == 0 || j == 0) {
                EXPECT_EQ(p.correction1[size_t((j + 32) * 65 + (i + 32))], 0) << i << " " << j;
            }
        }
    }

    // Every word against the formula written out on its own.
    p.Galvo_1_Bulge = 1.2f;
    p.Galvo_1_Skew = 0.99f;
    p.Galvo_2_Bulge = 0.9f;
    p.Galvo_2_Skew = 1.03f;
    p.Galvo_2_Trapezoid = 0.97f;
    p.buildCorrectionTables();
    const long double theta = 3.0L * 3.14159265358979323846L / 180.0L;
    auto expected = [&](double bulge, double skew, double trap, int i, int j) {
        const long double u = i / 32.0L, y = j / 32.0L;
        const long double bulgeTerm =
            (std::cos(std::fabs(y) * theta) - std::cos(theta)) * 4096.0L / (1 - std::cos(theta)) * (bulge - 1) * 8;
        const long double trapTerm = (trap - 1) * 4 * 8191 * y;
        const long double skewTerm = (skew - 1) * 4 * 4095 * y;
        const long w = std::lround(double(u * (bulgeTerm + trapTerm) + skewTerm));
        const uint16_t mag = uint16_t(std::min(std::labs(w), 4095L));
        return uint16_t(w < 0 ? mag | 0x8000 : mag);
    };
    int mismatches = 0;
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            const uint16_t g1 = expected(p.Galvo_1_Bulge, p.Galvo_1_Skew, p.Galvo_1_Trapezoid, i, j);
            const uint16_t g2 = expected(p.Galvo_2_Bulge, p.Galvo_2_Skew, p.Galvo_2_Trapezoid, i, j);
            mismatches += p.correction1[size_t((j + 32) * 65 + (i + 32))] != g1;
            mismatches += p.correction2[size_t((i + 32) * 65 + (j + 32))] != g2;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Negative words are sign and magnitude.
    const uint16_t corner = p.correction2[size_t(0 * 65 + 64)]; // i = -32, j = 32
    EXPECT_EQ(corner, expected(p.Galvo_2_Bulge, p.Galvo_2_Skew, p.Galvo_2_Trapezoid, -32, 32));

    p.Galvo_1_Bulge = p.Galvo_1_Skew = p.Galvo_1_Trapezoid = 1.0f;
    p.Galvo_2_Bulge = p.Galvo_2_Skew = p.Galvo_2_Trapezoid = 1.0f;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correction1.empty());
}

TEST(JczProtocol, BoardTypeNeedsAConnectionAndAThread)
{
    Protocol_JCZFiber p;
    EXPECT_EQ(p.boardType(), 0);
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    p.thread->boardKind = 3;
    EXPECT_EQ(p.boardType(), 0);
    Connection_LibUSB c;
    p.setConnection(&c);
    EXPECT_EQ(p.boardType(), 3);
    p.thread.reset();
    EXPECT_EQ(p.boardType(), 0);
    p.setConnection(nullptr);

    const char *names[] = {"", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite", "LMC4", "LMC4-Digital",
                           "LMC-Dynamic", "USB-Lite (dual source)", ""};
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(Protocol_JCZFiber::boardName(t), QString::fromLatin1(names[t])) << t;

    std::unique_ptr<Protocol> made(createProtocol_JCZFiber());
    EXPECT_EQ(made->name(), QStringLiteral("JCZFiber"));
}
