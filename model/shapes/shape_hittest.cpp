// Every shape type's hitTest side by side, so the handle rules stay alike,
// and the probes that tell on which side of a path's edge its interior lies.

#include "model/shapes/hittest.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "app/core/rect2.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"

#include <cmath>

namespace {

// Turns a pointer position into hit records for each kind of shape, and tells on which side of an
// edge a path is filled. A locked shape drops out first when HitSkipLocked is set; then local
// points are mapped through the global transform, so that distances and tolerance are measured in
// the space of p. Records are only appended, and the flags leave out single kinds. Groups hand the
// call to their children and texts to their outline path, while polygons and stars share one
// routine. The probes at the end stay in the path's own coordinates.
bool within(const Point2 &q, const Point2 &p, float tolerance)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // Squares are compared to spare the root. The test is strict: at tolerance 5 an offset of (3,
    // 4) gives 25 < 25 and misses, and a tolerance of 0 hits nothing.
    return dx * dx + dy * dy < tolerance * tolerance;
}

void append(QList<HitRecord> &hits, const Point2 &pos, int kind, int index, Shape *shape)
{
    HitRecord r;
    r.position = pos;
    r.kind = kind;
    r.index = index;
    r.shape = shape;
    hits.append(r);
}

// Appends when q lies within the tolerance; answers whether it did.
bool appendNear(QList<HitRecord> &hits, const Point2 &p, float tolerance, const Point2 &q,
                int kind, int index = -1, Shape *shape = nullptr)
{
    if (!within(q, p, tolerance))
        return false;
    append(hits, q, kind, index, shape);
    return true;
}

bool lockedOut(const Shape &s, int flags)
{
    return (flags & HitSkipLocked) && s.isLocked();
}

// A zero-length line has no foot point; its ends are vertices anyway.
bool lineHit(const Point2 &p, const Point2 &a, const Point2 &b, float tolerance, Point2 &at)
{
    if (a.x == b.x && a.y == b.y)
        return false;
    float t = 0.0f;
    const float d = distanceToLineParam(p, a, b, t);
    // Negated as a whole so that a NaN in t or d counts as a miss. A foot point past an end misses
    // too, however near: on a line from (0, 0) to (10, 0), p at (11, 0) gives t = 1.1.
    if (!(t >= 0.0f && t <= 1.0f && d < tolerance))
        return false;
    at = Point2::lerp(a, b, t);
    return true;
}

bool curveHit(const Point2 &p, const Point2 &a, const Point2 &c0, const Point2 &c1,
              const Point2 &b, float tolerance, Point2 &at)
{
    float t = 0.0f;
    const float d = bezierClosestPoint(p, a, c0, c1, b, t);
    if (!(t >= 0.0f && t <= 1.0f && d < tolerance))
        return false;
    at = bezierPoint(a, c0, c1, b, t);
    return true;
}

// Outline records of a generated path mapped by w, naming owner and the
// primitive; without an owner the records carry index -1.
void outlineHits(const PathShape &path, const Matrix2 &w, const Point2 &p, float tolerance,
                 QList<HitRecord> &hits, Shape *owner, bool lines, bool curves)
{
    const auto named = [owner](int j) { return owner ? j : -1; };
    const int count = int(path.prims.size());
    const int nv = int(path.verts.size());
    for (int j = 0; j < count; ++j) {
        const Prim &q = path.prims[j];
        if (q.start < 0 || q.start >= nv || q.end < 0 || q.end >= nv)
            continue;
        const Vert &s = path.verts[q.start];
        const Vert &e = path.verts[q.end];
        const Point2 a = w.map(Point2(s.x, s.y));
        const Point2 b = w.map(Point2(e.x, e.y));
        Point2 at;
        if (q.isLine()) {
            if (lines && lineHit(p, a, b, tolerance, at))
                append(hits, at, HitOutline, named(j), owner);
        } else if (q.isCubic() && curves) {
            // A vertex keeps two control points: c0 shapes the curve that starts there, c1 the one
            // that ends there. Mapping the four points is enough, as an affine map of a cubic is
            // the cubic of the mapped points.
            const Point2 c0 = w.map(Point2(s.c0x, s.c0y));
            const Point2 c1 = w.map(Point2(e.c1x, e.c1y));
            if (curveHit(p, a, c0, c1, b, tolerance, at))
                append(hits, at, HitOutline, named(j), owner);
        }
    }
}

