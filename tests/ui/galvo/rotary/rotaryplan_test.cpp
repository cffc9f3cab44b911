#include "ui/galvo/rotary/rotaryplan.h"

#include "job/plan/cutplan.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

namespace {

// Field 100 mm wide, 50 mm roller or chuck (circumference 157.0796 mm),
// 5000 steps per rotation: one step is 0.0314 mm of surface.
class RotaryPlanTest : public ShapeTest
{
protected:
    void SetUp() override { planner.halfField = 50.0f; }
    void TearDown() override
    {
        planner.discardSlices();
        plan.clear();
        ShapeTest::TearDown();
    }

    // A closed square added to the plan, which owns it.
    PathShape *addSquare(float x, float y, float size, Shape *group = nullptr)
    {
        PathShape *p = squarePath(x, y, size).release();
        p->ownerGroup = group;
        plan.items.append(p);
        return p;
    }

    float bandRight(const RotarySlice &s) { return s.shapes.first()->bounds().right(); }

    CutPlan plan;
    RotaryPlanner planner;
};

TEST_F(RotaryPlanTest, WrapLengthIsWholeRotationsNearTwoToTheSeventeen)
{
    const struct
    {
        float steps;
        int32_t wrap;
    } cases[] = {
        {5000.0f, 130000},    // 26 rotations
        {5000.9f, 130000},    // the steps are truncated first
        {360.0f, 131040},     // 364 rotations
        {200000.0f, 200000},  // 0.655 rounds to one rotation
        {300000.0f, 300000},  // 0.437 rounds to none: one rotation
        {0.5f, 131072},       // below one step: one step per rotation
    };
    for (const auto &c : cases)
        EXPECT_EQ(rotaryWrapSteps(c.steps), c.wrap) << c.steps;
}

TEST_F(RotaryPlanTest, SliceTargetTruncatesReversesOffsetsAndFolds)
{
    // Band 9.975 .. 15.075: centre 12.525 is 398.68 steps, truncated to 398,
    // which lands at 12.50354 mm.
    const struct
    {
        float start, end;
        bool reverse;
        int32_t origin;
        int32_t target;
    } cases[] = {
        {9.975f, 15.075f, false, 0, 398},
        {-15.075f, -9.975f, false, 0, -398}, // toward zero, not down
        {-15.075f, -9.975f, true, 0, 398},
        {9.975f, 15.075f, true, 1000, 602},   // reversed: below the origin
        {9.975f, 15.075f, false, 129900, 298}, // 130298 folds by one wrap
        {9.975f, 15.075f, true, -129900, -298},
        {9.975f, 15.075f, false, 260100, 498}, // two wraps
        {9.975f, 15.075f, false, 129602, 0},   // exactly one wrap folds
    };
    planner.updateSplit();
    ASSERT_EQ(planner.wrapSteps, 130000);
    for (const auto &c : cases) {
        planner.config.reverseDirection = c.reverse;
        planner.originSteps = c.origin;
        RotarySlice s;
        s.start = c.start;
        s.end = c.end;
        planner.setSliceTarget(s);
        EXPECT_EQ(s.targetSteps, c.target) << c.start << " " << c.reverse << " " << c.origin;
        const float sign = c.start < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(s.center, sign * 12.525f, 1e-4f);
        // Position and error come before reversal and the origin.
        EXPECT_NEAR(s.position, sign * 12.50354f, 1e-4f);
        EXPECT_NEAR(s.error, sign * -0.02146f, 1e-4f);
    }
}

TEST_F(RotaryPlanTest, ShortDesignGivesOneBandFromTheDesignStart)
{
    addSquare(60.0f, 0.0f, 2.0f);
    planner.planSlices(plan);
    EXPECT_NEAR(planner.circumference, 157.07964f, 1e-4f);
    EXPECT_FLOAT_EQ(planner.effectiveSplit, 5.0f);
    EXPECT_NEAR(planner.designStart, 59.975f, 1e-5f);
    EXPECT_NEAR(planner.designLength, 2.05f, 1e-5f);
    EXPECT_NEAR(planner.designCenter, 61.0f, 1e-5f);
    ASSERT_EQ(planner.slices.size(), 1);
    const RotarySlice &s = planner.slices.first();
    EXPECT_NEAR(s.start, 9.975f, 1e-5f); // relative to the field centre
    EXPECT_NEAR(s.end - s.start, 5.1f, 1e-5f);
    EXPECT_EQ(s.targetSteps, 398);
    // The square lies wholly in the band: one owned clone of it.
    ASSERT_EQ(s.shapes.size(), 1);
    EXPECT_EQ(s.ownedShapes, s.shapes);
    EXPECT_NE(s.shapes.first(), plan.items.first());
}

TEST_F(RotaryPlanTest, SplitBelowOneStepIsRaisedToTheStep)
{
    planner.config.stepsPerUnit = 200.0f; // 0.7854 mm per step
    planner.config.splitSize = 0.01f;
    addSquare(60.0f, 0.0f, 2.0f);
    planner.planSlices(plan);
    EXPECT_NEAR(planner.effectiveSplit, 0.78539819f, 1e-6f);
    EXPECT_EQ(planner.slices.size(), 3); // ceil(2.05 / 0.7854)
}

TEST_F(RotaryPlanTest, BandsAreShiftedByTheRotationErrorAndEmptyOnesDropped)
{
    // Ten steps per rotation: one step is 15.708 mm, so band 0 (centre
    // 7.879) lands at step 0 with an error of -7.879, and its clip ends at
    // 15.783 + 50 - 7.879 = 57.904 instead of 65.783.
    planner.config.stepsPerUnit = 10.0f;
    addSquare(50.0f, 0.0f, 50.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 4); // ceil(50.05 / 15.708)
    EXPECT_NEAR(planner.slices.at(0).error, -7.87898f, 1e-4f);
    EXPECT_NEAR(bandRight(planner.slices.at(0)), 57.90398f, 1e-3f);

    // Two squares 17 mm apart: the two bands between them hold nothing.
    planner.config.stepsPerUnit = 5000.0f;
    qDeleteAll(plan.items);
    plan.items.clear();
    addSquare(52.0f, 0.0f, 1.0f);
    addSquare(70.0f, 0.0f, 1.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 2); // of ceil(19.05 / 5) = 4
    EXPECT_NEAR(planner.slices.at(0).start, 1.975f, 1e-4f);
    EXPECT_NEAR(planner.slices.at(1).start, 16.975f, 1e-4f);
}

TEST_F(RotaryPlanTest, OuterBandsKeepTheDesignEndsWhenTheShiftPassesTheMargin)
{
    // A square from 40 to 42: one band from -10.025 to -4.925, centre
    // -7.475 = -237.94 steps, truncated to -237, which lands 0.0294 mm
    // further on. Shifted by that, the band would begin at 40.0044 and the
    // square's left edge at 40 would be marked nowhere.
    addSquare(40.0f, 0.0f, 2.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 1);
    const RotarySlice &s = planner.slices.first();
    EXPECT_NEAR(s.error, 0.029426f, 1e-5f);
    ASSERT_EQ(s.shapes.size(), 1);
    const Rect2 b = s.shapes.first()->bounds();
    EXPECT_FLOAT_EQ(b.x, 40.0f);
    EXPECT_FLOAT_EQ(b.width, 2.0f);
    EXPECT_EQ(static_cast<PathShape *>(s.shapes.first())->prims.size(), 4); // the left edge too
}

TEST_F(RotaryPlanTest, BandsWithoutOverlapLeaveNoGapWhereTheirShiftsDiffer)
{
    // No overlap, design 39.975 to 64.025: five bands from -10.025 by 5.
    // Band 3 (centre 7.475, 237 steps, error -0.029423) ends at 59.945576;
    // band 4 (centre 12.475, 397 steps, error -0.002875) would begin at
    // 59.972122. The small square's left edge at 59.96 lies between them.
    planner.config.splitOverlap = 0.0f;
    addSquare(40.0f, 0.0f, 24.0f);
    PathShape *small = addSquare(59.96f, 30.0f, 1.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 5);
    float left = 1000.0f;
    for (const RotarySlice &s : std::as_const(planner.slices))
        for (Shape *piece : s.shapes)
            if (piece->bounds().y >= 29.0f)
                left = std::min(left, piece->bounds().x);
    EXPECT_FLOAT_EQ(left, small->bounds().x); // its left edge is marked
}

TEST_F(RotaryPlanTest, BandsFollowTheYAxisWhenYIsWrapped)
{
    planner.config.axis = 1;
    addSquare(0.0f, 60.0f, 2.0f);
    addSquare(200.0f, 60.0f, 2.0f); // far along X, same band along Y
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 1);
    EXPECT_NEAR(planner.slices.first().start, 9.975f, 1e-5f);
    EXPECT_EQ(planner.slices.first().shapes.size(), 2);
}

