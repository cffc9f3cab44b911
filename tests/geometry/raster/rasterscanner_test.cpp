// Scan-line fill: row grid, span rules, shifts, overscan, ramp, progress and failures.

#include "geometry/raster/rasterscanner.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "tests/geometry/raster/scannertestsupport.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Lines through the points, closed, every vertex at full power.
PathPtr polygon(std::initializer_list<Point2> pts, float power = 1.0f)
{
    PathPtr p = polyPath(pts, true);
    for (Vert &v : p->verts) {
        // Both values get the same power; spans() later reads a span's power from c0x of its start
        // vertex.
        v.c0x = power;
        v.c1x = power;
    }
    return p;
}

// Both orders trace the same outline, in opposite directions, so a test can tell even-odd filling
// from filling by winding.
PathPtr square(float x, float y, float size, bool ccw = true)
{
    if (ccw)
        return polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
    return polygon({{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}});
}

// One scanner serves a whole test, so a setting changed for one case stays in force for the next
// scan until the test puts it back.
class RasterScannerTest : public ShapeTest
{
protected:
    void TearDown() override
    {
        // The scanner is a member and outlives this call, so its pointer is cleared once the path
        // is gone.
        delete scanner.output;
        scanner.output = nullptr;
        owned.clear();
        none.reset();
        ShapeTest::TearDown();
    }
    Shape *own(PathPtr p)
    {
        owned.push_back(std::move(p));
        // Growing the vector moves the unique_ptrs and not the shapes, so pointers handed out
        // earlier stay valid.
        return owned.back().get();
    }
    // The reference is to the scanner's current output: read it before the next scan, or keep the
    // values that spans() and points() copy out. If a scan leaves no output, the check fails and
    // an empty path is returned, so the caller does not read through null.
    const PathShape &scan(const QList<Shape *> &list, float angle = 0.0f, float interval = 1.0f,
                          float overscan = 0.0f, bool bidir = false, bool flood = false, float runUp = 0.0f)
    {
        scanner.scanShapes(list, angle, interval, overscan, bidir, flood, runUp);
        EXPECT_NE(scanner.output, nullptr);
        if (!scanner.output) {
            none = std::make_unique<PathShape>();
            return *none;
        }
        return *scanner.output;
    }

    RasterScanner scanner;
    std::vector<PathPtr> owned;
    std::unique_ptr<PathShape> none;
};

} // namespace

TEST_F(RasterScannerTest, StartState)
{
    RasterScanner s;
    EXPECT_EQ(s.progressSpan, 1);
    EXPECT_EQ(s.threshold, 128);
    EXPECT_EQ(s.progressDialog, nullptr);
    EXPECT_EQ(s.output, nullptr);
    EXPECT_TRUE(s.toScan.isIdentity());
    EXPECT_TRUE(s.fromScan.isIdentity());
    EXPECT_EQ(s.lineShift, 0.0f);
    EXPECT_FALSE(s.rowChangeAlongLineFirst);
}

TEST_F(RasterScannerTest, SquareRowsOnTheHalfIntervalGrid)
{
    CutSetting layer;
    Shape *sq = own(square(0, 0, 10));
    sq->layer = &layer;
    const PathShape &out = scan({sq});
    // Ten rows carry a span each; the table holds two more, which stay empty for this square.
    EXPECT_EQ(scanner.rowCount, 12);
    const auto s = spans(out);
    ASSERT_EQ(s.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(s[i].y0, 0.5f + i) << i;
        EXPECT_FLOAT_EQ(s[i].y1, 0.5f + i);
        EXPECT_FLOAT_EQ(s[i].x0, 0.0f);
        EXPECT_FLOAT_EQ(s[i].x1, 10.0f);
        EXPECT_TRUE(s[i].rowStart);
        EXPECT_EQ(s[i].power, 1.0f);
    }
    EXPECT_EQ(out.layer, &layer);
    // Masked, so other bits set in pathFlags do not matter here.
    EXPECT_EQ(out.pathFlags & PathShape::RasterOutlineFlag, PathShape::RasterOutlineFlag);
    EXPECT_EQ(out.powerScale, 1.0f);
    EXPECT_EQ(out.scanAngle, 0.0f);
    for (const Vert &v : out.verts) {
        EXPECT_EQ(v.c0x, v.c1x);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1y, 0.0f);
    }

    // Bidirectional rows alternate, starting left to right: row 0 runs 0 to 10, row 1 runs 10 to
    // 0.
    const auto b = spans(scan({sq}, 0.0f, 1.0f, 0.0f, true));
    ASSERT_EQ(b.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(b[i].x0, i % 2 ? 10.0f : 0.0f) << i;
        EXPECT_FLOAT_EQ(b[i].x1, i % 2 ? 0.0f : 10.0f) << i;
    }
}

