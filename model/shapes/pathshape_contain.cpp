// Whether a path holds a point or another path (general, polygon-only and
// convex variants), whether it meets a rectangle, and convexity itself.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/shapes/pathcrossing.h"

#include <algorithm>
#include <cmath>

namespace {

// Point-in-path tests flatten with a fixed tolerance so the answer does not
// move with the output preference.
constexpr float kPointTestTolerance = 0.1f;

// Left squared to spare the root; the callers' limit of 1e-6 therefore means a distance of 0.001.
float distSq(const Point2 &p, const Point2 &q)
{
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// The chord that closes an open path for the vertex tests.
void addClosingChord(const QList<Vert> &verts, const QList<Prim> &prims, const PointMapper &m,
                     std::vector<Segment> &segs)
{
    // Closedness is judged by index, from the first primitive's start to the last one's end. A
    // path of several parts gets at most this one chord.
    if (prims.isEmpty() || prims.first().start == prims.last().end)
        return;
    const Vert &e = verts.at(prims.last().end);
    const Vert &s = verts.at(prims.first().start);
    segs.push_back({m.map(Point2(e.x, e.y)), m.map(Point2(s.x, s.y))});
}

bool segmentBoxesMeet(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1)
{
    // The comparisons are strict, so boxes that only touch still count as meeting and go on to the
    // exact test.
    return !(std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x)
             || std::max(a0.y, a1.y) < std::min(b0.y, b1.y)
             || std::max(b0.y, b1.y) < std::min(a0.y, a1.y));
}

// Whether two primitives of the containment test cross. Lines meeting at an
// end of this path's line are a touch, not a crossing.
bool primitivesCross(const Prim &pa, const Point2 a[4], const Prim &pb, const Point2 b[4])
{
    QList<Point2> pts;
    QList<float> params;
    const bool aCubic = pa.type == Prim::Cubic;
    const bool bCubic = pb.type == Prim::Cubic;
    if (!aCubic && !bCubic) {
        Point2 x;
        if (!segmentIntersection(a[0], a[3], b[0], b[3], x))
            return false;
        return distSq(x, a[0]) > 1e-6f && distSq(x, a[3]) > 1e-6f;
    }
    // With a curve involved, every intersection found counts as a crossing; the exemption for
    // touching ends holds for two lines only.
    if (!aCubic)
        return intersectSegmentBezier(a[0], a[3], b, pts, params);
    if (!bCubic)
        return intersectSegmentBezier(b[0], b[3], a, pts, params);
    return bezierIntersections(a, b, 0.01f, pts, params, 0.0f, 1.0f);
}

} // namespace

bool PathShape::containsPoint(const Point2 &p, bool *onEdge)
{
    // Set before the early return, so the caller gets a defined value even when the point is
    // outside the bounds.
    if (onEdge)
        *onEdge = false;
    if (!bounds().contains(p))
        return false;
    const PointMapper m(globalTransform());
    std::vector<Segment> segs;
    // Both limits of the height band are p.y, as one point needs no other segments. An open path
    // gets no closing chord here, unlike in containsPath.
    collectSegments(verts, prims, m, p.y, p.y, kPointTestTolerance, segs);
    bool edge = false;
    const bool odd = oddCrossings(p, segs, edge);
    if (onEdge)
        *onEdge = edge;
    return edge || odd;
}

