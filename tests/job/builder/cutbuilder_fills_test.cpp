/*
 * Checks how groupFills merges the fill paths of one pass so that holes are scanned together with
 * their outlines. prepare() brings a plan to the required state: shapes added, path tree built
 * over the items, passes split. groupFills then rewrites the shape list of each pass record
 * according to scanOpt: 0 merges nested paths, 1 merges per top-level group and 2 merges
 * everything. The tests measure merging by counting primitives, as every square brings four.
 */
#include "job/builder/cutbuilder.h"

#include "job/plan/cutplan.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

namespace {

// The section as stage 9.7 finds it: items flattened, the first tree over
// them, the pass split done.
class FillGroupingTest : public JobTest
{
protected:
    void TearDown() override
    {
        // The squares go before the base fixture is torn down, while the layers they point to are
        // still set up.
        owned.clear();
        JobTest::TearDown();
    }
    PathShape *square(float x, float y, float size, CutSetting *layer)
    {
        owned.push_back(squarePath(x, y, size));
        owned.back()->layer = layer;
        return owned.back().get();
    }
    // The order is fixed: addShape creates the items and layer copies, the tree is built over
    // those items, and splitPasses needs both.
    void prepare(CutPlan &plan, const QList<Shape *> &shapes, PathTree &tree)
    {
        for (Shape *s : shapes)
            CutBuilder::addShape(plan, s, Matrix2::identity);
        for (CutSetting *copy : std::as_const(plan.layers))
            copy->needsInnerOuter = true;
        tree.logTiming = false;
        tree.build(plan.items, plan.hasOption(CutPlanOption::OrderByLayer), true, false, nullptr, 0, 0);
        CutBuilder::splitPasses(plan, tree);
    }
    // Finds the record by layer priority, which the tests set to 0 and 1, and gives null when
    // there is none.
    static LayerPass *recordOf(CutPlan &plan, int priority)
    {
        for (LayerPass *r : std::as_const(plan.passRecords))
            if (r->layer->priority == priority)
                return r;
        return nullptr;
    }
    // The cast is unchecked, so this must only be given paths, never the group of the flood case.
    static qsizetype primCount(const Shape *s) { return static_cast<const PathShape *>(s)->prims.size(); }

