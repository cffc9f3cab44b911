// The JCZ job output decoded command by command from the thread's queue
// before the board takes it, a job run to its end on the fake board, and the
// two request races of a job start.

#include "CoreGui/laser/galvo/galvoplan.h"
#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "CoreGui/laser/protocolsupport.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "model/shapes/rectshape.h"
#include "support/waitfor.h"

#include <QBuffer>
#include <QJsonObject>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <limits>
#include <set>
#include <thread>

using JT = Protocol_JCZFiber_Thread;
using galvotest::Plan;

namespace {

using Seq = std::vector<JczCmd>;

// The board thread idle on an open link but not running: the job output
// reads the position from the fake board and its list stays queued.
struct JobRig : JczRig
{
    explicit JobRig(const std::function<void(GalvoSettings &)> &set = {})
    {
        openDirect();
        thread->linkState = JT::kIdle;
        if (set)
            set(owner.settings);
        owner.loadDeviceSettings(); // no device: the settings stay, the thread takes its copies
        thread->request = JT::kNoRequest;
        thread->requestDone = true;
    }
    bool run(Plan &plan, JobOptions options = {}, Point2 offset = Point2(50, 50))
    {
        QByteArray out;
        return owner.runGalvoJob(plan.plan, options, out, false, offset);
    }
    // Every queued packet's commands, in order.
    std::vector<Seq> packets()
    {
        std::vector<Seq> out;
        QMutexLocker lock(&thread->listMutex);
        for (const JT::QueueEntry &e : thread->packetQueue)
            out.push_back(FakeJczBoard::decodePacket(e.bytes));
        return out;
    }
    // The list without the fillers of its last packet.
    Seq list()
    {
        Seq all;
        for (const Seq &p : packets())
            all.insert(all.end(), p.begin(), p.end());
        while (!all.empty() && all.back().opcode == 0x8002)
            all.pop_back();
        return all;
    }
};

int count(const Seq &s, uint16_t opcode)
{
    return int(std::count_if(s.begin(), s.end(), [opcode](const JczCmd &c) { return c.opcode == opcode; }));
}

Seq only(const Seq &s, std::initializer_list<uint16_t> opcodes)
{
    Seq out;
    for (const JczCmd &c : s)
        if (std::find(opcodes.begin(), opcodes.end(), c.opcode) != opcodes.end())
            out.push_back(c);
    return out;
}

bool contains(const Seq &s, const JczCmd &c)
{
    return std::find(s.begin(), s.end(), c) != s.end();
}

// A board word of a field position in mm from the centre at 655.35 units per mm.
uint16_t boardWord(double mm)
{
    return uint16_t(0x8000 + std::lround(mm * 655.35));
}

// 4000 mm/s at 65535 / 100 × 1.278 / 1000 board units per mm/s.
constexpr uint16_t kDefaultJumpSpeed = 3350;

} // namespace

TEST(JczJob, EmptyPlanJumpsHomeAndPadsOnePacket)
{
    JobRig rig;
    rig.board.galvoX = 0x8000 + 20000; // far from the centre: the longest jump delay
    Plan plan;
    ASSERT_TRUE(rig.run(plan));
    EXPECT_EQ(rig.thread->request, JT::kStartList);
    EXPECT_FALSE(rig.thread->requestDone);
    EXPECT_TRUE(rig.thread->jobMode);
    EXPECT_FALSE(rig.thread->frameMode);
    const auto packets = rig.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(rig.thread->packetQueue.back().last);
    EXPECT_EQ(packets[0].size(), 256u);
    EXPECT_EQ(rig.list(), (Seq{jcz(0x8051), jcz(0x8006, kDefaultJumpSpeed), jcz(0x800D, 40),
                              jcz(0x8001, 0x8000, 0x8000, 0, 20000, 0)}));
    EXPECT_EQ(count(packets[0], 0x8002), 252);

    // Rotary: no jump home, one command and 255 fillers.
    JobRig rotary;
    JobOptions options;
    options.rotaryMode = 1;
    Plan empty;
    ASSERT_TRUE(rotary.run(empty, options));
    const auto one = rotary.packets();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], jcz(0x8051));
    EXPECT_EQ(count(one[0], 0x8002), 255);
}

TEST(JczJob, AListThatFillsItsLastPacketGetsOneMoreOfFillers)
{
    auto build = [](JobRig &rig, int points) {
        Plan plan;
        std::vector<Point2> pts;
        for (int i = 0; i < points; ++i)
            pts.push_back(Point2(42.0f + 0.05f * float(i), 50.0f));
        plan.path(plan.layer(), pts);
        JobOptions options;
        options.rotaryMode = 1; // no jump home: the count is the path's own
        return rig.run(plan, options);
    };
    JobRig probe;
    ASSERT_TRUE(build(probe, 100));
    const int commands = int(probe.list().size());
    ASSERT_LT(commands, 256);
    // One mark per further point: this many fill the first packet exactly.
    JobRig rig;
    ASSERT_TRUE(build(rig, 100 + 256 - commands));
    const auto packets = rig.packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(count(packets[0], 0x8002), 0);
    EXPECT_EQ(count(packets[1], 0x8002), 256);
    QMutexLocker lock(&rig.thread->listMutex);
    EXPECT_FALSE(rig.thread->packetQueue.front().last);
    EXPECT_TRUE(rig.thread->packetQueue.back().last);
}

