/*
 * Calls the node tool's editing commands directly, with no pointer input, on small paths with
 * round coordinates. The tests put shapes under edit through a NodeRig, hand a NodeRef or
 * SegmentHit to a command, then read back the path, the selection and the newest undo entry. Undo
 * goes through appState() and has to bring back the geometry and, after a split, the selected
 * shapes too.
 */
#include "ui/tools/node/noderig.h"

#include "app/core/laserevent.h"
#include "model/undo/undomanager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool near(const Point2 &a, const Point2 &b, float tol = 0.01f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Takes a snapshot of the vertex as it is now, so make a new reference after an edit that moves or
// renumbers vertices. The index is not checked here and must exist in the path.
NodeRef nodeOf(Shape *shape, int vertex)
{
    NodeRef n;
    n.vertex = vertex;
    n.shape = shape;
    n.copyFrom(shape->toPath()->verts[vertex]);
    return n;
}

TEST(NodeEditOps, DeletingNodesOfTwoPathsIsOneEntry)
{
    NodeRig rig;
    PathShape *a = rig.polyline({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}, {70, 10}});
    PathShape *b = rig.polyline({{10, 50}, {20, 50}, {30, 50}});
    NodeEditTool *tool = rig.edit({a, b});
    tool->nodeSelection = {nodeOf(a, 2), nodeOf(b, 1), nodeOf(a, 5)};
    tool->deleteSelectedNodes();
    EXPECT_TRUE(tool->nodeSelection.isEmpty());
    EXPECT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Delete Vertex"));
    ASSERT_EQ(a->verts.size(), 5);
    // Vertices 2 and 5 leave 10, 20, 40, 50 and 70. Had index 5 been looked up after 2 was gone,
    // 70 would have been lost and vertex 4 would be 60.
    EXPECT_TRUE(near(a->vertexPoint(2), Point2(40, 10)));
    EXPECT_TRUE(near(a->vertexPoint(4), Point2(70, 10)));
    EXPECT_EQ(b->verts.size(), 2);
    appState().undoManager->undo();
    EXPECT_EQ(a->verts.size(), 7);
    EXPECT_EQ(b->verts.size(), 3);
}

TEST(NodeEditOps, DeletingASegmentShortensOrSplitsThePath)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{10, 10}, {20, 10}, {30, 10}, {40, 10}});
    PathShape *other = rig.polyline({{10, 50}, {20, 50}});
    NodeEditTool *tool = rig.edit({other, p});
    // Segment 1 is the middle one, from 20 to 30, so two pieces remain. They follow other in the
    // selection, in path order, and number their vertices from 0.
    tool->deleteSegment(SegmentHit{1, 0.5f, p});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Delete line"));
    const QList<Shape *> sel = rig.selected();
    ASSERT_EQ(sel.size(), 3);
    EXPECT_EQ(sel[0], other);
    ASSERT_EQ(sel[1]->toPath()->prims.size(), 1);
    EXPECT_TRUE(near(sel[1]->toPath()->vertexPoint(0), Point2(10, 10)));
    EXPECT_TRUE(near(sel[2]->toPath()->vertexPoint(1), Point2(40, 10)));
    EXPECT_EQ(sel[1]->toPath()->verts.size(), 2);
    EXPECT_FALSE(rig.shapes().contains(p));
    appState().undoManager->undo();
    // Compares pointers: undo has to put p itself back, not an equal copy, because the rest of the
    // test goes on using it.
    EXPECT_EQ(rig.selected(), (QList<Shape *>{other, p}));

    // The end segment only goes; a lone segment takes its shape with it.
    tool->deleteSegment(SegmentHit{2, 0.5f, p});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Delete Line"));
    EXPECT_EQ(p->prims.size(), 2);
    tool->deleteSegment(SegmentHit{0, 0.5f, other});
    EXPECT_FALSE(rig.shapes().contains(other));
}

