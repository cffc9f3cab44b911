/*
 * Exercises the CutPlan container: the bounds of its items, its option bits and the release of
 * what it owns. Paths are handed over as released raw pointers, so the plan has to free them,
 * through clear() or when it is destroyed.
 */
#include "job/plan/cutplan.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

namespace {

class CutPlanTest : public JobTest
{
};

} // namespace

TEST_F(CutPlanTest, BoundsOfItems)
{
    CutPlan plan;
    EXPECT_EQ(plan.bounds(), Rect2(0, 0, 0, 0));
    plan.items.append(squarePath(2, 3, 10).release());
    EXPECT_EQ(plan.bounds(), plan.items.first()->bounds());
    // A null entry must not disturb the bounds.
    plan.items.append(nullptr);
    plan.items.append(squarePath(20, -5, 1).release());
    // x runs from 2 to 21 and y from -5 to 13, hence 19 by 18.
    EXPECT_EQ(plan.bounds(), Rect2(2, -5, 19, 18));
}

TEST_F(CutPlanTest, OptionsSetAndClearOnlyTheirBits)
{
    CutPlan plan;
    plan.setOption(CutPlanOption::OptimizeOrder | CutPlanOption::RemoveOverlaps, true);
    plan.setOption(CutPlanOption::ForPreview, true);
    plan.setOption(CutPlanOption::RemoveOverlaps, false);
    EXPECT_EQ(plan.options, 1u | 1024u);
    // One matching bit is enough: InnerToOuter was not set, ForPreview was.
    EXPECT_TRUE(plan.hasOption(CutPlanOption::InnerToOuter | CutPlanOption::ForPreview));
    EXPECT_FALSE(plan.hasOption(CutPlanOption::OrderByLayer));
}

TEST_F(CutPlanTest, ClearFreesEachOwnedThingOnceAndKeepsTheRest)
{
    CutPlan plan;
    plan.options = CutPlanOption::OrderByLayer;
    plan.position = Point2(4, 5);
    PathShape *a = squarePath(0, 0, 1).release();
    PathShape *b = squarePath(0, 0, 1).release();
    PathShape *c = squarePath(0, 0, 1).release();
    plan.orderedItems = {nullptr, a, nullptr};
    plan.sectionOutput = {b};
    plan.items = {c};
    plan.temporaries.append(squarePath(0, 0, 1).release());
    // Both variants are filed under c, so the map keeps one record with two entries.
    plan.addRepeatVariant(c, nullptr, squarePath(0, 0, 1).release());
    plan.addRepeatVariant(c, nullptr, squarePath(0, 0, 1).release());
    ASSERT_EQ(plan.repeatVariants.size(), 1);
    EXPECT_EQ(plan.repeatVariants.value(c)->variants.size(), 2);
    auto *copy = new CutSetting;
    plan.layers.append(copy);
    // The index, the pass and the map below refer to the same setting as layers does, yet it may
    // be freed once.
    plan.layerIndex[0][0] = copy;
    auto *pass = new LayerPass;
    pass->layer = copy;
    pass->shapes = {c};
    plan.passRecords.append(pass);
    plan.passRecordByLayer.insert(copy, pass);
    plan.itemSource.insert(c, a);
    plan.messages.append(QStringLiteral("note"));

    plan.clear();
    EXPECT_TRUE(plan.items.isEmpty() && plan.orderedItems.isEmpty() && plan.sectionOutput.isEmpty());
    EXPECT_TRUE(plan.temporaries.isEmpty() && plan.repeatVariants.isEmpty());
    EXPECT_TRUE(plan.layers.isEmpty() && plan.layerIndex.isEmpty());
    EXPECT_TRUE(plan.passRecords.isEmpty() && plan.passRecordByLayer.isEmpty());
    EXPECT_TRUE(plan.itemSource.isEmpty() && plan.messages.isEmpty());
    // Options and position are settings and survive clear().
    EXPECT_EQ(plan.options, CutPlanOption::OrderByLayer);
    EXPECT_EQ(plan.position, Point2(4, 5));
    // A second call finds nothing left to free.
    plan.clear();
}
