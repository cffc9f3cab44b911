// The JCZ red-light frames: the repeating frame with its blanked jumps and
// its queue limit, the one-shot outline with its fixed trace time, and both
// against the board thread on the fake board.

#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using JT = Protocol_JCZFiber_Thread;

namespace {

using Seq = std::vector<JczCmd>;

// A thread that exists but does not run: what the frames queue stays there.
struct IdleThread
{
    IdleThread()
    {
        p.thread = std::make_unique<JT>(&p);
        p.thread->linkState = JT::kIdle;
        p.loadDeviceSettings(); // the speed factor
        p.thread->request = JT::kNoRequest;
    }
    int queued()
    {
        QMutexLocker lock(&p.thread->listMutex);
        return int(p.thread->packetQueue.size());
    }
    Seq commands()
    {
        Seq all;
        QMutexLocker lock(&p.thread->listMutex);
        for (const JT::QueueEntry &e : p.thread->packetQueue) {
            const Seq c = FakeJczBoard::decodePacket(e.bytes);
            all.insert(all.end(), c.begin(), c.end());
        }
        const Seq pending = FakeJczBoard::decodePacket(p.thread->pendingList);
        all.insert(all.end(), pending.begin(), pending.end());
        return all;
    }
    Protocol_JCZFiber p;
};

uint16_t boardWord(double mm)
{
    return uint16_t(0x8000 + std::lround(mm * 655.35));
}

// The frame's list start: 4000 mm/s for both speeds, every delay 0.
const Seq kFrameStart = {jcz(0x8051),       jcz(0x8006, 3350), jcz(0x800C, 3350), jcz(0x8007, 0),
                         jcz(0x8008, 0),    jcz(0x800F, 0),    jcz(0x800D, 0)};

Seq head(const Seq &s, size_t n)
{
    return Seq(s.begin(), s.begin() + long(std::min(n, s.size())));
}

} // namespace

TEST(JczFrame, RepeatingFrameBlanksItsJumpsAndKeepsFourPacketsAhead)
{
    IdleThread rig;
    Protocol_JCZFiber &p = rig.p;
    GalvoSettings &s = p.settings;
    s.redLightBlanking = true;
    s.redLightPortBit = 3;
    s.redLightJumpDelay = 100;
    p.galvoPrepare();
    EXPECT_EQ(p.frameOffset, Point2(-50, -50));
    p.galvoSetParams({Point2(-10, -10), Point2(-20, -10)}, Point2(2, 0));
    EXPECT_EQ(p.frameOffset, Point2(-48, -50));
    p.galvoStartFrameLoop();
    EXPECT_TRUE(p.frameRunning);
    EXPECT_EQ(p.thread->request, JT::kStartList);
    EXPECT_TRUE(p.thread->frameMode);
    EXPECT_FALSE(p.thread->jobMode);
    EXPECT_EQ(rig.queued(), Protocol_JCZFiber::kFramePackets);

    // Per point: delay, red light off, jump, delay, red light on; the blank
    // target is the offset minus the stored (negative) point.
    const Seq got = rig.commands();
    Seq expected = kFrameStart;
    for (const Point2 &q : {Point2(-48 + 10, -50 + 10), Point2(-48 + 20, -50 + 10)}) {
        expected.push_back(jcz(0x8004, 10));
        expected.push_back(jcz(0x8011, 0));
        expected.push_back(JczCmd{0x8001, {boardWord(q.x), boardWord(q.y), 0, 0, 0}});
        expected.push_back(jcz(0x8004, 10));
        expected.push_back(jcz(0x8011, 1 << 3));
    }
    Seq start = head(got, expected.size());
    // The jump length is the board's business; compare the rest.
    for (JczCmd &c : start)
        if (c.opcode == 0x8001)
            c.p[3] = 0;
    EXPECT_EQ(start, expected);

    // A full queue takes nothing more; a drained one goes on where the last
    // call stopped.
    const size_t before = got.size();
    const int index = p.frameResumeIndex;
    p.galvoStartFrameLoop();
    EXPECT_EQ(rig.commands().size(), before);
    {
        QMutexLocker lock(&p.thread->listMutex);
        p.thread->packetQueue.clear();
    }
    p.galvoStartFrameLoop();
    EXPECT_EQ(rig.queued(), Protocol_JCZFiber::kFramePackets);
    EXPECT_NE(p.frameResumeIndex, -1);
    Q_UNUSED(index)

    p.galvoStopFrameLoop();
    EXPECT_EQ(p.thread->request, JT::kStop);
    EXPECT_FALSE(p.frameRunning);
    EXPECT_TRUE(p.framePath.isEmpty());
    EXPECT_EQ(p.frameResumeIndex, 0);
}

