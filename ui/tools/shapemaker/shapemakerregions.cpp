// Pieces, crossings, region tracing, region outlines and merging for the
// shape maker.

#include "ui/tools/shapemaker/shapemakerregions.h"

#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "app/core/linemath.h"
#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// Lets QSet hold edge keys. The direction is part of the hash, as the same stretch walked the
// other way borders another region and is a separate edge.
size_t qHash(const ShapeMakerEdgeKey &key, size_t seed)
{
    return qHashMulti(seed, key.piece, key.from, key.to, key.forward);
}

namespace {

// Slack for comparing the boxes of two primitives, so that a touch is not lost to rounding and
// flat boxes of straight lines still meet.
constexpr float kBoxMargin = 0.005f;
constexpr float kCubicTolerance = 0.001f;
constexpr float kCloseDistance = 0.001f;
constexpr float kFarAway = 1073741824.0f; // 2^30
constexpr float kTangentStep = 0.05f;

// A primitive's control polygon in world coordinates; a line repeats its
// end points as controls. True for a cubic.
bool worldPrim(const PathShape *piece, const Matrix2 &world, int k, Point2 out[4])
{
    const Prim &p = piece->prims.at(k);
    const Vert &s = piece->verts.at(p.start);
    const Vert &e = piece->verts.at(p.end);
    out[0] = world.map(Point2(s.x, s.y));
    out[3] = world.map(Point2(e.x, e.y));
    if (p.isCubic()) {
        // A curve's controls are split between its ends: the first is c0 of the start vertex, the
        // second c1 of the end vertex. PathBuilder writes them back the same way.
        out[1] = world.map(Point2(s.c0x, s.c0y));
        out[2] = world.map(Point2(e.c1x, e.c1y));
        return true;
    }
    out[1] = out[0];
    out[2] = out[3];
    return false;
}

// A cubic stays inside the hull of its four control points, so this box encloses the curve. It may
// be larger than the curve, which costs a needless test but misses no crossing.
Rect2 boxOf(const Point2 pts[4], bool cubic)
{
    Rect2 box(pts[0]);
    box.include(pts[3]);
    if (cubic) {
        box.include(pts[1]);
        box.include(pts[2]);
    }
    return box;
}

// Positive when v points to the left of u with y up, negative when to the right. traceRegion
// compares such values to choose a turn.
float cross(const Point2 &u, const Point2 &v)
{
    return u.x * v.y - u.y * v.x;
}

// World points and box of one primitive, worked out once per piece so that the pairwise search
// doesn't map them again.
struct PrimGeometry
{
    Point2 pts[4];
    Rect2 box;
    bool cubic = false;
};

QList<PrimGeometry> worldGeometry(PathShape *piece)
{
    const Matrix2 world = piece->globalTransform();
    QList<PrimGeometry> out(piece->prims.size());
    for (int k = 0; k < piece->prims.size(); ++k) {
        PrimGeometry &g = out[k];
        g.cubic = worldPrim(piece, world, k, g.pts);
        g.box = boxOf(g.pts, g.cubic);
    }
    return out;
}

// A vertex for a line end: controls on the vertex, flag 0.
Vert plainVert(const Point2 &p)
{
    return Vert(p.x, p.y);
}

// Builds a region outline vertex by vertex.
struct PathBuilder
{
    // Not owned: the builder only appends to the path it is given. lineTo and cubicTo need a
    // vertex to go on from, so start or subCurve must come first.
    PathShape *path;

    bool empty() const { return path->verts.isEmpty(); }
    int last() const { return int(path->verts.size()) - 1; }
    void start(const Point2 &p, const Point2 *c0)
    {
        Vert v = plainVert(p);
        if (c0) {
            v.c0x = c0->x;
            v.c0y = c0->y;
        }
        path->verts.append(v);
    }
    void setLastC0(const Point2 &c0)
    {
        Vert &v = path->verts[last()];
        v.c0x = c0.x;
        v.c0y = c0.y;
    }
    void lineTo(const Point2 &p)
    {
        const int from = last();
        path->verts.append(plainVert(p));
        path->prims.append(Prim(Prim::Line, from, last()));
    }
    // The previous last vertex takes c0; the new vertex at p takes c1.
    void cubicTo(const Point2 &c0, const Point2 &c1, const Point2 &p)
    {
        // Must come before the append, since last() would then be the new vertex and the control
        // would land on the wrong end.
        setLastC0(c0);
        const int from = last();
        Vert v = plainVert(p);
        v.c1x = c1.x;
        v.c1y = c1.y;
        path->verts.append(v);
        path->prims.append(Prim(Prim::Cubic, from, last()));
    }
    // A sub-curve: the start vertex for the first stretch, then the curve.
    void subCurve(const Point2 sub[4])
    {
        if (empty())
            start(sub[0], &sub[1]);
        cubicTo(sub[1], sub[2], sub[3]);
    }
};

} // namespace