TEST_F(RotaryPlanTest, NoPathShapesGiveNoSlices)
{
    planner.planSlices(plan);
    EXPECT_TRUE(planner.slices.isEmpty());
    auto *group = new GroupShape; // not a path: no design extent
    plan.items.append(group);
    planner.planSlices(plan);
    EXPECT_TRUE(planner.slices.isEmpty());
}

TEST_F(RotaryPlanTest, TwoPassesOfOneWholeShapeMergeIntoOneSlice)
{
    planner.config.splitByShape = true;
    PathShape *a = addSquare(60.0f, 0.0f, 2.0f);
    PathShape *b = addSquare(60.0f, 0.0f, 2.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 1);
    const RotarySlice &s = planner.slices.first();
    EXPECT_EQ(s.shapes, (QList<Shape *>{a, b})); // taken whole, in cut order
    EXPECT_TRUE(s.ownedShapes.isEmpty());
    EXPECT_FLOAT_EQ(s.start, 10.0f);
    EXPECT_FLOAT_EQ(s.end, 12.0f);
}

TEST_F(RotaryPlanTest, WholeShapeLongerThanTheMaximumIsSplitIntoPieces)
{
    planner.config.splitByShape = true;
    planner.config.runWholeSlice = true; // unsorted: pieces as inserted
    // One path of two squares 20 mm apart: bounds 10 .. 31, 21 mm long.
    PathShape *p = squarePath(60.0f, 0.0f, 1.0f).release();
    const int n = int(p->verts.size());
    for (const Point2 &q : {Point2(80.0f, 0.0f), Point2(81.0f, 0.0f), Point2(81.0f, 1.0f),
                            Point2(80.0f, 1.0f)})
        p->verts.append(Vert(q.x, q.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, n + i, n + (i + 1) % 4));
    plan.items.append(p);
    // Exactly the maximum is run whole, alone.
    PathShape *exact = addSquare(150.0f, 0.0f, 20.0f);

    planner.planSlices(plan);
    // ceil(21 / 5) = 5 pieces of 4.2 mm, each 0.05 mm wider on both sides,
    // inserted last piece first, the empty middle ones kept.
    ASSERT_EQ(planner.slices.size(), 6);
    for (int k = 0; k < 5; ++k) {
        const RotarySlice &s = planner.slices.at(4 - k);
        EXPECT_NEAR(s.start, 10.0f + 4.2f * k - 0.05f, 1e-4f) << k;
        EXPECT_NEAR(s.end, 10.0f + 4.2f * (k + 1) + 0.05f, 1e-4f) << k;
        EXPECT_EQ(s.shapes.size(), (k == 0 || k == 4) ? 1 : 0) << k;
        EXPECT_EQ(s.ownedShapes, s.shapes);
    }
    EXPECT_EQ(planner.slices.at(5).shapes, QList<Shape *>{exact});
    EXPECT_FLOAT_EQ(planner.slices.at(5).start, 100.0f);
    EXPECT_FLOAT_EQ(planner.slices.at(5).end, 120.0f);

    // In shape order the same pieces are sorted by centre.
    planner.config.runWholeSlice = false;
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 6);
    for (int i = 0; i + 1 < planner.slices.size(); ++i)
        EXPECT_LT(planner.slices.at(i).center, planner.slices.at(i + 1).center);
}