TEST(JczJob, LayerSetupRunsWhenTheLayerChanges)
{
    for (bool alternate : {false, true}) {
        JobRig rig([](GalvoSettings &s) { s.laserType = 0; }); // CO2: every set-up sends 0x801E
        Plan plan;
        CutSetting *a = plan.layer();
        CutSetting *b = plan.layer();
        plan.path(a, {{40, 50}, {41, 50}});
        if (alternate) {
            plan.path(b, {{40, 52}, {41, 52}});
            plan.path(a, {{40, 54}, {41, 54}});
        } else {
            plan.path(a, {{40, 52}, {41, 52}});
        }
        ASSERT_TRUE(rig.run(plan));
        EXPECT_EQ(count(rig.list(), 0x801E), alternate ? 3 : 1);
    }
}

TEST(JczJob, PowerOfAPlanFractionIsSentOnce)
{
    JobRig rig;
    Plan plan;
    plan.path(plan.layer(100, 80), {{40, 50}, {41, 50}, {41, 51}}, false, 0.5f);
    ASSERT_TRUE(rig.run(plan));
    const Seq power = only(rig.list(), {0x8012});
    EXPECT_EQ(power, Seq{jcz(0x8012, 1638)}); // 40 % × 40.95
}

TEST(JczJob, SourcePeriodsBySourceType)
{
    struct Case
    {
        int laserType;
        Seq expected;
    };
    // 20 kHz: fiber 2·10⁷ / f, CO2 10⁷ / f with the first-pulse killer at
    // 10 % of 50000 ns in 50 ns units.
    const Case cases[] = {
        {1, {jcz(0x801B, 1000)}},
        {0, {jcz(0x800A, 500), jcz(0x801E, 100, 100, 0, 0)}},
        {3, {jcz(0x800A, 500), jcz(0x800B, 500)}},
    };
    for (const Case &c : cases) {
        JobRig rig([&](GalvoSettings &s) { s.laserType = c.laserType; });
        Plan plan;
        plan.path(plan.layer(), {{40, 50}, {41, 50}});
        ASSERT_TRUE(rig.run(plan));
        const Seq got = only(rig.list(), {0x801B, 0x800A, 0x800B, 0x801E});
        // CO2's 0x800B would be a pulse width; only the period commands count here.
        Seq periods;
        for (const JczCmd &cmd : got)
            if (cmd.opcode != 0x800B || c.laserType == 3)
                periods.push_back(cmd);
        EXPECT_EQ(periods, c.expected) << c.laserType;
    }
}

// A layer frequency past the source's range (20 to 80 kHz here), as a file
// may give it, goes out held to it, as the layer editor's box shows it.
TEST(JczJob, AFrequencyPastTheSourcesRangeGoesOutHeldToIt)
{
    const struct
    {
        int hz;
        uint16_t period; // 2·10⁷ / the held frequency
    } cases[] = {{150000, 250}, {5000, 1000}, {40000, 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hz);
        JobRig rig([](GalvoSettings &s) {
            s.laserType = 1;
            s.minFreq = 20.0f;
            s.maxFreq = 80.0f;
        });
        Plan plan;
        CutSetting *l = plan.layer();
        plan.sub(l).frequency = c.hz;
        plan.path(l, {{40, 50}, {41, 50}});
        ASSERT_TRUE(rig.run(plan));
        EXPECT_EQ(only(rig.list(), {0x801B}), Seq{jcz(0x801B, c.period)});
    }
}

// A MOPA layer of 500 kHz, read from a library file through the library's
// door, marks on a fiber source whose Max Freq is 1000 kHz at the Q-switch
// period 2·10⁷ / 500000 = 40 (in 50 ns). Before, the load held it to 200 kHz
// and the board got 100.
TEST(JczJob, AMopaLayerOfFiveHundredKilohertzFromAFileGetsPeriodForty)
{
    QByteArray xml = "<VantorLibrary><Material name=\"Steel\"><Entry Thickness=\"1\" Desc=\"Mark\">"
                     "<CutSetting type=\"Cut\"><frequency Value=\"500000\"/></CutSetting></Entry></Material>"
                     "</VantorLibrary>";
    QBuffer file(&xml);
    file.open(QIODevice::ReadOnly);
    CutLibrary library;
    ASSERT_TRUE(library.read(&file));
    const CutLibraryEntry *entry = library.findByPath(QStringLiteral("Steel/1.0000/Mark"));
    ASSERT_NE(entry, nullptr);
    JobRig rig([](GalvoSettings &s) {
        s.laserType = 1;
        s.fiberType = 1;
        s.minFreq = 1.0f;
        s.maxFreq = 1000.0f;
    });
    Plan plan;
    CutSetting *l = plan.layer();
    l->copyFrom(entry->settings, -1);
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(rig.run(plan));
    EXPECT_EQ(only(rig.list(), {0x801B}), Seq{jcz(0x801B, 40)});
}

TEST(JczJob, FiberLayerSetupInOrder)
{
    JobRig rig([](GalvoSettings &s) {
        s.fiberType = 1;
        s.qPulseWidthEnabled = true;
        s.chooseLaser2PortBit = 16;
    });
    Plan plan;
    CutSetting *l = plan.layer(100, 50);
    plan.sub(l).QPulseWidth = 120.4f;
    plan.sub(l).useAltSource = true;
    plan.path(l, {{50, 50}, {51, 50}});
    ASSERT_TRUE(rig.run(plan));
    const Seq got = rig.list();
    const Seq expected = {
        jcz(0x8051),
        // MOPA pulse width with the oscillator closed, then the open delay.
        jcz(0x8021, 0), jcz(0x8026, 0, 120), jcz(0x8004, 10000), jcz(0x8021, 1), jcz(0x8004, 800),
        jcz(0x801B, 1000),
        jcz(0x8012, 2048),            // 50 % × 40.95
        jcz(0x8006, kDefaultJumpSpeed),
        jcz(0x800C, 84),              // 100 mm/s
        jcz(0x8007, 100, 0), jcz(0x8008, 100, 0),
        jcz(0x800F, 10),
        jcz(0x8053, 1),
    };
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Seq(got.begin(), got.begin() + long(expected.size())), expected);
}

