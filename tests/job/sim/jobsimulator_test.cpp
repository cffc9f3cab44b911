/*
 * Checks a laser job simulator by comparing its time estimate, its planned blocks and its replay
 * with figures worked out by hand. A test queues pairs of path and layer in the simulator's items,
 * optionally loads limits from a device, and then either asks for the time report, which runs the
 * whole job, or rewinds and steps through it with advance. The simulator holds plain pointers, so
 * the fixture, or the test itself, must own the paths and layers for as long as they are used.
 * Some tests go below that level and read the ring of planned blocks or call the planner directly.
 */
#include "job/sim/jobsimulator.h"

#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Relative float rounding of the estimate against a computation in doubles.
constexpr double kRelative = 1e-5;

// One block as advance hands it out; a negative power marks a move without burning.
struct Move
{
    Point2 start, end;
    float power;
};

class SimTest : public ::testing::Test
{
protected:
    // The layer gets exactly one sub layer, so its speed and pass count alone decide the run. The
    // returned pointer stays good when more layers are added, since the vector moves only the
    // owning pointers and not the settings.
    CutSetting *layer(int type, float speed, int passes = 1)
    {
        auto l = std::make_unique<CutSetting>();
        l->subLayers = {CutSubLayer{}};
        l->subLayer(0).type = type;
        l->subLayer(0).speed = speed;
        l->subLayer(0).numPasses = passes;
        m_layers.push_back(std::move(l));
        return m_layers.back().get();
    }
    // Full power at every vertex, as world paths carry it.
    PathShape *add(PathPtr p, CutSetting *l)
    {
        for (Vert &v : p->verts)
            v.c0x = v.c1x = 1.0f;
        // The raw pointer is taken before ownership moves into the list below; the path itself
        // stays at the same address.
        sim.items.append({p.get(), l});
        m_paths.push_back(std::move(p));
        return m_paths.back().get();
    }
    // Every block of the job in replay order.
    std::vector<Move> replay()
    {
        sim.rewind(true);
        // With the clock at the largest float each block is already over when advance looks at it,
        // so every call completes one whole block until none are left.
        sim.simTime = std::numeric_limits<float>::max();
        std::vector<Move> moves;
        Move m;
        float fraction = 0;
        while (sim.advance(m.start, m.end, m.power, fraction))
            moves.push_back(m);
        return moves;
    }

    JobSimulator sim;

private:
    std::vector<std::unique_ptr<CutSetting>> m_layers;
    std::vector<PathPtr> m_paths;
};

// Time of one block from vIn to vOut under cruise v, acceleration a.
double trapezoid(double L, double v, double vIn, double vOut, double a)
{
    // Distance taken by both ramps, each (v² - u²) / 2a. The formula holds only if L is at least
    // this long, so that the cruise speed is really reached. For L = 100, v = 100, rest at both
    // ends and a = 3000 the ramps take 3.33 mm, and the time is 0.9667 + 0.0333 + 0.0333 = 1.0333
    // s.
    const double dR = (v * v - vIn * vIn) / (2 * a) + (v * v - vOut * vOut) / (2 * a);
    return (L - dR) / v + (v - vIn) / a + (v - vOut) / a;
}

} // namespace

TEST_F(SimTest, EmptyJobReportsZero)
{
    DebugCapture log;
    EXPECT_EQ(sim.timeReport(), 0.0f);
    EXPECT_EQ(sim.segmentCount, 0);
    EXPECT_EQ(sim.averageSpeed, 0.0f);
    // Even an empty job logs its summary, and only once; an average speed of 0 shows that distance
    // over time was not divided out as 0 / 0.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("total time: 0:00.00 distance: 0 avg speed: 0 segments: 0"))
        << qPrintable(log.lines()[0]);

    // The outputs start with values that cannot be the answer, so the checks below prove that
    // advance writes them even when it returns false.
    Point2 a(1, 1), b(2, 2);
    float power = 5, fraction = 5;
    EXPECT_FALSE(sim.advance(a, b, power, fraction));
    EXPECT_EQ(power, -1.0f);
    EXPECT_EQ(fraction, 0.0f);
    EXPECT_EQ(a, b);
    int item, pass, prim;
    EXPECT_FALSE(sim.currentSegmentValues(item, pass, prim));
}

