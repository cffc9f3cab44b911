/*
 * Checks how a frame trace around a rotary workpiece is cut into segments that each get one
 * rotation target. The fixture holds a planner, a list of source paths and a list of result
 * segments; tests fill the paths, run the planning call and compare step targets, errors and
 * shifted outlines with values worked out by hand. Separate tests cover the arc count behind the
 * segment length, the removal of empty segments and the gathering of paths from a cut plan. The
 * path list owns its shapes, so they are deleted when a test ends.
 */
#include "ui/galvo/rotary/rotaryframeplan.h"

#include "job/plan/cutplan.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void expectOutline(const QList<Point2> &got, const QList<Point2> &want)
{
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // indexing past a shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
    }
}

// Field 100 mm on both axes, output centre in its middle, a 50 mm chuck of
// 5000 steps (circumference 157.07964 mm): 10 arcs per rotation, so frame
// segments are 15.707964 mm long.
class RotaryFramePlanTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        planner.halfField = 50.0f;
        planner.config.outputCenter = 50.0f;
    }
    void TearDown() override
    {
        qDeleteAll(paths);
        paths.clear();
        ShapeTest::TearDown();
    }
    void addSquare(float x, float y, float size = 2.0f)
    {
        // release() hands the square to paths, which TearDown frees with qDeleteAll.
        paths.append(squarePath(x, y, size).release());
    }

    RotaryPlanner planner;
    QList<Shape *> paths;
    QList<RotaryFrameSegment> segments;
};

TEST_F(RotaryFramePlanTest, ArcsPerRotationKeepTheChordWithinOneAndAHalfMillimetres)
{
    const struct
    {
        float diameter;
        int32_t arcs;
    } cases[] = {
        {0.0f, 3},   {1.0f, 3}, {3.0f, 3}, // r <= 1.5: three
        {4.0f, 3},                         // pi / acos(0.25) = 2.38, raised to 3
        {10.0f, 4},                        // pi / acos(0.7) = 3.95
        {50.0f, 10},                       // pi / acos(23.5 / 25) = 9.02
        {100.0f, 13},                      // pi / acos(0.97) = 12.82
    };
    for (const auto &c : cases)
        EXPECT_EQ(rotaryFrameArcs(c.diameter), c.arcs) << c.diameter;
}

TEST_F(RotaryFramePlanTest, ShortDesignGivesOneSegmentAtItsStartCentredOnTheOutput)
{
    // The square's 2 mm, grown by 0.025 each side, start 59.975: segment
    // 9.975 .. 25.682964 about the field centre, centre 17.828979, which
    // 567 steps reach as 17.812832 (error -0.016148). The outline is the
    // square moved by that, so the rotated position lands at 50.
    const QList<Point2> alongX = {{44.187168f, 2.0f}, {42.187168f, 2.0f}, {42.187168f, 0.0f},
                                  {44.187168f, 0.0f}, {44.187168f, 2.0f}};
    // Same corner order as alongX, with the shift on y instead: 60 - 17.812832 = 42.187168. The
    // first corner is repeated to close the outline, hence five points.
    const QList<Point2> alongY = {{2.0f, 44.187168f}, {0.0f, 44.187168f}, {0.0f, 42.187168f},
                                  {2.0f, 42.187168f}, {2.0f, 44.187168f}};
    for (int axis : {0, 1}) {
        SCOPED_TRACE(axis);
        qDeleteAll(paths);
        paths.clear();
        segments.clear();
        planner.config.axis = axis;
        addSquare(axis == 0 ? 60.0f : 0.0f, axis == 0 ? 0.0f : 60.0f);
        ASSERT_TRUE(planFrameSegments(planner, paths, segments));
        ASSERT_EQ(segments.size(), 1);
        const RotaryFrameSegment &s = segments[0];
        EXPECT_NEAR(s.start, 9.975f, 1e-4f);
        EXPECT_NEAR(s.end, 25.682964f, 1e-4f);
        // 17.828979 / 0.0314159 = 567.51 steps, truncated to 567.
        EXPECT_EQ(s.targetSteps, 567);
        EXPECT_NEAR(s.error, -0.016148f, 1e-5f);
        expectOutline(s.outline, axis == 0 ? alongX : alongY);
        EXPECT_TRUE(s.shapes.isEmpty());
        EXPECT_TRUE(s.ownedShapes.isEmpty());
    }
}