// The words the board reads in its own units, computed by hand for a
// 100 mm field (655.35 units per mm, scale 1).
TEST(JczJob, SpeedJumpDelayPulseWidthAndCornerWords)
{
    JobRig rig([](GalvoSettings &s) {
        s.fiberType = 1;
        s.qPulseWidthEnabled = true;
    });
    Plan plan;
    CutSetting *l = plan.layer(500, 50);
    plan.sub(l).QPulseWidth = 200.0f;
    plan.path(l, {{30, 50}, {38, 50}, {38, 58}});
    ASSERT_TRUE(rig.run(plan));
    const Seq got = rig.list();
    // Speeds: mm/s × 655.35 × 1.278 / 1000: 500 → 418.77, 4000 → 3350.16.
    EXPECT_TRUE(contains(got, jcz(0x800C, 419)));
    EXPECT_TRUE(contains(got, jcz(0x8006, 3350)));
    // The MOPA pulse width in the second word.
    EXPECT_TRUE(contains(got, jcz(0x8026, 0, 200)));
    // The jump of 13107 units passes the 10 mm limit: the longest delay,
    // 400 µs, in 10 µs units; then the jump and the two marks of 8 mm
    // (5242.8 units: 5243), the second turned by 90°.
    const Seq moves = only(got, {0x800D, 0x8001, 0x8005});
    const auto jump = std::find_if(moves.begin(), moves.end(), [](const JczCmd &c) { return c.opcode == 0x8001; });
    ASSERT_NE(jump, moves.begin());
    ASSERT_GE(moves.end() - jump, 3);
    EXPECT_EQ(*(jump - 1), jcz(0x800D, 40));
    EXPECT_EQ(jump->p[0], 0x8000 - 13107);
    EXPECT_EQ(jump->p[3], 13107);
    const JczCmd &first = *(jump + 1), &second = *(jump + 2);
    EXPECT_EQ(first.opcode, 0x8005);
    EXPECT_EQ(first.p[0], 0x8000 - 7864);
    EXPECT_EQ(first.p[2], 0);
    EXPECT_EQ(first.p[3], 5243);
    EXPECT_EQ(second.opcode, 0x8005);
    EXPECT_EQ(second.p[0], 0x8000 - 7864);
    EXPECT_EQ(second.p[2], 32768);
    EXPECT_EQ(second.p[3], 5243);
}

TEST(JczJob, ConstantPowerJumpsOnlyAtGapsWithTheEndDelays)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    plan.path(l, {{42, 50}, {43, 50}, {43, 51}, {42, 51}});
    PathShape *gapped = plan.path(l, {{44, 50}, {45, 50}, {46, 52}, {47, 52}});
    gapped->prims.removeAt(1); // 0-1 and 2-3: a gap between them
    ASSERT_TRUE(rig.run(plan));
    const Seq moves = only(rig.list(), {0x8001, 0x8005, 0x8004});
    auto first = std::find_if(moves.begin(), moves.end(), [](const JczCmd &c) { return c.opcode == 0x8001; });
    ASSERT_NE(first, moves.end());
    std::vector<uint16_t> ops;
    for (auto it = first; it != moves.end(); ++it)
        ops.push_back(it->opcode);
    EXPECT_EQ(ops, (std::vector<uint16_t>{0x8001, 0x8005, 0x8005, 0x8005, 0x8004, // first path
                                          0x8001, 0x8005, 0x8004, 0x8001, 0x8005, 0x8004, // the gap
                                          0x8001})); // home
    for (auto it = first; it != moves.end(); ++it) {
        if (it->opcode == 0x8004) {
            EXPECT_EQ(it->p[0], 10); // End_TC 100 µs
        }
    }
    // The first jump's target, from the field's corner to its centre.
    EXPECT_EQ(first->p[0], boardWord(-8));
    EXPECT_EQ(first->p[1], boardWord(0));
}

TEST(JczJob, PassesOverAClosedPathNeedOneJump)
{
    JobRig rig;
    Plan plan;
    plan.path(plan.layer(100, 50, 2), {{40, 50}, {41, 50}, {41, 51}, {40, 51}}, true);
    JobOptions options;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = rig.list();
    EXPECT_EQ(count(got, 0x8001), 1);
    EXPECT_EQ(count(got, 0x8005), 8);
}

TEST(JczJob, LayerTimingsOverrideTheDefaultsSignedDelaysIncluded)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    CutSubLayer &s = plan.sub(l);
    s.OverrideGalvoTimings = true;
    s.LaserOn_TC = -50;
    s.LaserOff_TC = 40000; // beyond the word: limited
    s.Polygon_TC = 125;
    s.End_TC = 300;
    s.JumpSpeed = 2000;
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(rig.run(plan));
    const Seq got = rig.list();
    EXPECT_TRUE(contains(got, jcz(0x8007, 50, 0x8000)));
    EXPECT_TRUE(contains(got, jcz(0x8008, 32767, 0)));
    EXPECT_TRUE(contains(got, jcz(0x800F, 12)));
    EXPECT_TRUE(contains(got, jcz(0x8004, 30)));
    EXPECT_TRUE(contains(got, jcz(0x8006, 1675))); // 2000 mm/s
    // The distance limit in board units: 10 mm.
    EXPECT_EQ(rig.thread->maxJumpDistance, 6554);
    EXPECT_EQ(rig.thread->minJumpDelay, s.MinJumpDelay);
}

