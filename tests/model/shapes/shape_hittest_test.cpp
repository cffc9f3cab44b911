/*
 * Probes shapes with a point and a tolerance and checks the list of records that hitTest appends:
 * kind, index, shape, position and order. Each test builds a shape, probes it through hitsAt and
 * varies the flags that leave out record kinds, locked shapes or groups. Plain paths report
 * several records for one point and name themselves in vertex and outline records. Rectangles,
 * ellipses, stars and images are expected to give a single record when a handle is close. Probe
 * points are given in outer coordinates, so transforms of a shape or its parent have to be applied
 * before distances are compared.
 */
#include "app/core/bezier.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/hittest.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "shapetestsupport.h"

#include <QFontDatabase>

#include <cmath>
#include <memory>

namespace {

class HitTestTest : public ShapeTest
{
};

// Every call starts from an empty list, so records of an earlier probe can't satisfy a later
// check.
QList<HitRecord> hitsAt(Shape &s, Point2 p, float tol, int flags = 0)
{
    QList<HitRecord> hits;
    s.hitTest(p, tol, hits, flags);
    return hits;
}

int countKind(const QList<HitRecord> &hits, int kind)
{
    int n = 0;
    for (const HitRecord &h : hits)
        n += h.kind == kind ? 1 : 0;
    return n;
}

float dist(Point2 a, Point2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Square 0..10 with lines, closed.
std::unique_ptr<PathShape> squarePath()
{
    // The unique_ptr takes over the raw pointer from makePath. Edge i starts at vertex i and the
    // last edge returns to vertex 0, so vertex 1 at (10, 0) is the end of edge 0 and the start of
    // edge 1.
    return std::unique_ptr<PathShape>(makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                               {line(0, 1), line(1, 2), line(2, 3), line(3, 0)}));
}

} // namespace

TEST_F(HitTestTest, PathVertexComesFirstAndOutlineMeetsIt)
{
    auto p = squarePath();
    const QList<HitRecord> hits = hitsAt(*p, Point2(10, 0), 1.0f);
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits[0].kind, HitVertex);
    EXPECT_EQ(hits[0].index, 1);
    EXPECT_EQ(hits[0].shape, p.get());
    // The probe lies exactly on the vertex, yet the record carries 1e26 and not 0. For a vertex
    // record this field is therefore not the measured gap; the tests use the position for that.
    EXPECT_EQ(hits[0].distance, 1e26f);
    // Both edges meeting at the vertex give an outline record at the vertex.
    int outlines = 0;
    for (const HitRecord &h : hits) {
        if (h.kind != HitOutline)
            continue;
        ++outlines;
        // An outline record's index names the primitive, not the vertex: edges 0 and 1 are the two
        // that meet at vertex 1.
        EXPECT_TRUE(h.index == 0 || h.index == 1);
        EXPECT_LT(dist(h.position, Point2(10, 0)), 1e-5f);
    }
    EXPECT_EQ(outlines, 2);
    EXPECT_EQ(countKind(hits, HitCentre), 0);

    // Exactly at the tolerance is not within it.
    EXPECT_EQ(countKind(hitsAt(*p, Point2(11, 0), 1.0f), HitVertex), 0);
    EXPECT_EQ(countKind(hitsAt(*p, Point2(10.99f, 0), 1.0f), HitVertex), 1);
    // Far outside the control-point bounds nothing is looked at.
    EXPECT_TRUE(hitsAt(*p, Point2(30, 30), 1.0f).isEmpty());
    // The centre of the exact bounds.
    const QList<HitRecord> centre = hitsAt(*p, Point2(5, 5), 1.0f);
    // The point (5, 5) is 5 away from each side, so with a tolerance of 1 nothing but the centre
    // can answer. A centre record belongs to no primitive and carries no shape.
    ASSERT_EQ(centre.size(), 1);
    EXPECT_EQ(centre[0].kind, HitCentre);
    EXPECT_EQ(centre[0].index, -1);
    EXPECT_EQ(centre[0].shape, nullptr);
}