    std::vector<PathPtr> owned;
};

TEST_F(FillGroupingTest, HolesJoinTheirOutline)
{
    // Three nested squares of 30, 20 and 10 mm. Merged into one they have 3 x 4 = 12 primitives;
    // with flood fill the outer two give 8 and the island keeps its 4.
    struct Case
    {
        const char *name;
        bool flood;
        QList<qsizetype> prims; // per remaining path, in list order
    } cases[] = {
        // Individual: every nested path ends in its outermost outline.
        {"individual", false, {12}},
        // Flood fill: the hole (depth 1) joins, the island (depth 2) stays.
        {"flood", true, {8, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *scan = makeLayer({CutType_Fill});
        scan->subLayer(0).scanOpt = 0;
        scan->subLayer(0).floodFill = c.flood;
        // Taken per case, because owned keeps the squares of the earlier case alive.
        const int liveBefore = Shape::liveShapeCount;
        CutPlan plan;
        PathTree tree;
        prepare(plan, {square(0, 0, 30, scan), square(5, 5, 20, scan), square(10, 10, 10, scan)}, tree);
        const qsizetype nodesBefore = tree.nodes.size();
        QSet<Shape *> flood;
        CutBuilder::groupFills(plan, tree, flood);
        QList<qsizetype> prims;
        for (Shape *s : recordOf(plan, 0)->shapes)
            prims.append(primCount(s));
        EXPECT_EQ(prims, c.prims);
        EXPECT_EQ(tree.nodes.size(), nodesBefore); // the builder's tree stays
        EXPECT_TRUE(flood.isEmpty());
        // Three source squares plus the remaining paths: 4 live shapes for the individual case, 5
        // for flood. A higher count would mean that merged paths were not deleted.
        EXPECT_EQ(Shape::liveShapeCount - liveBefore, 3 + c.prims.size());
    }
}

TEST_F(FillGroupingTest, InnerPathsOfOtherLayersStaySeparate)
{
    CutSetting *scan = makeLayer({CutType_Fill}, 0, 0);
    scan->subLayer(0).scanOpt = 0;
    CutSetting *cut = makeLayer({CutType_Line}, 1, 1);
    CutPlan plan;
    PathTree tree;
    // The small cut square lies inside the hole of the fill. It must not join, so the fill ends
    // with 8 primitives and not 12.
    prepare(plan, {square(0, 0, 30, scan), square(5, 5, 20, scan), square(10, 10, 2, cut)}, tree);
    QSet<Shape *> flood;
    CutBuilder::groupFills(plan, tree, flood);
    ASSERT_EQ(recordOf(plan, 0)->shapes.size(), 1);
    EXPECT_EQ(primCount(recordOf(plan, 0)->shapes.first()), 8);
    // The cut layer is not a fill layer and keeps its path.
    ASSERT_EQ(recordOf(plan, 1)->shapes.size(), 1);
    EXPECT_EQ(primCount(recordOf(plan, 1)->shapes.first()), 4);
}

TEST_F(FillGroupingTest, MergeAllGivesOnePathOrOneFloodGroup)
{
    for (bool floodOn : {false, true}) {
        SCOPED_TRACE(floodOn ? "flood" : "merge");
        CutSetting *scan = makeLayer({CutType_Fill});
        scan->subLayer(0).scanOpt = 2;
        scan->subLayer(0).floodFill = floodOn;
        CutPlan plan;
        PathTree tree;
        // Placed first in the list but furthest right, so that list order and order by position
        // differ.
        PathShape *a = square(50, 0, 2, scan);
        prepare(plan, {a, square(0, 0, 2, scan), square(20, 0, 2, scan)}, tree);
        Shape *firstItem = recordOf(plan, 0)->shapes.first();
        QSet<Shape *> flood;
        CutBuilder::groupFills(plan, tree, flood);
        LayerPass *r = recordOf(plan, 0);
        ASSERT_EQ(r->shapes.size(), 1);
        if (!floodOn) {
            // The first path takes in the others and stays the same object, so pointers to it
            // remain valid.
            EXPECT_EQ(r->shapes.first(), firstItem);
            EXPECT_EQ(primCount(firstItem), 12);
            continue;
        }
        auto *g = static_cast<GroupShape *>(r->shapes.first());
        ASSERT_EQ(g->type(), ShapeType::Group);
        // Only the merge-all flood case yields a group, and the set is how the caller learns which
        // groups are flood groups.
        EXPECT_TRUE(flood.contains(g));
        EXPECT_EQ(g->layer, firstItem->layer);
        EXPECT_EQ(g->childCount(), 3);
        EXPECT_EQ(g->firstChild(), firstItem);
        // The builder orders the members from the lower left corner.
        g->orderChildrenByProximity(-1.0f, -1.0f);
        // The square at x = 0 now leads, instead of the one at x = 50 that headed the list.
        EXPECT_EQ(g->firstChild()->bounds().x, 0.0f);
        // As the order graph's rebuild does: the group now owns its members.
        plan.items = r->shapes;
    }
}

TEST_F(FillGroupingTest, ByGroupCollectsPerTopLevelGroup)
{
    CutSetting *scan = makeLayer({CutType_Fill});
    scan->subLayer(0).scanOpt = 1;
    // The shapes only point to these groups through ownerGroup and are not their children, so the
    // groups may live on the stack.
    GroupShape top1, top2;
    auto *inner = new GroupShape;
    top1.addChild(inner, true);
    CutPlan plan;
    PathTree tree;
    prepare(plan, {square(0, 0, 2, scan), square(10, 0, 2, scan), square(20, 0, 2, scan),
                   square(30, 0, 2, scan)},
            tree);
    // Held by reference, so the checks after groupFills see the rewritten list.
    QList<Shape *> &list = recordOf(plan, 0)->shapes;
    ASSERT_EQ(list.size(), 4);
    list[0]->ownerGroup = inner; // its root is top1
    list[1]->ownerGroup = &top2;
    list[2]->ownerGroup = &top1;
    Shape *loose = list[3];
    QSet<Shape *> flood;
    CutBuilder::groupFills(plan, tree, flood);
    // Paths 0 and 2 share the root top1 and merge to 8 primitives; the one of top2 stays alone,
    // and the one without a group is left as it was.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(primCount(list[0]), 8);
    EXPECT_EQ(primCount(list[1]), 4);
    EXPECT_EQ(list[2], loose);
}

TEST_F(FillGroupingTest, HoleWithoutOutlineOnThePassStaysWhole)
{
    // With layer order on, the stored depth makes the inner path a hole of
    // an outline on another layer, which this pass has no path for.
    CutSetting *scan = makeLayer({CutType_Fill}, 0, 0);
    scan->subLayer(0).floodFill = true;
    scan->subLayer(0).scanOpt = 0;
    CutSetting *cut = makeLayer({CutType_Line}, 1, 1);
    CutPlan plan;
    plan.setOption(CutPlanOption::OrderByLayer, true);
    PathTree tree;
    for (Shape *s : {static_cast<Shape *>(square(0, 0, 30, cut)), static_cast<Shape *>(square(5, 5, 10, scan))})
        CutBuilder::addShape(plan, s, Matrix2::identity);
    for (CutSetting *copy : std::as_const(plan.layers))
        copy->needsInnerOuter = true;
    tree.logTiming = false;
    // Built without the layer split although the option is set, so that nesting is found across
    // layers.
    tree.build(plan.items, false, true, false, nullptr, 0, 0);
    CutBuilder::splitPasses(plan, tree);
    // Confirms the setup: unless the fill square is a hole at depth 1, the test would prove
    // nothing.
    ASSERT_EQ(tree.nodeByShape.value(plan.items.at(1))->depth, 1);
    QSet<Shape *> flood;
    CutBuilder::groupFills(plan, tree, flood);
    ASSERT_EQ(recordOf(plan, 0)->shapes.size(), 1);
    EXPECT_EQ(primCount(recordOf(plan, 0)->shapes.first()), 4);
    EXPECT_EQ(primCount(recordOf(plan, 1)->shapes.first()), 4);
}

} // namespace