TEST(JczJob, ResumeSkipsShapesPassesAndPrimitives)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer(100, 50, 2);
    for (int shape = 0; shape < 4; ++shape) {
        std::vector<Point2> pts;
        for (int i = 0; i <= 8; ++i)
            pts.push_back(Point2(40.0f + float(i), 40.0f + 2.0f * float(shape)));
        plan.path(l, pts);
    }
    JobOptions options;
    options.startFromHere = true;
    options.resumeItem = 2;
    options.resumePass = 1;
    options.resumePrimitive = 5;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = rig.list();
    // Shape 2 from primitive 5 of pass 1 (3 marks), shape 3 whole (2 × 8).
    EXPECT_EQ(count(got, 0x8005), 3 + 16);
    const Seq jumps = only(got, {0x8001});
    ASSERT_FALSE(jumps.empty());
    EXPECT_EQ(jumps[0].p[0], boardWord(45 - 50));
    EXPECT_EQ(jumps[0].p[1], boardWord(44 - 50));
}

TEST(JczJob, NonPathAndEmptyEntriesAreSkipped)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    auto *rect = new RectShape;
    rect->layer = l;
    plan.plan.items.append(rect);
    auto *empty = new PathShape;
    empty->layer = l;
    plan.plan.items.append(empty);
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(rig.run(plan));
    EXPECT_EQ(count(rig.list(), 0x8005), 1);
}

TEST(JczJob, VaryingPowerAndGrayscaleSplitting)
{
    // Grayscale: every 0.1 mm a mark with its power forced; a 1 mm segment
    // gives ten marks.
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer(100, 50, 1, CutType_Image);
    l->ditherMode = 9;
    plan.sub(l).interval = 0.1f;
    plan.path(l, {{40, 50}, {41, 50}, {42, 50}}, std::vector<float>{0.2f, 0.6f, 0.6f});
    JobOptions options;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = rig.list();
    EXPECT_EQ(count(got, 0x8005), 20);
    const Seq afterJump(std::find_if(got.begin(), got.end(), [](const JczCmd &c) { return c.opcode == 0x8001; }), got.end());
    const Seq runs = only(afterJump, {0x801C});
    EXPECT_EQ(runs, (Seq{jcz(0x801C, 10), jcz(0x801C, 0)}));
    // Each mark after the jump follows a forced power command.
    for (size_t i = 1; i < afterJump.size(); ++i) {
        if (afterJump[i].opcode == 0x8005) {
            EXPECT_EQ(afterJump[i - 1].opcode, 0x8012) << i;
        }
    }
    EXPECT_TRUE(contains(afterJump, jcz(0x8012, 410))); // 10 %
    EXPECT_TRUE(contains(afterJump, jcz(0x8012, 1229))); // 30 %

    // Not an image: the power follows each change, once, and no splitting.
    JobRig plain;
    Plan cut;
    cut.path(cut.layer(100, 50), {{40, 50}, {41, 50}, {42, 50}}, std::vector<float>{0.2f, 0.6f, 0.6f});
    ASSERT_TRUE(plain.run(cut, options));
    const Seq line = plain.list();
    EXPECT_EQ(count(line, 0x8005), 2);
}

TEST(JczJob, DotImageRowsAndDwell)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer(100, 50, 1, CutType_Image);
    l->ditherMode = 11;
    plan.sub(l).startDelay = 0.1f; // tMin 100 µs
    plan.sub(l).endDelay = 0.5f;   // tMax 500 µs
    PathShape *p = plan.path(l, {{40, 50}, {41, 50}, {42, 50}, {40, 51}, {41, 51}, {42, 51}}, false, 0.5f);
    p->prims.removeAt(2);
    p->verts[0].flag = 1;
    p->verts[3].flag = 1;
    JobOptions options;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = only(rig.list(), {0x801C, 0x8003});
    const JczCmd dot = jcz(0x8003, 30); // (100 + 400 × 0.5) / 10
    EXPECT_EQ(got, (Seq{jcz(0x801C, 10), dot, dot, dot, jcz(0x801C, 0), jcz(0x801C, 10), dot, dot, dot,
                        jcz(0x801C, 0)}));
}

TEST(JczJob, DotModeCutLayerMarksATimedDotPerPrimitive)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    plan.sub(l).dotMode = true;
    plan.sub(l).dotTime = 0.5f; // ms: 50 in 10 µs units
    plan.path(l, {{41, 50}, {42, 50}, {43, 50}, {44, 50}});
    JobOptions options;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = only(rig.list(), {0x8001, 0x8003, 0x8005});
    // Board positions -5898, -5243, -4587: the jump lengths follow.
    EXPECT_EQ(got, (Seq{jcz(0x8001, boardWord(-9), boardWord(0), 0, 5898, 0), jcz(0x8003, 50),
                        jcz(0x8001, boardWord(-8), boardWord(0), 0, 655, 0), jcz(0x8003, 50),
                        jcz(0x8001, boardWord(-7), boardWord(0), 0, 656, 0), jcz(0x8003, 50)}));
}