TEST(NodeEditOps, BreakingAtANode)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{10, 10}, {20, 10}, {30, 10}, {40, 10}});
    NodeEditTool *tool = rig.edit({p});
    // The ends of an open path have nothing to part, so both calls must leave the undo list empty.
    tool->breakAtNode(nodeOf(p, 0));
    tool->breakAtNode(nodeOf(p, 3));
    EXPECT_EQ(rig.undoCount(), 0);
    tool->breakAtNode(nodeOf(p, 2));
    EXPECT_EQ(rig.newestName(), QStringLiteral("Break Shape"));
    const QList<Shape *> sel = rig.selected();
    ASSERT_EQ(sel.size(), 2);
    // The part from the node to the end, then the part from the start to it.
    EXPECT_EQ(sel[0]->toPath()->prims.size(), 1);
    EXPECT_TRUE(near(sel[0]->toPath()->vertexPoint(0), Point2(30, 10)));
    EXPECT_EQ(sel[1]->toPath()->prims.size(), 2);
    EXPECT_TRUE(near(sel[1]->toPath()->vertexPoint(0), Point2(10, 10)));

    PathShape *ring = rig.rect(100, 100, 50, 50);
    rig.select({ring});
    // A closed path cannot fall in two at one node. It stays the same shape and just opens, under
    // another entry name.
    tool->breakAtNode(nodeOf(ring, 2));
    EXPECT_EQ(rig.newestName(), QStringLiteral("Break path"));
    EXPECT_FALSE(ring->isClosed());
}

TEST(NodeEditOps, SmoothingBetweenLinesOfTenAndTwenty)
{
    NodeRig rig;
    // Q -> P is 10 long, P -> R 20.
    PathShape *p = rig.polyline({{100, 100}, {110, 100}, {110, 120}});
    NodeEditTool *tool = rig.edit({p});
    tool->makeSmoothNode(nodeOf(p, 1));
    EXPECT_EQ(rig.newestName(), QStringLiteral("Smooth Point"));
    const Vert &v = p->verts[1];
    const Point2 P(110, 100);
    const Point2 c0 = Point2(v.c0x, v.c0y) - P;
    const Point2 c1 = Point2(v.c1x, v.c1y) - P;
    // Each handle is 35 % of the line on its own side: c0 0.35 x 20 = 7, c1 0.35 x 10 = 3.5.
    EXPECT_NEAR(c0.length(), 7.0f, 1e-4f);
    EXPECT_NEAR(c1.length(), 3.5f, 1e-4f);
    EXPECT_NEAR(c0.x * c1.y - c0.y * c1.x, 0.0f, 1e-4f); // one line through the node
    EXPECT_LT(c0.x * c1.x + c0.y * c1.y, 0.0f);           // on either side
    EXPECT_TRUE(v.flag & Vert::Smooth);
    EXPECT_TRUE(p->prims[0].isCubic());
    EXPECT_TRUE(p->prims[1].isCubic());
    // The far ends get handles on the old lines, 15 % of the length in: 1.5 of 10 from Q, 3 of 20
    // from R.
    EXPECT_TRUE(near(Point2(p->verts[0].c0x, p->verts[0].c0y), Point2(101.5f, 100)));
    EXPECT_TRUE(near(Point2(p->verts[2].c1x, p->verts[2].c1y), Point2(110, 117)));

    // Back to a corner: the handles stay.
    tool->makeCornerNode(nodeOf(p, 1));
    EXPECT_FALSE(p->verts[1].flag & Vert::Smooth);
    EXPECT_NEAR((Point2(p->verts[1].c0x, p->verts[1].c0y) - P).length(), 7.0f, 1e-4f);

    // An open end takes a handle 35 % of the way to its neighbour.
    tool->makeSmoothNode(nodeOf(p, 2));
    EXPECT_TRUE(near(Point2(p->verts[2].c1x, p->verts[2].c1y), Point2(110, 113)));
}