TEST_F(SimTest, LoneBlockFromRestToRest)
{
    // The path starts at the origin, where the head starts too, so no travel block comes first.
    add(polyPath({{0, 0}, {100, 0}}, false), layer(CutType_Line, 100));
    DebugCapture log;
    const float t = sim.timeReport();
    // Ramps of 1/30 s covering 10/3 mm together, the rest at 100 mm/s.
    EXPECT_NEAR(t, 1.0 + 1.0 / 30.0, (1.0 + 1.0 / 30.0) * kRelative);
    EXPECT_EQ(sim.segmentCount, 1);
    EXPECT_FLOAT_EQ(sim.burnDistance, 100);
    EXPECT_EQ(sim.travelDistance, 0.0f);
    // The average counts the ramps: 100 mm in 1.0333 s is 96.77 mm/s, below the cruise speed of
    // 100.
    EXPECT_TRUE(log.lines().last().startsWith("total time: 0:01.03 distance: 100 avg speed: 96.7"))
        << qPrintable(log.lines().last());
}

TEST_F(SimTest, ClosedSquareMatchesTheHandComputation)
{
    add(squarePath(0, 0, 100), layer(CutType_Line, 100));
    const float t = sim.timeReport();
    EXPECT_EQ(sim.segmentCount, 4);

    // Three 90-degree junctions: s = sin 45, v² = a × tolerance × s / (1 - s).
    const double a = 3000, tol = 0.01, s = std::sqrt(0.5);
    // With these numbers v² is 30 × 2.414 = 72.4, so each corner is passed at about 8.5 mm/s.
    const double vj = std::sqrt(a * tol * s / (1 - s));
    // The first side starts from rest and the last one ends at rest; the closing corner is
    // therefore no junction. The two sides between enter and leave at the corner speed.
    const double expected = trapezoid(100, 100, 0, vj, a) + 2 * trapezoid(100, 100, vj, vj, a)
                            + trapezoid(100, 100, vj, 0, a);
    EXPECT_NEAR(t, expected, expected * kRelative);

    sim.rewind(true);
    // After the rewind, ring[0] to ring[3] are the four sides in running order.
    EXPECT_EQ(sim.ring[0].entrySpeedSqr, 0.0f);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(sim.ring[i].entrySpeedSqr, vj * vj, vj * vj * kRelative) << i;
}