TEST(JczJob, WobbleCirclesOfEightPointsAndTheClosingOne)
{
    JobRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    plan.sub(l).wobbleEnable = true;
    plan.sub(l).wobbleSize = 0.04f; // r 0.02: not above 0.025
    plan.sub(l).wobbleStep = 0.5f;
    plan.path(l, {{40, 50}, {41, 50}});
    JobOptions options;
    options.rotaryMode = 1;
    ASSERT_TRUE(rig.run(plan, options));
    const Seq got = rig.list();
    // Circles at 0 and 0.5 mm (none at the end): the first point jumps.
    EXPECT_EQ(count(got, 0x8001), 1);
    EXPECT_EQ(count(got, 0x8005), 2 * 9 - 1);

    // A step that does not move along draws one circle, not an endless one.
    JobRig still;
    Plan again;
    CutSetting *z = again.layer();
    again.sub(z).wobbleEnable = true;
    again.sub(z).wobbleStep = 0.0f;
    again.path(z, {{40, 50}, {41, 50}});
    ASSERT_TRUE(still.run(again, options));
    EXPECT_EQ(count(still.list(), 0x8005), 8);
}

TEST(JczJob, NoJobWithoutAStartedBoard)
{
    Protocol_JCZFiber p;
    Plan plan;
    JobOptions options;
    QByteArray out;
    EXPECT_FALSE(p.runGalvoJob(plan.plan, options, out, false, Point2(50, 50)));
    EXPECT_FALSE(p.GenerateCuts(plan.plan, options, out, false));
    EXPECT_EQ(p.sendJobData(out, false, false), 2);
    p.thread = std::make_unique<JT>(&p);
    EXPECT_FALSE(p.runGalvoJob(plan.plan, options, out, false, Point2(50, 50))); // disconnected
    // A running list is not replaced.
    p.thread->linkState = JT::kExecuting;
    p.thread->queueListCommand(0x8004, 7);
    EXPECT_FALSE(p.runGalvoJob(plan.plan, options, out, false, Point2(50, 50)));
    EXPECT_EQ(p.thread->pendingList.size(), 12);
    p.thread->linkState = JT::kIdle;
    EXPECT_TRUE(p.GenerateCuts(plan.plan, options, out, false));
    EXPECT_EQ(p.sendJobData(out, false, false), 0);
    // A start that cannot be posted (the word stays taken) is no job.
    p.thread->request = JT::kPause;
    EXPECT_FALSE(p.GenerateCuts(plan.plan, options, out, false));
    EXPECT_EQ(p.sendJobData(out, false, false), 2);
    QMutexLocker lock(&p.thread->listMutex);
    EXPECT_TRUE(p.thread->packetQueue.empty());
}

// A field of 0 mm makes 65535 / 0 board units per mm: the transform is not
// finite and every mark would land on the field centre with the laser on.
// No job is built onto it, and a box says why. A device file whose width is
// 0 never gets there: the load keeps the galvo default field and says so.
TEST(JczJob, NoJobIsBuiltOntoAFieldThatIsNotFinite)
{
    QStringList boxes;
    setAlertBoxHook([&](const QString &title, const QString &, bool, int) {
        boxes << title;
        return 0;
    });
    {
        JobRig rig([](GalvoSettings &s) { s.fieldSize = 0.0f; });
        Plan plan;
        plan.path(plan.layer(), {{40, 50}, {41, 50}});
        EXPECT_FALSE(rig.run(plan));
        EXPECT_TRUE(rig.packets().empty());
        EXPECT_EQ(boxes, QStringList{QStringLiteral("No usable field")});
    }
    boxes.clear();
    LaserDevice device;
    device.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("JCZFiber")}, {QStringLiteral("Width"), 0},
                                {QStringLiteral("Height"), 0}});
    JobRig rig;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    rig.thread->request = JT::kNoRequest; // the parameters it asks to send again
    rig.thread->requestDone = true;
    // The galvo field, not a laser bed's 300 x 200 mm.
    EXPECT_EQ(rig.owner.settings.fieldSize, 100.0f);
    EXPECT_FALSE(device.heldOnLoad.filter(QStringLiteral("Width")).isEmpty());
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {65, 50}});
    ASSERT_TRUE(rig.run(plan, {}, Point2(50, 50)));
    const Seq marks = only(rig.list(), {0x8005});
    ASSERT_EQ(marks.size(), 1u);
    // 15 mm right of the centre at 65535 / 100 units per mm: 9830.25.
    EXPECT_EQ(marks[0].p[0], 0x8000 + 9830);
    EXPECT_TRUE(boxes.isEmpty());
    setAlertBoxHook({});
    rig.owner.setDevice(nullptr);
}

// ---- on the board ----

namespace {

void waitReady(JczRig &rig)
{
    rig.start();
    ASSERT_TRUE(rig.waitState(JT::kIdle));
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
}

bool jobEnded(JczRig &rig)
{
    return pollUntil([&] { return rig.thread->linkState == JT::kIdle && !rig.owner.isBusy(); }, kHangMs);
}

size_t firstOpcode(const FakeJczBoard &board, uint16_t opcode)
{
    const auto ops = board.opcodes();
    return size_t(std::find(ops.begin(), ops.end(), opcode) - ops.begin());
}

} // namespace

