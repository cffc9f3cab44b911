/*
 * Checks how CutBuilder turns a list of shapes into a CutPlan, both through a whole build and
 * through single stages: addShape, splitPasses and the two functions that configure an ordering.
 * State that exists only in the middle of a build is reached through the fake progress dialog: a
 * callback runs when a stage label is announced, and a chosen label can report Cancel after a
 * number of checks. Document, device and dialog settings steer the build, so each test sets them
 * before calling it. The input shapes stay with the test, while the items and layer copies belong
 * to the plan and go with it.
 */
#include "job/builder/cutbuilder.h"

#include "job/order/cutoptimizer.h"
#include "job/plan/cutplan.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <QCoreApplication>
#include <QFontDatabase>

#include <utility>

namespace {

// These must equal the texts the build hands to the dialog, character for character. With a
// differing text a snapshot callback would not run and a cancel would not trigger.
const QString kInnerOuter = QStringLiteral("Computing Inner/Outer shapes...");
const QString kRaster = QStringLiteral("Rasterizing vectors / images...");
const QString kOptimize = QStringLiteral("Optimizing cut plan...");

// half is half of the side, so rectAt(20, 0, 5, layer) is 10 wide and 10 high. The position lives
// in the transform alone. The caller owns the returned pointer until it passes it on, for example
// to a group.
RectShape *rectAt(float x, float y, float half, CutSetting *layer)
{
    auto *r = new RectShape;
    r->halfWidth = half;
    r->halfHeight = half;
    r->setTransform(Matrix2::fromTranslation(Point2(x, y)));
    r->layer = layer;
    return r;
}

// Gives up the unique pointer so that the result can be handed to a group as a child or used as an
// array source. A caller that does neither has to delete it.
PathShape *square(float x, float y, float size, CutSetting *layer)
{
    PathShape *p = squarePath(x, y, size).release();
    p->layer = layer;
    return p;
}

// Whether the graph says key waits for before.
bool waitsFor(const CutOrderGraph &g, const void *key, const void *before)
{
    // A key without a node gives false, so an expected false also holds when one of the two is not
    // in the graph at all. Only direct prerequisites are looked at: a chain through a third node
    // does not count.
    const CutOrderNode *n = g.find(key);
    const CutOrderNode *p = g.find(before);
    // The cast is there only to match the container's element type; the node is compared by
    // address and not changed.
    return n && p && n->prerequisites.contains(const_cast<CutOrderNode *>(p));
}

// Fixes the origin at (0, 0) and passes the fixture's device, so a test names only its plan, its
// shapes and, where it matters, a transform.
class CutBuilderTest : public JobTest
{
protected:
    void build(CutPlan &plan, const QList<Shape *> &shapes,
               const Matrix2 &transform = Matrix2::identity)
    {
        CutBuilder::build(plan, shapes, Point2(0, 0), &device, transform);
    }
    // The graph as the section left it, before the ordering walks it.
    std::function<void(const QString &)> snapshotAt(const QString &label, CutPlan &plan,
                                                    std::function<void(CutPlan &)> check)
    {
        // The plan is captured by reference and must still exist whenever the dialog calls back;
        // label and check are copied. The check runs each time the label is announced, which may
        // be more than once in a build.
        return [&plan, label, check](const QString &l) {
            if (l == label)
                check(plan);
        };
    }
};

} // namespace

// Three shapes on three cut passes make 3 x 3 = 9 items. The graph is examined when rasterising is
// announced, because the pass records it is compared with are gone once the build returns.
TEST_F(CutBuilderTest, GroupOnThreeCutPassesGivesNineItemsInPassOrder)
{
    CutSetting *layer = makeLayer({CutType_Line, CutType_Line, CutType_Line});
    auto *group = new GroupShape;
    for (int i = 0; i < 3; ++i)
        group->addChild(rectAt(float(i) * 20, 0, 5, layer), true);
    // Zero turns the OrderByLayer option on during the build; -1 would turn it off.
    document.optimizeSettings.byLayer = 0;

    CutPlan plan;
    // A failed ASSERT inside the callback leaves only the callback, and a callback that is not
    // called fails nothing. The flag proves that the checks really ran.
    bool checked = false;
    dialog.onLabel = snapshotAt(kRaster, plan, [&](CutPlan &p) {
        checked = true;
        ASSERT_EQ(p.passRecords.size(), 3);
        ASSERT_EQ(p.items.size(), 9);
        const CutSetting *pass[3];
        for (int k = 0; k < 3; ++k) {
            pass[k] = p.passRecords.at(k)->layer;
            EXPECT_EQ(pass[k]->sourceSubLayer, k);
            EXPECT_EQ(p.passRecords.at(k)->shapes.size(), 3);
            EXPECT_EQ(p.passRecords.at(k)->isLastPass, k == 2);
        }
        EXPECT_TRUE(waitsFor(p.orderGraph, pass[1], pass[0]));
        EXPECT_TRUE(waitsFor(p.orderGraph, pass[2], pass[1]));
        // Pass 2 reaches pass 0 only through pass 1, so the graph holds no direct edge between the
        // two.
        EXPECT_FALSE(waitsFor(p.orderGraph, pass[2], pass[0]));
        for (int k = 0; k < 3; ++k) {
            for (Shape *s : p.passRecords.at(k)->shapes) {
                // A layer copy acts as a gate: it waits for the items of its own pass, and each
                // item of the next pass waits for it. The chain runs from the items of pass 0 to
                // pass 0, then to the items of pass 1, and so on.
                EXPECT_TRUE(waitsFor(p.orderGraph, pass[k], s));
                if (k > 0) {
                    EXPECT_TRUE(waitsFor(p.orderGraph, s, pass[k - 1]));
                }
            }
        }
    });
    build(plan, {group});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(plan.aborted);

    ASSERT_EQ(plan.items.size(), 9);
    QSet<const CutSetting *> copies;
    // Integer division gives the expected pass: items 0 to 2 belong to pass 0, items 3 to 5 to
    // pass 1 and items 6 to 8 to pass 2.
    for (int i = 0; i < 9; ++i) {
        Shape *item = plan.items.at(i);
        EXPECT_EQ(item->ownerGroup, group);
        ASSERT_EQ(item->layer->subLayerCount(), 1);
        // The graph lets no item of a pass start before the pass before it.
        EXPECT_EQ(item->layer->sourceSubLayer, i / 3) << i;
        copies.insert(item->layer);
    }
    // The items of one pass share a single layer copy, so nine items lead to only three distinct
    // layers.
    EXPECT_EQ(copies.size(), 3);
    EXPECT_EQ(plan.layers.size(), 3);
    for (const CutSetting *c : std::as_const(plan.layers))
        EXPECT_EQ(c->subLayerCount(), 1);
    // These three lists are working state of the build and have to be empty when it has finished.
    EXPECT_TRUE(plan.temporaries.isEmpty());
    EXPECT_TRUE(plan.sectionOutput.isEmpty());
    EXPECT_TRUE(plan.passRecords.isEmpty());
    delete group;
}