// Works from cheap to costly: boxes, a shortcut for big paths, every vertex of the other path,
// then crossings. The last step is needed because two vertices can lie inside while the edge
// between them passes over a concave notch of this outline.
bool PathShape::containsPath(PathShape *other)
{
    if (!other)
        return false;
    const Rect2 ob = other->bounds();
    if (!bounds().contains(ob))
        return false;
    const PointMapper m(globalTransform());
    const PointMapper om(other->globalTransform());

    std::vector<Segment> segs;
    // Collected once for the other's whole height range, so the same segments serve the corner
    // test and the vertex test.
    collectSegments(verts, prims, m, ob.y, ob.top(), kPointTestTolerance, segs);

    // Fast accept for big paths: the other's box lies in the interior when no
    // outline segment reaches into it and one corner is inside. Corners alone
    // would accept a box that a concave outline pokes into.
    if (verts.size() >= 9 && other->verts.size() >= 13) {
        bool clear = true;
        for (const Segment &s : segs) {
            if (Rect2::intersectsSegment(s.a, s.b, ob)) {
                clear = false;
                break;
            }
        }
        if (clear) {
            Point2 corners[4];
            ob.corners(corners);
            bool allInside = true;
            for (const Point2 &c : corners) {
                bool edge = false;
                // A corner outside or on the edge only ends the shortcut; the full test below
                // still decides.
                if (!oddCrossings(c, segs, edge) || edge) {
                    allInside = false;
                    break;
                }
            }
            if (allInside)
                return true;
        }
    }

    // The chord serves the vertex test alone. The crossing test walks the primitives, so the other
    // path may pass over the opening of an open path.
    addClosingChord(verts, prims, m, segs);
    // Goes through the whole vertex list, so a vertex that no primitive uses can also refuse
    // containment.
    for (const Vert &v : std::as_const(other->verts)) {
        bool edge = false;
        const bool odd = oddCrossings(om.map(Point2(v.x, v.y)), segs, edge);
        if (!odd && !edge)
            return false;
    }

    // Crossing test: pairs of primitives whose boxes meet.
    std::vector<Point2> otherPts;
    std::vector<Rect2> otherBoxes;
    // The other's points are mapped once, four per primitive, because the loop below would
    // otherwise map them again for each primitive of this path. Primitive j starts at entry 4 * j.
    otherPts.resize(size_t(other->prims.size()) * 4);
    otherBoxes.resize(size_t(other->prims.size()));
    for (qsizetype j = 0; j < other->prims.size(); ++j) {
        primPoints(other->verts, other->prims.at(j), om, &otherPts[size_t(j) * 4]);
        otherBoxes[size_t(j)] = pointsBox(&otherPts[size_t(j) * 4], 4);
    }
    // Without primitives in the other path there are no boxes; ob stands in, the inner loop has
    // nothing to visit, and the vertex test has already settled the answer.
    Rect2 otherHull = otherBoxes.empty() ? ob : otherBoxes.front();
    for (const Rect2 &r : otherBoxes)
        otherHull.unite(r);

    for (const Prim &pa : std::as_const(prims)) {
        Point2 a[4];
        primPoints(verts, pa, m, a);
        const Rect2 boxA = pointsBox(a, 4);
        // One comparison with the joint box spares the whole inner loop for primitives far from
        // the other path.
        if (!boxA.intersects(otherHull))
            continue;
        for (qsizetype j = 0; j < other->prims.size(); ++j) {
            if (!boxA.intersects(otherBoxes[size_t(j)]))
                continue;
            if (primitivesCross(pa, a, other->prims.at(j), &otherPts[size_t(j) * 4]))
                return false;
        }
    }
    return true;
}