TEST(JczJob, APlanRunsToItsEndOnTheBoard)
{
    JczRig rig;
    waitReady(rig);
    rig.board.clearLog();
    Plan plan;
    CutSetting *l = plan.layer();
    for (int row = 0; row < 30; ++row)
        plan.path(l, {{40, 40.0f + float(row)}, {60, 40.0f + float(row)}, {60, 40.5f + float(row)}});
    QByteArray out;
    JobOptions options;
    ASSERT_TRUE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Job completed in 0:00")));
    int marks = 0;
    for (const auto &packet : rig.board.packetCommands())
        marks += count(packet, 0x8005);
    EXPECT_EQ(marks, 60);
    // The head ends at the field centre.
    ASSERT_TRUE(jobEnded(rig));
    EXPECT_EQ(rig.board.locked([&] { return rig.board.galvoX; }), 0x8000);
}

// Every word stays inside its field whatever the layer asks: the analog
// power word's full scale is 0x0FFF (40.95 per %), so -5 % would go out as
// 0xFF33 and 150 % as 0x17FF; a power that is no number is none. Each layer
// differs from the one before, so each sends its word.
TEST(JczJob, PowerWordsStayWithinTheirFullScaleOnTheBoard)
{
    JczRig rig;
    waitReady(rig);
    rig.board.clearLog();
    struct Case
    {
        float power, fraction;
        uint16_t word;
    };
    const Case cases[] = {
        {150.0f, 1.0f, 0x0FFF}, {-5.0f, 1.0f, 0}, {100.0f, 1.0f, 0x0FFF},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0}, {50.0f, 1.0f, 2048},
        {100.0f, 2.0f, 0x0FFF}, // a shape's power scale of 200 %
        {0.0f, 1.0f, 0},
    };
    Plan plan;
    float y = 40.0f;
    for (const Case &c : cases) {
        plan.path(plan.layer(100.0f, c.power), {{40, y}, {41, y}}, false, c.fraction);
        y += 2.0f;
    }
    QByteArray out;
    JobOptions options;
    ASSERT_TRUE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Job completed in 0:00")));
    std::vector<uint16_t> words;
    for (const auto &packet : rig.board.packetCommands())
        for (const JczCmd &c : packet)
            if (c.opcode == 0x8012)
                words.push_back(c.p[0]);
    std::vector<uint16_t> expected;
    for (const Case &c : cases)
        expected.push_back(c.word);
    EXPECT_EQ(words, expected);
    EXPECT_TRUE(jobEnded(rig));
}

// A 20 mm field gives 65535 / 20 x 1.278 / 1000 = 4.1877 board units per
// mm/s: 20000 mm/s would be 83754, which the 16-bit word wraps to 18218,
// 22 % of the speed asked. Capped, it goes out as 65535 (15649 mm/s), and
// the job check's lines say so for both speeds.
TEST(JczJob, SpeedsPastTheWordGoOutAtItsMostAndAreNamed)
{
    JczRig rig;
    rig.owner.settings.fieldSize = 20.0f;
    rig.owner.settings.maxSpeed = 20000.0f;
    rig.owner.loadDeviceSettings();
    waitReady(rig);
    rig.board.clearLog();
    Plan plan;
    CutSetting *fast = plan.layer(20000.0f, 50.0f);
    fast->name = QStringLiteral("Fast");
    plan.sub(fast).OverrideGalvoTimings = true;
    plan.sub(fast).JumpSpeed = 20000.0f;
    plan.path(fast, {{5, 5}, {6, 5}});
    CutSetting *slow = plan.layer(1000.0f, 50.0f); // 4187.7: fits
    slow->name = QStringLiteral("Slow");
    plan.sub(slow).OverrideGalvoTimings = true;
    plan.sub(slow).JumpSpeed = 1000.0f;
    plan.path(slow, {{5, 7}, {6, 7}});

    const QStringList lines = rig.owner.cappedSpeeds(plan.plan);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QLatin1String("Layer 'Fast':"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String("20000")) && line.contains(QLatin1String("15649")))
            << line.toStdString();
    }
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("mark speed")));
    EXPECT_TRUE(lines.at(1).contains(QLatin1String("jump speed")));

    QByteArray out;
    JobOptions options;
    ASSERT_TRUE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Job completed in 0:00")));
    std::vector<uint16_t> mark, jump;
    for (const auto &packet : rig.board.packetCommands())
        for (const JczCmd &c : packet) {
            if (c.opcode == 0x800C)
                mark.push_back(c.p[0]);
            if (c.opcode == 0x8006)
                jump.push_back(c.p[0]);
        }
    EXPECT_EQ(mark, (std::vector<uint16_t>{65535, 4188}));
    // The job's return to the centre keeps the last jump speed.
    ASSERT_GE(jump.size(), 2u);
    EXPECT_EQ(jump.at(0), 65535);
    EXPECT_EQ(jump.at(1), 4188);
    EXPECT_TRUE(jobEnded(rig));
}

TEST(JczJob, ACorrectionUpdateOverAPendingStartReachesTheBoardFirst)
{
    JczRig rig;
    waitReady(rig);
    // A busy board holds the start back.
    rig.board.locked([&] { rig.board.forcedStatus = FakeJczBoard::kBusy; });
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardBusy.load(); }, kHangMs));
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {60, 50}});
    QByteArray out;
    JobOptions options;
    ASSERT_TRUE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    rig.owner.settings.galvo1Bulge = 1.05f;
    rig.owner.buildCorrectionTables();
    EXPECT_EQ(rig.thread->request, JT::kStartList);
    EXPECT_TRUE(rig.owner.correctionPending);
    rig.board.clearLog();
    rig.board.locked([&] { rig.board.forcedStatus = -1; });
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Job completed in 0:00")));
    EXPECT_FALSE(rig.owner.correctionPending);
    const size_t table = firstOpcode(rig.board, 0x15);
    const size_t list = firstOpcode(rig.board, 0x12);
    ASSERT_LT(list, rig.board.opcodes().size());
    EXPECT_LT(table, list);
    EXPECT_EQ(rig.board.locked([&] { return rig.board.correctionEntries; }), 4225);
}