// Polygons, stars and dual stars: handles on every vertex and edge middle of
// the generated outline, the outline itself only when no handle was found.
void generatedOutlineHitTest(Shape &shape, const Point2 &p, float tolerance,
                             QList<HitRecord> &hits, int flags)
{
    if (lockedOut(shape, flags))
        return;
    if (!shape.bounds().contains(p, tolerance))
        return;
    const Matrix2 w = shape.globalTransform();
    if (!(flags & HitNoCentre))
        appendNear(hits, p, tolerance, w.map(Point2(0.0f, 0.0f)), HitCentre);
    PathShape *path = shape.toPath();
    if (!path)
        return;
    const int nv = int(path->verts.size());
    // Only vertices and midpoints count as handles. A centre hit does not set this, so centre and
    // outline can be reported together.
    bool handle = false;
    for (int i = 0; i < nv; ++i) {
        const Point2 q = w.map(path->vertexPoint(i));
        // The |= still calls appendNear when handle is already true, so every handle in reach is
        // recorded; a short-circuiting || would stop at the first.
        if (!(flags & HitNoVertices))
            handle |= appendNear(hits, p, tolerance, q, HitVertex);
        if (!(flags & HitNoMidpoints)) {
            // The last vertex pairs with the first to close the outline: with 5 vertices, i = 4
            // gives (4 + 1) % 5 = 0. This relies on the vertices being stored in outline order.
            const Point2 n = w.map(path->vertexPoint((i + 1) % nv));
            handle |= appendNear(hits, p, tolerance, (q + n) * 0.5f, HitMidpoint);
        }
    }
    if (!handle && !(flags & HitNoOutline))
        outlineHits(*path, w, p, tolerance, hits, &shape, true, true);
}

} // namespace

void PathShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    if (lockedOut(*this, flags))
        return;
    const Rect2 exact = bounds();
    // The hull takes in the control points, which can lie outside the exact bounds; testing the
    // exact rectangle here would put those handles out of reach. The exact one only places the
    // centre.
    if (!hullBoundsRect.contains(p, tolerance))
        return;
    if (!(flags & HitNoCentre))
        appendNear(hits, p, tolerance,
                   Point2(exact.x + exact.width / 2.0f, exact.y + exact.height / 2.0f), HitCentre);
    const Matrix2 w = globalTransform();
    const int nv = int(verts.size());
    // Unlike the generated shapes, a path reports its outline even when a handle was hit, so one
    // call may append several records for the same spot.
    if (!(flags & HitNoVertices)) {
        for (int i = 0; i < nv; ++i)
            appendNear(hits, p, tolerance, w.map(vertexPoint(i)), HitVertex, i, this);
    }
    const int count = int(prims.size());
    for (int j = 0; j < count; ++j) {
        const Prim &q = prims[j];
        if (q.start < 0 || q.start >= nv || q.end < 0 || q.end >= nv)
            continue;
        const Vert &s = verts[q.start];
        const Vert &e = verts[q.end];
        const Point2 a = w.map(Point2(s.x, s.y));
        const Point2 b = w.map(Point2(e.x, e.y));
        Rect2 r(a, b);
        Point2 at;
        if (q.isLine()) {
            if (!r.contains(p, tolerance))
                continue;
            if (!(flags & HitNoMidpoints))
                appendNear(hits, p, tolerance, (a + b) * 0.5f, HitMidpoint, j, this);
            if (!(flags & HitNoOutline) && lineHit(p, a, b, tolerance, at))
                append(hits, at, HitOutline, j, this);
        } else if (q.isCubic()) {
            const Point2 c0 = w.map(Point2(s.c0x, s.c0y));
            const Point2 c1 = w.map(Point2(e.c1x, e.c1y));
            // A cubic stays inside the hull of its four points, so the widened box cannot cut off
            // any of the curve, and it covers both control point handles tested below.
            r.include(c0);
            r.include(c1);
            if (!r.contains(p, tolerance))
                continue;
            // Parameter 0.5 is the middle in t, not in length: with a, c0 and c1 at x = 0 and b at
            // x = 8, the handle sits at x = 1.
            if (!(flags & HitNoMidpoints))
                appendNear(hits, p, tolerance, bezierPoint(a, c0, c1, b, 0.5f), HitMidpoint, j, this);
            if (!(flags & HitNoOutline) && curveHit(p, a, c0, c1, b, tolerance, at))
                append(hits, at, HitOutline, j, this);
            if (!(flags & HitNoControlPoints)) {
                // The index is a vertex here, not the primitive j as in the records above, because
                // each control point is stored with its vertex. Readers of a record must go by its
                // kind.
                appendNear(hits, p, tolerance, c0, HitControlPoint1, q.start, this);
                appendNear(hits, p, tolerance, c1, HitControlPoint2, q.end, this);
            }
        }
    }
}

void GroupShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    // A locked group under HitSkipLocked hides its members as well, whether or not they are locked
    // themselves.
    if (lockedOut(*this, flags) || (flags & HitSkipGroups))
        return;
    if (!hullBounds().contains(p, tolerance))
        return;
    for (Shape *c = firstChild(); c; c = static_cast<Shape *>(c->next)) {
        // The same flags go down, so nested groups obey them too. The group adds no record of its
        // own.
        if (c->hullBounds().contains(p, tolerance))
            c->hitTest(p, tolerance, hits, flags);
    }
}

void RectShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    if (lockedOut(*this, flags))
        return;
    if (!bounds().contains(p, tolerance))
        return;
    const Matrix2 w = globalTransform();
    if (!(flags & HitNoCentre))
        appendNear(hits, p, tolerance, w.map(Point2(0.0f, 0.0f)), HitCentre);
    const float hw = halfWidth;
    const float hh = halfHeight;
    const Point2 edges[4] = {{0.0f, -hh}, {0.0f, hh}, {-hw, 0.0f}, {hw, 0.0f}};
    bool handle = false;
    for (int i = 0; i < 4; ++i) {
        if (!(flags & HitNoVertices)) {
            // Bit 0 of i picks the side in x and bit 1 the side in y: 0 is (-hw, -hh), 1 is (hw,
            // -hh), 2 is (-hw, hh) and 3 is (hw, hh).
            const Point2 corner((i & 1) ? hw : -hw, (i & 2) ? hh : -hh);
            handle |= appendNear(hits, p, tolerance, w.map(corner), HitVertex);
        }
        if (!(flags & HitNoMidpoints))
            handle |= appendNear(hits, p, tolerance, w.map(edges[i]), HitMidpoint);
    }
    // The outline of the last build is good enough here; building it would
    // make every pointer move pay for a stale rectangle.
    if (generated && !handle && !(flags & HitNoOutline))
        outlineHits(*generated, w, p, tolerance, hits, this, true, true);
}

void EllipseShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    if (lockedOut(*this, flags))
        return;
    if (!bounds().contains(p, tolerance))
        return;
    const Matrix2 w = globalTransform();
    if (!(flags & HitNoCentre))
        appendNear(hits, p, tolerance, w.map(Point2(0.0f, 0.0f)), HitCentre);
    const float a = radiusX;
    const float b = radiusY;
    bool handle = false;
    if (!(flags & HitNoVertices)) {
        const Point2 axes[4] = {{0.0f, -b}, {0.0f, b}, {-a, 0.0f}, {a, 0.0f}};
        for (const Point2 &q : axes)
            handle |= appendNear(hits, p, tolerance, w.map(q), HitVertex);
    }
    if (!(flags & HitNoMidpoints)) {
        // Sine and cosine of 45 degrees. With radii 10 and 4 a handle lands near (7.07, 2.83),
        // which is on the ellipse because the squared ratios add up to 0.5 + 0.5 = 1.
        const float c = 0.70710677f;
        const Point2 diagonals[4] = {{-a * c, -b * c}, {-a * c, b * c}, {a * c, b * c}, {a * c, -b * c}};
        for (const Point2 &q : diagonals)
            handle |= appendNear(hits, p, tolerance, w.map(q), HitMidpoint);
    }
    // Only curves are asked for, so a line primitive in the generated path gives no record.
    if (generated && !handle && !(flags & HitNoOutline))
        outlineHits(*generated, w, p, tolerance, hits, this, false, true);
}

void PolygonShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    generatedOutlineHitTest(*this, p, tolerance, hits, flags);
}

void StarShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    generatedOutlineHitTest(*this, p, tolerance, hits, flags);
}

void DualStarShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    generatedOutlineHitTest(*this, p, tolerance, hits, flags);
}

void TextShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    if (lockedOut(*this, flags))
        return;
    PathShape *o = toPath();
    if (!o)
        return;
    if (path)
        o->setTransform(globalTransform());
    // The outline is tested inside the text's own control-point bounds.
    o->bounds();
    // The path's hitTest calls bounds() again before it reads this field, so the text's rectangle
    // counts only as long as that call leaves it in place.
    o->hullBoundsRect = hullBounds();
    // The path fills in its own this, so records that name a shape name the outline path and not
    // the text. The path's own lock is tested as well.
    o->hitTest(p, tolerance, hits, flags);
}

void BitmapShape::hitTest(const Point2 &p, float tolerance, QList<HitRecord> &hits, int flags)
{
    if (lockedOut(*this, flags))
        return;
    const Matrix2 w = globalTransform();
    if (!(flags & HitNoCentre))
        appendNear(hits, p, tolerance, w.map(Point2(0.0f, 0.0f)), HitCentre);
    bool handle = false;
    if (!(flags & HitNoVertices)) {
        for (int i = 0; i < 4; ++i) {
            const Point2 corner((i & 1) ? halfWidth : -halfWidth, (i & 2) ? halfHeight : -halfHeight);
            handle |= appendNear(hits, p, tolerance, w.map(corner), HitVertex);
        }
    }
    // Without a mask an image has no outline to hit, only its centre and corners.
    if (!maskShape || handle || (flags & HitNoOutline))
        return;
    // The mask is placed by its own transform, not the image's. Its curves are left out, and with
    // no owner its records carry index -1 and no shape.
    if (PathShape *mask = maskShape->toPath())
        outlineHits(*mask, maskShape->globalTransform(), p, tolerance, hits, nullptr, true, false);
}

void BarCodeShape::hitTest(const Point2 &, float, QList<HitRecord> &, int flags)
{
    if (lockedOut(*this, flags))
        return;
    bounds();
}

// ---- edge probes: a point just beside the chord's middle ----

namespace {

enum class Side { Above, Below, Left, Right };

// Steps slightly off the chord's middle and asks whether the path contains that point. In a square
// from (0, 0) to (10, 10), Above on the bottom edge probes (5, 0.001), which is inside, and Below
// probes (5, -0.001), which is not. Since y grows upwards in own coordinates, a rotated shape is
// judged along its own axes.
bool interiorOn(PathShape &path, int prim, Side side)
{
    // An open path answers true for each side, even for a bad index, as this comes before the
    // index check.
    if (!path.isClosed())
        return true;
    if (prim < 0 || prim >= int(path.prims.size()))
        return false;
    const Prim &q = path.prims[prim];
    const int nv = int(path.verts.size());
    if (q.start < 0 || q.start >= nv || q.end < 0 || q.end >= nv)
        return false;
    const Point2 a = path.vertexPoint(q.start);
    const Point2 b = path.vertexPoint(q.end);
    const Point2 m = (a + b) * 0.5f;
    Point2 probe = m;
    switch (side) {
    case Side::Above:
    case Side::Below:
        // On a vertical chord a step in y would only slide the probe along the edge, so there is
        // no side to tell. Left and Right refuse a horizontal chord for the same reason.
        if (a.x == b.x)
            return false;
        probe.y += side == Side::Above ? 0.001f : -0.001f;
        break;
    case Side::Left:
    case Side::Right:
        if (a.y == b.y)
            return false;
        probe.x += side == Side::Right ? 0.001f : -0.001f;
        break;
    }
    return path.containsPoint(probe, nullptr);
}

} // namespace

// False can also mean a bad index or a vertical chord, so it does not prove that the interior lies
// below.
bool PathShape::interiorAbove(int prim)
{
    return interiorOn(*this, prim, Side::Above);
}

bool PathShape::interiorBelow(int prim)
{
    return interiorOn(*this, prim, Side::Below);
}

bool PathShape::interiorLeft(int prim)
{
    return interiorOn(*this, prim, Side::Left);
}

bool PathShape::interiorRight(int prim)
{
    return interiorOn(*this, prim, Side::Right);
}
