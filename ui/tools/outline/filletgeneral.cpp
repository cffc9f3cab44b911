// The fillet's general method: the segments beside a corner are offset by
// the radius, the offsets intersected for the arc's centre, and the path
// rebuilt with the arc between the two tangent points.

#include "ui/tools/outline/fillettool.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "app/core/rect2.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cmath>

namespace {

// The square of 0.02 world units: offsetSegment maps a curve to world coordinates before
// flattening it, so the tolerance does not scale with the shape.
constexpr float kSubdivideTolerance = 0.0004f; // squared
// A derivative shorter than this gives no usable direction, as happens at a curve end whose handle
// sits on the end point itself.
constexpr float kShortDerivative = 0.0001f;
// Both probes sit 0.15 of the parameter away from the corner, because the incoming curve reaches
// the corner at 1 and the outgoing one leaves it at 0.
constexpr float kSideProbeOut = 0.15f;
constexpr float kSideProbeIn = 0.85f;
constexpr float kPi = 3.14159265358979f;

Point2 vertPoint(const Vert &v)
{
    return Point2(v.x, v.y);
}

// Mapping the four control points maps the whole curve, so a parameter found on the world curve
// holds unchanged on the path's own curve.
void worldCurve(const PathShape *path, const Matrix2 &world, int k, Point2 c[4])
{
    path->getBezierPoints(k, c);
    for (int i = 0; i < 4; ++i)
        c[i] = world.map(c[i]);
}

// The point of segment k at t, world coordinates.
Point2 worldPointAt(const PathShape *path, const Matrix2 &world, int k, float t)
{
    const Prim &p = path->prims[k];
    if (p.type == Prim::Line) {
        const Point2 a = world.map(vertPoint(path->verts[p.start]));
        const Point2 b = world.map(vertPoint(path->verts[p.end]));
        return a + (b - a) * t;
    }
    Point2 c[4];
    worldCurve(path, world, k, c);
    return bezierPoint(c[0], c[1], c[2], c[3], t);
}

// A null shape is looked up as a Group and so refused. path is only written for an accepted type
// and may still be null when the answer is false.
bool filletablePath(Shape *shape, PathShape *&path)
{
    switch (shape ? shape->type() : ShapeType::Group) {
    case ShapeType::Path:
    case ShapeType::Rect:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar: break;
    default: return false;
    }
    path = shape->toPath();
    return path != nullptr;
}

// Measured between the pieces' own lines, not their offsets, as the least distance from an end of
// one piece to the other piece.
float pieceDistance(const OffsetPiece &a, const OffsetPiece &b)
{
    return std::min({distanceToSegment(a.start, b.start, b.end), distanceToSegment(a.end, b.start, b.end),
                     distanceToSegment(b.start, a.start, a.end), distanceToSegment(b.end, a.start, a.end)});
}

} // namespace