// Calls addShape and splitPasses directly instead of build, so the pass records are still there to
// be inspected afterwards.
TEST_F(CutBuilderTest, PassSplitSkipsDisabledAndUnusableSubLayers)
{
    // Cut on, Cut off, Scan on: a closed path is cut on passes 0 and 2.
    CutSetting *mixed = makeLayer({CutType_Line, CutType_Line, CutType_Fill}, 0, 0);
    mixed->subLayer(1).suboutput = false;
    // Scan, Cut: an open path cannot be filled and is cut once, on a copy of
    // the Cut pass, never as a fill.
    CutSetting *scanFirst = makeLayer({CutType_Fill, CutType_Line}, 1, 1);
    // Scan only: nothing usable for an open path.
    CutSetting *scanOnly = makeLayer({CutType_Fill}, 2, 2);

    PathPtr closed = squarePath(0, 0, 10);
    closed->layer = mixed;
    PathPtr open = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    open->layer = scanFirst;
    PathPtr lost = polyPath({{0, 0}, {5, 5}}, false);
    lost->layer = scanOnly;

    CutPlan plan;
    for (Shape *s : {static_cast<Shape *>(closed.get()), static_cast<Shape *>(open.get()),
                     static_cast<Shape *>(lost.get())})
        CutBuilder::addShape(plan, s, Matrix2::identity);
    ASSERT_EQ(plan.items.size(), 3);
    PathTree tree;
    CutBuilder::splitPasses(plan, tree);

    // An item without a usable pass is set to null in its slot and not removed, so the other items
    // keep their indexes. Code that walks the list after the split has to expect null entries.
    EXPECT_EQ(plan.items.at(2), nullptr);
    ASSERT_EQ(plan.passRecords.size(), 3);
    const LayerPass *p0 = plan.passRecords.at(0);
    // Records exist only for passes that are used. Sub-layer 1 is switched off and gets none, so
    // the record at index 1 stands for sub-layer 2.
    const LayerPass *p2 = plan.passRecords.at(1);
    const LayerPass *cutOfScanFirst = plan.passRecords.at(2);

    Shape *item = plan.items.at(0);
    // The first usable pass takes over the item itself; a further pass works on a clone of it.
    EXPECT_EQ(p0->shapes, QList<Shape *>{item});
    EXPECT_EQ(p0->layer->sourceSubLayer, 0);
    EXPECT_FALSE(p0->isLastPass);
    ASSERT_EQ(p2->shapes.size(), 1);
    Shape *clone = p2->shapes.first();
    EXPECT_NE(clone, item);
    EXPECT_EQ(p2->layer->sourceSubLayer, 2);
    EXPECT_EQ(p2->layer->subLayerCount(), 1);
    EXPECT_EQ(p2->layer->subLayer(0).type, CutType_Fill);
    EXPECT_TRUE(p2->isLastPass);
    // The two maps are inverse to each other and lead from a pass's shape to the plan item and
    // back. In the first pass the item maps to itself, so a lookup needs no special case there.
    EXPECT_EQ(p2->sourceOfCopy.value(clone), item);
    EXPECT_EQ(p2->copyOfSource.value(item), clone);
    EXPECT_EQ(p0->sourceOfCopy.value(item), item);
    // The flag follows the type of the pass and not the shape: the same square is unmarked on its
    // cut pass and marked on its fill pass.
    EXPECT_FALSE(static_cast<PathShape *>(item)->pathFlags & PathShape::RasterOutlineFlag);
    EXPECT_TRUE(static_cast<PathShape *>(clone)->pathFlags & PathShape::RasterOutlineFlag);
    EXPECT_FALSE(plan.itemSource.contains(clone));

    Shape *openItem = plan.items.at(1);
    EXPECT_EQ(cutOfScanFirst->shapes, QList<Shape *>{openItem});
    EXPECT_EQ(openItem->layer, cutOfScanFirst->layer);
    EXPECT_EQ(openItem->layer->subLayerCount(), 1);
    EXPECT_EQ(openItem->layer->subLayer(0).type, CutType_Line);
    // The copy has one sub-layer, at index 0, but sourceSubLayer keeps the index in the document's
    // layer, which is 1 here because the fill comes first.
    EXPECT_EQ(openItem->layer->sourceSubLayer, 1);
    EXPECT_TRUE(cutOfScanFirst->isLastPass);
    EXPECT_FALSE(static_cast<PathShape *>(openItem)->pathFlags & PathShape::RasterOutlineFlag);

    // The clone belongs to the pass record only until the graph is rebuilt.
    delete clone;
}

