#include "job/order/cutoptimizer.h"

#include "geometry/order/cutordergraph.h"
#include "job/build/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <random>

namespace {

const QString kNothingRemoved = QStringLiteral("Nothing removed - this is bad (broken dependency graph)");

class CutOptimizerTest : public JobTest
{
protected:
    PathShape *add(PathPtr p, CutSetting *layer = nullptr)
    {
        p->layer = layer;
        owned.push_back(std::move(p));
        return owned.back().get();
    }
    // Every item ready, one pass node waiting for all, as a section's graph.
    void graphOver(CutOrderGraph &g, const QList<Shape *> &items)
    {
        static int pass = 0;
        for (Shape *s : items) {
            g.addNode(s, CutOrderGraph::ItemNode);
            g.addEdge(&pass, CutOrderGraph::LayerPassNode, s, CutOrderGraph::ItemNode);
        }
        g.computeReady();
    }
    void TearDown() override
    {
        owned.clear();
        JobTest::TearDown();
    }
    std::vector<PathPtr> owned;
};

bool loggedLine(const DebugCapture &log, const QString &start)
{
    for (const QString &l : log.lines())
        if (l.startsWith(start))
            return true;
    return false;
}

TEST_F(CutOptimizerTest, CoarseStepsFollowTheDocumentPositions)
{
    CutPlan plan;
    plan.setOption(CutPlanOption::OptimizeOrder, true);
    struct Case
    {
        int byGroup, byLayer, byPriority;
        QList<int32_t> steps;
    } cases[] = {
        {-1, -1, -1, {}},
        {-1, 0, 0, {StepLayer, StepPriority}},
        {2, 1, 0, {StepPriority, StepLayer, StepGroup}},
        {0, 7, 1, {StepGroup, StepPriority}},
    };
    for (const Case &c : cases) {
        OptimizeSettings s;
        s.byGroup = c.byGroup;
        s.byLayer = c.byLayer;
        s.byPriority = c.byPriority;
        CutOptimizer o;
        CutBuilder::configureCoarseOrdering(o, plan, s, false, Point2());
        EXPECT_EQ(o.steps, c.steps) << c.byGroup << c.byLayer << c.byPriority;
    }
}

TEST_F(CutOptimizerTest, LayerStepNumbersPrioritiesAndKeepsTies)
{
    CutSetting *five = makeLayer({CutType_Line}, 5, 0);
    CutSetting *low = makeLayer({CutType_Line}, -1, 1);
    CutSetting *two = makeLayer({CutType_Line}, 2, 2);
    PathShape *a = add(squarePath(0, 0, 1), five);
    PathShape *b = add(squarePath(0, 0, 1), low);
    PathShape *c = add(squarePath(0, 0, 1), five);
    PathShape *d = add(squarePath(0, 0, 1), two);
    PathShape *none = add(squarePath(0, 0, 1), nullptr);
    CutOptimizer o;
    o.setItems({a, b, c, d, none});
    o.addStep(StepLayer);
    o.addStep(StepLayer);
    o.addStep(42); // not a step: skipped
    EXPECT_EQ(o.steps.size(), 2);
    o.run();
    EXPECT_EQ(a->sortKey, 2);
    EXPECT_EQ(b->sortKey, 0);
    EXPECT_EQ(c->sortKey, 2);
    EXPECT_EQ(d->sortKey, 1);
    EXPECT_EQ(none->sortKey, 3); // no layer: after every layer
    EXPECT_EQ(o.items, (QList<Shape *>{b, d, a, c, none}));

    // The priority step inside each run keeps the runs apart.
    a->cutOrder = 9;
    c->cutOrder = -4;
    CutOptimizer p;
    p.setItems({a, b, c, d});
    p.addStep(StepLayer);
    p.addStep(StepPriority);
    p.run();
    EXPECT_EQ(p.items, (QList<Shape *>{b, d, c, a}));
    EXPECT_EQ(c->sortKey, 2);
    EXPECT_EQ(a->sortKey, 3);
}

TEST_F(CutOptimizerTest, GroupStepTakesTheNearestRootFirst)
{
    appState().workspace.bedSize = Point2(100, 100);
    GroupShape far, near;
    PathShape *f = squarePath(80, 80, 2).release();
    PathShape *n = squarePath(5, 5, 2).release();
    far.addChild(f, true);
    near.addChild(n, true);
    PathShape *fi = add(squarePath(80, 80, 2));
    PathShape *ni = add(squarePath(5, 5, 2));
    PathShape *loose = add(squarePath(50, 50, 2));
    fi->ownerGroup = f; // the child: its root is the group
    ni->ownerGroup = &near;
    CutOptimizer o;
    o.setItems({fi, loose, ni});
    o.flags = OptimizeFlags::ReduceTravel;
    o.addStep(StepGroup);
    o.run();
    // From the origin: the near group, then the bed centre of the loose
    // item, then the far group.
    EXPECT_EQ(o.items, (QList<Shape *>{ni, loose, fi}));
    EXPECT_EQ(o.position, Point2(81, 81));
    appState().workspace.bedSize = Point2();
}

TEST_F(CutOptimizerTest, DirectionIsMirroredIntoDeviceCoordinates)
{
    AppPrefs prefs;
    prefs.mirrorY = true;
    AppPrefs *previous = appState().prefs;
    appState().prefs = &prefs;
    appState().workspace.bedSize = Point2(200, 100);
    for (int which : {0, 7, -3}) {
        CutOptimizer o;
        o.direction = CutBuilder::directionVector(which);
        o.flags = OptimizeFlags::ByDirection;
        o.run();
        EXPECT_EQ(o.deviceDirection, Point2(0, -1)) << which;
        EXPECT_EQ(o.referencePoint, Point2(100, -50)) << which;
        EXPECT_EQ(o.position, o.referencePoint);
    }
    appState().prefs = previous;
    appState().workspace.bedSize = Point2();
}

TEST_F(CutOptimizerTest, WithoutFlagsTheListOrderStandsAndOnlyFixedStartsTurn)
{
    PathShape *plain = add(squarePath(50, 50, 2));
    PathShape *fixed = add(squarePath(0, 0, 2));
    fixed->startVertex = 2;
    fixed->direction = 1;
    PathShape *later = add(squarePath(1, 1, 2));
    CutOrderGraph g;
    graphOver(g, {plain, fixed, later});
    const QList<Prim> plainPrims = QList<Prim>(plain->prims.begin(), plain->prims.end());
    CutOptimizer o;
    o.setItems({plain, fixed, later});
    o.addStep(StepScore);
    o.orderGraph = &g;
    o.run();
    EXPECT_EQ(o.items, (QList<Shape *>{plain, fixed, later}));
    EXPECT_EQ(QList<Prim>(plain->prims.begin(), plain->prims.end()), plainPrims);
    // Rotated to start at vertex 2, then run backwards from it.
    EXPECT_EQ(fixed->prims.first().start, 2);
    EXPECT_EQ(fixed->prims.first().end, 1);
    EXPECT_EQ(o.position, Point2(1, 1));
}

TEST_F(CutOptimizerTest, InnerPathsFirstUnlessTheGraphHoldsThemBack)
{
    CutSetting *layer = makeLayer({CutType_Line});
    layer->needsInnerOuter = true;
    PathShape *outer = add(squarePath(0, 0, 20), layer);
    PathShape *inner = add(squarePath(15, 15, 2), layer);
    for (bool innerBlocked : {false, true}) {
        CutOrderGraph g;
        graphOver(g, {outer, inner});
        int gate = 0;
        if (innerBlocked) {
            g.addEdge(inner, CutOrderGraph::ItemNode, &gate, CutOrderGraph::ItemNode);
            g.computeReady();
        }
        PathTree tree;
        tree.logTiming = false;
        tree.build({outer, inner}, true, true, false, nullptr, 0, 0);
        ASSERT_EQ(tree.nodeByShape.value(inner)->parent, tree.nodeByShape.value(outer));
        DebugCapture log;
        CutOptimizer o;
        o.setItems({outer, inner});
        o.addStep(StepScore);
        o.orderGraph = &g;
        o.pathTree = &tree;
        o.flags = OptimizeFlags::InnerToOuter | OptimizeFlags::ReduceTravel;
        o.run();
        if (!innerBlocked) {
            // The outer start is nearer, yet the inner path goes first.
            EXPECT_EQ(o.items, (QList<Shape *>{inner, outer}));
            EXPECT_TRUE(tree.nodes.isEmpty());
        } else {
            // The outer path is placed; the inner one never becomes ready.
            EXPECT_EQ(o.items.first(), outer);
            EXPECT_EQ(o.items.size(), 2);
            EXPECT_TRUE(log.lines().contains(kNothingRemoved));
            EXPECT_TRUE(loggedLine(log, QStringLiteral("Optimize by score:")));
        }
    }
}

TEST_F(CutOptimizerTest, OpenPathsRunFromTheNearerEndExceptFills)
{
    struct Case
    {
        uint32_t flags;
        bool fill;
        bool reversed;
    } cases[] = {
        {OptimizeFlags::ReduceTravel | OptimizeFlags::AllowReverse, false, true},
        {OptimizeFlags::ReduceTravel | OptimizeFlags::HideBacklash, false, true},
        {OptimizeFlags::ReduceTravel | OptimizeFlags::AllowReverse, true, false},
        {OptimizeFlags::ReduceTravel, false, false},
    };
    for (const Case &c : cases) {
        PathShape *line = add(polyPath({{30, 0}, {1, 0}}, false));
        if (c.fill)
            line->pathFlags |= PathShape::RasterOutlineFlag;
        CutOrderGraph g;
        graphOver(g, {line});
        DebugCapture log;
        CutOptimizer o;
        o.setItems({line});
        o.addStep(StepScore);
        o.orderGraph = &g;
        o.flags = c.flags;
        o.run();
        EXPECT_EQ(line->vertexPoint(line->prims.first().start) == Point2(1, 0), c.reversed)
            << c.flags << c.fill;
        EXPECT_TRUE(loggedLine(log, QStringLiteral("Optimize by score:")));
    }
}

TEST_F(CutOptimizerTest, EmptyPassReleasesTheNextOne)
{
    // A pass whose items all went elsewhere is ready from the start; the
    // pass after it must still become ready.
    PathShape *second = add(squarePath(0, 0, 1));
    int firstPass = 0, secondPass = 0;
    CutOrderGraph g;
    g.addNode(&firstPass, CutOrderGraph::LayerPassNode);
    g.addEdge(&secondPass, CutOrderGraph::LayerPassNode, &firstPass, CutOrderGraph::LayerPassNode);
    g.addEdge(second, CutOrderGraph::ItemNode, &firstPass, CutOrderGraph::LayerPassNode);
    g.addEdge(&secondPass, CutOrderGraph::LayerPassNode, second, CutOrderGraph::ItemNode);
    g.computeReady();
    DebugCapture log;
    CutOptimizer o;
    o.setItems({second});
    o.addStep(StepScore);
    o.orderGraph = &g;
    o.flags = OptimizeFlags::ReduceTravel;
    o.run();
    EXPECT_FALSE(log.lines().contains(kNothingRemoved));
    EXPECT_EQ(second->sortKey, 0);
    EXPECT_TRUE(g.nodes.empty());
}

TEST_F(CutOptimizerTest, CircleWithoutCornersCarriesTheCornerBonus)
{
    // A polygon of 16 sides has no corner: each vertex gets its penalty and
    // the path 500 off. Against a square slightly nearer, the circle wins
    // only through that bonus.
    QList<Point2> ring;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 3.14159265f / 8.0f;
        ring.append(Point2(10.0f + 5.0f * std::cos(a), 5.0f * std::sin(a)));
    }
    auto circlePath = std::make_unique<PathShape>();
    for (qsizetype i = 0; i < ring.size(); ++i) {
        circlePath->verts.append(Vert(ring[i].x, ring[i].y));
        circlePath->prims.append(Prim(Prim::Line, int(i), int((i + 1) % ring.size())));
    }
    PathShape *circle = add(std::move(circlePath));
    PathShape *box = add(squarePath(4, -1, 2));
    for (bool corners : {false, true}) {
        PathShape *a = add(PathPtr(box->clone()));
        PathShape *b = add(PathPtr(circle->clone()));
        CutOrderGraph g;
        graphOver(g, {b, a});
        PathTree tree;
        tree.logTiming = false;
        tree.build({b, a}, false, true, true, nullptr, 0, 0);
        // The circle comes first: the bounding-box bound of the entry scan
        // would skip it behind a nearer path.
        CutOptimizer o;
        o.setItems({b, a});
        o.addStep(StepScore);
        o.orderGraph = &g;
        o.pathTree = &tree;
        o.flags = OptimizeFlags::ReduceTravel | OptimizeFlags::OptimalEntryPoint
                  | (corners ? OptimizeFlags::ChooseCorners : 0u);
        o.run();
        EXPECT_EQ(o.items.first(), corners ? static_cast<Shape *>(b) : a) << corners;
    }
}