TEST_F(RotaryPlanTest, LastPieceWithoutOverlapKeepsTheShapesFarEdge)
{
    // A 21 mm square cut into five pieces with no overlap: the last piece
    // ends exactly on the square's right edge at 81, which a band open at
    // its end would leave out.
    planner.config.splitByShape = true;
    planner.config.splitOverlap = 0.0f;
    addSquare(60.0f, 0.0f, 21.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 5);
    const RotarySlice &last = planner.slices.last();
    EXPECT_FLOAT_EQ(last.end, 31.0f);
    ASSERT_EQ(last.shapes.size(), 1);
    EXPECT_FLOAT_EQ(last.shapes.first()->bounds().right(), 81.0f);
    EXPECT_EQ(static_cast<PathShape *>(last.shapes.first())->prims.size(), 3); // bottom, right, top
}

TEST_F(RotaryPlanTest, ShapesInsideALongShapesPieceRunWithIt)
{
    planner.config.splitByShape = true;
    addSquare(60.0f, 0.0f, 21.0f);      // split: first piece 9.95 .. 14.25
    PathShape *small = addSquare(61.0f, 5.0f, 2.0f); // 11 .. 13: inside it
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 5);
    const RotarySlice &first = planner.slices.first();
    EXPECT_NEAR(first.start, 9.95f, 1e-4f);
    ASSERT_EQ(first.shapes.size(), 2);
    EXPECT_EQ(first.shapes.at(1), small);
    EXPECT_EQ(first.ownedShapes.size(), 1); // the piece's copy only
}