// The same rule seen through a complete build: the fill pass is dropped for the open path, and one
// unfilled cut item is left.
TEST_F(CutBuilderTest, OpenPathOnScanThenCutLayerIsCutOnce)
{
    CutSetting *layer = makeLayer({CutType_Fill, CutType_Line});
    PathPtr open = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    open->layer = layer;
    CutPlan plan;
    build(plan, {open.get()});
    ASSERT_EQ(plan.items.size(), 1);
    auto *item = static_cast<PathShape *>(plan.items.first());
    EXPECT_EQ(item->layer->subLayer(0).type, CutType_Line);
    EXPECT_FALSE(item->pathFlags & PathShape::RasterOutlineFlag);
}

// Either the plan's option or a kerf on the pass is enough to make the outer square wait for the
// inner one. With neither, the graph holds no edge between them.
TEST_F(CutBuilderTest, InnerBeforeOuterOnlyWhenAPassNeedsIt)
{
    struct Case
    {
        const char *name;
        bool innerToOuterOption;
        float kerf;
        bool edge;
    } cases[] = {
        {"option", true, 0.0f, true},
        {"kerf", false, 0.1f, true},
        {"neither", false, 0.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *layer = makeLayer({CutType_Line});
        layer->subLayer(0).kerf = c.kerf;
        PathPtr outer = squarePath(0, 0, 30);
        PathPtr inner = squarePath(10, 10, 5);
        outer->layer = layer;
        inner->layer = layer;

        CutPlan plan;
        plan.setOption(CutPlanOption::InnerToOuter, c.innerToOuterOption);
        bool checked = false;
        dialog.onLabel = snapshotAt(kRaster, plan, [&](CutPlan &p) {
            checked = true;
            ASSERT_EQ(p.items.size(), 2);
            Shape *outerItem = p.items.at(0);
            Shape *innerItem = p.items.at(1);
            EXPECT_EQ(waitsFor(p.orderGraph, outerItem, innerItem), c.edge);
            // The reverse edge must be absent in all three cases; together with the expected one
            // it would form a cycle in which neither item could start.
            EXPECT_FALSE(waitsFor(p.orderGraph, innerItem, outerItem));
        });
        build(plan, {outer.get(), inner.get()});
        EXPECT_TRUE(checked);
        ASSERT_EQ(plan.items.size(), 2);
        // The outer square is passed in first, so finding the inner one in front shows that the
        // ordering obeyed the edge. Plan items are not the input shapes, hence the lookup through
        // itemSource. Without an edge the order is left open.
        if (c.edge) {
            EXPECT_EQ(plan.itemSource.value(plan.items.first()), inner.get());
        }
    }
}

// The copies of a virtual array exist only for the build. This follows them from items of the plan
// to the point where the last of them is freed.
TEST_F(CutBuilderTest, VirtualArrayCopiesAreItemsAndFreedWithTheTemporaries)
{
    CutSetting *layer = makeLayer({CutType_Line});
    PathShape *src = square(0, 0, 10, layer);
    auto *array = new ArrayShape;
    array->settings.numCols = 5;
    array->settings.numRows = 1;
    array->settings.colSpace = 5;
    array->addSourceShapes({src});
    array->layer = layer;

    // Counted after the inputs are made, so that any difference at the end comes from the build.
    // The inner block destroys the plan before the second count.
    const int before = Shape::liveShapeCount;
    {
        CutPlan plan;
        build(plan, {array});
        // Five columns give four items: the source stands for one of the five cells and is not
        // itself in the list passed to build.
        EXPECT_EQ(plan.items.size(), 4);
        EXPECT_TRUE(plan.temporaries.isEmpty());
        // Nothing of the plan points at a freed copy.
        EXPECT_TRUE(plan.itemSource.isEmpty());
        for (Shape *item : std::as_const(plan.items))
            EXPECT_EQ(item->ownerGroup, nullptr);
    }
    EXPECT_EQ(Shape::liveShapeCount, before);
    delete array;
    delete src;
}

// Four ways to end up without an item: output switched off, a tool layer, a path without geometry
// and a shape without a layer. None of them counts as a failure, so the plan is empty but not
// aborted.
TEST_F(CutBuilderTest, LayersThatGiveNoItem)
{
    CutSetting *off = makeLayer({CutType_Line}, 0, 0);
    off->doOutput = false;
    CutSetting *tool = makeLayer({CutType_Tool}, 1, 30);
    PathPtr a = squarePath(0, 0, 10);
    a->layer = off;
    PathPtr b = squarePath(0, 0, 10);
    b->layer = tool;
    PathPtr empty = std::make_unique<PathShape>();
    empty->layer = makeLayer({CutType_Line}, 2, 2);
    // A shape without a layer is kept unbound by the flattening and dropped
    // by the pre-check, never looked up.
    PathPtr unbound = squarePath(0, 0, 10);

    CutPlan plan;
    CutBuilder::addShape(plan, unbound.get(), Matrix2::identity);
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(plan.items.first()->layer, nullptr);
    EXPECT_TRUE(plan.layers.isEmpty());
    EXPECT_TRUE(plan.usedLayers.isEmpty());
    // The unbound item added by hand has to go before the same plan is used for a build.
    plan.clear();

    build(plan, {a.get(), b.get(), empty.get(), unbound.get()});
    EXPECT_FALSE(plan.aborted);
    EXPECT_TRUE(plan.items.isEmpty());
    EXPECT_TRUE(plan.layers.isEmpty());
    EXPECT_TRUE(plan.itemSource.isEmpty());
}

// Two document layers link to one library entry. Cut values come from the library, while name,
// priority and palette record come from the document layer.
TEST_F(CutBuilderTest, CopiesPerPriorityAndTheirOwnPaletteRecord)
{
    // Static storage lets the finder use both without capturing anything. Only the address of
    // libraryEntry matters: it serves as a non-null handle and is not read as an entry here.
    static int libraryEntry;
    static CutSetting *library;
    CutSetting *shared = makeLayer({CutType_Line}, 9, 9);
    shared->subLayer(0).speed = 42.0f;
    library = shared;
    setCutLibraryFinder([](const QString &path) {
        CutLibraryHit hit;
        if (path == QStringLiteral("wood")) {
            hit.entry = reinterpret_cast<CutLibraryEntry *>(&libraryEntry);
            hit.setting = library;
        }
        return hit;
    });
    CutSetting *first = makeLayer({CutType_Line}, 0, 3);
    CutSetting *second = makeLayer({CutType_Line}, 1, 4);
    first->linkPath = second->linkPath = QStringLiteral("wood");
    first->paletteEntry->color = QColor(Qt::red);
    PathPtr a = squarePath(0, 0, 10);
    a->layer = first;
    PathPtr b = squarePath(20, 0, 10);
    b->layer = second;
    PathPtr c = squarePath(40, 0, 10);
    c->layer = first;

    CutPlan plan;
    for (Shape *s : {a.get(), b.get(), c.get()})
        CutBuilder::addShape(plan, s, Matrix2::identity);
    // Removed before the first ASSERT, because a failing one leaves the test at once and would
    // keep the finder installed for the tests after it.
    setCutLibraryFinder(nullptr);

    // Three shapes lead to two copies: a and c share layer and priority 0 and so share a copy,
    // while b has priority 1 and gets its own although the library entry is the same.
    ASSERT_EQ(plan.layers.size(), 2);
    // Records the setting the link resolves to and not the two document layers, so both links
    // count as one used layer.
    EXPECT_EQ(plan.usedLayers, QSet<CutSetting *>{shared});
    CutSetting *copy = plan.layers.at(0);
    EXPECT_EQ(plan.items.at(0)->layer, copy);
    EXPECT_EQ(plan.items.at(2)->layer, copy);
    EXPECT_NE(plan.items.at(1)->layer, copy);
    EXPECT_EQ(copy->subLayer(0).speed, 42.0f);
    EXPECT_EQ(copy->name, first->name);
    EXPECT_EQ(copy->priority, 0);
    EXPECT_EQ(copy->sourceLayer, shared);
    EXPECT_EQ(plan.layerIndex.value(1).value(0), plan.layers.at(1));
    // Its own record with the document layer's values, counted once; the
    // document layer's count is left alone.
    ASSERT_NE(copy->paletteEntry, nullptr);
    EXPECT_NE(copy->paletteEntry, first->paletteEntry);
    EXPECT_EQ(copy->paletteEntry->index, 3);
    EXPECT_EQ(copy->paletteEntry->color, QColor(Qt::red));
    EXPECT_EQ(copy->paletteEntry->useCount, 1);
    EXPECT_EQ(first->paletteEntry->useCount, 7);
    // Items are numbered in the order they were added, across layers: a is 0, b is 1 and c is 2.
    EXPECT_EQ(plan.items.at(0)->creationIndex, 0);
    EXPECT_EQ(plan.items.at(2)->creationIndex, 2);
}

// The build overwrites the option in both directions. A caller that set it to true still ends with
// false when byLayer is -1, and one that set it to false ends with true from 0 upwards.
TEST_F(CutBuilderTest, LayerOrderOptionFollowsTheDocument)
{
    CutSetting *layer = makeLayer({CutType_Line});
    PathPtr a = squarePath(0, 0, 10);
    a->layer = layer;
    for (int byLayer : {-1, 0, 2}) {
        document.optimizeSettings.byLayer = byLayer;
        for (bool callerSet : {false, true}) {
            CutPlan plan;
            plan.setOption(CutPlanOption::OrderByLayer, callerSet);
            build(plan, {a.get()});
            EXPECT_EQ(plan.hasOption(CutPlanOption::OrderByLayer), byLayer >= 0)
                << byLayer << callerSet;
        }
    }
}

// Calls the configure functions on bare optimizers, with no shapes involved, and compares what
// they were given.
TEST_F(CutBuilderTest, OrderingsAreHandedTheDocumentSettings)
{
    CutPlan plan;
    OptimizeSettings s;
    s.byGroup = 1;
    s.byLayer = 0;
    s.byPriority = 2;
    s.byDirection = true;
    s.whichDirection = 2;
    s.reduceTravel = true;
    s.hideBacklash = true;
    s.innerToOuter = true;
    s.reduceDirChanges = true;

    {
        CutOptimizer coarse;
        CutBuilder::configureCoarseOrdering(coarse, plan, s, false, Point2(3, 4));
        // Without the option neither steps nor flags are set, whatever the document settings say.
        // The start position is passed on all the same.
        EXPECT_TRUE(coarse.steps.isEmpty()) << "without OptimizeOrder";
        EXPECT_EQ(coarse.flags, 0u);
        EXPECT_EQ(coarse.position, Point2(3, 4));
        EXPECT_EQ(coarse.weightY, 1.5f);
    }
    plan.setOption(CutPlanOption::OptimizeOrder, true);
    {
        CutOptimizer coarse;
        CutBuilder::configureCoarseOrdering(coarse, plan, s, true, Point2(3, 4));
        // The settings are ranks and not switches: layer has 0, group 1 and priority 2, and the
        // steps are sorted by them.
        EXPECT_EQ(coarse.steps, (QList<int32_t>{StepLayer, StepGroup, StepPriority}));
        EXPECT_EQ(coarse.flags, 4u | 8u | 16u);
        EXPECT_EQ(coarse.direction, Point2(-1, 0));
        EXPECT_EQ(coarse.weightY, 1.0f);
        // The coarse ordering works without the graph; the fine ordering below is given the plan's
        // own.
        EXPECT_EQ(coarse.orderGraph, nullptr);
    }
    {
        // A negative rank drops its step. Layer and priority now both have rank 0, and layer comes
        // first in such a tie.
        s.byGroup = -1;
        s.byPriority = 0;
        CutOptimizer coarse;
        CutBuilder::configureCoarseOrdering(coarse, plan, s, false, Point2());
        EXPECT_EQ(coarse.steps, (QList<int32_t>{StepLayer, StepPriority}));
    }
    {
        CutOptimizer fine;
        // The fine ordering takes its start point and travel direction from the plan, where the
        // coarse one was handed its start as an argument.
        plan.position = Point2(7, 8);
        plan.lastDirection = Point2(0, 1);
        CutBuilder::configureFineOrdering(fine, plan, s, false);
        EXPECT_EQ(fine.steps, QList<int32_t>{StepScore});
        EXPECT_EQ(fine.orderGraph, &plan.orderGraph);
        EXPECT_EQ(fine.flags, 1u | 4u | 8u | 16u | 32u | 64u | 128u | 256u);
        EXPECT_EQ(fine.position, Point2(7, 8));
        EXPECT_EQ(fine.travelDir, Point2(0, 1));
    }
    {
        OptimizeSettings plain;
        plain.allowReverse = true;
        plain.chooseCorners = true;
        CutOptimizer fine;
        CutBuilder::configureFineOrdering(fine, plan, plain, false);
        EXPECT_EQ(fine.flags, 128u | 256u);
        // Turning the option off clears the flags even though both settings are still on. The
        // score step stays, so the fine ordering has its one step in either case.
        plan.setOption(CutPlanOption::OptimizeOrder, false);
        CutOptimizer off;
        CutBuilder::configureFineOrdering(off, plan, plain, false);
        EXPECT_EQ(off.flags, 0u);
        EXPECT_EQ(off.steps, QList<int32_t>{StepScore});
    }
    // The index is the whichDirection value of the settings: the 2 used above picks (-1, 0), which
    // is the direction the coarse ordering received.
    const Point2 table[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CutBuilder::directionVector(i), table[i]);
}

// afterChecks is the number of checks under the label that still pass: with 0 the first one
// reports Cancel, with 1 the second.
TEST_F(CutBuilderTest, CancelAtEveryCheckAbortsAndLeaksNothing)
{
    struct Case
    {
        QString label;
        int afterChecks;
    } cases[] = {
        {kInnerOuter, 0}, // after the first containment tree
        {kInnerOuter, 1}, // while the fill outlines are grouped
        {kRaster, 0},     // before rasterising
        {kRaster, 1},     // after rasterising
        {kOptimize, 0},   // after the fine ordering
    };
    // The input is mixed so that every stage has work: two passes and a kerf on the cut layer, a
    // fill to be grouped and rasterised, and an array whose copies are temporary.
    CutSetting *cut = makeLayer({CutType_Line, CutType_Line}, 0, 0);
    cut->subLayer(0).kerf = 0.1f;
    CutSetting *fill = makeLayer({CutType_Fill}, 1, 1);
    auto *group = new GroupShape;
    group->addChild(square(0, 0, 30, cut), true);
    group->addChild(square(10, 10, 5, cut), true);
    group->addChild(square(50, 0, 10, fill), true);
    PathShape *src = square(0, 50, 10, cut);
    auto *array = new ArrayShape;
    array->settings.numCols = 3;
    array->settings.numRows = 1;
    array->addSourceShapes({src});
    array->layer = cut;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + std::to_string(c.afterChecks));
        const int shapes = Shape::liveShapeCount;
        const int nodes = CutOrderGraph::liveNodeCount;
        // Starts each case from a fresh state, so that the count of closings and the cancel
        // settings of the case before do not carry over.
        dialog = FakeDialogState();
        dialog.cancelLabel = c.label;
        dialog.cancelAfterChecks = c.afterChecks;
        {
            CutPlan plan;
            build(plan, {group, array}, Matrix2::fromTranslation(Point2(1, 2)));
            EXPECT_TRUE(plan.aborted);
            // An aborted build must still close its dialog, and do so exactly once.
            EXPECT_EQ(dialog.closed, 1);
        }
        // Compared after the plan is destroyed. Shapes and graph nodes are counted separately, as
        // a cancel in the middle can strand either kind.
        EXPECT_EQ(Shape::liveShapeCount, shapes);
        EXPECT_EQ(CutOrderGraph::liveNodeCount, nodes);
    }
    delete group;
    delete array;
    delete src;
}