// Only the pointer is compared, so a plain square serves as the owner. Once one shape has a
// different owner, null here, the output has none.
TEST_F(RasterScannerTest, OwnerGroupCarriesOverOnlyWhenShared)
{
    PathPtr holder = square(50, 50, 1);
    Shape *a = own(square(0, 0, 5));
    Shape *b = own(square(10, 0, 5));
    a->ownerGroup = holder.get();
    b->ownerGroup = holder.get();
    EXPECT_EQ(scan({a, b}).ownerGroup, holder.get());
    b->ownerGroup = nullptr;
    EXPECT_EQ(scan({a, b}).ownerGroup, nullptr);
}

TEST_F(RasterScannerTest, SquareWithHoleIsEvenOdd)
{
    // With the hole drawn the same way round as the outer square, a winding count would fill it;
    // even-odd leaves it open in both passes.
    for (bool sameWay : {false, true}) {
        Shape *outer = own(square(0, 0, 10));
        Shape *hole = own(square(3, 3, 4, sameWay));
        const auto s = spans(scan({outer, hole}));
        int doubled = 0;
        for (const Span &sp : s)
            if (sp.y0 > 3.0f && sp.y0 < 7.0f) {
                EXPECT_TRUE((sp.x0 == 0.0f && sp.x1 == 3.0f) || (sp.x0 == 7.0f && sp.x1 == 10.0f));
                ++doubled;
            }
        // The hole covers y 3 to 7, so rows 3.5, 4.5, 5.5 and 6.5 are cut into two spans each: 4 *
        // 2 = 8. The other six rows keep one span, 14 in all.
        EXPECT_EQ(doubled, 8) << sameWay;
        // One path holding both outlines gives the same.
        PathPtr both = square(0, 0, 10);
        PathPtr inner = square(3, 3, 4, sameWay);
        both->appendPath(*inner);
        for (Vert &v : both->verts)
            v.c0x = 1.0f;
        EXPECT_EQ(spans(scan({own(std::move(both))})).size(), s.size());
    }
}

// The three outlines fit one rule: an edge counts at its upper end but not at its lower end. The
// notch vertex is the top of one edge and the bottom of the other, giving one crossing; the tip of
// the V is the bottom of both, giving none. Counting a vertex twice or not at all where one is due
// would break the left-right pairing of the row.
TEST_F(RasterScannerTest, VerticesAndLevelEdgesOnARow)
{
    // Rows at world y = 0.5, 1.5, ...; 3.5 is a row.
    Shape *notch = own(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 3.5f}}));
    auto s = spans(scan({notch}));
    ASSERT_EQ(s.size(), 10u);
    EXPECT_FLOAT_EQ(s[3].y0, 3.5f);
    EXPECT_FLOAT_EQ(s[3].x0, 1.0f); // one crossing at the shared vertex

    // On row 3.5 the right side at x = 10 has its upper end and the side at x = 5 its lower end,
    // so the span still reaches 10. From row 4.5 on it stops at 5.
    Shape *step = own(polygon({{0, 0}, {10, 0}, {10, 3.5f}, {5, 3.5f}, {5, 10}, {0, 10}}));
    s = spans(scan({step}));
    ASSERT_EQ(s.size(), 10u);
    EXPECT_FLOAT_EQ(s[3].x1, 10.0f); // the level edge on the row adds nothing
    EXPECT_FLOAT_EQ(s[4].x1, 5.0f);

    // A V tip touching a row leaves nothing on that row.
    Shape *frame = own(square(20, 0, 10));
    Shape *vee = own(polygon({{0, 10}, {5, 3.5f}, {10, 10}}));
    s = spans(scan({frame, vee}));
    for (const Span &sp : s) {
        if (sp.y0 == 3.5f) {
            EXPECT_GE(sp.x0, 20.0f);
        }
    }
}