TEST_F(HitTestTest, PathFlagsSelectRecordKinds)
{
    // A line 0,0 -> 10,0 and a curve 10,0 -> 20,0 bowing up.
    std::unique_ptr<PathShape> p(makePath({{0, 0}, {10, 0}, {20, 0}}, {line(0, 1), cubic(1, 2)}));
    // A curve takes its first handle from c0 of its start vertex and its second from c1 of its end
    // vertex, so primitive 1 needs verts[1].c0 and verts[2].c1.
    p->verts[1].c0x = 12;
    p->verts[1].c0y = 6;
    p->verts[2].c1x = 18;
    p->verts[2].c1y = 6;
    // At t = 0.5 the weights are 1, 3, 3, 1 over 8: x = (10 + 36 + 54 + 20) / 8 = 15 and y = (0 +
    // 18 + 18 + 0) / 8 = 4.5.
    const Point2 curveMid = bezierPoint(Point2(10, 0), Point2(12, 6), Point2(18, 6), Point2(20, 0), 0.5f);

    // A zero in kind skips the presence check and a zero in absent skips the absence check, so one
    // row can test either or both.
    struct Case
    {
        Point2 at;
        int flags;
        int kind;     // expected kind present
        // Counts primitives for midpoint and outline rows but vertices for control point rows: the
        // handle at (18, 6) is stored in vertex 2 and is reported with 2, although its curve is
        // primitive 1.
        int index;
        int absent;   // kind that must not appear
    } cases[] = {
        {{5, 0.5f}, 0, HitMidpoint, 0, 0},
        {{5, 0.5f}, HitNoMidpoints, HitOutline, 0, HitMidpoint},
        {{5, 0.5f}, HitNoOutline, HitMidpoint, 0, HitOutline},
        {{curveMid.x, curveMid.y + 0.3f}, HitNoMidpoints, HitOutline, 1, HitMidpoint},
        {{curveMid.x, curveMid.y + 0.3f}, HitNoOutline, HitMidpoint, 1, HitOutline},
        {{12, 6}, 0, HitControlPoint1, 1, 0},
        {{18, 6}, 0, HitControlPoint2, 2, 0},
        {{12, 6}, HitNoControlPoints, 0, 0, HitControlPoint1},
        {{10, 0}, HitNoVertices, HitOutline, 0, HitVertex},
    };
    for (const Case &c : cases) {
        const QList<HitRecord> hits = hitsAt(*p, c.at, 1.0f, c.flags);
        if (c.kind) {
            bool found = false;
            for (const HitRecord &h : hits)
                found |= h.kind == c.kind && h.index == c.index && h.shape == p.get();
            EXPECT_TRUE(found) << c.at.x << "," << c.at.y << " kind " << c.kind;
        }
        if (c.absent) {
            EXPECT_EQ(countKind(hits, c.absent), 0) << c.at.x << "," << c.at.y;
        }
        // Whatever the flags let through must still lie strictly within the tolerance of the
        // probe, so this runs over all records of a row and not just the expected one.
        for (const HitRecord &h : hits)
            EXPECT_LT(dist(h.position, c.at), 1.0f);
    }
}

TEST_F(HitTestTest, LockedShapesAndGroups)
{
    auto p = squarePath();
    p->setLocked(true);
    EXPECT_TRUE(hitsAt(*p, Point2(0, 0), 1.0f, HitSkipLocked).isEmpty());
    // The same point without the flag gives hits, which shows that the empty list above comes from
    // the lock.
    EXPECT_FALSE(hitsAt(*p, Point2(0, 0), 1.0f).isEmpty());

    GroupShape g;
    // Both children have a vertex at (0, 0), so one probe reaches the free and the locked one
    // together.
    auto *free = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    auto *locked = makePath({{0, 0}, {0, 10}}, {line(0, 1)});
    locked->setLocked(true);
    g.addChild(free, true);
    g.addChild(locked, true);
    // The flag stops at the group itself, so its children are not reported either.
    EXPECT_TRUE(hitsAt(g, Point2(0, 0), 1.0f, HitSkipGroups).isEmpty());
    const QList<HitRecord> hits = hitsAt(g, Point2(0, 0), 1.0f, HitSkipLocked);
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(hits.isEmpty());
    for (const HitRecord &h : hits)
        EXPECT_NE(h.shape, locked);
    bool both = false;
    for (const HitRecord &h : hitsAt(g, Point2(0, 0), 1.0f))
        both |= h.shape == locked;
    EXPECT_TRUE(both);
}

TEST_F(HitTestTest, ParentTransformPlacesChildRecords)
{
    GroupShape g;
    auto *child = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    g.addChild(child, true);
    Matrix2 m;
    m.translate(Point2(100, 50));
    g.setTransform(m);
    // The group moves its content by (100, 50), so the child's vertex 1 at (10, 0) is found at
    // (110, 50), and the record gives its position in those outer coordinates too.
    const QList<HitRecord> hits = hitsAt(g, Point2(110, 50), 0.5f);
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits[0].kind, HitVertex);
    EXPECT_EQ(hits[0].index, 1);
    EXPECT_LT(dist(hits[0].position, Point2(110, 50)), 1e-4f);
    // These are the child's own coordinates; a hit here would mean that the group's transform was
    // left out.
    EXPECT_TRUE(hitsAt(g, Point2(10, 0), 0.5f).isEmpty());
}