TEST(JczJob, APauseOverAPendingStopStillStopsTheJob)
{
    JczRig rig;
    waitReady(rig);
    rig.board.locked([&] {
        rig.board.holdList = true;
        rig.board.capacity = 2;
    });
    Plan plan;
    std::vector<Point2> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back(Point2(40.0f + float(i % 20), 40.0f + float(i / 100)));
    plan.path(plan.layer(), pts);
    QByteArray out;
    JobOptions options;
    ASSERT_TRUE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    ASSERT_TRUE(rig.waitState(JT::kExecuting));
    ASSERT_TRUE(pollUntil([&] { return rig.thread->boardBusy.load(); }, kHangMs));
    // With the board's lock held the thread is stuck inside an exchange and
    // cannot take the stop before the pause comes.
    rig.board.locked([&] {
        QThread::msleep(50);
        EXPECT_TRUE(rig.owner.stop());
        EXPECT_FALSE(rig.owner.pause());
        EXPECT_EQ(rig.thread->request, JT::kStop);
    });
    ASSERT_TRUE(jobEnded(rig));
    EXPECT_NE(firstOpcode(rig.board, 0x1F), rig.board.opcodes().size());
    EXPECT_FALSE(rig.board.locked([&] { return rig.board.paused; }));
    for (const QString &m : rig.posted())
        EXPECT_FALSE(m.startsWith(QStringLiteral("Job completed"))) << m.toStdString();
}

// The position read that opens a job fails with the link: no job is handed
// over, the start reports its failure, and nothing is left queued that a
// board coming back would run by itself.
TEST(JczJob, ALinkThatFailsUnderThePositionReadFailsTheStart)
{
    JobRig rig;
    rig.board.unplug();
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {60, 50}});
    QByteArray out;
    JobOptions options;
    EXPECT_FALSE(rig.owner.GenerateCuts(plan.plan, options, out, false));
    EXPECT_EQ(rig.owner.sendJobData(out, false, false), 2);
    EXPECT_TRUE(rig.thread->linkError);
    QMutexLocker lock(&rig.thread->listMutex);
    EXPECT_TRUE(rig.thread->packetQueue.empty());
    EXPECT_NE(rig.thread->request, JT::kStartList);
}

// The board falls off the bus while a job starts, again and again: the
// board thread closes and reopens the link while the GUI thread reads the
// position, and no transfer ever runs on a closed handle (the sanitizer
// build sees any freed memory). Each start either hands the job over or
// fails with the transfer failure; the board thread reports the loss and
// starts the board again.
TEST(JczJob, AJobStartRacingALinkFailureNeverUsesAClosedLink)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        JczRig rig;
        waitReady(rig);
        Plan plan;
        plan.path(plan.layer(), {{40, 50}, {60, 50}});
        std::thread failer([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 8)));
            rig.board.unplug();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // An outage no transfer met is one the program cannot notice: a
            // busy machine may hold both threads back for the whole 10 ms.
            pollUntil([&] { return rig.board.failedWhileUnplugged() > 0; }, kHangMs);
            rig.board.plugIn();
        });
        QByteArray out;
        JobOptions options;
        const bool handedOver = rig.owner.GenerateCuts(plan.plan, options, out, false);
        const int sent = rig.owner.sendJobData(out, false, false);
        if (!handedOver) {
            EXPECT_EQ(sent, 2);
        }
        failer.join();
        EXPECT_TRUE(rig.waitPosted(QStringLiteral("Error encountered - Disconnected")));
        // Back on the bus, the board is started afresh.
        EXPECT_TRUE(pollUntil([&] { return rig.thread->linkState == JT::kIdle && !rig.owner.isBusy(); }, kHangMs))
            << "state " << rig.thread->linkState << " busy " << rig.owner.isBusy() << " request "
            << rig.thread->request << " handed over " << handedOver << " board busy " << rig.thread->boardBusy;
        rig.stop();
        EXPECT_EQ(rig.board.transfersOnClosedHandles, 0);
    }
}

namespace {

// The list a 10 mm square about the field centre gives on a board set up
// from the device's file; empty when the job did not run.
Seq squareFromDevice(LaserDevice &device)
{
    JobRig rig;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    rig.thread->request = JT::kNoRequest;
    rig.thread->requestDone = true;
    Plan plan;
    plan.path(plan.layer(500.0f, 50.0f), {{45, 45}, {55, 45}, {55, 55}, {45, 55}}, true);
    const bool ran = rig.run(plan);
    const Seq list = ran ? rig.list() : Seq();
    rig.owner.setDevice(nullptr);
    EXPECT_TRUE(ran);
    return list;
}

} // namespace