ShapeMakerRegions::~ShapeMakerRegions()
{
    clearRegions();
}

// Deletes the region outlines and the pieces, both owned here. Crossings, segments, edge keys and
// info hold pointers to pieces, so they have to go in the same call. A new run then goes through
// collectPieces, findCrossings and findRegions in that order, each building on the one before.
void ShapeMakerRegions::clearRegions()
{
    for (ShapeMakerRegion &r : regions)
        delete r.path;
    regions.clear();
    qDeleteAll(pieces);
    pieces.clear();
    crossings.clear();
    tracedEdges.clear();
    info.clear();
}

void ShapeMakerRegions::collectPieces(QList<Shape *> &sources)
{
    // Shapes without a usable outline are taken out of the caller's own list. Going backwards
    // keeps the indexes still to visit valid after a removal.
    for (qsizetype i = sources.size() - 1; i >= 0; --i) {
        const ShapeType t = sources.at(i)->type();
        if (t == ShapeType::Bitmap || t == ShapeType::Model || t == ShapeType::Group
            || t == ShapeType::VirtualArray)
            sources.removeAt(i);
    }
    for (Shape *shape : std::as_const(sources)) {
        PathShape *form = shape->toPath();
        if (!form)
            continue;
        QList<Shape *> runs;
        form->breakApart(runs);
        for (Shape *s : std::as_const(runs)) {
            auto *run = static_cast<PathShape *>(s);
            run->setTransform(form->transform);
            // Closed pieces are turned so that none has a positive signed area. Regions are kept
            // by the same sign in findRegions.
            if (run->isClosed() && run->signedArea(nullptr) > 0.0f)
                run->reverse();
            pieces.append(run);
        }
    }
}