TEST_F(RotaryFramePlanTest, SegmentsDoNotOverlapAndABandWithoutGeometryHasNoOutline)
{
    addSquare(60.0f, 0.0f);
    addSquare(100.0f, 0.0f); // 42.05 mm in all: three segments, the middle one empty
    ASSERT_TRUE(planFrameSegments(planner, paths, segments));
    ASSERT_EQ(segments.size(), 3);
    // Neighbouring targets differ by 5000 / 10 = 500 steps, one arc.
    const int32_t targets[] = {567, 1067, 1567};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(segments[k].targetSteps, targets[k]) << k;
        if (k > 0) {
            EXPECT_FLOAT_EQ(segments[k].start, segments[k - 1].end) << k;
        }
    }
    EXPECT_EQ(segments[0].outline.size(), 5);
    EXPECT_TRUE(segments[1].outline.isEmpty());
    // 1567 steps are 49.228756 mm: the square at 100 traces from 50.771244.
    ASSERT_EQ(segments[2].outline.size(), 5);
    // Point 1 is a left corner, as in alongX above.
    EXPECT_NEAR(segments[2].outline[1].x, 50.771244f, 1e-4f);
}

TEST_F(RotaryFramePlanTest, SegmentLengthIsTheLargerOfSplitAndArc)
{
    // A 10 mm square (10.05 mm grown).
    const struct
    {
        float diameter, split;
        // The count is the grown length over the segment length, rounded up: 10.05 / 3.1415927 =
        // 3.2 gives 4, and 10.05 / 9 = 1.12 gives 2.
        qsizetype count;
        float length;
    } cases[] = {
        {3.0f, 1.0f, 4, 3.1415927f},    // 3 arcs of 9.424778
        {50.0f, 5.0f, 1, 15.707964f},   // 10 arcs of 157.07964
        {50.0f, 20.0f, 1, 20.0f},       // the split wins
        {10.0f, 9.0f, 2, 9.0f},         // 4 arcs of 7.853982
    };
    addSquare(60.0f, 0.0f, 10.0f);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.diameter);
        segments.clear();
        planner.config.diameter = c.diameter;
        planner.config.splitSize = c.split;
        ASSERT_TRUE(planFrameSegments(planner, paths, segments));
        ASSERT_EQ(segments.size(), c.count);
        for (const RotaryFrameSegment &s : std::as_const(segments))
            EXPECT_NEAR(s.end - s.start, c.length, 1e-4f);
    }
}

TEST_F(RotaryFramePlanTest, NoPathsGiveNoSegments)
{
    EXPECT_FALSE(planFrameSegments(planner, paths, segments));
    EXPECT_TRUE(segments.isEmpty());
}

TEST_F(RotaryFramePlanTest, EmptySegmentsGoFromTheFirstOnButOneStays)
{
    // targetSteps serves as a label here, to tell which segments survive; a single outline point
    // is enough to count as filled.
    auto seg = [](bool filled, int32_t target) {
        RotaryFrameSegment s;
        s.targetSteps = target;
        if (filled)
            s.outline = {Point2(1.0f, 1.0f)};
        return s;
    };
    const struct
    {
        QList<RotaryFrameSegment> in;
        QList<int32_t> kept;
    } cases[] = {
        {{seg(false, 1), seg(true, 2), seg(false, 3)}, {2}},
        {{seg(true, 1), seg(false, 2), seg(true, 3)}, {1, 3}},
        {{seg(false, 1), seg(false, 2), seg(false, 3)}, {3}},
        {{seg(false, 1)}, {1}},
        {{}, {}},
    };
    // Taken by value because dropEmptySegments edits the list in place and the table is const.
    // With three empty segments the first two go and the last stays, so a non-empty list never
    // becomes empty.
    for (auto c : cases) {
        dropEmptySegments(c.in);
        QList<int32_t> kept;
        for (const RotaryFrameSegment &s : std::as_const(c.in))
            kept << s.targetSteps;
        EXPECT_EQ(kept, c.kept);
    }
}

// TearDown deletes what lands in paths while the unique_ptrs delete the sources, so the collected
// shapes have to be copies; handing out the sources themselves would free them twice.
TEST_F(RotaryFramePlanTest, FramePathsTakeEachSourceOnceAndOnlyThoseWithAnOutline)
{
    CutPlan plan;
    std::vector<std::unique_ptr<Shape>> sources;
    sources.push_back(squarePath(60.0f, 0.0f, 2.0f));
    sources.push_back(std::make_unique<GroupShape>()); // no outline of its own
    std::vector<std::unique_ptr<Shape>> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(squarePath(60.0f, 0.0f, 2.0f));
    // Two passes of the square and the empty group.
    plan.itemSource.insert(items[0].get(), sources[0].get());
    plan.itemSource.insert(items[1].get(), sources[0].get());
    plan.itemSource.insert(items[2].get(), sources[1].get());
    collectFramePaths(plan, paths);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0]->bounds(), sources[0]->bounds());
    // The map holds raw pointers, and plan, declared first, is destroyed after items and sources.
    // Clearing it here leaves no dangling entries in between.
    plan.itemSource.clear();
}

} // namespace
