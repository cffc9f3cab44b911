#include "canvasrig.h"

#include "ui/canvas/snapping.h"
#include "ui/canvas/viewscale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds Alt (or nothing) for the snapping routine, which reads the
// keyboard as the application last saw it.
void holdModifiers(QWidget *w, Qt::KeyboardModifiers mods)
{
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_unknown, mods);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

struct Snapped
{
    Point2 point;
    SnapResult result;
};

Snapped snapAt(const Point2 &p, bool objects, bool grid, Shape *edited = nullptr, int node = -1,
               int flags = 0x8)
{
    Snapped s{p, {}};
    s.result.kind = 77; // untouched unless something snapped
    snapPoint(s.point, objects, grid, edited, node, -1, &s.result, flags, false);
    return s;
}

} // namespace

TEST(Snapping, GridReachAndItsSwitches)
{
    CanvasRig rig;
    struct Case
    {
        float step;
        float zoom;
        Point2 p;
        bool snaps;
        Point2 to;
    };
    const Case cases[] = {
        {100, 1, {111, 0}, true, {100, 0}},   // 11 pixels away
        {100, 1, {112, 0}, false, {}},        // 12 pixels
        {100, 2, {105.5f, 0}, true, {100, 0}}, // 11 pixels at twice the zoom
        {100, 2, {106, 0}, false, {}},
        {0, 1, {0.5f, 0.5f}, false, {}},      // "GridSnap" 0 never snaps
        {10, 1, {-14, 26}, true, {-10, 30}},  // rounded from the design origin
    };
    for (const Case &c : cases) {
        rig.prefs.setGridSnap(c.step);
        rig.canvas.zoom = c.zoom;
        rig.canvas.updateTransform();
        const Snapped s = snapAt(c.p, true, true);
        if (c.snaps) {
            EXPECT_EQ(s.point, c.to) << c.p.x;
            EXPECT_EQ(s.result.kind, SnapGrid);
            EXPECT_EQ(s.result.shape, nullptr);
            EXPECT_EQ(s.result.index, -1);
            EXPECT_NEAR(s.result.distance, std::hypot(c.p.x - c.to.x, c.p.y - c.to.y) + 4 / c.zoom, 1e-4f);
        } else {
            EXPECT_EQ(s.point, c.p) << c.p.x;
            EXPECT_EQ(s.result.kind, 77);
        }
    }
    // Grid snapping switched off, or refused by flag.
    rig.prefs.setGridSnap(10);
    rig.showAtOnePixelPerMm();
    EXPECT_EQ(snapAt(Point2(11, 11), true, false).point, Point2(11, 11));
    EXPECT_EQ(snapAt(Point2(11, 11), true, true, nullptr, -1, 0x8 | SnapNoGrid).point, Point2(11, 11));
}

TEST(Snapping, ObjectsAgainstTheGrid)
{
    CanvasRig rig;
    rig.prefs.setGridSnap(10);
    rig.prefs.setObjSnap(10);
    PathShape *near = rig.line(Point2(53, 50), Point2(53, 80));
    // A vertex 3 pixels away beats the grid point under the pointer (3 < 0 + 4).
    Snapped s = snapAt(Point2(50, 50), true, true);
    EXPECT_EQ(s.point, Point2(53, 50));
    EXPECT_EQ(s.result.kind, SnapVertex);
    EXPECT_EQ(s.result.shape, near);
    EXPECT_EQ(s.result.subShape, near);
    EXPECT_EQ(s.result.index, 0);
    // At 5 pixels the grid point wins.
    near->verts[0].x = near->verts[1].x = 55;
    near->invalidate();
    s = snapAt(Point2(50, 50), true, true);
    EXPECT_EQ(s.point, Point2(50, 50));
    EXPECT_EQ(s.result.kind, SnapGrid);
    // "ObjSnap" 0 never snaps to objects, nor does a hidden layer.
    rig.prefs.setObjSnap(0);
    EXPECT_EQ(snapAt(Point2(54, 50), true, false).point, Point2(54, 50));
    rig.prefs.setObjSnap(10);
    near->layer->hide = true;
    EXPECT_EQ(snapAt(Point2(54, 50), true, false).point, Point2(54, 50));
    near->layer->hide = false;
    // Selected shapes do not attract a dragged selection.
    near->setSelected(true);
    Point2 p(54, 50);
    snapPoint(p, true, false, nullptr, -1, -1, nullptr, 0x8, true);
    EXPECT_EQ(p, Point2(54, 50));
}