void ShapeMakerRegions::findCrossings()
{
    info.clear();
    QList<QList<PrimGeometry>> geometry;
    QList<Rect2> bounds;
    for (int i = 0; i < pieces.size(); ++i) {
        PathShape *p = pieces.at(i);
        info.insert(p, PieceInfo{p->isClosed(), int(p->prims.size()), i});
        geometry.append(worldGeometry(p));
        bounds.append(p->bounds());
    }
    QList<Point2> points;
    QList<float> params;
    // Position 1 on a closed piece is the same point as position 0 of the next primitive, where
    // the search meets it again. Dropping it avoids two crossings at one place. An open piece
    // keeps it, because nothing follows its last end.
    auto add = [this](int i, int j, int a, int b, float ta, float tb, const Point2 &at) {
        if ((ta == 1.0f && info.value(pieces.at(i)).closed) || (tb == 1.0f && info.value(pieces.at(j)).closed))
            return;
        crossings.append(ShapeMakerCrossing{pieces.at(i), pieces.at(j), a, b, ta, tb, at.x, at.y});
    };
    for (int i = 0; i < pieces.size(); ++i) {
        // Starting at i + 1 takes each pair once and never compares a piece with itself, so a
        // piece that crosses itself gives no crossing here.
        for (int j = i + 1; j < pieces.size(); ++j) {
            if (!bounds.at(i).intersects(bounds.at(j)))
                continue;
            const QList<PrimGeometry> &gi = geometry.at(i);
            const QList<PrimGeometry> &gj = geometry.at(j);
            for (int a = 0; a < gi.size(); ++a) {
                const PrimGeometry &pa = gi.at(a);
                for (int b = 0; b < gj.size(); ++b) {
                    const PrimGeometry &pb = gj.at(b);
                    if (!pa.box.intersects(pb.box, kBoxMargin))
                        continue;
                    points.clear();
                    params.clear();
                    if (!pa.cubic && !pb.cubic) {
                        Point2 at;
                        float s = 0.0f;
                        float t = 0.0f;
                        if (segmentIntersectionParams(pa.pts[0], pa.pts[3], pb.pts[0], pb.pts[3], at, s, t)
                            && s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)
                            add(i, j, a, b, s, t, at);
                    } else if (!pa.cubic) {
                        // The search gives parameters for the curve only, so the parameter on the
                        // line is found by projecting each hit onto it.
                        intersectSegmentBezier(pa.pts[0], pa.pts[3], pb.pts, points, params);
                        for (qsizetype h = 0; h < points.size(); ++h) {
                            float s = 0.0f;
                            distanceToLineParam(points.at(h), pa.pts[0], pa.pts[3], s);
                            add(i, j, a, b, s, params.at(h), points.at(h));
                        }
                    } else if (!pb.cubic) {
                        intersectSegmentBezier(pb.pts[0], pb.pts[3], pa.pts, points, params);
                        for (qsizetype h = 0; h < points.size(); ++h) {
                            float t = 0.0f;
                            distanceToLineParam(points.at(h), pb.pts[0], pb.pts[3], t);
                            // The curve belongs to piece i in this branch, so its parameter goes
                            // first; swapping the two would put the crossing at wrong places on
                            // both pieces.
                            add(i, j, a, b, params.at(h), t, points.at(h));
                        }
                    } else {
                        bezierIntersections(pa.pts, pb.pts, kCubicTolerance, points, params, 0.0f, 1.0f);
                        for (qsizetype h = 0; h < points.size(); ++h) {
                            // The first curve's parameter comes with the hit. For the second it is
                            // the parameter of the point nearest to that hit.
                            const float t = bezierNearestParam(points.at(h), pb.pts[0], pb.pts[1], pb.pts[2], pb.pts[3]);
                            add(i, j, a, b, params.at(h), t, points.at(h));
                        }
                    }
                }
            }
        }
    }
}

void ShapeMakerRegions::findRegions()
{
    for (int c = 0; c < crossings.size(); ++c) {
        // Four starts per crossing: bit 0 of m picks one of the two pieces and bit 1 the
        // direction. Stretches already walked are turned down by traceRegion, so a region is not
        // found again from its other crossings.
        for (int m = 0; m < 4; ++m) {
            ShapeMakerRegion region;
            if (!traceRegion(c, m, region.segments))
                continue;
            PathShape *path = buildRegionPath(region);
            // Only outlines with negative signed area become regions, which matches the turn
            // traceRegion takes at each crossing. The others are deleted here because no region
            // took them over.
            if (path->signedArea(nullptr) < 0.0f) {
                region.path = path;
                regions.append(region);
            } else {
                delete path;
            }
        }
    }
}