// A fill layer of many shapes: Cancel is looked at between them, and the
// build ends there, before the next stage.
TEST_F(CutBuilderTest, CancelWhileFillOutlinesAreGroupedEndsTheBuild)
{
    CutSetting *fill = makeLayer({CutType_Fill}); // merged into one outline
    std::vector<std::unique_ptr<Shape>> owned;
    QList<Shape *> shapes;
    for (int i = 0; i < 400; ++i) {
        // Lays out 20 columns and 20 rows. With a step of 3 and a size of 2 a gap of 1 remains, so
        // no square touches or contains another; i = 21 lands at (3, 3).
        owned.emplace_back(square(float(i % 20) * 3.0f, float(i / 20) * 3.0f, 2.0f, fill));
        shapes.append(owned.back().get());
    }
    const int live = Shape::liveShapeCount;
    dialog.cancelLabel = kInnerOuter;
    dialog.cancelAfterChecks = 10; // the tree's check, then nine shapes
    {
        CutPlan plan;
        build(plan, shapes);
        EXPECT_TRUE(plan.aborted);
    }
    // A single label proves that the build ended inside this stage: rasterising was not even
    // announced.
    EXPECT_EQ(dialog.labels, QStringList{kInnerOuter});
    EXPECT_EQ(dialog.closed, 1);
    // The bar moved with the shapes, and stopped at the tenth.
    ASSERT_FALSE(dialog.values.isEmpty());
    EXPECT_GE(dialog.values.last(), 400);
    EXPECT_LT(dialog.values.last(), 420);
    EXPECT_EQ(Shape::liveShapeCount, live);
}