TEST(Snapping, ACrossingWinsOverNearerPoints)
{
    CanvasRig rig;
    rig.prefs.setGridSnap(10);
    rig.prefs.setObjSnap(10);
    PathShape *a = rig.line(Point2(43, 63), Point2(83, 63));
    rig.line(Point2(63, 43), Point2(63, 83));
    rig.line(Point2(61.5f, 61), Point2(61.5f, 20)); // a vertex right beside the pointer
    const Snapped s = snapAt(Point2(61, 61), true, true);
    EXPECT_NEAR(s.point.x, 63, 1e-4f);
    EXPECT_NEAR(s.point.y, 63, 1e-4f);
    EXPECT_EQ(s.result.kind, SnapCrossing);
    EXPECT_NEAR(s.result.distance, std::hypot(2.0f, 2.0f), 1e-4f);
    // Beyond 8 pixels the crossing does not count.
    const Snapped far = snapAt(Point2(54, 64), true, false);
    EXPECT_EQ(far.result.kind, SnapOutline);
    EXPECT_EQ(far.result.shape, a);

    // A line crossing a curve.
    auto *curve = new PathShape;
    curve->verts.append(Vert(100, 100));
    Vert end(140, 100);
    curve->verts[0].c0x = 110;
    curve->verts[0].c0y = 130;
    end.c1x = 130;
    end.c1y = 130;
    curve->verts.append(end);
    curve->prims.append(Prim(Prim::Cubic, 0, 1));
    curve->layer = rig.defaultLayer();
    curve->invalidate();
    appState().document->addShape(curve, false);
    rig.line(Point2(120, 90), Point2(120, 140));
    // The curve's top is at y = 122.5.
    const Snapped onCurve = snapAt(Point2(118, 119), true, false);
    EXPECT_EQ(onCurve.result.kind, SnapCrossing);
    EXPECT_NEAR(onCurve.point.x, 120, 1e-2f);
    EXPECT_NEAR(onCurve.point.y, 122.5f, 1e-2f);
}

TEST(Snapping, AMovedNodeNeverSnapsToItself)
{
    CanvasRig rig;
    rig.prefs.setObjSnap(10);
    auto *path = rig.line(Point2(100, 100), Point2(130, 100));
    path->verts.append(Vert(130, 130));
    path->prims.append(Prim(Prim::Line, 1, 2));
    path->invalidate();
    const int flags = 0x8 | SnapSkipOutlineAtNode;
    // Node 0 leaves its place: it does not snap back onto it.
    Snapped s = snapAt(Point2(101, 101), true, false, path, 0, flags);
    EXPECT_EQ(s.point, Point2(101, 101));
    EXPECT_EQ(s.result.kind, 77);
    // It does snap to the path's other vertices.
    s = snapAt(Point2(129, 102), true, false, path, 0, flags);
    EXPECT_EQ(s.point, Point2(130, 100));
    EXPECT_TRUE(s.result.kind == SnapVertex || s.result.kind == SnapCrossing);
    // Without nodes the edited shape never snaps to itself at all.
    s = snapAt(Point2(129, 102), true, false, path, -1, flags);
    EXPECT_EQ(s.point, Point2(129, 102));
}