// Walks from crossing c along one piece to the nearest crossing, changes to the other piece there,
// and goes on until it is back at c. False means a bad index or a stretch that was already used,
// and out is then empty. A dead end still returns true with the segments found so far.
bool ShapeMakerRegions::traceRegion(int c, int mode, QList<ShapeMakerSegment> &out)
{
    out.clear();
    if (c < 0 || c >= crossings.size())
        return false;
    int side = mode & 1;
    bool forward = (mode & 2) != 0;
    PathShape *piece = crossings.at(c).piece(side);
    float position = crossings.at(c).position(side);
    int current = c;
    // The walk is fixed by (piece, crossing, direction): meeting an edge a
    // second time means it would go round for ever.
    QSet<ShapeMakerEdgeKey> walked;
    for (;;) {
        const PieceInfo pi = pieceInfo(piece);
        int next = -1;
        int nextSide = 0;
        float best = kFarAway;
        for (int k = 0; k < crossings.size(); ++k) {
            if (k == current)
                continue;
            const ShapeMakerCrossing &x = crossings.at(k);
            int s;
            if (x.a == piece)
                s = 0;
            else if (x.b == piece)
                s = 1;
            else
                continue;
            float d = forward ? x.position(s) - position : position - x.position(s);
            // Positions count one per primitive. On a closed piece a crossing behind is reached by
            // going round: with 4 primitives, going forward from 3.5 to 0.25 gives -3.25 + 4 =
            // 0.75. On an open piece it can't be reached.
            if (d < 0.0f) {
                if (!pi.closed)
                    continue;
                d += float(pi.primCount);
            }
            if (d < best) {
                best = d;
                next = k;
                nextSide = s;
            }
        }
        if (next < 0)
            break; // a dead end: its path has no area
        const ShapeMakerEdgeKey key{piece, current, next, forward};
        if (tracedEdges.contains(key) || walked.contains(key)) {
            out.clear();
            return false;
        }
        walked.insert(key);
        const ShapeMakerCrossing &n = crossings.at(next);
        // The entry comes from the crossing itself, so no rounding creeps in.
        const ShapeMakerCrossing &from = crossings.at(current);
        const int fromSide = from.a == piece ? 0 : 1;
        ShapeMakerSegment seg;
        seg.piece = piece;
        seg.entryPrim = from.prim(fromSide);
        seg.entryT = from.param(fromSide);
        seg.entryCrossing = current;
        seg.exitPrim = n.prim(nextSide);
        seg.exitT = n.param(nextSide);
        seg.exitCrossing = next;
        seg.forward = forward;
        out.append(seg);
        if (next == c)
            break;
        const int other = 1 - nextSide;
        const Point2 ahead = tangentAt(n, nextSide, forward);
        const Point2 fwd = tangentAt(n, other, true);
        const Point2 back = tangentAt(n, other, false);
        // Takes the direction with the smaller cross product, the right turn with y up. Travelling
        // along (1, 0) where the other piece runs along (0, 1), forward gives 1 and backward -1,
        // so the walk goes on backward, towards (0, -1). Making the same turn each time leads
        // round a single region.
        forward = cross(ahead, back) > cross(ahead, fwd);
        piece = n.piece(other);
        position = n.position(other);
        current = next;
    }
    // Edges are marked only after the whole walk has succeeded. A walk that was given up leaves no
    // marks that would block a later start.
    for (const ShapeMakerSegment &s : std::as_const(out))
        tracedEdges.insert(ShapeMakerEdgeKey{s.piece, s.entryCrossing, s.exitCrossing, s.forward});
    return true;
}

Point2 ShapeMakerRegions::tangentAt(const ShapeMakerCrossing &crossing, int side, bool forward) const
{
    const PathShape *piece = crossing.piece(side);
    Point2 pts[4];
    Point2 v;
    // Uses the chord to a point a little further along the curve instead of the derivative, which
    // is zero at an end whose control lies on the vertex. The length doesn't matter, as the result
    // is normalized.
    if (worldPrim(piece, piece->globalTransform(), crossing.prim(side), pts))
        v = bezierPoint(pts[0], pts[1], pts[2], pts[3], crossing.param(side) + kTangentStep)
            - Point2(crossing.x, crossing.y);
    else
        v = pts[3] - pts[0];
    v.normalize();
    return forward ? v : -v;
}

