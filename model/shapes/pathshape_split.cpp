// Cutting a path by a cutter path into the pieces inside and outside it, with
// the crossing and touch rules that decide where the cuts fall.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/shapes/pathcrossing.h"

#include <algorithm>

namespace {

// Parameters closer than this are one crossing or a touch.
constexpr float kPairEpsilon = 0.000001f;
// Cuts this close to an end that lies on the cutter's edge are that end.
constexpr float kEndEpsilon = 0.000005f;
// Where a primitive without usable crossings is probed.
constexpr float kProbeParam = 0.05f;
// Offset of the probes either side of a close pair.
constexpr float kPairProbe = 0.001f;

Point2 pointAt(const Prim &p, const Point2 c[4], float t)
{
    if (p.type == Prim::Cubic)
        return bezierPoint(c[0], c[1], c[2], c[3], t);
    return Point2::lerp(c[0], c[3], t);
}

// Appends one piece to a result path, reusing the part's last vertex when
// the piece starts there.
void appendPiece(PathShape *dst, int type, const Vert &s, const Vert &e, bool whole)
{
    QList<Vert> &verts = dst->verts;
    int startIndex = -1;
    if (!verts.isEmpty()) {
        const Vert &last = verts.constLast();
        if (whole ? last == s : (last.x == s.x && last.y == s.y)) {
            startIndex = int(verts.size()) - 1;
            if (!whole && type == Prim::Cubic) {
                verts.last().c0x = s.c0x;
                verts.last().c0y = s.c0y;
            }
        }
    }
    if (startIndex < 0) {
        verts.append(s);
        startIndex = int(verts.size()) - 1;
    }
    verts.append(e);
    dst->prims.append(Prim(type, startIndex, int(verts.size()) - 1));
}

Vert mappedVert(const Vert &v, const PointMapper &m)
{
    Vert w = v;
    const Point2 p = m.map(Point2(v.x, v.y));
    const Point2 c0 = m.map(Point2(v.c0x, v.c0y));
    const Point2 c1 = m.map(Point2(v.c1x, v.c1y));
    w.x = p.x;
    w.y = p.y;
    w.c0x = c0.x;
    w.c0y = c0.y;
    w.c1x = c1.x;
    w.c1y = c1.y;
    return w;
}

} // namespace