TEST(Snapping, AnEmptyDrawingLeavesThePoint)
{
    CanvasRig rig;
    const Snapped s = snapAt(Point2(12.3f, 45.6f), true, false);
    EXPECT_EQ(s.point, Point2(12.3f, 45.6f));
    EXPECT_EQ(s.result.kind, 77);
    delete appState().document;
    appState().document = nullptr;
    const Snapped none = snapAt(Point2(12.3f, 45.6f), true, true);
    EXPECT_EQ(none.point, Point2(12.3f, 45.6f));
    appState().document = new ProjectDocument;
}

TEST(Snapping, AltWidensTheReach)
{
    CanvasRig rig;
    rig.prefs.setObjSnap(10);
    rig.line(Point2(75, 50), Point2(75, 80));
    EXPECT_EQ(snapAt(Point2(50, 50), true, false).point, Point2(50, 50));
    holdModifiers(&rig.canvas, Qt::AltModifier);
    EXPECT_EQ(snapAt(Point2(50, 50), true, false).point, Point2(75, 50));
    EXPECT_EQ(snapAt(Point2(50, 50), true, false, nullptr, -1, 0x8 | SnapNoAltReach).point, Point2(50, 50));
    // The grid yields more easily: the vertex 13 pixels away beats a grid
    // point 1 pixel away (13 < 1 + 16).
    rig.prefs.setGridSnap(10);
    EXPECT_EQ(snapAt(Point2(62, 50), true, true).point, Point2(75, 50));
    holdModifiers(&rig.canvas, Qt::NoModifier);
    EXPECT_EQ(snapAt(Point2(61, 50), true, true).point, Point2(60, 50));
}

TEST(Snapping, ConstrainAngle)
{
    const float k = 0.707107f;
    struct Case
    {
        Point2 v;
        Point2 out;
    };
    const Case cases[] = {
        {{10, 1}, {10, 0}},
        {{-3, 0}, {-3, 0}},
        {{1, 10}, {0, 10}},
        {{0, -5}, {0, -5}},
        {{10, 9}, {std::hypot(10.0f, 9.0f) * k, std::hypot(10.0f, 9.0f) * k}},
        {{-10, 9.5f}, {-std::hypot(10.0f, 9.5f) * k, std::hypot(10.0f, 9.5f) * k}},
        {{4, -4}, {std::hypot(4.0f, 4.0f) * k, -std::hypot(4.0f, 4.0f) * k}},
        {{0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        const Point2 r = constrainAngle(c.v);
        EXPECT_NEAR(r.x, c.out.x, 1e-4f) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(r.y, c.out.y, 1e-4f) << c.v.x << "," << c.v.y;
    }
}

TEST(Snapping, NearestSegmentAndSegmentAtVertex)
{
    CanvasRig rig;
    PathShape *square = rig.rect(0, 0, 10, 10);
    square->transform.translate(Point2(100, 100));
    square->invalidate();
    SegmentHit hit;
    float tolerance = 2.0f;
    // Segment 1 runs from (110, 100) up to (110, 110).
    ASSERT_TRUE(nearestSegment(Point2(111, 104), square, hit, tolerance));
    EXPECT_EQ(hit.segment, 1);
    EXPECT_NEAR(hit.t, 0.4f, 1e-4f);
    EXPECT_EQ(hit.shape, square);
    EXPECT_NEAR(tolerance, 1.0f, 1e-4f);
    // Outside the bounds grown by 1.25 x the tolerance nothing is looked at.
    tolerance = 2.0f;
    EXPECT_FALSE(nearestSegment(Point2(112.6f, 104), square, hit, tolerance));
    tolerance = 2.0f;
    EXPECT_FALSE(nearestSegment(Point2(105, 105), square, hit, tolerance));

    int segment = -1;
    ASSERT_TRUE(segmentAtVertex(square, 1, Point2(108, 100.5f), 3.0f, segment));
    EXPECT_EQ(segment, 0); // 0.5 from segment 0, 2 from segment 1
    ASSERT_TRUE(segmentAtVertex(square, 1, Point2(109.5f, 103), 3.0f, segment));
    EXPECT_EQ(segment, 1);
    EXPECT_FALSE(segmentAtVertex(square, 3, Point2(109.5f, 103), 3.0f, segment));
}