// A device file's galvo settings past the galvo dialog, as the board gets
// them. Before, "MaxSpeed" 0 made every mark speed word 0 with the laser on,
// "Galvo_2_Scale" 0 put every mark of a square on one Y word, a polygon
// delay of -100 us went out as 65526 (655 ms at every corner) and a
// maximum jump delay of -500 as 65507. Held to the dialog, they are 100 mm/s,
// 1 %, 0 and 0.
TEST(JczJob, GalvoSettingsPastTheDialogReachTheBoardHeld)
{
    LaserDevice device;
    device.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("JCZFiber")},
                                {QStringLiteral("Width"), 100},
                                {QStringLiteral("Height"), 100},
                                {QStringLiteral("Settings"),
                                 QJsonObject{{QStringLiteral("MaxSpeed"), 0},
                                             {QStringLiteral("Galvo_2_Scale"), 0},
                                             {QStringLiteral("Default_Polygon_TC"), -100},
                                             {QStringLiteral("Default_MinJumpDelay"), -500},
                                             {QStringLiteral("Default_MaxJumpDelay"), -500}}}});
    const Seq list = squareFromDevice(device);
    // 100 mm/s at 65535 / 100 x 1.278 / 1000 units per mm/s: 83.75.
    for (const JczCmd &c : only(list, {0x800C}))
        EXPECT_EQ(c.p[0], 84);
    EXPECT_EQ(only(list, {0x800C}).size(), 1u);
    for (const JczCmd &c : only(list, {0x800F, 0x800D}))
        EXPECT_EQ(c.p[0], 0) << std::hex << c.opcode;
    EXPECT_EQ(count(list, 0x800F), 1);
    std::set<uint16_t> ys;
    for (const JczCmd &c : only(list, {0x8005}))
        ys.insert(c.p[1]);
    EXPECT_EQ(ys.size(), 2u) << "the square keeps its height";
}

// An axis sign from a device file is -1 or +1. Before, "Galvo_2_Sign" 0
// multiplied every Y of a job to the field centre: the 10 mm square went
// out on one Y word with the laser on. 0 is the default +1, 0.3 is +1 and
// -0.3 is -1 (the square mirrored, still 10 mm).
TEST(JczJob, AnAxisSignBetweenTheTwoFromADeviceFileKeepsTheSquare)
{
    for (const double sign : {0.0, 0.3, -0.3}) {
        SCOPED_TRACE(sign);
        LaserDevice device;
        device.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("JCZFiber")},
                                    {QStringLiteral("Width"), 100},
                                    {QStringLiteral("Height"), 100},
                                    {QStringLiteral("Settings"), QJsonObject{{QStringLiteral("Galvo_1_Sign"), 0.0},
                                                                             {QStringLiteral("Galvo_2_Sign"), sign}}}});
        std::set<uint16_t> xs, ys;
        for (const JczCmd &c : only(squareFromDevice(device), {0x8005})) {
            xs.insert(c.p[0]);
            ys.insert(c.p[1]);
        }
        // 5 mm either side of the centre at 655.35 units per mm.
        EXPECT_EQ(xs, (std::set<uint16_t>{boardWord(-5), boardWord(5)}));
        EXPECT_EQ(ys, (std::set<uint16_t>{boardWord(-5), boardWord(5)}));
    }
}

// A layer's own timings are held when the layer loads; past that, the
// polygon and jump delay words are held to 16 bits as the on and off delays
// are, and never wrap round to a long wait or a short one.
TEST(JczJob, DelayWordsAreHeldToTheirSixteenBits)
{
    JobRig rig;
    Plan plan;
    CutSetting *layer = plan.layer(500.0f, 50.0f);
    CutSubLayer &s = plan.sub(layer);
    s.OverrideGalvoTimings = true;
    s.Polygon_TC = 700000;
    s.MinJumpDelay = s.MaxJumpDelay = 900000;
    plan.path(layer, {{45, 45}, {55, 45}});
    plan.path(layer, {{45, 55}, {55, 55}});
    ASSERT_TRUE(rig.run(plan));
    const Seq list = rig.list();
    ASSERT_EQ(count(list, 0x800F), 1);
    EXPECT_EQ(only(list, {0x800F})[0].p[0], 65535);
    ASSERT_GE(count(list, 0x800D), 1);
    for (const JczCmd &c : only(list, {0x800D}))
        EXPECT_EQ(c.p[0], 65535);
}

// A 110 mm lens makes 65535 / 110 x 1.278 / 1000 = 0.7614 units per mm/s:
// the editor's 0.1 and 0.5 mm/s rounded to a mark speed word of 0, a mark
// with the laser on that never moves. The word is at least 1, and the job
// check names the layers as it names those past the top of the word.
TEST(JczJob, SpeedsBelowTheWordGoOutAtItsLeastAndAreNamed)
{
    JobRig rig([](GalvoSettings &s) { s.fieldSize = 110.0f; });
    Plan plan;
    for (const float speed : {0.1f, 0.5f, 2.0f}) {
        CutSetting *layer = plan.layer(speed, 50.0f);
        layer->name = QString::number(double(speed));
        plan.path(layer, {{45, 45 + speed}, {55, 45 + speed}});
    }
    const QStringList lines = rig.owner.cappedSpeeds(plan.plan);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QLatin1String("Layer '0.1': mark speed"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("Layer '0.5': mark speed"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("slowest"))) << lines.at(0).toStdString();
    ASSERT_TRUE(rig.run(plan));
    std::vector<uint16_t> words;
    for (const JczCmd &c : only(rig.list(), {0x800C}))
        words.push_back(c.p[0]);
    // 0.1 and 0.5 both give 1, sent once; 2 mm/s is 1.52, so 2.
    EXPECT_EQ(words, (std::vector<uint16_t>{1, 2}));
}