// The entry-point grid must reproduce the full scan's every choice: order,
// entry primitive and direction.
TEST_F(CutOptimizerTest, GridSearchMatchesThePlainScan)
{
    CutSetting *layer = makeLayer({CutType_Line});
    layer->needsInnerOuter = true;
    const uint32_t flagSets[] = {
        OptimizeFlags::ReduceTravel,
        OptimizeFlags::ReduceTravel | OptimizeFlags::AllowReverse,
        OptimizeFlags::ReduceTravel | OptimizeFlags::AllowReverse | OptimizeFlags::InnerToOuter,
        OptimizeFlags::ReduceTravel | OptimizeFlags::InnerToOuter,
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        // Points on a coarse lattice so that equal distances (ties) occur.
        std::uniform_int_distribution<int> coord(0, 40);
        const int count = 20 + round * 15;
        std::vector<PathPtr> source;
        for (int i = 0; i < count; ++i) {
            const float x = float(coord(rng)), y = float(coord(rng));
            const int kind = int(rng() % 4);
            PathPtr p = kind == 0   ? polyPath({{x, y}, {x + float(rng() % 5), y + 1}}, false)
                        : kind == 1 ? squarePath(x, y, 1.0f + float(rng() % 3))
                                    : squarePath(x, y, 0.5f);
            if (kind == 2)
                p->startVertex = int(rng() % 4);
            if (kind == 3 && rng() % 2)
                p->pathFlags |= PathShape::RasterOutlineFlag;
            p->layer = layer;
            source.push_back(std::move(p));
        }
        for (uint32_t flags : flagSets) {
            QList<QList<Point2>> results[2];
            QList<int> orders[2];
            Point2 ends[2];
            for (int plain = 0; plain < 2; ++plain) {
                std::vector<PathPtr> copies;
                QList<Shape *> items;
                for (const PathPtr &p : source) {
                    copies.emplace_back(p->clone());
                    copies.back()->creationIndex = int(copies.size() - 1);
                    items.append(copies.back().get());
                }
                CutOrderGraph g;
                graphOver(g, items);
                // Some items wait for others, as passes and nesting do.
                for (int i = 3; i < items.size(); i += 7)
                    g.addEdge(items[i], CutOrderGraph::ItemNode, items[i - 3], CutOrderGraph::ItemNode);
                g.computeReady();
                PathTree tree;
                tree.logTiming = false;
                tree.build(items, true, true, false, nullptr, 0, 0);
                CutOptimizer o;
                o.forcePlainScan = plain == 1;
                o.setItems(items);
                o.addStep(StepScore);
                o.orderGraph = &g;
                o.pathTree = &tree;
                o.position = Point2(float(round), 3.0f);
                o.flags = flags;
                o.run();
                for (Shape *s : std::as_const(o.items)) {
                    orders[plain].append(s->creationIndex);
                    auto *p = static_cast<PathShape *>(s);
                    QList<Point2> walk;
                    for (const Prim &pr : p->prims)
                        walk.append(p->vertexPoint(pr.start));
                    results[plain].append(walk);
                }
                ends[plain] = o.position;
            }
            ASSERT_EQ(orders[0], orders[1]) << "round " << round << " flags " << flags;
            EXPECT_EQ(results[0], results[1]) << "round " << round << " flags " << flags;
            EXPECT_EQ(ends[0], ends[1]);
        }
    }
}

TEST_F(CutOptimizerTest, EntryExitSignsSkipShortMoves)
{
    // From (0, 0): a 1 mm step right, then up and right; back in from the
    // upper left.
    PathPtr p = polyPath({{0, 0}, {1, 0}, {5, 5}, {-4, 6}}, true);
    Point2 out, in;
    CutOptimizer::pathEntryExitSigns(p.get(), 0, out, in);
    EXPECT_EQ(out, Point2(1, 1));
    EXPECT_EQ(in, Point2(1, -1));
    PathShape empty;
    CutOptimizer::pathEntryExitSigns(&empty, 0, out, in);
    EXPECT_EQ(out, Point2());
}

} // namespace