TEST_F(RasterScannerTest, DotCorrectionShiftsAndOverscan)
{
    Shape *sq = own(square(0, 0, 10));
    // The half width comes off both ends of a span: 10 - 2 * 6 is negative, so nothing is left,
    // while a half width of 1 leaves 1 to 9.
    scanner.dotHalfWidth = 6.0f;
    EXPECT_TRUE(spans(scan({sq})).empty());
    scanner.dotHalfWidth = 1.0f;
    auto s = spans(scan({sq}));
    EXPECT_FLOAT_EQ(s[0].x0, 1.0f);
    EXPECT_FLOAT_EQ(s[0].x1, 9.0f);
    scanner.dotHalfWidth = 0.0f;

    // lineShift follows the direction of the row and startAdjust does not. Forward row: 0 + 0.1 +
    // 0.05 = 0.15. Reverse row: 10 - 0.1 + 0.05 = 9.95.
    scanner.lineShift = 0.1f;
    scanner.startAdjust = 0.05f;
    s = spans(scan({sq}, 0.0f, 1.0f, 0.0f, true));
    EXPECT_NEAR(s[0].x0, 0.15f, 1e-5);
    EXPECT_NEAR(s[0].x1, 10.15f, 1e-5);
    EXPECT_NEAR(s[1].x0, 9.95f, 1e-5); // reverse row: -0.1 + 0.05
    EXPECT_NEAR(s[1].x1, -0.05f, 1e-5);
    scanner.lineShift = 0.0f;
    scanner.startAdjust = 0.0f;

    // With overscan each row is three primitives: a lead-in point, the span and a lead-out point.
    // Primitives 0 to 2 are the first row and 3 to 5 the second, which runs right to left and so
    // leads in at 10 + 2 = 12.
    const PathShape &out = scan({sq}, 0.0f, 1.0f, 2.0f, true);
    ASSERT_GE(out.prims.size(), 6);
    auto at = [&](int prim, bool end) { return out.verts.at(end ? out.prims[prim].end : out.prims[prim].start); };
    EXPECT_FLOAT_EQ(at(0, false).x, -2.0f);
    EXPECT_EQ(at(0, false).flag, 1u);
    EXPECT_EQ(at(0, false).c0x, 1.0f);
    EXPECT_FLOAT_EQ(at(1, false).x, 0.0f);
    EXPECT_FALSE(at(1, false).flag); // the lead-in carries the row start
    EXPECT_FLOAT_EQ(at(1, true).x, 10.0f);
    EXPECT_FLOAT_EQ(at(2, false).x, 12.0f);
    EXPECT_FLOAT_EQ(at(3, false).x, 12.0f); // reverse row
    EXPECT_FLOAT_EQ(at(4, false).x, 10.0f);
    EXPECT_FLOAT_EQ(at(4, true).x, 0.0f);
    EXPECT_FLOAT_EQ(at(5, false).x, -2.0f);
}

// The extra point splits the move between rows into one part along the row and one across it. The
// first row has nothing before it and gets two points, the other nine get three: 2 + 27 = 29. At
// 45 degrees an even count fits lead-in and lead-out pairs alone.
TEST_F(RasterScannerTest, RowChangeAlongTheLineFirst)
{
    Shape *sq = own(square(0, 0, 10));
    scanner.rowChangeAlongLineFirst = true;
    const PathShape &out = scan({sq}, 0.0f, 1.0f, 2.0f, true);
    // Per row: extra point (not on the first row), lead-in, span, lead-out.
    EXPECT_EQ(points(out).size(), 10u * 3 - 1);
    // Points 0 and 1 are the first row's lead-in and lead-out, point 2 the extra one, point 3 the
    // second row's lead-in.
    const auto pts = points(out);
    // Before row 2's lead-in: at the lead-in x, on row 1's y.
    EXPECT_FLOAT_EQ(pts[2].x, 12.0f);
    EXPECT_FLOAT_EQ(pts[2].y, 0.5f);
    EXPECT_FLOAT_EQ(pts[3].y, 1.5f);
    // Not at 45 degrees: only horizontal scans split the move.
    EXPECT_EQ(points(scan({sq}, 45.0f, 1.0f, 2.0f, true)).size() % 2, 0u);
}