TEST_F(CutBuilderTest, DialogRangesLabelsAndLog)
{
    CutSetting *layer = makeLayer({CutType_Line});
    PathPtr a = squarePath(0, 0, 10);
    a->layer = layer;
    CutPlan plan;
    plan.setOption(CutPlanOption::InnerToOuter, true);
    // Has to exist before the build runs, since it can only collect what is logged during its
    // lifetime.
    DebugCapture log;
    build(plan, {a.get()});
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_STREQ(dialog.request.context, "CutBuilder");
    EXPECT_EQ(dialog.request.maximum, 5000);
    EXPECT_EQ(dialog.request.minimumWidth, 300);
    EXPECT_EQ(dialog.request.minimumDurationMs, 500);
    EXPECT_TRUE(dialog.request.cancelButton);
    // The inner/outer label appears twice in this build, so a callback bound to it would run twice
    // as well.
    EXPECT_EQ(dialog.labels, (QStringList{kInnerOuter, kInnerOuter, kRaster, kOptimize}));
    EXPECT_EQ(dialog.values.first(), 1);
    // Only some marks are checked, by membership, so other values may lie between them. The last
    // value must equal the maximum of 5000, which means the bar ends full.
    EXPECT_TRUE(dialog.values.contains(500));
    EXPECT_TRUE(dialog.values.contains(1000));
    EXPECT_TRUE(dialog.values.contains(4000));
    EXPECT_EQ(dialog.values.last(), 5000);
    EXPECT_EQ(dialog.closed, 1);

    const QStringList lines = log.lines();
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QStringLiteral("CutBuilder took:")))
            at = i;
    // at stays -1 when no line matched, and both it and at + 1 are used as indexes below, so each
    // is checked with an ASSERT first.
    ASSERT_GE(at, 0);
    EXPECT_TRUE(lines.at(at).endsWith(QStringLiteral(" ms")));
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines.at(at + 1), QString(30, QLatin1Char('-')));
}