TEST(NodeEditOps, AligningTurnsTheLineToTheNearestFortyFive)
{
    struct Case
    {
        float degrees;
        float after;
    };
    // 30 is 15 away from 45 but 30 from 0; -100 is 10 away from -90 but 35 from -135. The tie at
    // 22.5 goes up to 45.
    for (const Case c : {Case{10, 0}, Case{30, 45}, Case{22.5f, 45}, Case{-100, -90}}) {
        SCOPED_TRACE(c.degrees);
        NodeRig rig;
        const float r = c.degrees * 0.017453292f;
        PathShape *p = rig.polyline({{100, 100}, {100 + 80 * std::cos(r), 100 + 80 * std::sin(r)}});
        NodeEditTool *tool = rig.edit({p});
        tool->alignSelectionToLine(SegmentHit{0, 0.5f, p});
        EXPECT_EQ(rig.newestName(), QStringLiteral("Rotate Selection"));
        // Measured after the global transform, so the check holds whether the turn is stored in
        // the vertices or in the shape's transform.
        const Matrix2 world = p->globalTransform();
        const Point2 d = world.map(p->vertexPoint(1)) - world.map(p->vertexPoint(0));
        EXPECT_NEAR(std::atan2(d.y, d.x) * 57.29578f, c.after, 0.01f);
    }
}

TEST(NodeEditOps, ExtendingALineEnd)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {150, 100}});
    NodeEditTool *tool = rig.edit({p});
    // Nothing ahead: nothing changes, the canvas still hears of it.
    QList<UndoNode *> out;
    rig.host->laserEvents.clear();
    tool->extendPathEnd(1, p, out);
    // The repaint request waits in the host's event queue, so the queue has to be delivered before
    // the list is read.
    QCoreApplication::sendPostedEvents(rig.host.get());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(rig.host->laserEvents.contains(int(RepaintCanvas)));

    // A wall at x = 250: the end moves onto it.
    rig.polyline({{250, 50}, {250, 150}});
    tool->extendPathEnd(1, p, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(near(p->vertexPoint(1), Point2(250, 100), 0.05f));
    // The undo nodes end up in the caller's list and are not pushed here, so the test has to free
    // them itself.
    qDeleteAll(out);
    out.clear();

    // A curve end whose handle lies on its node has no direction: no ray,
    // nothing changes, no event.
    PathShape *curve = rig.path({curveVert(100, 200, 130, 230, 100, 200), curveVert(200, 200, 200, 200, 200, 200)},
                                {Prim(Prim::Cubic, 0, 1)});
    rig.select({curve});
    // Delivers what the selection change may have posted before the list is cleared; otherwise it
    // would be counted against the call below.
    QCoreApplication::sendPostedEvents(rig.host.get());
    rig.host->laserEvents.clear();
    tool->extendPathEnd(1, curve, out);
    QCoreApplication::sendPostedEvents(rig.host.get());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(rig.host->laserEvents.isEmpty());
}

TEST(NodeEditOps, LinesAndCurvesConvert)
{
    NodeRig rig;
    PathShape *p = rig.polyline({{100, 100}, {200, 100}});
    NodeEditTool *tool = rig.edit({p});
    tool->makeCurveAt(SegmentHit{0, 0.5f, p});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Smooth Line"));
    ASSERT_TRUE(p->prims[0].isCubic());
    // The handles lie a quarter in from each end of the 100 long line, which keeps it straight.
    EXPECT_TRUE(near(Point2(p->verts[0].c0x, p->verts[0].c0y), Point2(125, 100)));
    EXPECT_TRUE(near(Point2(p->verts[1].c1x, p->verts[1].c1y), Point2(175, 100)));
    // The segment is a curve by now, so there is nothing to convert and the call reports false.
    EXPECT_FALSE(tool->lineToCurve(p, 0, nullptr));
    tool->makeLine(SegmentHit{0, 0.5f, p});
    EXPECT_TRUE(p->prims[0].isLine());
    EXPECT_EQ(rig.newestName(), QStringLiteral("Edit Prims"));
}

} // namespace