bool PathShape::splitByShape(PathShape *cutter, PathShape **inside, PathShape **outside)
{
    *inside = nullptr;
    *outside = nullptr;
    if (verts.isEmpty() || prims.isEmpty() || !cutter)
        return false;
    const Rect2 cb = cutter->bounds();
    if (!bounds().intersects(cb)) {
        *outside = this;
        return false;
    }

    auto *a = new PathShape;
    auto *b = new PathShape;
    a->copyBaseFrom(*this);
    b->copyBaseFrom(*this);

    const PointMapper m(globalTransform());
    const PointMapper cm(cutter->globalTransform());
    const QList<Prim> &cutPrims = cutter->prims;
    std::vector<Point2> cutPts(size_t(cutPrims.size()) * 4);
    std::vector<Rect2> cutBoxes(size_t(cutPrims.size()));
    for (qsizetype j = 0; j < cutPrims.size(); ++j) {
        primPoints(cutter->verts, cutPrims.at(j), cm, &cutPts[size_t(j) * 4]);
        cutBoxes[size_t(j)] = pointsBox(&cutPts[size_t(j) * 4], 4);
    }

    bool startInside = false;
    bool startOnEdge = false;
    int prevEnd = -1;
    QList<Point2> pts;
    QList<float> params;
    for (qsizetype i = 0; i < prims.size(); ++i) {
        const Prim p = prims.at(i);
        const Vert sv = verts.at(p.start);
        const Vert ev = verts.at(p.end);
        const bool cubic = p.type == Prim::Cubic;
        Point2 c[4];
        primPoints(verts, p, m, c);
        if (i == 0 || p.start != prevEnd)
            startInside = cutter->containsPoint(c[0], &startOnEdge);
        prevEnd = p.end;

        const Rect2 fullBox = pointsBox(c, 4);
        if (!fullBox.intersects(cb)) {
            appendPiece(b, p.type, mappedVert(sv, m), mappedVert(ev, m), true);
            startInside = startOnEdge = false;
            continue;
        }

        // Parameters along this primitive where the cutter meets it.
        std::vector<float> ts;
        for (qsizetype j = 0; j < cutPrims.size(); ++j) {
            if (!fullBox.intersects(cutBoxes[size_t(j)]))
                continue;
            const Point2 *q = &cutPts[size_t(j) * 4];
            const bool qCubic = cutPrims.at(j).type == Prim::Cubic;
            pts.clear();
            params.clear();
            if (!cubic && !qCubic) {
                Point2 x;
                float s = 0.0f, t = 0.0f;
                if (segmentIntersectionParams(c[0], c[3], q[0], q[3], x, s, t))
                    ts.push_back(s);
            } else if (!cubic) {
                if (intersectSegmentBezier(c[0], c[3], q, pts, params)) {
                    // Curve parameters come back; this line wants its own.
                    const Point2 d = c[3] - c[0];
                    const float len2 = d.x * d.x + d.y * d.y;
                    for (const Point2 &x : std::as_const(pts)) {
                        if (len2 > 0.0f)
                            ts.push_back(((x.x - c[0].x) * d.x + (x.y - c[0].y) * d.y) / len2);
                    }
                }
            } else if (!qCubic) {
                if (intersectSegmentBezier(q[0], q[3], c, pts, params))
                    ts.insert(ts.end(), params.begin(), params.end());
            } else if (bezierIntersections(c, q, 0.01f, pts, params, 0.0f, 1.0f)) {
                ts.insert(ts.end(), params.begin(), params.end());
            }
        }
        bool endOnEdge = false;
        bool endInside = cutter->containsPoint(c[3], &endOnEdge);

        std::sort(ts.begin(), ts.end());
        bool decideByProbe = ts.empty();
        if (cubic && ts.size() == 2 && ts[0] == 0.0f && ts[1] == 1.0f)
            decideByProbe = true;
        if (!decideByProbe) {
            for (ptrdiff_t k = ptrdiff_t(ts.size()) - 1; k >= 1; --k) {
                if (ts[size_t(k)] - ts[size_t(k - 1)] >= kPairEpsilon)
                    continue;
                const float t = ts[size_t(k)];
                const bool hi = cutter->containsPoint(pointAt(p, c, t + kPairProbe), nullptr);
                const bool lo = cutter->containsPoint(pointAt(p, c, t - kPairProbe), nullptr);
                if (hi == lo) {
                    // A touch: the path stays on one side.
                    ts.erase(ts.begin() + (k - 1), ts.begin() + (k + 1));
                    --k;
                } else {
                    ts.erase(ts.begin() + k);
                }
            }
            std::erase_if(ts, [&](float t) {
                return !(t > 0.0f && t < 1.0f) || (startOnEdge && t < kEndEpsilon)
                       || (endOnEdge && t > 1.0f - kEndEpsilon);
            });
            // Every crossing was an end or a touch: the primitive is whole.
            decideByProbe = ts.empty();
        }

        if (decideByProbe) {
            // Ends on the edge say nothing about the side a primitive runs on.
            if (startInside != endInside || (startOnEdge && endOnEdge)) {
                endInside = cutter->containsPoint(pointAt(p, c, kProbeParam), nullptr);
            }
            appendPiece(startInside && endInside ? a : b, p.type, mappedVert(sv, m),
                        mappedVert(ev, m), true);
        } else {
            // A start on the edge takes the side of the first piece.
            bool side = startInside;
            if (startOnEdge)
                side = cutter->containsPoint(pointAt(p, c, ts.front() * 0.5f), nullptr);
            Vert from = mappedVert(sv, m);
            if (!cubic) {
                for (float t : ts) {
                    const Point2 x = Point2::lerp(c[0], c[3], t);
                    const Vert to(x.x, x.y);
                    appendPiece(side ? a : b, p.type, from, to, false);
                    from = to;
                    side = !side;
                }
                appendPiece(side ? a : b, p.type, from, mappedVert(ev, m), false);
            } else {
                Point2 rest[4] = {c[0], c[1], c[2], c[3]};
                float prevT = 0.0f;
                for (float t : ts) {
                    Point2 split[7];
                    bezierSplit(rest, (t - prevT) / (1.0f - prevT), split);
                    from.c0x = split[1].x;
                    from.c0y = split[1].y;
                    Vert to(split[3].x, split[3].y);
                    to.c1x = split[2].x;
                    to.c1y = split[2].y;
                    appendPiece(side ? a : b, p.type, from, to, false);
                    from = to;
                    std::copy(split + 3, split + 7, rest);
                    prevT = t;
                    side = !side;
                }
                from.c0x = rest[1].x;
                from.c0y = rest[1].y;
                Vert to = mappedVert(ev, m);
                to.c1x = rest[2].x;
                to.c1y = rest[2].y;
                appendPiece(side ? a : b, p.type, from, to, false);
            }
        }
        startInside = endInside;
        startOnEdge = endOnEdge;
    }

    // The pieces were built in world coordinates; they keep the source's
    // transform, so their vertices go back into its frame.
    const Matrix2 world = globalTransform();
    if (!world.isIdentity()) {
        const PointMapper back(world.inverted());
        for (PathShape *piece : {a, b})
            for (Vert &v : piece->verts)
                v = mappedVert(v, back);
    }

        // Both new paths copied the source's cache state; their geometry is new.
    a->flags.setCache(ShapeFlags::StaleMask);
    b->flags.setCache(ShapeFlags::StaleMask);
    if (a->prims.isEmpty() || b->prims.isEmpty()) {
        // Undivided: the path itself is the answer and neither piece is kept.
        if (a->prims.isEmpty())
            *outside = this;
        else
            *inside = this;
        delete a;
        delete b;
        return false;
    }
    *inside = a;
    *outside = b;
    return true;
}