// The comparison is exact on purpose: turning the rows back to world coordinates must not leave a
// rounding difference between the two ends of a span. The corners and the 0.3 interval have no
// exact float value, so such a difference would show. At 90 and -90 degrees the rows are vertical
// and x is the constant.
TEST_F(RasterScannerTest, AxisRowsKeepTheExactRowValue)
{
    Shape *sq = own(polygon({{0.3f, 0.7f}, {10.3f, 1.1f}, {9.9f, 10.2f}, {0.1f, 9.8f}}));
    for (float angle : {0.0f, 90.0f, 180.0f, -90.0f}) {
        const PathShape &out = scan({sq}, angle, 0.3f);
        ASSERT_FALSE(out.verts.isEmpty());
        for (const Prim &p : out.prims) {
            const Vert &a = out.verts.at(p.start), &b = out.verts.at(p.end);
            if (angle == 0.0f || angle == 180.0f)
                EXPECT_EQ(a.y, b.y) << angle;
            else
                EXPECT_EQ(a.x, b.x) << angle;
        }
    }
}

TEST_F(RasterScannerTest, RampAlongTheOutline)
{
    CutSetting layer;
    layer.subLayer(0).rampLength = 1.0f;
    layer.subLayer(0).rampOuter = true;
    Shape *sq = own(square(0, 0, 10));
    sq->layer = &layer;
    ScriptedProgress progress;
    // The label that the sink records is the evidence that the ramp path was taken.
    scanner.setProgress(&progress, 0, 100);
    const auto s = spans(scan({sq}, 0.0f, 0.1f));
    ASSERT_TRUE(progress.labels.contains("Rasterizing 'ramp mode' output..."));
    // The middle row: rising runs, one long run at 1, falling runs.
    std::vector<Span> row;
    // Rows lie at 0.05 + 0.1 * i, so row 50 is at 5.05, far enough from the top and bottom edges
    // for its middle to reach full power.
    for (const Span &sp : s)
        if (std::fabs(sp.y0 - 5.05f) < 1e-4)
            row.push_back(sp);
    ASSERT_GT(row.size(), 10u);
    EXPECT_NEAR(row.front().power, 0.05f, 0.01f);
    EXPECT_NEAR(row.back().power, 0.05f, 0.01f);
    EXPECT_FLOAT_EQ(row.front().x0, 0.0f);
    EXPECT_FLOAT_EQ(row.back().x1, 10.0f);
    int full = 0;
    for (const Span &sp : row) {
        EXPECT_FALSE(sp.rowStart);
        if (sp.power == 1.0f) {
            ++full;
            // Full power starts one ramp length, 1 mm, inside each side. The tolerance is half the
            // 0.1 interval and a little slack.
            EXPECT_NEAR(sp.x0, 1.0f, 0.051f);
            EXPECT_NEAR(sp.x1, 9.0f, 0.051f);
        }
    }
    // The stretch at full power must come out as one span, not as a string of short ones.
    EXPECT_EQ(full, 1);

    // rampOuter off: only the hole's outline ramps.
    layer.subLayer(0).rampOuter = false;
    Shape *hole = own(square(4, 4, 2));
    hole->layer = &layer;
    const auto h = spans(scan({sq, hole}, 0.0f, 0.1f));
    // Spans that start at the outer edge keep full power, so a power below 0.5 found afterwards
    // belongs to a span starting further in, near the hole.
    for (const Span &sp : h) {
        if (sp.x0 < 0.5f) {
            EXPECT_EQ(sp.power, 1.0f);
        }
    }
    bool ramped = false;
    for (const Span &sp : h)
        ramped = ramped || sp.power < 0.5f;
    EXPECT_TRUE(ramped);
}