TEST_F(HitTestTest, RectangleHandlesBeforeOutline)
{
    RectShape r;
    r.halfWidth = 10;
    r.halfHeight = 5;
    Matrix2 m;
    m.translate(Point2(50, 50));
    r.setTransform(m);
    // Builds the outline before probing, since r.generated is dereferenced further down.
    ASSERT_NE(r.toPath(), nullptr);

    // The corner is at (50 + 10, 50 + 5) = (60, 55), about 0.71 from the probe. The outline passes
    // through that corner as well, but the handle record stands alone, unlike on a plain path
    // where both kinds are listed.
    QList<HitRecord> hits = hitsAt(r, Point2(60.5f, 55.5f), 1.0f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitVertex);
    EXPECT_EQ(hits[0].index, -1);
    EXPECT_EQ(hits[0].shape, nullptr);
    EXPECT_LT(dist(hits[0].position, Point2(60, 55)), 1e-4f);

    // The middle of the top side, (50, 55), is 2 away and so inside the tolerance of 3. The side
    // itself is just as close but is not reported beside the handle.
    hits = hitsAt(r, Point2(50, 57), 3.0f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitMidpoint);
    EXPECT_LT(dist(hits[0].position, Point2(50, 55)), 1e-4f);

    // Half-way between the top right corner and the top edge middle.
    hits = hitsAt(r, Point2(55, 55.5f), 1.0f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitOutline);
    EXPECT_EQ(hits[0].shape, &r);
    EXPECT_LT(dist(hits[0].position, Point2(55, 55)), 1e-4f);
    const PathShape &g = *r.generated;
    // The index counts primitives of the generated path, whose vertices are in the rectangle's own
    // coordinates. The top side is therefore at y = 5 here, while the record's position says 55.
    const Prim &edge = g.prims[hits[0].index];
    EXPECT_FLOAT_EQ(g.verts[edge.start].y, 5.0f);
    EXPECT_FLOAT_EQ(g.verts[edge.end].y, 5.0f);

    EXPECT_TRUE(hitsAt(r, Point2(55, 55.5f), 1.0f, HitNoOutline).isEmpty());
    EXPECT_TRUE(hitsAt(r, Point2(80, 80), 1.0f).isEmpty());
}

TEST_F(HitTestTest, EllipseAxisAndDiagonalHandles)
{
    EllipseShape e;
    e.radiusX = 10;
    e.radiusY = 5;
    e.toPath();
    QList<HitRecord> hits = hitsAt(e, Point2(10, 0), 0.5f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitVertex);
    // The diagonal handle sits at 45 degrees on the curve: 10 * 0.7071 and 5 * 0.7071, with y
    // negative for the lower right one.
    hits = hitsAt(e, Point2(7.0710677f, -3.5355339f), 0.5f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitMidpoint);
    // On the curve away from any handle.
    const float a = 0.3f;
    // The angle 0.3 gives about (9.55, 1.48), which is 1.5 from the axis handle and over 3 from
    // the diagonal one, both beyond the tolerance of 0.5.
    hits = hitsAt(e, Point2(10 * std::cos(a), 5 * std::sin(a)), 0.5f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitOutline);
    EXPECT_EQ(hits[0].shape, &e);
}

TEST_F(HitTestTest, StarHandlesAndBulgedOutline)
{
    StarShape s;
    s.radiusX = 20;
    s.radiusY = 20;
    s.points = 5;
    PathShape *path = s.toPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->verts.size(), 10);
    // Five points make ten vertices, and the modulo closes the last side from vertex 9 back to
    // vertex 0. The sides are straight here, so the average of two neighbours is the middle of
    // their side.
    for (int i = 0; i < 10; ++i) {
        const Point2 v = path->vertexPoint(i);
        const Point2 n = path->vertexPoint((i + 1) % 10);
        EXPECT_EQ(countKind(hitsAt(s, v, 0.1f), HitVertex), 1) << i;
        EXPECT_EQ(countKind(hitsAt(s, (v + n) * 0.5f, 0.1f), HitMidpoint), 1) << i;
    }

    s.bulge = 0.5f;
    // Writing bulge directly does not tell the shape that its outline is out of date, so the stale
    // bits are set by hand to make toPath build the curved sides.
    s.flags.setCache(ShapeFlags::PathStaleMask);
    path = s.toPath();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->prims[0].isCubic());
    Point2 c[4];
    ASSERT_TRUE(path->getBezierPoints(0, c));
    // A quarter of the way along keeps the probe off the vertices and the midpoint, so the outline
    // is what answers.
    const Point2 onCurve = bezierPoint(c[0], c[1], c[2], c[3], 0.25f);
    const QList<HitRecord> hits = hitsAt(s, onCurve, 0.3f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitOutline);
    EXPECT_EQ(hits[0].index, 0);
    EXPECT_LT(dist(hits[0].position, onCurve), 1e-3f);
}