TEST_F(CutBuilderTest, EmptyListGivesEmptyPlanAndNoDialog)
{
    CutPlan plan;
    build(plan, {});
    EXPECT_FALSE(plan.aborted);
    EXPECT_TRUE(plan.items.isEmpty());
    EXPECT_EQ(dialog.opened, 0);
    EXPECT_EQ(plan.bounds(), Rect2(0, 0, 0, 0));

    CutPlan none;
    // Both builds get an empty list, yet only this one is aborted: a missing device is an error
    // even when there is nothing to cut.
    CutBuilder::build(none, {}, Point2(), nullptr, Matrix2::identity);
    EXPECT_TRUE(none.aborted);
}

TEST_F(CutBuilderTest, FinishedPlanLayersAndPassCounts)
{
    // Priorities 4, 4 (two passes), 9; a rotating scan of 9 passes by 80
    // degrees turns twice, which repeats no angle: all 9 steps are one cycle.
    CutSetting *a = makeLayer({CutType_Line, CutType_Line}, 9, 0);
    CutSetting *b = makeLayer({CutType_Line}, 4, 1);
    CutSetting *scan = makeLayer({CutType_Fill}, 6, 2);
    scan->subLayer(0).numPasses = 9;
    scan->subLayer(0).anglePerPass = 80.0f;
    CutSetting *turns = makeLayer({CutType_Fill}, 7, 3);
    turns->subLayer(0).numPasses = 8;
    turns->subLayer(0).anglePerPass = 90.0f;
    QList<Shape *> shapes;
    // Keeps the paths alive for the whole test. The list holds plain pointers, which stay valid
    // while this vector grows because the paths themselves do not move.
    std::vector<PathPtr> keep;
    for (CutSetting *l : {a, b, scan, turns}) {
        keep.push_back(squarePath(0, 0, 10));
        keep.back()->layer = l;
        shapes.append(keep.back().get());
    }
    // Only a galvo device keeps the angle steps of its copies.
    device.galvo = true;
    CutPlan plan;
    build(plan, shapes);
    ASSERT_EQ(plan.layers.size(), 5);
    QList<int> priorities;
    for (const CutSetting *c : std::as_const(plan.layers)) {
        EXPECT_EQ(c->subLayerCount(), 1);
        priorities.append(c->priority);
    }
    // Priorities are renumbered without gaps in rising order: 4 becomes 0, 6 becomes 1, 7 becomes
    // 2 and 9 becomes 3. The last appears twice because that layer is split into two passes.
    EXPECT_EQ(priorities, (QList<int>{0, 1, 2, 3, 3}));
    EXPECT_EQ(plan.layers.at(1)->subLayer(0).numPasses, 1);
    // Turning by 90 degrees repeats after four steps, so 8 passes make two full cycles. The 80
    // degree scan needs all its 9 steps for one cycle and is left with one pass.
    EXPECT_EQ(plan.layers.at(2)->subLayer(0).numPasses, 2);
    // Three cut items and one scan-line item per fill layer.
    EXPECT_EQ(plan.items.size(), 5);
    int fills = 0;
    for (Shape *item : std::as_const(plan.items))
        if (item->layer->subLayer(0).type == CutType_Fill) {
            ++fills;
            EXPECT_TRUE(static_cast<PathShape *>(item)->pathFlags & PathShape::RasterOutlineFlag);
        }
    EXPECT_EQ(fills, 2);
}