TEST_F(RasterScannerTest, ProgressEvery128Rows)
{
    Shape *sq = own(square(0, 0, 30));
    ScriptedProgress progress;
    scanner.setProgress(&progress, 1000, 2000);
    scan({sq}, 0.0f, 0.1f);
    const int n = scanner.rowCount; // 302 or 303 with the float interval
    ASSERT_GE(n, 302);
    ASSERT_EQ(progress.values.size(), 2u);
    // The second argument after the dialog is a span and not an end value. Reports come at rows
    // 127 and 255; the next, 383, is past the table. In whole numbers with n = 302: 1000 + 254000
    // / 302 = 1841, then 1000 + 510000 / 302 = 2688.
    EXPECT_EQ(progress.values[0], 1000 + 127 * 2000 / n);
    EXPECT_EQ(progress.values[1], 1000 + 255 * 2000 / n);
}

// An empty list returns with the old output in place, but a scan that is refused or throws leaves
// the output null.
TEST_F(RasterScannerTest, BadInputAndFailures)
{
    Shape *sq = own(square(0, 0, 10));
    scan({sq});
    PathShape *previous = scanner.output;
    scanner.scanShapes({}, 0.0f, 1.0f, 0.0f, false, false, 0.0f);
    EXPECT_EQ(scanner.output, previous); // an empty list changes nothing

    for (float interval : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()}) {
        // A good scan first, so the null below can only come from the refused call. The log
        // capture starts after it and sees that call alone.
        scan({sq});
        DebugCapture log;
        scanner.scanShapes({sq}, 0.0f, interval, 0.0f, false, false, 0.0f);
        EXPECT_EQ(scanner.output, nullptr) << interval;
        EXPECT_EQ(log.lines().size(), 1);
    }
    {
        DebugCapture log;
        // The interval is positive and finite, but 10 mm at 1e-7 mm would need about 100 million
        // rows.
        scanner.scanShapes({sq}, 0.0f, 1e-7f, 0.0f, false, false, 0.0f);
        EXPECT_EQ(scanner.output, nullptr);
        EXPECT_TRUE(log.lines().join('\n').contains("row table too large"));
    }

    struct Fault { std::function<void()> hook; const char *line; };
    const Fault faults[] = {{[] { throw std::bad_alloc(); }, "Bad alloc in RasterScanner"},
                            {[] { throw std::runtime_error("x"); }, "Unhandled exception in RasterScanner"}};
    for (const Fault &f : faults) {
        scan({sq});
        // The hook throws from inside scanShapes, which has to catch it, log the matching line and
        // still clear its rows.
        scanner.scanFaultHook = f.hook;
        DebugCapture log;
        scanner.scanShapes({sq}, 0.0f, 1.0f, 0.0f, false, false, 0.0f);
        EXPECT_EQ(scanner.output, nullptr);
        EXPECT_TRUE(log.lines().contains(f.line)) << f.line;
        EXPECT_TRUE(scanner.rows.isEmpty()); // cleaned up all the same
        scanner.scanFaultHook = nullptr;
    }

    DebugCapture log;
    scanner.insertCrossing(1.0f, 1, 1.0f, 5); // no table outside a scan
    EXPECT_TRUE(log.lines().contains("boom"));
}

TEST_F(RasterScannerTest, GroupsAreScannedThroughTheirChildren)
{
    auto *group = new GroupShape;
    PathPtr a = square(0, 0, 4);
    PathPtr b = square(6, 0, 4);
    group->addChild(a.release(), false);
    group->addChild(b.release(), false);
    std::unique_ptr<GroupShape> keep(group);
    // The list holds only the group, so the spans must come from its children: four rows across
    // two squares, 4 * 2 = 8.
    const auto s = spans(scan({group}));
    EXPECT_EQ(s.size(), 8u);
}