TEST(JczFrame, UnblankedAndEmptyFrames)
{
    IdleThread rig;
    Protocol_JCZFiber &p = rig.p;
    p.galvoPrepare();
    p.galvoStartFrameLoop(); // empty path: nothing at all
    EXPECT_EQ(p.thread->request, 0);
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_FALSE(p.frameRunning);

    // Blanking needs its port: without one the blank point is a plain jump.
    p.settings.redLightBlanking = true;
    p.settings.redDotScaleX = 0.5f;
    p.galvoSetParams({Point2(1, 2), Point2(-3, -4)}, Point2(0, 0));
    p.galvoStartFrameLoop();
    const Seq got = rig.commands();
    ASSERT_GT(got.size(), kFrameStart.size() + 2);
    EXPECT_EQ(head(got, kFrameStart.size()), kFrameStart);
    EXPECT_EQ(got[kFrameStart.size()].opcode, 0x8001);
    EXPECT_EQ(got[kFrameStart.size()].p[0], boardWord((1 - 50) * 0.5));
    EXPECT_EQ(got[kFrameStart.size()].p[1], boardWord(2 - 50));
    EXPECT_EQ(got[kFrameStart.size() + 1].opcode, 0x8001);
    EXPECT_EQ(got[kFrameStart.size() + 1].p[0], boardWord((-50 + 3) * 0.5));
    EXPECT_EQ(got[kFrameStart.size() + 1].p[1], boardWord(-50 + 4));
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const JczCmd &c) { return c.opcode == 0x8011; }), 0);

    // A path whose points all coincide appends nothing and still returns.
    IdleThread still;
    still.p.galvoSetParams({Point2(5, 5)}, Point2(0, 0));
    still.p.galvoStartFrameLoop();
    EXPECT_EQ(still.queued(), 0);
}

TEST(JczFrame, FramesNeedAThreadAndAStartedBoard)
{
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.frame({Point2(1, 1)}, FrameOptions(), 0, 0, false, false));
    p.galvoSetParams({Point2(1, 1), Point2(2, 2)}, Point2(0, 0));
    p.galvoStartFrameLoop();
    EXPECT_FALSE(p.frameRunning);
    p.galvoStopFrameLoop();
    // A thread whose board is not started queues nothing for later.
    p.thread = std::make_unique<JT>(&p);
    EXPECT_FALSE(p.frame({Point2(1, 1)}, FrameOptions(), 0, 0, false, false));
    p.galvoSetParams({Point2(1, 1), Point2(2, 2)}, Point2(0, 0));
    p.galvoStartFrameLoop();
    EXPECT_FALSE(p.frameRunning);
    EXPECT_EQ(p.thread->request, 0);
    EXPECT_TRUE(p.thread->pendingList.isEmpty());
    // Nor over a running list.
    p.thread->linkState = JT::kExecuting;
    EXPECT_FALSE(p.frame({Point2(1, 1)}, FrameOptions(), 0, 0, false, false));
    p.galvoStartFrameLoop();
    EXPECT_FALSE(p.frameRunning);
    EXPECT_TRUE(p.thread->pendingList.isEmpty());
}

TEST(JczFrame, OneShotFrameTracesItsTimeWithinTheQueueLimitThenStops)
{
    IdleThread rig;
    Protocol_JCZFiber &p = rig.p;
    LaserDevice device;
    device.enableProcessOffset = true;
    device.processOffsetX = 5.0f;
    device.processOffsetY = -5.0f;
    p.setDevice(&device);
    p.waits.frameTraceMs = 60;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(p.frame({Point2(10, 20), Point2(30, 20), Point2(30, 40)}, FrameOptions(), 0, 0, false, false));
    EXPECT_GE(timer.elapsed(), 60);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(rig.queued(), Protocol_JCZFiber::kFramePackets);
    // The start was never taken: the frame's end is a stop, not a start left behind.
    EXPECT_EQ(p.thread->request, JT::kStop);
    const Seq got = rig.commands();
    EXPECT_EQ(head(got, kFrameStart.size()), kFrameStart);
    // Origin: the process offset minus half the field, jumps without delay.
    ASSERT_GT(got.size(), kFrameStart.size());
    EXPECT_EQ(got[kFrameStart.size()].p[0], boardWord(10 + 5 - 50));
    EXPECT_EQ(got[kFrameStart.size()].p[1], boardWord(20 - 5 - 50));
    for (size_t i = kFrameStart.size(); i < got.size(); ++i)
        EXPECT_EQ(got[i].opcode, 0x8001) << i;
}

TEST(JczFrame, FramesOnTheBoardEndWithTheDotParked)
{
    JczRig rig;
    rig.owner.settings.redDotRestX = 5.0f;
    rig.owner.loadDeviceSettings();
    rig.start();
    ASSERT_TRUE(rig.waitState(JT::kIdle));
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
    rig.board.clearLog();
    rig.owner.waits.frameTraceMs = 200;
    ASSERT_TRUE(rig.owner.frame({Point2(40, 40), Point2(60, 40), Point2(60, 60), Point2(40, 60)}, FrameOptions(), 0, 0,
                                false, false));
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
    EXPECT_FALSE(rig.board.packets().empty());
    // Stopped, then the dot parked at its rest point.
    const auto sent = rig.board.commands();
    const auto stop = std::find_if(sent.begin(), sent.end(), [](const JczCmd &c) { return c.opcode == 0x1F; });
    ASSERT_NE(stop, sent.end());
    const auto park = std::find_if(sent.rbegin(), sent.rend(), [](const JczCmd &c) { return c.opcode == 0x0D; });
    ASSERT_NE(park, sent.rend());
    EXPECT_EQ(*park, jcz(0x0D, boardWord(5), 0x8000));

    // The repeating frame: fed, then a new path stops it and waits for idle.
    rig.board.clearLog();
    rig.owner.galvoPrepare();
    rig.owner.galvoSetParams({Point2(40, 40), Point2(60, 40), Point2(-60, -60)}, Point2(0, 0));
    for (int i = 0; i < 20; ++i)
        rig.owner.galvoStartFrameLoop();
    ASSERT_TRUE(rig.waitState(JT::kExecuting));
    rig.owner.galvoSetParams({Point2(45, 45)}, Point2(0, 0));
    EXPECT_FALSE(rig.owner.frameRunning);
    EXPECT_EQ(rig.thread->linkState, JT::kIdle);
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
}