TEST_F(CutBuilderTest, TemporariesFreedWithoutDanglingLinks)
{
    CutSetting *layer = makeLayer({CutType_Line});
    auto *bitmap = new BitmapShape;
    bitmap->halfWidth = 5;
    bitmap->halfHeight = 5;
    bitmap->layer = layer;
    PathShape *mask = square(-3, -3, 6, layer);
    bitmap->maskShape = mask;
    // The mask points back at its bitmap. A copied bitmap therefore needs a mask of its own, or it
    // would share one that belongs to the document.
    mask->usedBy = bitmap;

    auto *inner = new GroupShape;
    inner->addChild(square(0, 0, 4, layer), true);
    inner->addChild(square(5, 0, 4, layer), true);
    auto *array = new ArrayShape;
    array->settings.numCols = 3;
    array->settings.numRows = 1;
    array->addSourceShapes({inner});
    array->layer = layer;

    CutPlan plan;
    const Matrix2 shift = Matrix2::fromTranslation(Point2(10, 0));
    CutBuilder::addShape(plan, bitmap, shift);
    CutBuilder::addShape(plan, array, shift);
    ASSERT_EQ(plan.temporaries.size(), 3); // the mask clone and two copies
    // One item comes from the bitmap; each of the two array copies is a group of two squares and
    // adds two more, 1 + 2 x 2 = 5.
    ASSERT_EQ(plan.items.size(), 5);
    auto *clone = static_cast<BitmapShape *>(plan.items.first());
    EXPECT_EQ(clone->maskShape, plan.temporaries.first());
    EXPECT_EQ(clone->ownerGroup, nullptr);
    EXPECT_EQ(clone->transform, shift);
    EXPECT_EQ(plan.items.at(1)->ownerGroup, plan.temporaries.at(1));

    // This frees the temporaries and leaves the items in the plan, as the loop below still reads
    // them. Links from items to freed masks or groups therefore have to be null afterwards.
    plan.deleteItems();
    EXPECT_EQ(clone->maskShape, nullptr);
    for (Shape *item : std::as_const(plan.items))
        EXPECT_EQ(item->ownerGroup, nullptr);
    // The array items had sources inside the freed copies, so their entries are removed. The
    // bitmap is an input shape that outlives the plan, so its entry may stay.
    EXPECT_EQ(plan.itemSource.size(), 1); // only the bitmap's source lives on
    EXPECT_EQ(plan.itemSource.value(clone), bitmap);
    plan.clear();

    build(plan, {bitmap, array}, shift);
    plan.clear();
    EXPECT_TRUE(plan.items.isEmpty());
    EXPECT_TRUE(plan.layers.isEmpty());
    delete bitmap;
    delete mask;
    delete array;
    delete inner;
}