// Appends to out without clearing it, so generalCornerCheck can grow a side segment by segment.
// With reverse the pieces run from the segment's end to its start, which for the incoming side
// means away from the corner. k must be a valid index.
void offsetSegment(Shape *shape, int k, float r, bool side, bool reverse, QList<OffsetPiece> &out)
{
    PathShape *path = shape->toPath();
    const Matrix2 world = shape->globalTransform();
    const Prim &prim = path->prims[k];
    QList<Point2> points;
    QList<float> params;
    Point2 c[4];
    const bool cubic = prim.type == Prim::Cubic;
    if (cubic) {
        worldCurve(path, world, k, c);
        points.append(c[0]);
        params.append(0.0f);
        // points and params must stay in step, index for index, since the loops below read both
        // with the same i.
        bezierSubdivide(c[0], c[1], c[2], c[3], kSubdivideTolerance, true, points, 0, &params, 0.0f, 1.0f);
        points.append(c[3]);
        params.append(1.0f);
    } else {
        points = {world.map(vertPoint(path->verts[prim.start])), world.map(vertPoint(path->verts[prim.end]))};
        params = {0.0f, 1.0f};
    }
    // After this t0 is greater than t1 in each piece, and interpolating between them still gives
    // the right parameter of the unreversed segment.
    if (reverse) {
        std::reverse(points.begin(), points.end());
        std::reverse(params.begin(), params.end());
    }
    // The normal is taken from the segment's own direction whichever way it
    // is sampled, so both sides' pieces lie towards the corner's inside.
    auto normalAt = [&](int i, int other) {
        Point2 d;
        if (cubic) {
            d = bezierDerivative(c[0], c[1], c[2], c[3], params[i]);
            // Where the derivative vanishes it is taken a tenth of the way towards the
            // neighbouring sample instead: between parameters 0 and 0.5 that is at 0.05.
            if (d.length() < kShortDerivative) {
                const float t = params[i] + 0.1f * (params[other] - params[i]);
                d = bezierDerivative(c[0], c[1], c[2], c[3], t);
            }
        } else {
            // The points were swapped for reverse, so the subtraction is swapped too and d keeps
            // the segment's own direction.
            d = reverse ? points[0] - points[1] : points[1] - points[0];
        }
        d = d.normalized();
        return side ? Point2(d.y, -d.x) : Point2(-d.y, d.x);
    };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        OffsetPiece piece;
        piece.start = points[i];
        piece.end = points[i + 1];
        // Each end is moved along its own normal, so on a curve the offset piece follows the bend
        // and need not be parallel to the piece it came from.
        piece.offsetStart = points[i] + normalAt(int(i), int(i + 1)) * r;
        piece.offsetEnd = points[i + 1] + normalAt(int(i + 1), int(i)) * r;
        piece.t0 = params[i];
        piece.t1 = params[i + 1];
        piece.segment = k;
        out.append(piece);
    }
}