// Same plan as containsPath without transforms or curves. Since bounds() is compared with raw
// vertices, the answer only holds for paths whose transforms leave the coordinates as they are.
bool PathShape::containsPathPolygon(PathShape *other, bool skipCrossings)
{
    if (!other)
        return false;
    const Rect2 ob = other->bounds();
    if (!bounds().contains(ob))
        return false;

    // Raw coordinates, every primitive as the segment between its ends. Only
    // segments reaching the other's height band can cross its box, count for
    // its corners and vertices, or meet its segments.
    std::vector<Segment> segs;
    for (const Prim &p : std::as_const(prims)) {
        const Vert &s = verts.at(p.start);
        const Vert &e = verts.at(p.end);
        if (std::max(s.y, e.y) < ob.y || std::min(s.y, e.y) > ob.top())
            continue;
        segs.push_back({Point2(s.x, s.y), Point2(e.x, e.y)});
    }

    if (verts.size() > 8 && other->verts.size() > 8) {
        Point2 corners[4];
        ob.corners(corners);
        bool accept = true;
        for (int k = 0; k < 4 && accept; ++k) {
            const Point2 &c0 = corners[k];
            // The modulo closes the box: side 3 runs from corner 3 back to corner 0.
            const Point2 &c1 = corners[(k + 1) % 4];
            for (const Segment &s : segs) {
                Point2 x;
                // Contact with a side of the box does not refuse containment, it only gives up the
                // shortcut. The box comparison comes first because it is cheaper than the
                // intersection.
                if (segmentBoxesMeet(c0, c1, s.a, s.b) && segmentIntersection(c0, c1, s.a, s.b, x)) {
                    accept = false;
                    break;
                }
            }
            bool edge = false;
            if (accept && (!oddCrossings(c0, segs, edge) || edge))
                accept = false;
        }
        if (accept)
            return true;
    }

    // A copy, because the crossing loop at the end uses segs and must not see the closing chord.
    std::vector<Segment> withChord = segs;
    addClosingChord(verts, prims, PointMapper(Matrix2::identity), withChord);
    for (const Vert &v : std::as_const(other->verts)) {
        bool edge = false;
        const bool odd = oddCrossings(Point2(v.x, v.y), withChord, edge);
        if (!odd && !edge)
            return false;
    }
    // Here only the vertices have been checked. An edge of the other path that leaves and
    // re-enters between two of them goes unnoticed, so this mode suits callers who know the
    // outlines do not cross.
    if (skipCrossings)
        return true;

    std::vector<Segment> otherSegs;
    otherSegs.reserve(size_t(other->prims.size()));
    for (const Prim &p : std::as_const(other->prims)) {
        const Vert &s = other->verts.at(p.start);
        const Vert &e = other->verts.at(p.end);
        otherSegs.push_back({Point2(s.x, s.y), Point2(e.x, e.y)});
    }
    for (const Segment &s : segs) {
        if (!Rect2(s.a, s.b).intersects(ob))
            continue;
        for (const Segment &o : otherSegs) {
            Point2 x;
            if (!segmentBoxesMeet(s.a, s.b, o.a, o.b) || !segmentIntersection(s.a, s.b, o.a, o.b, x))
                continue;
            // An intersection within 0.001 of an end of either segment is a touch, so outlines
            // that share a corner still pass.
            if (distSq(x, s.a) > 1e-6f && distSq(x, s.b) > 1e-6f && distSq(x, o.a) > 1e-6f
                && distSq(x, o.b) > 1e-6f)
                return false;
        }
    }
    return true;
}

// Tests the outline, not the area: a rectangle lying wholly inside a closed path without touching
// its outline gives false. Vertices come first as the cheapest way to a yes.
bool PathShape::intersectsRect(const Rect2 &r, bool includeHidden)
{
    if (!includeHidden && isLayerHidden())
        return false;
    const PointMapper m(globalTransform());
    for (const Vert &v : std::as_const(verts)) {
        if (r.contains(m.map(Point2(v.x, v.y))))
            return true;
    }
    QList<Point2> flat;
    const float tol = outputTolerance();
    for (const Prim &p : std::as_const(prims)) {
        Point2 pts[4];
        primPoints(verts, p, m, pts);
        if (p.type != Prim::Cubic) {
            if (Rect2::intersectsSegment(pts[0], pts[3], r))
                return true;
            continue;
        }
        // The curve stays within the box of its control points, so a miss here spares the
        // flattening.
        if (!pointsBox(pts, 4).intersects(r))
            continue;
        flat.clear();
        flattenBezier(pts[0], pts[1], pts[2], pts[3], tol, flat);
        for (qsizetype i = 1; i < flat.size(); ++i) {
            if (Rect2::intersectsSegment(flat.at(i - 1), flat.at(i), r))
                return true;
        }
    }
    return false;
}