// The copy keeps the layer's repeat count of 3 only when the device is a galvo, layer ordering is
// on and the type is not an image; otherwise it gets 1. The inner/outer need is set by offset
// fill, flood fill or scanOpt 1, but not by scanOpt 2 alone.
TEST_F(CutBuilderTest, LayerCopiesGetTheRepeatAndInnerOuterRules)
{
    struct Case
    {
        const char *name;
        int type;
        bool galvo;
        int byLayer;
        bool floodFill;
        int scanOpt;
        int repeat;
        bool innerOuter;
    } cases[] = {
        {"gantry repeats nothing", CutType_Line, false, 0, false, 2, 1, false},
        {"galvo repeats the layer", CutType_Line, true, 0, false, 2, 3, false},
        {"galvo without layer order", CutType_Line, true, -1, false, 2, 1, false},
        {"galvo image", CutType_Image, true, 0, false, 2, 1, false},
        {"offset fill", CutType_OffsetFill, false, 0, false, 2, 1, true},
        {"flood fill", CutType_Fill, false, 0, true, 2, 1, true},
        {"fill by group", CutType_Fill, false, 0, false, 1, 1, true},
        {"fill merged", CutType_Fill, false, 0, false, 2, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *layer = makeLayer({c.type});
        layer->globalRepeat = 3;
        layer->subLayer(0).floodFill = c.floodFill;
        layer->subLayer(0).scanOpt = c.scanOpt;
        layer->subLayer(0).suboutput = false; // a lone sub-layer is always output
        device.galvo = c.galvo;
        document.optimizeSettings.byLayer = c.byLayer;
        PathPtr a = squarePath(0, 0, 10);
        a->layer = layer;
        CutPlan plan;
        build(plan, {a.get()});
        ASSERT_EQ(plan.layers.size(), 1);
        const CutSetting *copy = plan.layers.first();
        EXPECT_EQ(copy->globalRepeat, c.repeat);
        EXPECT_EQ(copy->needsInnerOuter, c.innerOuter);
        EXPECT_TRUE(copy->subLayer(0).suboutput);
        EXPECT_EQ(copy->subLayer(0).lastCut, c.type == CutType_Line);
        // The rules are applied to the plan's copy only; the document's layer must keep its own
        // count.
        EXPECT_EQ(layer->globalRepeat, 3);
    }
    device.galvo = false;
}

// Text is flattened into separate outlines. On a by-group fill these must name the text as their
// owner, so that holes and strokes of one text stay together instead of mixing with the rest of
// the group.
TEST_F(CutBuilderTest, GlyphPartsOfTextOnAByGroupFillShareTheText)
{
    const int font = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (font < 0)
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const QString family = QFontDatabase::applicationFontFamilies(font).value(0);
    // std::exchange sets the global and returns its old value in one step; the saved values are
    // put back at the end.
    const bool quick = std::exchange(textQuickPreview, false);
    const bool variable = std::exchange(variableTextEnabled, false);

    struct Case
    {
        const char *name;
        int type;
        int scanOpt;
        bool ownedByText;
    } cases[] = {
        {"fill by group", CutType_Fill, 1, true},
        {"fill merged", CutType_Fill, 2, false},
        {"cut", CutType_Line, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *layer = makeLayer({c.type});
        layer->subLayer(0).scanOpt = c.scanOpt;
        auto *group = new GroupShape;
        auto *text = new TextShape;
        text->font.family = family;
        text->font.displayName = family;
        text->font.font = QFont(family);
        text->height = 10.0f;
        text->weld = 0;
        text->setText(QStringLiteral("Hi"));
        text->layer = layer;
        group->addChild(text, true);

        CutPlan plan;
        CutBuilder::addShape(plan, group, Matrix2::identity);
        ASSERT_GE(plan.items.size(), 3); // H, the stem and the dot of i
        for (Shape *item : std::as_const(plan.items)) {
            // Only the by-group fill replaces the enclosing group with the text. In the other
            // cases the parts belong to the group directly, while itemSource leads back to the
            // text in all three.
            EXPECT_EQ(item->ownerGroup, c.ownedByText ? static_cast<Shape *>(text) : group);
            EXPECT_EQ(plan.itemSource.value(item), text);
            EXPECT_TRUE(static_cast<PathShape *>(item)->isClosed());
        }
        delete group;
    }
    textQuickPreview = quick;
    variableTextEnabled = variable;
}