// Walks away from the corner on both sides at once, offsetting one segment after another, until an
// offset piece of one side crosses one of the other; that crossing is the arc's centre. Neighbours
// too short for the radius are passed over this way. The early refusals leave out as it was.
int generalCornerCheck(Shape *shape, int vertex, float r, GeneralCorner &out)
{
    PathShape *path = nullptr;
    if (!filletablePath(shape, path) || !(r > 0.0f))
        return FilletNotPossible;
    const int count = int(path->prims.size());
    if (count < 2 || path->verts.size() < 2 || vertex < 0 || vertex >= path->verts.size())
        return FilletNotPossible;
    const bool closed = path->isClosed();
    // The last segment is the fallback and the loop skips it; whether it really starts at the
    // vertex is tested further down.
    int a = count - 1;
    for (int k = 0; k < count - 1; ++k) {
        if (path->prims[k].start == vertex) {
            a = k;
            break;
        }
    }
    // The segment before a, wrapping to the last one on a closed path. The first vertex of an open
    // path has nothing before it.
    int b = a - 1;
    if (b < 0) {
        if (!closed)
            return FilletNoRoom;
        b += count;
    }
    if (a >= count || b < 0 || b >= count)
        return FilletNoRoom;
    // Only a vertex where one segment ends and the next starts is a corner.
    if (path->prims[a].start != vertex || path->prims[b].end != vertex)
        return FilletNotPossible;

    const Matrix2 world = shape->globalTransform();
    const Point2 corner = world.map(vertPoint(path->verts[vertex]));
    const bool outLine = path->prims[a].type == Prim::Line;
    const bool inLine = path->prims[b].type == Prim::Line;
    const Point2 o = (worldPointAt(path, world, a, outLine ? 1.0f : kSideProbeOut) - corner).normalized();
    const Point2 n = (worldPointAt(path, world, b, inLine ? 0.0f : kSideProbeIn) - corner).normalized();
    // The sign of the cross product tells which way the corner opens. With the outgoing side along
    // (1, 0) and the incoming side lying along (0, 1) it is 1, so side is false and both normals
    // point inside: radius 2 puts the centre at (2, 2).
    const bool side = (o.x * n.y - o.y * n.x) < 0.0f;

    out = GeneralCorner();
    out.side = side;
    int outNext = a;
    int inNext = b;
    bool outDone = false;
    bool inDone = false;
    // Counts the segments of both sides together. Stopping at count keeps the two walks from
    // taking the same segment when they meet on a closed path.
    int used = 0;
    while (true) {
        offsetSegment(shape, outNext, r, side, false, out.outgoingPieces);
        ++used;
        if (outNext == count - 1) {
            if (closed)
                outNext = 0;
            else
                outDone = true;
        } else {
            ++outNext;
        }
        while (!inDone && used < count) {
            offsetSegment(shape, inNext, r, side, true, out.incomingPieces);
            ++used;
            if (inNext == 0) {
                if (closed)
                    inNext = count - 1;
                else
                    inDone = true;
            } else {
                --inNext;
            }
            // Both tangent points lie r from the centre and so at most 2r apart. While the
            // outermost pieces are closer than that, the next incoming segment may still hold the
            // tangent point and is added at once.
            if (out.outgoingPieces.isEmpty() || out.incomingPieces.isEmpty()
                || !(pieceDistance(out.outgoingPieces.last(), out.incomingPieces.last()) < 2.0f * r))
                break;
        }
        for (const OffsetPiece &po : out.outgoingPieces) {
            for (const OffsetPiece &pi : out.incomingPieces) {
                if (po.segment == pi.segment)
                    continue;
                if (!Rect2(po.offsetStart, po.offsetEnd).intersects(Rect2(pi.offsetStart, pi.offsetEnd)))
                    continue;
                Point2 x;
                float s = 0.0f;
                float t = 0.0f;
                segmentIntersectionParams(po.offsetStart, po.offsetEnd, pi.offsetStart, pi.offsetEnd, x, s, t);
                // Written as a negated test so that a NaN parameter is refused as well as a
                // crossing beyond the end of either piece.
                if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
                    continue;
                // On a line the offset is perpendicular, so the share u carries over: an incoming
                // piece from 1 to 0 with u = 0.2 gives 0.8. On a curve the flattened piece is only
                // close, so the point nearest the centre is sought on the curve itself.
                auto tangent = [&](const OffsetPiece &p, float u) {
                    if (path->prims[p.segment].type == Prim::Line)
                        return p.t0 + (p.t1 - p.t0) * u;
                    Point2 c[4];
                    worldCurve(path, world, p.segment, c);
                    return bezierNearestParam(x, c[0], c[1], c[2], c[3]);
                };
                out.centre = x;
                out.outgoing = po.segment;
                out.outgoingT = tangent(po, s);
                out.incoming = pi.segment;
                out.incomingT = tangent(pi, t);
                return FilletPossible;
            }
        }
        // Either no segment is left or the outgoing side has reached the end of an open path, so
        // another round would add nothing there.
        if (used >= count || outDone)
            return FilletNoRoom;
    }
}

