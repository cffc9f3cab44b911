/*
 * Checks how a CutOptimizer sorts the paths of a job and turns them: coarse steps first, then a
 * score search held back by a dependency graph and a containment tree. A test builds paths, hands
 * raw pointers to the optimizer, sets steps, flags and position, calls run() and reads items,
 * sortKey, position and the paths' primitives. Since run() rewrites primitives and takes placed
 * paths out of graph and tree, comparing two runs needs fresh copies of all three. Bed size and
 * preferences live in shared application state, so tests that change them put them back at the
 * end.
 */
#include "job/order/cutoptimizer.h"

#include "geometry/order/cutordergraph.h"
#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <cmath>
#include <random>

namespace {

// Compared with whole log lines through contains(), so the text has to match the optimizer's
// message to the letter.
const QString kNothingRemoved = QStringLiteral("Nothing removed - this is bad (broken dependency graph)");

// Holds the paths of a test for as long as the optimizer, graph and tree point at them; none of
// the pointers passed to those own anything here.
class CutOptimizerTest : public JobTest
{
protected:
    // Overwrites the path's layer, with null when none is given. The returned pointer stays valid
    // as owned grows, because the vector moves the unique_ptrs and not the paths they hold.
    PathShape *add(PathPtr p, CutSetting *layer = nullptr)
    {
        p->layer = layer;
        owned.push_back(std::move(p));
        return owned.back().get();
    }
    // Every item ready, one pass node waiting for all, as a section's graph.
    void graphOver(CutOrderGraph &g, const QList<Shape *> &items)
    {
        // Used for its address alone, as the key of the pass node. It is static so that the key
        // still names a living object after this helper returns, while the graph is in use.
        static int pass = 0;
        // In addEdge the first pair waits for the second, so the pass waits for each item while
        // the items wait for nothing and come out ready.
        for (Shape *s : items) {
            g.addNode(s, CutOrderGraph::ItemNode);
            g.addEdge(&pass, CutOrderGraph::LayerPassNode, s, CutOrderGraph::ItemNode);
        }
        // Readiness is worked out from the edges present at this moment; a test that adds edges
        // later has to call this again.
        g.computeReady();
    }
    void TearDown() override
    {
        // The paths carry plain layer pointers, so they are destroyed before the base class tears
        // down.
        owned.clear();
        JobTest::TearDown();
    }
    std::vector<PathPtr> owned;
};

// Matches by prefix, unlike the exact lookup of kNothingRemoved, so whatever the optimizer appends
// after the start of the line has no influence.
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
        // Position of each step in the sequence; -1 leaves the step out. With {2, 1, 0} priority
        // runs first, then layer, then group. In {-1, 0, 0} layer and priority tie and layer goes
        // first, and in {0, 7, 1} the 7 is no usable position, so the layer step drops out.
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
    // The second argument is the priority that the layer step sorts by; the values have gaps and
    // one is negative, so raw priorities cannot pass for the sort keys expected below.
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
    // Adding a step twice is allowed and both count, which is why the size is 2 once 42 has been
    // refused. The second layer pass has to leave the numbering of the first as it was.
    o.addStep(StepLayer);
    o.addStep(StepLayer);
    o.addStep(42); // not a step: skipped
    EXPECT_EQ(o.steps.size(), 2);
    o.run();
    // Priorities -1, 2 and 5 become the consecutive keys 0, 1 and 2, so a and c share key 2 and
    // keep their list order, a before c.
    EXPECT_EQ(a->sortKey, 2);
    EXPECT_EQ(b->sortKey, 0);
    EXPECT_EQ(c->sortKey, 2);
    EXPECT_EQ(d->sortKey, 1);
    EXPECT_EQ(none->sortKey, 3); // no layer: after every layer
    EXPECT_EQ(o.items, (QList<Shape *>{b, d, a, c, none}));