// Makes a new path in world coordinates, which the caller must take over or delete. The segments
// are joined on a copy, so the region itself stays as traced.
PathShape *ShapeMakerRegions::buildRegionPath(const ShapeMakerRegion &region) const
{
    auto *path = new PathShape;
    path->layer = defaultCutSettingForCurrentLayer(false);
    QList<ShapeMakerSegment> segs = region.segments;
    joinRunningSegments(segs);

    // After joining, one segment that ends where it began is a whole closed piece. It is copied
    // vertex by vertex and not traced, as entry and exit are equal and would otherwise give a
    // stretch of no length.
    if (segs.size() == 1 && segs.at(0).entryCrossing == segs.at(0).exitCrossing) {
        const PathShape *piece = segs.at(0).piece;
        const Matrix2 world = piece->globalTransform();
        QList<Vert> verts;
        for (const Vert &v : piece->verts) {
            Vert w = v;
            const Point2 p = world.map(Point2(v.x, v.y));
            const Point2 c0 = world.map(Point2(v.c0x, v.c0y));
            const Point2 c1 = world.map(Point2(v.c1x, v.c1y));
            w.x = p.x;
            w.y = p.y;
            w.c0x = c0.x;
            w.c0y = c0.y;
            w.c1x = c1.x;
            w.c1y = c1.y;
            verts.append(w);
        }
        path->verts = VertList(verts);
        path->prims = piece->prims;
        path->invalidate();
        return path;
    }

    PathBuilder out{path};
    for (const ShapeMakerSegment &seg : std::as_const(segs)) {
        const PathShape *piece = seg.piece;
        const int count = int(piece->prims.size());
        if (count == 0 || seg.entryPrim < 0 || seg.entryPrim >= count || seg.exitPrim < 0 || seg.exitPrim >= count)
            continue;
        const Matrix2 world = piece->globalTransform();
        // True when the exit lies ahead on the entry primitive itself. Going forward from 0.7 to
        // 0.2 on the same primitive is not short: the walk leaves at its end, passes all the
        // others and comes back in from its start.
        const bool isShort = seg.entryPrim == seg.exitPrim
                             && (seg.forward ? seg.exitT >= seg.entryT : seg.entryT >= seg.exitT);
        Point2 pts[4];
        Point2 sub[4];
        if (worldPrim(piece, world, seg.entryPrim, pts)) {
            bezierSegment(pts, seg.entryT, isShort ? seg.exitT : (seg.forward ? 1.0f : 0.0f), sub);
            out.subCurve(sub);
        } else {
            // Only the first segment sets a start vertex. Later ones begin where the previous one
            // ended, so another vertex there would be a duplicate.
            if (out.empty())
                out.start(Point2::lerp(pts[0], pts[3], seg.entryT), nullptr);
            out.lineTo(isShort ? Point2::lerp(pts[0], pts[3], seg.exitT) : (seg.forward ? pts[3] : pts[0]));
        }
        if (isShort)
            continue;
        int k = seg.entryPrim;
        // At most once round the piece.
        for (int step = 0; step < count; ++step) {
            // Adding count - 1 steps back without a negative remainder: with 4 primitives, 0
            // becomes 3.
            k = seg.forward ? (k + 1) % count : (k + count - 1) % count;
            const bool cubic = worldPrim(piece, world, k, pts);
            if (k == seg.exitPrim) {
                if (cubic) {
                    // The last primitive is entered at its near end, which is 0 going forward and
                    // 1 going backward, and followed up to the exit.
                    bezierSegment(pts, seg.forward ? 0.0f : 1.0f, seg.exitT, sub);
                    out.cubicTo(sub[1], sub[2], sub[3]);
                } else {
                    out.lineTo(Point2::lerp(pts[0], pts[3], seg.exitT));
                }
                break;
            }
            if (cubic) {
                if (seg.forward)
                    out.cubicTo(pts[1], pts[2], pts[3]);
                else
                    out.cubicTo(pts[2], pts[1], pts[0]);
            } else {
                out.lineTo(seg.forward ? pts[3] : pts[0]);
            }
        }
    }

    if (!path->prims.isEmpty()) {
        const Prim first = path->prims.first();
        const Prim last = path->prims.last();
        const Vert &s = path->verts.at(first.start);
        const Vert &e = path->verts.at(last.end);
        // Closes the outline when both ends meet within the tolerance. The first vertex takes over
        // the incoming control of the last, whose primitive is led to the first vertex, and the
        // spare vertex goes. It must be the last in the list, or removing it would shift the
        // indexes of others. A path whose ends lie apart stays open.
        if (last.end != first.start && std::hypot(e.x - s.x, e.y - s.y) < kCloseDistance
            && last.end == int(path->verts.size()) - 1) {
            Vert &v = path->verts[first.start];
            v.c1x = e.c1x;
            v.c1y = e.c1y;
            path->prims.last().end = first.start;
            path->verts.removeLast();
        }
    }
    path->invalidate();
    return path;
}