TEST_F(HitTestTest, EdgeProbes)
{
    auto p = squarePath();
    EXPECT_TRUE(p->interiorAbove(0));  // lower edge
    EXPECT_FALSE(p->interiorBelow(0));
    EXPECT_FALSE(p->interiorAbove(1)); // vertical: x equal
    EXPECT_TRUE(p->interiorLeft(1));   // right edge
    EXPECT_FALSE(p->interiorRight(1));
    EXPECT_FALSE(p->interiorLeft(0));  // horizontal: y equal
    std::unique_ptr<PathShape> open(makePath({{0, 0}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2)}));
    // On an open path the probes are less strict: the horizontal edge 0 answers true to Left here,
    // while the closed square answers false for its own horizontal edge.
    EXPECT_TRUE(open->interiorBelow(0));
    EXPECT_TRUE(open->interiorLeft(0));
}

TEST_F(HitTestTest, TextReportsGlyphVerticesOfItsOutline)
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // If the font can't be loaded the family list is empty, and value(0) then gives an empty
    // string instead of failing, which leads to the skip below.
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    textQuickPreview = false;
    variableTextEnabled = false;
    TextShape t;
    t.font.family = family;
    t.font.displayName = family;
    t.font.font = QFont(family);
    t.height = 10;
    t.setText(QStringLiteral("L"));
    PathShape *o = t.toPath();
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(o->verts.isEmpty());
    // The outline has its own placement, so its local vertex is mapped to world coordinates first;
    // with a tolerance of 0.01 a small error would already miss.
    const Point2 v = o->globalTransform().map(o->vertexPoint(0));
    const QList<HitRecord> hits = hitsAt(t, v, 0.01f);
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits[0].kind, HitVertex);
    // The record names the generated outline, not the text shape. The lock checked below is
    // nevertheless that of the text shape.
    EXPECT_EQ(hits[0].shape, o);
    t.setLocked(true);
    EXPECT_TRUE(hitsAt(t, v, 0.01f, HitSkipLocked).isEmpty());
}

TEST_F(HitTestTest, ImageCornersThenStraightMaskEdges)
{
    BitmapShape b;
    b.halfWidth = 20;
    b.halfHeight = 10;
    RectShape mask;
    mask.halfWidth = 5;
    mask.halfHeight = 5;
    b.maskShape = &mask;

    QList<HitRecord> hits = hitsAt(b, Point2(20, 10), 0.5f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitVertex);
    EXPECT_EQ(hits[0].index, -1);
    // Unlike a rectangle, an image offers no handle at the middle of its sides.
    EXPECT_EQ(countKind(hitsAt(b, Point2(0, 10), 0.5f), HitMidpoint), 0);

    // The mask's edge, far from every corner handle.
    hits = hitsAt(b, Point2(1, 5.2f), 0.5f);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].kind, HitOutline);
    EXPECT_EQ(hits[0].index, -1);
    EXPECT_EQ(hits[0].shape, nullptr);
    EXPECT_LT(dist(hits[0].position, Point2(1, 5)), 1e-4f);
    EXPECT_TRUE(hitsAt(b, Point2(1, 5.2f), 0.5f, HitNoOutline).isEmpty());

    // An ellipse mask is all curves, which are not looked at.
    EllipseShape round;
    round.radiusX = 5;
    round.radiusY = 5;
    b.maskShape = &round;
    // The point (0, 5) lies exactly on the ellipse, so the empty result can't be blamed on
    // distance.
    EXPECT_TRUE(hitsAt(b, Point2(0, 5), 0.5f).isEmpty());
    // Locals are destroyed in reverse order, so both masks go before b; clearing the pointer keeps
    // b from holding a mask that no longer exists.
    b.maskShape = nullptr;
}