    // The priority step inside each run keeps the runs apart.
    a->cutOrder = 9;
    // The layer step gives a and c the same key 2. The priority step then splits that run by
    // cutOrder, -4 before 9, so c keeps 2 and a moves on to 3, while b and d stay ahead of both.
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
    // The item without a group is measured from the middle of the bed, so the bed needs a size:
    // 100 by 100 puts that point at (50, 50), between the two groups.
    appState().workspace.bedSize = Point2(100, 100);
    // The groups sit at opposite ends of the bed, and the items to be sorted are separate paths
    // that refer to them through ownerGroup. One refers to a child and the other to the group
    // itself, so both ways of finding the root are covered.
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
    // The head is left at the centre of the last root taken: the far square starts at 80 and is 2
    // wide, hence 81 on both axes.
    EXPECT_EQ(o.position, Point2(81, 81));
    appState().workspace.bedSize = Point2();
}

TEST_F(CutOptimizerTest, DirectionIsMirroredIntoDeviceCoordinates)
{
    AppPrefs prefs;
    prefs.mirrorY = true;
    AppPrefs *previous = appState().prefs;
    // The application state now points at a local object, so the previous pointer has to go back
    // before this function returns.
    appState().prefs = &prefs;
    appState().workspace.bedSize = Point2(200, 100);
    // 7 and -3 name no direction and have to give the same vector as 0.
    for (int which : {0, 7, -3}) {
        CutOptimizer o;
        o.direction = CutBuilder::directionVector(which);
        o.flags = OptimizeFlags::ByDirection;
        o.run();
        // Even without items or steps, run() works out the device direction and moves the head to
        // the reference point. For a bed of 200 by 100 that point is the middle, (100, 50), with y
        // negated by the mirroring.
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
    // A copy taken before the run, since run() edits primitives in place; comparing with it shows
    // that a path without a fixed start is left alone.
    const QList<Prim> plainPrims = QList<Prim>(plain->prims.begin(), plain->prims.end());
    CutOptimizer o;
    o.setItems({plain, fixed, later});
    o.addStep(StepScore);
    o.orderGraph = &g;
    o.run();
    // The path at (50, 50) stays first although the next one starts at the origin, where the head
    // is, so distance plays no part without flags.
    EXPECT_EQ(o.items, (QList<Shape *>{plain, fixed, later}));
    EXPECT_EQ(QList<Prim>(plain->prims.begin(), plain->prims.end()), plainPrims);
    // Rotated to start at vertex 2, then run backwards from it.
    EXPECT_EQ(fixed->prims.first().start, 2);
    EXPECT_EQ(fixed->prims.first().end, 1);
    // The list ends with the square placed at (1, 1), and the head finishes on that corner.
    EXPECT_EQ(o.position, Point2(1, 1));
}

TEST_F(CutOptimizerTest, InnerPathsFirstUnlessTheGraphHoldsThemBack)
{
    CutSetting *layer = makeLayer({CutType_Line});
    layer->needsInnerOuter = true;
    // From the origin the outer square starts at distance 0 and the inner one about 21 away, so
    // travel alone would choose the outer path.
    PathShape *outer = add(squarePath(0, 0, 20), layer);
    PathShape *inner = add(squarePath(15, 15, 2), layer);
    for (bool innerBlocked : {false, true}) {
        CutOrderGraph g;
        graphOver(g, {outer, inner});
        // A key for a node that is not among the optimizer's items. Nothing places it, so whatever
        // waits for it stays blocked for the whole run.
        int gate = 0;
        if (innerBlocked) {
            g.addEdge(inner, CutOrderGraph::ItemNode, &gate, CutOrderGraph::ItemNode);
            // graphOver has already marked the inner path ready, so the ready set has to be
            // rebuilt once the new edge exists.
            g.computeReady();
        }
        PathTree tree;
        tree.logTiming = false;
        tree.build({outer, inner}, true, true, false, nullptr, 0, 0);
        // Without this nesting the inner-first rule would have nothing to act on and the order
        // below would prove nothing, so the test stops here if it is missing.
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
            // The blocked path stays in the list behind the placed one; an item that cannot be
            // ordered is not lost from the job.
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
        // Drawn from x 30 to x 1 while the head starts at the origin, so the far end of the
        // drawing is the nearer one. The path is new in each case because a run may have turned
        // the last one round.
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
        // Compares two booleans: whether the path now starts at (1, 0), and whether the case
        // expects it to. AllowReverse or HideBacklash alone is enough to turn it, a fill keeps its
        // drawn direction even with AllowReverse.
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
    // Two addresses that serve as node keys; the values are not read.
    int firstPass = 0, secondPass = 0;
    CutOrderGraph g;
    g.addNode(&firstPass, CutOrderGraph::LayerPassNode);
    // The chain is firstPass, then the item, then secondPass, each waiting for the one before.
    // firstPass is ready at once but is no item of the optimizer, so the run has to take it out of
    // the graph by itself before the item can be placed.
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
    // An empty graph shows that secondPass was released too, after the item it waited for.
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
        // The modulo closes the ring: the last primitive runs from vertex 15 back to vertex 0.
        circlePath->prims.append(Prim(Prim::Line, int(i), int((i + 1) % ring.size())));
    }
    PathShape *circle = add(std::move(circlePath));
    // The nearest corner of this square is (4, -1), about 4.1 from the origin, and the nearest
    // ring vertex is (5, 0), at 5. Distance alone therefore favours the square by a little under
    // 1.
    PathShape *box = add(squarePath(4, -1, 2));
    for (bool corners : {false, true}) {
        // Copies, because a run rewrites the entry point of the paths it places and the second
        // round needs the original ones.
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
        // Without ChooseCorners the square wins although it is second in the list, so the first
        // result cannot come from list order.
        EXPECT_EQ(o.items.first(), corners ? static_cast<Shape *>(b) : a) << corners;
    }
}

// A random section for the search to order: open and closed paths of a
// few sizes on a coarse lattice (so that ties occur), fixed starts in both
// directions, fills, many-sided rings without corners, paths nested two and
// three deep, paths without primitives and a group item (never placed).
struct RandomSection
{
    // Can hold more entries than count, as one nested draw adds two or three paths.
    std::vector<std::unique_ptr<Shape>> shapes;

    RandomSection(std::mt19937 &rng, int count, CutSetting *layer)
    {
        std::uniform_int_distribution<int> coord(0, 40);
        for (int i = 0; i < count; ++i) {
            const float x = float(coord(rng)), y = float(coord(rng));
            // Kinds 0 to 6 have branches of their own. Kind 7 makes a group in about one draw of
            // four and otherwise falls through with kind 8 to the long open path.
            const int kind = int(rng() % 9);
            PathPtr p;
            if (kind == 0) {
                p = polyPath({{x, y}, {x + float(rng() % 5), y + 1}, {x + 2, y + float(rng() % 4)}}, false);
            } else if (kind == 1) {
                p = squarePath(x, y, 1.0f + float(rng() % 3), rng() % 2);
            } else if (kind == 2) {
                p = squarePath(x, y, 0.5f);
                p->startVertex = int(rng() % 4);
                p->direction = int(rng() % 2);
            } else if (kind == 3) {
                p = squarePath(x, y, 2.0f);
                p->pathFlags |= rng() % 2 ? PathShape::RasterOutlineFlag : PathShape::OffsetFillFlag;
            } else if (kind == 4) {
                // A ring of 12 to 23 sides: no corner, and more than ten
                // vertices, so the entry scan's own bound applies.
                const int sides = 12 + int(rng() % 12);
                const float r = 1.0f + float(rng() % 6);
                p = std::make_unique<PathShape>();
                for (int k = 0; k < sides; ++k) {
                    const float a = float(k) * 6.2831853f / float(sides);
                    p->verts.append(Vert(x + r * std::cos(a), y + r * std::sin(a)));
                    p->prims.append(Prim(Prim::Line, k, (k + 1) % sides));
                }
            } else if (kind == 5) {
                // Nested squares sharing their lower left corner's lattice.
                const int depth = 2 + int(rng() % 2);
                // Each square lies wholly inside the one before: with x at 0 they span 0 to 8, 1.5
                // to 6.5 and 3 to 5, all around the centre 4.
                for (int d = 0; d < depth; ++d) {
                    const float inset = float(d) * 1.5f;
                    PathPtr q = squarePath(x + inset, y + inset, 8.0f - 2.0f * inset, (rng() % 2) != 0);
                    q->layer = layer;
                    shapes.push_back(std::move(q));
                }
                // The squares are already stored and p is still null, so the shared tail below
                // must be skipped.
                continue;
            } else if (kind == 6) {
                p = std::make_unique<PathShape>(); // no primitives
            } else if (kind == 7 && rng() % 4 == 0) {
                auto g = std::make_unique<GroupShape>();
                g->addChild(squarePath(x, y, 1.0f).release(), true);
                g->layer = layer;
                shapes.push_back(std::move(g));
                continue;
            } else {
                // A long open path whose ends lie far apart.
                p = polyPath({{x, y}, {x + 10, y + 3}, {40 - x, 40 - y}}, false);
                // Vertex 2 is the last of the three points, so this fixes the start at the other
                // end of the path.
                if (rng() % 3 == 0)
                    p->startVertex = 2;
            }
            p->layer = layer;
            shapes.push_back(std::move(p));
        }
    }
};

// The search must reproduce the full scan's every choice (order, entry
// primitive and direction) under every option, with the graph and the
// containment tree left alike.
TEST_F(CutOptimizerTest, BoundedSearchMatchesThePlainScan)
{
    CutSetting *layer = makeLayer({CutType_Line});
    layer->needsInnerOuter = true;
    appState().workspace.bedSize = Point2(60, 45);
    const Point2 directions[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {0.6f, -0.8f}};
    // Bits 0 and 2 to 8; bit 1 is left out. The same value masks the random flag sets below, so
    // they never contain a bit outside these eight.
    const uint32_t every = 0x1FD; // all eight flags
    std::mt19937 rng(7);
    for (int round = 0; round < 24; ++round) {
        const RandomSection source(rng, 15 + round * 6, layer);
        std::vector<uint32_t> flagSets = {every, OptimizeFlags::ReduceTravel | OptimizeFlags::AllowReverse
                                                     | OptimizeFlags::InnerToOuter};
        for (int k = 0; k < 10; ++k)
            flagSets.push_back(uint32_t(rng()) & every);
        const Point2 start(float(rng() % 50), float(rng() % 40));
        // Directions repeat after 5 rounds and the galvo setting after 3. The two periods share no
        // factor, so the first 15 of the 24 rounds already meet each pairing.
        const Point2 direction = directions[round % 5];
        const bool galvo = round % 3 == 0;
        for (uint32_t flags : flagSets) {
            // In these arrays index 0 holds the result of the bounded search and index 1 that of
            // the plain scan.
            QList<int> orders[2];
            QList<QList<Point2>> walks[2];
            Point2 ends[2], headings[2];
            QList<int> treeLeft[2];
            size_t graphLeft[2] = {0, 0};
            QList<int> readyLeft[2];
            for (int plain = 0; plain < 2; ++plain) {
                std::vector<std::unique_ptr<Shape>> copies;
                QList<Shape *> items;
                for (const auto &s : source.shapes) {
                    copies.emplace_back(s->clone());
                    // The two runs work on different clones, so pointers cannot be compared. The
                    // position in the source, stored as creationIndex, names the same shape in
                    // both.
                    copies.back()->creationIndex = int(copies.size() - 1);
                    items.append(copies.back().get());
                }
                CutOrderGraph g;
                graphOver(g, items);
                // Some items wait for others, as passes and nesting do.
                for (int i = 3; i < items.size(); i += 7)
                    g.addEdge(items[i], CutOrderGraph::ItemNode, items[i - 3], CutOrderGraph::ItemNode);
                // The loop above makes item 3 wait for item 0, item 10 for item 7 and so on.
                // graphOver had counted them as ready, hence the second computation.
                g.computeReady();
                PathTree tree;
                tree.logTiming = false;
                tree.build(items, true, true, false, nullptr, 0, 0);
                CutOptimizer o;
                o.forcePlainScan = plain == 1;
                // The last few belong to a later section: released by ours,
                // they still hold back the paths around them.
                o.setItems(items.mid(0, items.size() - items.size() / 8));
                o.addStep(StepScore);
                o.orderGraph = &g;
                o.pathTree = &tree;
                o.position = start;
                o.travelDir = Point2(0.6f, 0.8f);
                o.direction = direction;
                o.setAxisWeights(galvo);
                o.flags = flags;
                o.run();
                for (Shape *s : std::as_const(o.items)) {
                    orders[plain].append(s->creationIndex);
                    QList<Point2> walk;
                    // The start points in primitive order show both where a path is entered and
                    // which way it runs. A shape that yields no path adds an empty walk, so walks
                    // and orders stay aligned.
                    if (auto *p = s->toPath())
                        for (const Prim &pr : p->prims)
                            walk.append(p->vertexPoint(pr.start));
                    walks[plain].append(walk);
                }
                ends[plain] = o.position;
                headings[plain] = o.travelDir;
                // Packs a node and its parent into one number: shape 12 inside shape 4 gives
                // 12004, and without a parent 11999. A section has at most 153 draws of three
                // shapes, 459 in all, so parent indices stay below 1000 and the codes do not
                // collide. A node without a shape gives -2.
                for (const PathTreeNode *n : std::as_const(tree.nodes))
                    treeLeft[plain].append(n->shape ? n->shape->creationIndex * 1000
                                                          + (n->parent && n->parent->shape
                                                                 ? n->parent->shape->creationIndex
                                                                 : -1)
                                                    : -2);
                graphLeft[plain] = g.nodes.size();
                // The pass node's key is not a shape of the list, so indexOf returns -1 for it.
                // The cast pointer is compared and not dereferenced.
                for (const void *key : std::as_const(g.ready))
                    readyLeft[plain].append(items.indexOf(static_cast<Shape *>(const_cast<void *>(key))));
                // Sorting leaves the contents of the ready set to be compared and not the order in
                // which the container hands them out.
                std::sort(readyLeft[plain].begin(), readyLeft[plain].end());
            }
            ASSERT_EQ(orders[0], orders[1]) << "round " << round << " flags " << flags;
            ASSERT_EQ(walks[0], walks[1]) << "round " << round << " flags " << flags;
            EXPECT_EQ(ends[0], ends[1]);
            EXPECT_EQ(headings[0], headings[1]);
            EXPECT_EQ(treeLeft[0], treeLeft[1]);
            EXPECT_EQ(graphLeft[0], graphLeft[1]);
            EXPECT_EQ(readyLeft[0], readyLeft[1]);
        }
    }
    appState().workspace.bedSize = Point2();
}

// Every option on a jittered grid of small rectangles, corner-free rings
// of many sides and stars, as a design of many small parts is: the search
// and the full scan place the same paths in the same order, entered at the
// same vertex in the same direction.
TEST_F(CutOptimizerTest, EveryOptionOnAGridOfPartsMatchesThePlainScan)
{
    CutSetting *layer = makeLayer({CutType_Line});
    layer->needsInnerOuter = true;
    struct Size
    {
        int columns, rows;
        Point2 direction;
        float scale; // parts past 2 mm have entry and exit signs of their own at every vertex
    };
    const Size sizes[] = {
        {6, 5, {0, 1}, 1.0f}, {16, 12, {1, 0}, 1.0f}, {30, 20, {0, -1}, 1.0f}, {14, 10, {-1, 0}, 4.0f}};
    for (const Size &size : sizes) {
        // Within a row, jitter brings centres no closer than 2.1 - 0.6 = 1.5, more than two radii
        // of 0.7, so the parts stay apart. The scale multiplies all of these alike.
        const float pitchX = 2.1f * size.scale, pitchY = 3.0f * size.scale;
        appState().workspace.bedSize = Point2(pitchX * float(size.columns), pitchY * float(size.rows));
        std::mt19937 rng(uint32_t(size.columns));
        std::uniform_real_distribution<float> jitter(-0.3f * size.scale, 0.3f * size.scale);
        std::vector<PathPtr> source;
        for (int y = 0; y < size.rows; ++y)
            for (int x = 0; x < size.columns; ++x) {
                const float cx = (float(x) + 0.5f) * pitchX + jitter(rng);
                const float cy = (float(y) + 0.5f) * pitchY + jitter(rng);
                QList<Point2> pts;
                // Stepping one column or one row changes the kind, so direct neighbours always
                // differ: four sides, a ring of 32, or a star of ten vertices.
                const int kind = (x + 2 * y) % 3;
                const int sides = kind == 0 ? 4 : kind == 1 ? 32 : 10;
                for (int i = 0; i < sides; ++i) {
                    // The eighth of a turn added for four sides lays the edges parallel to the
                    // axes.
                    const float a = float(i) * 6.2831853f / float(sides) + (kind == 0 ? 0.785398f : 0.0f);
                    // Star vertices alternate between radius 0.7 and 0.28, which makes five
                    // points.
                    const float r = (kind == 2 && i % 2 ? 0.28f : 0.7f) * size.scale;
                    pts.append({cx + r * std::cos(a), cy + r * std::sin(a)});
                }
                auto path = std::make_unique<PathShape>();
                for (int i = 0; i < sides; ++i) {
                    path->verts.append(Vert(pts[i].x, pts[i].y));
                    path->prims.append(Prim(Prim::Line, i, (i + 1) % sides));
                }
                source.push_back(std::move(path));
            }
        QList<int> orders[2];
        QList<QList<Point2>> walks[2];
        Point2 ends[2];
        for (int plain = 0; plain < 2; ++plain) {
            std::vector<PathPtr> copies;
            QList<Shape *> items;
            for (const PathPtr &p : source) {
                copies.emplace_back(static_cast<PathShape *>(p->clone()));
                copies.back()->layer = layer;
                copies.back()->creationIndex = int(copies.size() - 1);
                items.append(copies.back().get());
            }
            CutOrderGraph g;
            graphOver(g, items);
            PathTree tree;
            tree.logTiming = false;
            tree.build(items, true, true, false, nullptr, 0, 0);
            CutOptimizer o;
            o.forcePlainScan = plain == 1;
            o.setItems(items);
            o.addStep(StepScore);
            o.orderGraph = &g;
            o.pathTree = &tree;
            o.direction = size.direction;
            o.flags = 0x1FD; // all eight flags
            o.run();
            for (Shape *s : std::as_const(o.items)) {
                orders[plain].append(s->creationIndex);
                QList<Point2> walk;
                for (const Prim &pr : s->toPath()->prims)
                    walk.append(s->toPath()->vertexPoint(pr.start));
                walks[plain].append(walk);
            }
            ends[plain] = o.position;
        }
        // Two runs that both dropped the same parts would still agree with each other, so the
        // count is checked against the grid as well.
        EXPECT_EQ(orders[0].size(), size.columns * size.rows);
        EXPECT_EQ(orders[0], orders[1]) << size.columns << " x " << size.rows;
        EXPECT_EQ(walks[0], walks[1]) << size.columns << " x " << size.rows;
        EXPECT_EQ(ends[0], ends[1]);
    }
    appState().workspace.bedSize = Point2();
}

TEST_F(CutOptimizerTest, EntryExitSignsSkipShortMoves)
{
    // From (0, 0): a 1 mm step right, then up and right; back in from the
    // upper left.
    PathPtr p = polyPath({{0, 0}, {1, 0}, {5, 5}, {-4, 6}}, true);
    // The step to (1, 0) is too short to count, so the exit is judged by (5, 5) and gives (1, 1)
    // instead of (1, 0). The closing move from (-4, 6) to the start goes right and down, hence (1,
    // -1).
    Point2 out, in;
    CutOptimizer::pathEntryExitSigns(p.get(), 0, out, in);
    EXPECT_EQ(out, Point2(1, 1));
    EXPECT_EQ(in, Point2(1, -1));
    // out still holds (1, 1) from the call above, so the zero expected below shows that a path
    // without vertices resets it.
    PathShape empty;
    CutOptimizer::pathEntryExitSigns(&empty, 0, out, in);
    EXPECT_EQ(out, Point2());
}

} // namespace