void ShapeMakerRegions::joinRunningSegments(QList<ShapeMakerSegment> &segments)
{
    qsizetype i = 0;
    while (i < segments.size()) {
        // The list is a ring, so the last segment can also join the first, which it needs when a
        // run goes across the start of the list.
        const qsizetype j = (i + 1) % segments.size();
        if (j == i)
            break;
        // Taken through the non-const access before b is read, because that access may detach the
        // list and leave an earlier reference on the old data.
        ShapeMakerSegment &a = segments[i];
        const ShapeMakerSegment &b = segments.at(j);
        if (a.exitCrossing == b.entryCrossing && a.piece == b.piece && a.forward == b.forward) {
            a.exitPrim = b.exitPrim;
            a.exitT = b.exitT;
            a.exitCrossing = b.exitCrossing;
            // i stays where it is, so a longer run folds up step by step: 1 to 4, 4 to 6 and 6 to
            // 9 become 1 to 9. If the removed one was in front, as in the join across the end, i
            // moves down with its segment.
            segments.removeAt(j);
            if (j < i)
                --i;
        } else {
            ++i;
        }
    }
}

// Two neighbouring regions walk their common border in opposite directions, so entry and exit are
// swapped and forward differs.
bool ShapeMakerRegions::shareStretch(const ShapeMakerSegment &a, const ShapeMakerSegment &b)
{
    return a.piece == b.piece && a.entryCrossing == b.exitCrossing && a.exitCrossing == b.entryCrossing
           && a.forward != b.forward;
}

// ia and ib must name a pair of segments for which shareStretch holds; this is not checked here.
// The result goes into i.segments, while j and the path of i are left as they were.
void ShapeMakerRegions::mergeRegions(ShapeMakerRegion &i, int ia, ShapeMakerRegion &j, int ib) const
{
    if (debugLogFlag) {
        qDebug() << "Merging:";
        logRegion(i);
        logRegion(j);
    }
    const int ni = int(i.segments.size());
    const int nj = int(j.segments.size());
    if (ni == 0 || nj == 0)
        return;
    auto at = [](const QList<ShapeMakerSegment> &list, int k) -> const ShapeMakerSegment & {
        const int n = int(list.size());
        // Wraps an index either way round the ring: -1 in a list of 4 gives 3.
        return list.at(((k % n) + n) % n);
    };
    // The run never takes in every segment of either region.
    const int limit = std::min(ni, nj);
    int forwardCount = 1;
    // One index goes up while the other goes down, since the regions follow their common border in
    // opposite directions.
    while (forwardCount + 1 < limit
           && shareStretch(at(i.segments, ia + forwardCount), at(j.segments, ib - forwardCount)))
        ++forwardCount;
    int backwardCount = 0;
    while (forwardCount + backwardCount + 1 < limit
           && shareStretch(at(i.segments, ia - backwardCount - 1), at(j.segments, ib + backwardCount + 1)))
        ++backwardCount;
    const int run = forwardCount + backwardCount;
    // First shared segment in i and last shared one in j. What follows the run in i ends where j
    // goes on after its own run, so the two remainders join into one ring. With 4 and 3 segments,
    // ia = 1, ib = 2 and a run of 1, the result is 2, 3, 0 of i and then 0, 1 of j.
    const int sA = ia - backwardCount;
    const int eB = ib + backwardCount;
    QList<ShapeMakerSegment> merged;
    for (int q = 0; q < ni - run; ++q)
        merged.append(at(i.segments, sA + run + q));
    for (int q = 0; q < nj - run; ++q)
        merged.append(at(j.segments, eB + 1 + q));
    i.segments = merged;
    if (debugLogFlag) {
        qDebug() << "Result:";
        logRegion(i);
    }
}

void ShapeMakerRegions::logRegion(const ShapeMakerRegion &region) const
{
    if (!debugLogFlag)
        return;
    qDebug() << "Shape: " << region.segments.size() << "segs";
    for (const ShapeMakerSegment &s : region.segments) {
        // An index outside the list prints the point as 0 0 instead of reading past the crossings.
        const ShapeMakerCrossing *c = s.entryCrossing >= 0 && s.entryCrossing < crossings.size()
                                          ? &crossings.at(s.entryCrossing)
                                          : nullptr;
        qDebug() << "from" << s.entryCrossing << "to" << s.exitCrossing << "on" << (pieceInfo(s.piece).index % 32)
                 << (s.forward ? "CW" : "CCW") << "pt:" << (c ? c->x : 0.0f) << (c ? c->y : 0.0f);
    }
    qDebug() << "";
}