TEST_F(RotaryPlanTest, SlicesLandingOnTheSameStepMerge)
{
    // Five steps per rotation (31.4 mm each): centres 10.5 and 12.0 both
    // truncate to step 0, so the rotary would not turn between them.
    planner.config.splitByShape = true;
    planner.config.stepsPerUnit = 5.0f;
    PathShape *a = addSquare(60.0f, 0.0f, 1.0f);
    PathShape *b = addSquare(61.5f, 0.0f, 1.0f);
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 1);
    EXPECT_EQ(planner.slices.first().shapes, (QList<Shape *>{a, b}));
    EXPECT_FLOAT_EQ(planner.slices.first().center, 10.5f);

    // At 5000 steps they are 47 steps apart and stay two slices.
    planner.config.stepsPerUnit = 5000.0f;
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 2);
    EXPECT_EQ(planner.slices.at(0).targetSteps, 334);
    EXPECT_EQ(planner.slices.at(1).targetSteps, 381);
}

TEST_F(RotaryPlanTest, ShapeOrderPlansOncePerOutermostGroup)
{
    // Two design groups in cut order, each across the same two bands; the
    // first group's item sits in a child group of its top group.
    GroupShape top1, child, top2;
    child.parent = &top1;
    addSquare(56.0f, 0.0f, 8.0f, &child);
    addSquare(57.0f, 2.0f, 6.0f, &top1);
    addSquare(56.0f, 20.0f, 8.0f, &top2);

    planner.planSlices(plan);
    // Bands 5.975 .. 11.075 and 10.975 .. 16.075 for each group: the rotary
    // turns back between the groups.
    ASSERT_EQ(planner.slices.size(), 4);
    QList<int32_t> targets;
    for (const RotarySlice &s : planner.slices)
        targets.append(s.targetSteps);
    EXPECT_EQ(targets, (QList<int32_t>{271, 430, 271, 430}));
    EXPECT_EQ(planner.slices.at(0).shapes.size(), 2); // both items of group 1
    EXPECT_EQ(planner.slices.at(2).shapes.size(), 1);

    // In each slice all shapes: one pass over the bands.
    planner.config.runWholeSlice = true;
    planner.planSlices(plan);
    ASSERT_EQ(planner.slices.size(), 2);
    EXPECT_EQ(planner.slices.at(0).shapes.size(), 3);
    EXPECT_EQ(planner.slices.at(1).shapes.size(), 3);
    child.parent = nullptr;
}

} // namespace