// Leaves path untouched and returns a new path the caller must take over, or null when the corner
// cannot be built. g must come from generalCornerCheck on this same path with the same r, as its
// segment indices and parameters are used directly.
PathShape *roundedCopy(PathShape *path, const GeneralCorner &g, float r)
{
    if (!(r > 0.0f) || g.outgoing < 0 || g.incoming < 0)
        return nullptr;
    PathShape *copy = path->clone();
    const bool closed = copy->isClosed();
    // The centre and radius are in world coordinates, so the transform has to be baked in before
    // any point is combined with them.
    copy->bakeTransform(0);
    int a = g.outgoing;
    int b = g.incoming;
    const int count = int(copy->prims.size());
    if (a >= count || b >= count || a == b) {
        delete copy;
        return nullptr;
    }

    // Segment a keeps the part after its tangent point, b the part before.
    const int ta = int(copy->verts.size());
    const int tb = ta + 1;
    // These references point into prims and must not be used once that list is rotated, cut or
    // extended below.
    Prim &pa = copy->prims[a];
    Prim &pb = copy->prims[b];
    Point2 split[7];
    Point2 c[4];
    Vert va;
    Vert vb;
    if (pa.type == Prim::Cubic) {
        copy->getBezierPoints(a, c);
        bezierSplit(c, g.outgoingT, split);
        // split[3] is the tangent point; the points after it belong to the kept second part, so
        // split[4] and split[5] become the handles of its two ends.
        va = Vert(split[3].x, split[3].y);
        va.c0x = split[4].x;
        va.c0y = split[4].y;
        copy->verts[pa.end].c1x = split[5].x;
        copy->verts[pa.end].c1y = split[5].y;
    } else {
        const Point2 s = vertPoint(copy->verts[pa.start]);
        const Point2 e = vertPoint(copy->verts[pa.end]);
        const Point2 q = s + (e - s) * g.outgoingT;
        va = Vert(q.x, q.y);
    }
    if (pb.type == Prim::Cubic) {
        copy->getBezierPoints(b, c);
        // Here the first part is kept, so the handles come from split[1] and split[2].
        bezierSplit(c, g.incomingT, split);
        vb = Vert(split[3].x, split[3].y);
        vb.c1x = split[2].x;
        vb.c1y = split[2].y;
        copy->verts[pb.start].c0x = split[1].x;
        copy->verts[pb.start].c0y = split[1].y;
    } else {
        const Point2 s = vertPoint(copy->verts[pb.start]);
        const Point2 e = vertPoint(copy->verts[pb.end]);
        const Point2 q = s + (e - s) * g.incomingT;
        vb = Vert(q.x, q.y);
    }
    // The order of these two appends must match ta and tb, which were fixed from the old size.
    copy->verts.append(va);
    copy->verts.append(vb);
    pa.start = ta;
    pb.end = tb;

    // The arc from TB to TA about the centre.
    const Point2 TA(va.x, va.y);
    const Point2 TB(vb.x, vb.y);
    const Point2 d1 = (g.side ? TB : TA) - g.centre;
    const Point2 d2 = (g.side ? TA : TB) - g.centre;
    float g1 = std::atan2(d1.y, d1.x);
    float g2 = std::atan2(d2.y, d2.x);
    if (g1 > kPi)
        g1 -= 2.0f * kPi;
    // Bringing g2 below g1 makes the sweep start at TB whichever side is set, falling in angle
    // when side is true and rising otherwise. With centre (2, 2), TA (2, 0) and TB (0, 2), g1 is
    // -90 and g2 turns from 180 into -180 degrees, a quarter turn.
    if (g1 < g2)
        g2 -= 2.0f * kPi;
    QList<Point2> arc;
    arcToBeziers(g.centre, r, g.side ? g1 : g2, g.side ? g2 : g1, arc);
    if (arc.size() < 4) {
        delete copy;
        return nullptr;
    }

    // The corner spans the list's end, so b is made segment 0 and a moves along: with 4 segments,
    // a = 0 and b = 3 become a = 1 and b = 0. ta and tb must still name the same vertices
    // afterwards.
    if (closed && a < b) {
        copy->rotateStartTo(b);
        a += count - b;
        b = 0;
    }
    if (b >= a) {
        delete copy;
        return nullptr;
    }
    // Drops the segments the arc passes over, none when a directly follows b. With b = 0 and a = 3
    // segments 1 and 2 go, and a becomes 1.
    copy->prims.remove(b + 1, a - b - 1);
    a = b + 1;

    const int pieces = int(arc.size() / 4);
    // The chain starts at tb and ends at ta, reusing the vertices already placed; only joints
    // between arc pieces get new ones. That keeps the path connected without comparing
    // coordinates.
    int from = tb;
    for (int k = 0; k < pieces; ++k) {
        const Point2 *q = arc.constData() + 4 * k;
        int to = ta;
        if (k + 1 < pieces) {
            to = int(copy->verts.size());
            copy->verts.append(Vert(q[3].x, q[3].y));
        }
        copy->verts[from].c0x = q[1].x;
        copy->verts[from].c0y = q[1].y;
        copy->verts[to].c1x = q[2].x;
        copy->verts[to].c1y = q[2].y;
        // a is the slot of the kept outgoing segment, so piece k goes in at a + k and pushes that
        // segment back by one each time.
        copy->prims.insert(a + k, Prim(Prim::Cubic, from, to));
        from = to;
    }
    // The corner vertex and the ends of dropped segments may no longer belong to a segment.
    copy->compactVertices();
    copy->invalidate();
    return copy;
}