TEST_F(SimTest, JunctionSpeeds)
{
    // Each case runs to (100, 0) and then to its second point, which sets the angle of the
    // junction. A full reversal is not taken at 0 but at the minimum corner speed, 1 by default,
    // and a straight continuation is capped by the cruise speed of 100, both squared here.
    struct Case
    {
        const char *name;
        Point2 second;
        double maxEntrySqr;
    };
    const double s90 = std::sqrt(0.5);
    const Case cases[] = {
        {"reversal", {0, 0}, 1.0},
        {"straight on, held by the cruise speeds", {200, 0}, 100.0 * 100.0},
        {"quarter turn", {100, 100}, 3000 * 0.01 * s90 / (1 - s90)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.rewind(true);
        // The planner's state is put back by hand, so no case inherits the end point or direction
        // of the one before. With a zero previous direction the first block has no junction and
        // must start from rest.
        sim.position = Point2(0, 0);
        sim.prevDirection = Point2(0, 0);
        ASSERT_TRUE(sim.planLine({100, 0}, 1, 100, true, 0, 0, 0));
        EXPECT_EQ(sim.ring[0].maxEntrySpeedSqr, 0.0f);
        ASSERT_TRUE(sim.planLine(c.second, 1, 100, true, 0, 0, 1));
        EXPECT_NEAR(sim.ring[1].maxEntrySpeedSqr, c.maxEntrySqr, c.maxEntrySqr * kRelative);
        // Where the head already is, nothing is planned.
        EXPECT_FALSE(sim.planLine(c.second, 1, 100, true, 0, 0, 2));
        // The refused call has not taken a slot in the ring.
        EXPECT_EQ(sim.head, 2);
    }
}

// X and Y get different figures for every limit, so the value found in an X field tells which key
// filled it: 111 is unswapped, 222 swapped. Only the streamed device obeys the swap; the galvo
// also ignores Sim_RapidSpeed and falls back to a jump speed of 4000.
TEST_F(SimTest, DeviceLimitsAndTheirSwap)
{
    struct Case
    {
        const char *name;
        bool streamed, galvo, swap;
        float maxSpeedX, maxAccelX, scanAccelX, rapid;
        bool scanDetection, jump;
    };
    const Case cases[] = {
        {"streamed, swapped", true, false, true, 222, 444, 666, 300, false, false},
        {"streamed", true, false, false, 111, 333, 555, 300, false, false},
        {"galvo ignores the swap", false, true, true, 111, 333, 555, 4000, false, true},
        {"neither", false, false, true, 111, 333, 555, 300, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LaserDevice device;
        device.protocolFlag = c.streamed;
        device.protocolIsGalvo = c.galvo;
        device.setSettingBool("SwapXYOutput", c.swap);
        device.setSettingFloat("Sim_MaxSpeedX", 111);
        device.setSettingFloat("Sim_MaxSpeedY", 222);
        device.setSettingFloat("Sim_MaxAccelX", 333);
        device.setSettingFloat("Sim_MaxAccelY", 444);
        device.setSettingFloat("Sim_ScanAccelX", 555);
        device.setSettingFloat("Sim_ScanAccelY", 666);
        device.setSettingFloat("Sim_RapidSpeed", 300);
        JobSimulator s;
        s.loadDeviceSettings(&device);
        EXPECT_EQ(s.settings.maxSpeedX, c.maxSpeedX);
        EXPECT_EQ(s.settings.maxAccelX, c.maxAccelX);
        EXPECT_EQ(s.settings.scanAccelX, c.scanAccelX);
        // The acceleration in use is set along with the limits, before any item has begun.
        EXPECT_EQ(s.accelX, c.maxAccelX);
        EXPECT_EQ(s.settings.rapidSpeed, c.rapid);
        EXPECT_EQ(s.streamedDevice, c.streamed);
        EXPECT_EQ(s.straightScanDetection, c.scanDetection);
        EXPECT_EQ(s.jumpSpeedInUse, c.jump);
    }
    // With Default_JumpSpeed present, a galvo takes its rapid speed from that key instead of the
    // 4000 seen above.
    LaserDevice galvo;
    galvo.protocolIsGalvo = true;
    galvo.setSettingFloat("Default_JumpSpeed", 2500);
    sim.loadDeviceSettings(&galvo);
    EXPECT_EQ(sim.settings.rapidSpeed, 2500.0f);
}

TEST_F(SimTest, ItemSpeedsFromTheLayer)
{
    struct Case
    {
        const char *name;
        int type;
        // On a Scan+Cut layer the type is the same for both items, so only the path's raster flag
        // tells the fill from the outline.
        bool fillMark, fast;
        float fastSpeed;
        // Cutting is 100 × 2 × 0.5 = 100 throughout. Line travel is the rapid speed times the
        // global factor, 400 × 2 = 800. Fill travel leaves the speed factor out: 100 × 2 = 200
        // without fast white scan, 600 × 2 = 1200 with a faster one. A white speed of 50 is raised
        // to the layer's 100, giving 200, and 0 stands for the rapid speed.
        float travel, cut, accel;
    };
    // Cut speed 100, rapid 400, factors 2 (global) and 0.5 (speed), scan
    // acceleration 1000.
    const Case cases[] = {
        {"line", CutType_Line, false, false, 0, 800, 100, 3000},
        {"fill, no fast white scan", CutType_Fill, true, false, 0, 200, 100, 1000},
        {"fill, fast white scan at 0", CutType_Fill, true, true, 0, 800, 100, 1000},
        {"fill, fast white scan faster", CutType_Fill, true, true, 600, 1200, 100, 1000},
        {"fill, fast white scan slower", CutType_Fill, true, true, 50, 200, 100, 1000},
        {"Scan+Cut fill item", CutType_FillAndLine, true, false, 0, 200, 100, 1000},
        {"Scan+Cut outline", CutType_FillAndLine, false, false, 0, 800, 100, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobSimulator s;
        s.settings.globalFactor = 2;
        s.settings.speedFactor = 0.5f;
        s.settings.scanAccelX = 1000;
        s.settings.fastWhiteScan = c.fast;
        s.settings.fastWhiteScanSpeed = c.fastSpeed;
        PathPtr p = squarePath(0, 0, 10);
        p->pathFlags = c.fillMark ? PathShape::RasterOutlineFlag : 0;
        s.items.append({p.get(), layer(c.type, 100)});
        // Twice: the factors never compound.
        for (int k = 0; k < 2; ++k) {
            s.beginItem();
            EXPECT_FLOAT_EQ(s.travelSpeed, c.travel);
            EXPECT_FLOAT_EQ(s.cutSpeed, c.cut);
            EXPECT_EQ(s.accelX, c.accel);
        }
    }
}

TEST_F(SimTest, AxisScanOnAPlainControllerGetsOverscan)
{
    // Two vertical spans, up then down; scan acceleration 1000 on Y gives an
    // overscan of 100² / 2000 = 5 mm.
    PathPtr p = std::make_unique<PathShape>();
    for (const Point2 &q : {Point2(0, 0), Point2(0, 10), Point2(1, 10), Point2(1, 0)})
        p->verts.append(Vert(q.x, q.y));
    // Only the two spans are primitives; the step from (0, 10) to (1, 10) has none, so the
    // simulator has to add it as a move.
    p->prims.append(Prim(Prim::Line, 0, 1));
    p->prims.append(Prim(Prim::Line, 2, 3));
    p->scanAngle = 90;
    p->pathFlags = PathShape::RasterOutlineFlag;
    add(std::move(p), layer(CutType_Fill, 100));

    LaserDevice plain;
    // Only the Y scan acceleration is set; X keeps its default of 3000, which the ring checks
    // below rely on.
    plain.setSettingFloat("Sim_ScanAccelY", 1000);
    sim.loadDeviceSettings(&plain);
    const std::vector<Move> moves = replay();
    // End point of each block and whether it burns. Each span has an unpowered run-in and run-out
    // of 5 mm, and the step across happens beyond the spans, at y = 15.
    const std::vector<std::pair<Point2, bool>> expected = {
        {{0, -5}, false}, {{0, 0}, false},  {{0, 10}, true}, {{0, 15}, false},
        {{1, 15}, false}, {{1, 10}, false}, {{1, 0}, true},  {{1, -5}, false},
    };
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].end, expected[i].first) << i;
        EXPECT_EQ(moves[i].power >= 0, expected[i].second) << i;
    }
    sim.rewind(true);
    EXPECT_EQ(sim.ring[2].acceleration, 1000.0f); // along Y
    EXPECT_EQ(sim.ring[4].acceleration, 3000.0f); // the step across, along X

    // A streamed controller runs the spans as they are.
    LaserDevice streamed;
    streamed.protocolFlag = true;
    sim.loadDeviceSettings(&streamed);
    // Burn, step across, burn: without overscan the head already stands at the first span's start.
    EXPECT_EQ(replay().size(), 3u);
}