bool PathShape::isNearOutline(const Point2 &p, float tolerance, Shape **hit, bool includeHidden)
{
    if (!includeHidden && isLayerHidden())
        return false;
    // The bounds are widened by the tolerance, as a point just outside them can still be near the
    // outline.
    if (!bounds().contains(p, tolerance))
        return false;
    const PointMapper m(globalTransform());
    for (const Prim &prim : std::as_const(prims)) {
        Point2 pts[4];
        primPoints(verts, prim, m, pts);
        // For a line the distance must be below the tolerance, so a tolerance of zero finds no
        // line.
        const bool near = prim.type == Prim::Cubic ? bezierHitTest(p, pts, tolerance, 0)
                                                   : distanceToSegment(p, pts[0], pts[3]) < tolerance;
        if (near) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    return false;
}

bool PathShape::isConvex()
{
    // One closed run of lines turning the same way at every corner.
    if (prims.size() < 3 || !isAllLines() || !isClosed())
        return false;
    // Each primitive must start at the index where the one before ended, which refuses a path made
    // of several closed parts.
    for (qsizetype i = 1; i < prims.size(); ++i) {
        if (prims.at(i).start != prims.at(i - 1).end)
            return false;
    }
    const PointMapper m(globalTransform());
    int sign = 0;
    double turning = 0.0;
    const qsizetype n = prims.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Prim &p = prims.at(i);
        // The modulo makes the last corner the one between the last primitive and the first.
        const Prim &q = prims.at((i + 1) % n);
        const Point2 a = m.map(Point2(verts.at(p.start).x, verts.at(p.start).y));
        const Point2 b = m.map(Point2(verts.at(p.end).x, verts.at(p.end).y));
        const Point2 c = m.map(Point2(verts.at(q.end).x, verts.at(q.end).y));
        const double cross = (double(b.x) - a.x) * (double(c.y) - b.y)
                             - (double(b.y) - a.y) * (double(c.x) - b.x);
        const double dot = (double(b.x) - a.x) * (double(c.x) - b.x)
                           + (double(b.y) - a.y) * (double(c.y) - b.y);
        // Adds the signed angle of the corner. A square gives four quarter turns, 2 pi in all, and
        // passes; a five-pointed star drawn in one stroke gives five turns of 144 degrees, 4 pi,
        // and fails.
        turning += std::atan2(cross, dot);
        // A straight corner sets no direction, so extra vertices along a side do not spoil
        // convexity.
        if (cross == 0.0)
            continue;
        const int s = cross > 0.0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    // A star drawn in one stroke turns one way too, but more than once round.
    return sign != 0 && std::fabs(turning) < 2.0 * M_PI + 0.001;
}

// Needs no crossing test: when every point lies on the inner side of every edge of a convex
// outline, so does all that runs between the points. Callers that have already compared the boxes
// can pass checkBounds as false.
bool PathShape::containsPathConvex(PathShape *other, bool checkBounds)
{
    if (!other || !isConvex())
        return false;
    if (checkBounds && !bounds().contains(other->bounds()))
        return false;
    const PointMapper m(globalTransform());
    const PointMapper om(other->globalTransform());

    std::vector<Point2> pts;
    pts.reserve(size_t(other->prims.size()) * 4);
    for (const Prim &p : std::as_const(other->prims)) {
        Point2 q[4];
        primPoints(other->verts, p, om, q);
        // The control polygon of a cubic encloses the curve.
        pts.insert(pts.end(), q, q + (p.type == Prim::Cubic ? 4 : 1));
        pts.push_back(q[3]);
    }
    // Another path without primitives is not contained here, whatever its vertices are.
    if (pts.empty())
        return false;

    // The outline turns one way; every point must be on that side of every edge.
    int sign = 0;
    std::vector<Segment> edges;
    for (const Prim &p : std::as_const(prims)) {
        Point2 q[4];
        primPoints(verts, p, m, q);
        edges.push_back({q[0], q[3]});
    }
    // Looks for the first corner that really turns, since leading corners may be straight.
    // isConvex has made sure that there is one.
    for (size_t i = 0; i < edges.size() && sign == 0; ++i) {
        const Segment &e = edges[i];
        const Segment &f = edges[(i + 1) % edges.size()];
        const double cross = (double(e.b.x) - e.a.x) * (double(f.b.y) - f.a.y)
                             - (double(e.b.y) - e.a.y) * (double(f.b.x) - f.a.x);
        sign = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    }
    for (const Segment &e : edges) {
        for (const Point2 &p : pts) {
            const double side = (double(e.b.x) - e.a.x) * (double(p.y) - e.a.y)
                                - (double(e.b.y) - e.a.y) * (double(p.x) - e.a.x);
            // Multiplying by sign lets one comparison serve both directions. With the edge (0,0)
            // to (10,0) and sign 1, the point (5,3) gives 30 and passes, (5,-1) gives -10 and
            // fails. A point on the edge gives 0 and passes.
            if (side * sign < 0.0)
                return false;
        }
    }
    return true;
}