// Two passes over an open path. The streamed device runs the second from the end back to the
// start, which needs no move between passes and gives 4 blocks; the other travels back to (0, 0)
// first and runs forwards again, giving 5.
TEST_F(SimTest, OddPassesRunBackwardsOnStreamedDevices)
{
    add(polyPath({{0, 0}, {10, 0}, {10, 10}}, false), layer(CutType_Line, 50, 2));
    struct Case
    {
        bool streamed;
        std::vector<Point2> ends;
    };
    const Case cases[] = {
        {true, {{10, 0}, {10, 10}, {10, 0}, {0, 0}}},
        {false, {{10, 0}, {10, 10}, {0, 0}, {10, 0}, {10, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.streamed);
        LaserDevice device;
        device.protocolFlag = c.streamed;
        sim.loadDeviceSettings(&device);
        std::vector<Point2> ends;
        for (const Move &m : replay())
            ends.push_back(m.end);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST_F(SimTest, WobbleCirclesOnGalvo)
{
    struct Case
    {
        float size;
        int points; // per circle
    };
    // r = 0.05: acos(0.5) gives 3, at least 4, then 8; r = 0.5: 10, then 12.
    const Case cases[] = {{0.1f, 8}, {1.0f, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        JobSimulator s;
        LaserDevice galvo;
        galvo.protocolIsGalvo = true;
        s.loadDeviceSettings(&galvo);
        CutSetting *l = layer(CutType_Line, 100);
        l->subLayer(0).wobbleEnable = true;
        l->subLayer(0).wobbleSize = c.size;
        l->subLayer(0).wobbleStep = 0.5f;
        // Shorter than a step: one circle, at the start.
        PathPtr p = polyPath({{0, 0}, {0.2f, 0}}, false);
        // This path does not go through the fixture's add, so its power has to be set here.
        for (Vert &v : p->verts)
            v.c0x = 1;
        s.items.append({p.get(), l});
        s.timeReport();
        const double r = c.size / 2;
        // One move from the path's start out to the rim, as long as the radius, and then one chord
        // per point.
        EXPECT_EQ(s.segmentCount, c.points + 1);
        EXPECT_NEAR(s.travelDistance, r, 1e-5);
        // The burn is the polygon's outline, each chord 2r × sin(π / n), not the true
        // circumference. For r = 0.05 and 8 points that is about 0.306 mm.
        EXPECT_NEAR(s.burnDistance, c.points * 2 * r * std::sin(M_PI / c.points), 1e-4);
    }
}

TEST_F(SimTest, ReplayConsumesTheBlocksTheReportCounted)
{
    add(squarePath(10, 10, 50), layer(CutType_Line, 80, 2));
    const float total = sim.timeReport();
    const int blocks = sim.segmentCount;
    ASSERT_EQ(blocks, 9); // the move to the square, then four sides twice

    sim.rewind(false);
    int item = -1, pass = -1, prim = -1;
    // The current block can be asked for right after the rewind, before any advance.
    ASSERT_TRUE(sim.currentSegmentValues(item, pass, prim));
    EXPECT_EQ(item, 0);
    Point2 a, b;
    float power = 0, fraction = 0;
    int consumed = 0;
    int lastTail = -1;
    float lastFraction = -1;
    // The step limit, 1000 s of simulated time, ends the loop if the replay ever stops making
    // progress. The block count is checked again afterwards.
    for (int step = 1; consumed < blocks && step < 100000; ++step) {
        sim.simTime = float(step) * 0.01f;
        // One tick can finish several short blocks, so advance is called until it returns false.
        // True means a block was completed; false means the clock stands inside the current one
        // and fraction is the share covered so far.
        while (sim.advance(a, b, power, fraction)) {
            EXPECT_EQ(fraction, 1.0f);
            ++consumed;
            // Once the last block is consumed there is no current one left to ask about.
            if (consumed < blocks) {
                ASSERT_TRUE(sim.currentSegmentValues(item, pass, prim));
                // The travel block is taken off the count first. After 1 consumed block the
                // current one is pass 0, primitive 0; after 5 it is 4 / 4 = pass 1, primitive 0
                // again.
                EXPECT_EQ(pass, (consumed - 1) / 4) << consumed;
                EXPECT_EQ(prim, (consumed - 1) % 4) << consumed;
            }
        }
        if (consumed < blocks) {
            // Within one block the share covered only grows.
            if (sim.tail == lastTail) {
                EXPECT_GE(fraction, lastFraction);
            }
            lastTail = sim.tail;
            lastFraction = fraction;
            EXPECT_GE(fraction, 0.0f);
            EXPECT_LE(fraction, 1.0f);
        }
    }
    EXPECT_EQ(consumed, blocks);
    EXPECT_EQ(sim.consumedCount, blocks);
    EXPECT_NEAR(sim.elapsedTime, total, total * kRelative);
    EXPECT_FALSE(sim.advance(a, b, power, fraction));
    EXPECT_EQ(power, -1.0f);
}

TEST_F(SimTest, DamagedLimitsAndPassCountsGiveAFiniteReport)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        // Gets both the simulator and the sub layer, so that one table can spoil either the
        // machine's limits or the layer's values.
        std::function<void(JobSimulator &, CutSubLayer &)> damage;
    };
    const Case cases[] = {
        {"speed limit 0", [](JobSimulator &s, CutSubLayer &) { s.settings.maxSpeedX = 0; }},
        {"acceleration NaN", [nan](JobSimulator &s, CutSubLayer &) { s.settings.maxAccelY = nan; }},
        {"rapid infinite", [inf](JobSimulator &s, CutSubLayer &) { s.settings.rapidSpeed = inf; }},
        {"global factor 0", [](JobSimulator &s, CutSubLayer &) { s.settings.globalFactor = 0; }},
        {"speed factor negative", [](JobSimulator &s, CutSubLayer &) { s.settings.speedFactor = -1; }},
        {"corner tolerance NaN", [nan](JobSimulator &s, CutSubLayer &) { s.settings.cornerTolerance = nan; }},
        {"huge limits", [](JobSimulator &s, CutSubLayer &) {
             // 1e38 is a finite float, so a plain finiteness test lets it through, but its square
             // is far beyond the float range, and the planner works with squared speeds.
             s.settings.maxSpeedX = s.settings.maxSpeedY = s.settings.rapidSpeed = 1e38f;
         }},
        {"layer speed 0", [](JobSimulator &, CutSubLayer &l) { l.speed = 0; }},
        {"layer speed NaN", [nan](JobSimulator &, CutSubLayer &l) { l.speed = nan; }},
        {"no passes", [](JobSimulator &, CutSubLayer &l) { l.numPasses = 0; }},
        {"negative passes", [](JobSimulator &, CutSubLayer &l) { l.numPasses = -5; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobSimulator s;
        CutSetting *l = layer(CutType_Line, 100);
        PathPtr p = squarePath(5, 5, 20);
        s.items.append({p.get(), l});
        // The damage is done after the item is queued; the item points to the layer, so the report
        // still sees the change.
        c.damage(s, l->subLayer(0));
        const float t = s.timeReport();
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_GT(t, 0.0f);
        EXPECT_TRUE(std::isfinite(s.averageSpeed));
        // One move to the square and its four sides. The count is the same with 0 or -5 passes, so
        // such a layer still runs once.
        EXPECT_EQ(s.segmentCount, 5);
    }

    // Limits from the device file: the record keeps them, the simulator
    // uses its defaults and says so once.
    LaserDevice device;
    device.setSettingFloat("Sim_MaxAccelX", 0);
    device.setSettingFloat("Sim_SpeedFactor", 0);
    DebugCapture log;
    sim.loadDeviceSettings(&device);
    EXPECT_EQ(sim.settings.maxAccelX, 3000.0f);
    EXPECT_EQ(sim.settings.speedFactor, 1.0f);
    // Both rejected keys share a single line, named together.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("Sim_MaxAccelX, Sim_SpeedFactor")) << qPrintable(log.lines()[0]);
}

TEST_F(SimTest, ItemsWithoutPrimitivesOrLayerAreSkipped)
{
    // Queued directly, because the fixture's add would dereference the null path.
    sim.items.append({nullptr, layer(CutType_Line, 10)});
    add(std::make_unique<PathShape>(), layer(CutType_Line, 10));
    // A path without a layer runs at the rapid speed.
    add(polyPath({{0, 0}, {400, 0}}, false), nullptr);
    const float t = sim.timeReport();
    EXPECT_EQ(sim.segmentCount, 1);
    // 400 mm at 400 mm/s with two ramps of 26.7 mm each: 0.8667 + 0.1333 + 0.1333 = 1.1333 s.
    EXPECT_NEAR(t, trapezoid(400, 400, 0, 0, 3000), t * kRelative);
}
