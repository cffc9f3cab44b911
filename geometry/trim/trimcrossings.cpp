// Where a run primitive of the trim target is cut: proper crossings with any
// visible shape (its own other primitives too), loose ends that touch it, and
// the open ends of lines lengthened by the margin.

#include "geometry/trim/trimtarget.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

// A primitive in world coordinates: ends at pts[0] and pts[3], controls
// between them for a curve.
struct WorldPrim
{
    bool curve = false;
    Point2 pts[4];
    const Point2 &start() const { return pts[0]; }
    const Point2 &end() const { return pts[3]; }
};

// Fails on an index outside prims or a start or end outside verts, so callers can skip a broken
// primitive instead of reading past a list.
bool worldPrim(const PathShape *path, int index, const Matrix2 &m, WorldPrim &out)
{
    if (index < 0 || index >= path->prims.size())
        return false;
    const Prim &p = path->prims.at(index);
    const int n = int(path->verts.size());
    if (p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
        return false;
    const Vert &s = path->verts.at(p.start);
    const Vert &e = path->verts.at(p.end);
    out.curve = p.isCubic();
    out.pts[0] = m.map(Point2(s.x, s.y));
    out.pts[3] = m.map(Point2(e.x, e.y));
    // The curve leaves its start vertex along that vertex's c0 control and reaches its end vertex
    // along that one's c1. A line repeats its ends here, so that all four points are set for
    // either kind.
    out.pts[1] = out.curve ? m.map(Point2(s.c0x, s.c0y)) : out.pts[0];
    out.pts[2] = out.curve ? m.map(Point2(e.c1x, e.c1y)) : out.pts[3];
    return true;
}

Rect2 boundsOf(const WorldPrim &w)
{
    // A cubic stays inside the hull of its four points, so this box can be larger than the curve
    // but cannot miss a part of it. That is enough for a quick rejection.
    Rect2 r(w.start(), w.end());
    if (w.curve) {
        r.include(w.pts[1]);
        r.include(w.pts[2]);
    }
    return r;
}

// Parameter of a point on the segment a-b (the point lies on its line).
double paramOnSegment(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // Without this a segment of no length would divide by zero; its start stands for every point.
    if (len2 <= 0.0)
        return 0.0;
    // The result is not clamped. From (0,0) to (10,0) the point (2.5,3) gives 25 / 100 = 0.25, and
    // a point at x = 12 gives 1.2, so a caller that needs 0 to 1 must clamp.
    return ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
}

// The trimmable types and text cut through their outline.
bool cutsLikeItsOutline(const Shape *shape)
{
    return shape->isPathType() || shape->type() == ShapeType::Text;
}

} // namespace

float TrimTarget::curveTolerance()
{
    const AppPrefs *prefs = appState().prefs;
    return (prefs ? prefs->outputTolerance : outputTolerance()) * 0.25f;
}

bool primitiveWorldBounds(const PathShape *path, int prim, Rect2 &out, const Matrix2 *world)
{
    if (!path || prim < 0 || prim >= path->prims.size())
        return false;
    // worldPrim treats whatever is not cubic as a line, so other types have to be turned away
    // before it.
    const int type = path->prims.at(prim).type;
    if (type != Prim::Line && type != Prim::Cubic)
        return false;
    WorldPrim w;
    if (!worldPrim(path, prim, world ? *world : path->globalTransform(), w))
        return false;
    out = boundsOf(w);
    return true;
}

bool TrimTarget::atSharedVertex(const PathShape *runPath, int prim, const Point2 &a, const Point2 &b,
                                const PathShape *tested, int other, const Point2 &hit) const
{
    // Vertex indices are compared below, and they only mean the same vertex when both primitives
    // belong to one path.
    if (!runPath || tested != runPath)
        return false;
    const Prim &p = runPath->prims.at(prim);
    const Prim &q = tested->prims.at(other);
    // The test is a square, not a circle: a hit off by 0.0003 in x and in y passes, though it is
    // about 0.00042 away.
    auto near = [&hit](const Point2 &v) {
        return std::abs(hit.x - v.x) <= kSharedVertex && std::abs(hit.y - v.y) <= kSharedVertex;
    };
    // Sharing a vertex is not enough. Two neighbouring curves may also cross elsewhere, and such a
    // hit must stay a cut, so the hit has to lie at the shared end itself.
    if ((p.start == q.start || p.start == q.end) && near(a))
        return true;
    return (p.end == q.start || p.end == q.end) && near(b);
}

int TrimTarget::collectMemberCrossings(Shape *candidate, Shape *member, PathShape *runPath, int prim,
                                       TrimCrossingMap &crossings)
{
    Rect2 box;
    // The run's outline is placed by the target's transform, which need not be the outline's own.
    const Matrix2 world = target ? target->globalTransform() : runPath->globalTransform();
    if (!primitiveWorldBounds(runPath, prim, box, &world))
        return 0;
    return collectCrossings(candidate, member, runPath, prim, box, crossings);
}

int TrimTarget::collectCrossings(Shape *candidate, Shape *tested, PathShape *runPath, int prim,
                                 const Rect2 &primBounds, TrimCrossingMap &crossings)
{
    // The margin widens this rejection, because a shape that stops just short of the primitive can
    // still cut it.
    if (!tested || !runPath || !tested->bounds().intersects(primBounds, margin))
        return 0;
    if (tested->type() == ShapeType::Group) {
        int added = 0;
        // Each leaf is tested by itself, but the candidate is passed on unchanged, so the crossing
        // names the top-level shape and not the member.
        for (Shape *leaf : static_cast<GroupShape *>(tested)->leafShapes())
            added += collectMemberCrossings(candidate, leaf, runPath, prim, crossings);
        return added;
    }
    if (!cutsLikeItsOutline(tested))
        return 0;
    PathShape *other = tested->toPath();
    if (!other || other->prims.isEmpty())
        return 0;

    WorldPrim p;
    if (!worldPrim(runPath, prim, target ? target->globalTransform() : runPath->globalTransform(), p))
        return 0;
    const Matrix2 otherWorld = tested->globalTransform();
    const bool samePath = other == runPath;
    const bool open = !other->isClosed();
    const int n = int(other->prims.size());
    const Prim &pp = runPath->prims.at(prim);
    const float tolerance = curveTolerance();
    QList<TrimCrossing> &list = crossings[prim];
    // The list may already hold crossings from earlier candidates or from the curve's own loop, so
    // the return value counts from here.
    const qsizetype before = list.size();
    auto add = [&](double t, const Point2 &point) {
        list.append(TrimCrossing{prim, t, point, candidate});
    };
    // A loose end of the other path lying on p, within the margin.
    auto touch = [&](const Point2 &end) {
        float t = 0.0f;
        const float d = p.curve ? bezierClosestPoint(end, p.pts[0], p.pts[1], p.pts[2], p.pts[3], t)
                                : distanceToLineParam(end, p.start(), p.end(), t);
        // The cut point is the loose end itself, not the nearest point on p, so it may lie off p
        // by up to the margin.
        if (d < margin && t >= 0.0f && t <= 1.0f)
            add(t, end);
    };

    for (int qi = 0; qi < n; ++qi) {
        // A primitive is not tested against itself; prepare looks for the loop of a single curve
        // separately.
        if (samePath && qi == prim)
            continue;
        WorldPrim q;
        if (!worldPrim(other, qi, otherWorld, q))
            continue;
        // This also keeps the length that divides the margin further down from being zero.
        if (Point2::fuzzyEqual(q.start(), q.end(), kZeroLength))
            continue;
        if (!boundsOf(q).intersects(primBounds, margin))
            continue;
        const Prim &qp = other->prims.at(qi);

        // An end is loose when the neighbour in list order does not use the same vertex index.
        // With primitives 0-1, 1-2 and 2-3, the last is followed round by the first, which starts
        // at 0 and not 3, so vertex 3 is loose, and vertex 0 likewise.
        if (open) {
            if (qp.end != other->prims.at((qi + 1) % n).start)
                touch(q.end());
            if (qp.start != other->prims.at((qi + n - 1) % n).end)
                touch(q.start());
        }

        if (p.curve || q.curve) {
            // Both lists run in parallel. The parameters belong to p when p is a curve, and to q
            // when only q is one.
            QList<Point2> points;
            QList<float> params;
            if (p.curve && q.curve)
                bezierIntersections(p.pts, q.pts, tolerance, points, params, 0.0f, 1.0f);
            else if (q.curve)
                intersectSegmentBezier(p.start(), p.end(), q.pts, points, params);
            else
                intersectSegmentBezier(q.start(), q.end(), p.pts, points, params);
            for (qsizetype k = 0; k < points.size(); ++k) {
                const Point2 &hit = points.at(k);
                if (atSharedVertex(runPath, prim, p.start(), p.end(), other, qi, hit))
                    continue;
                // The segment form gives the curve's parameter: along a line p
                // the hit is placed by projection.
                const double t = p.curve ? double(params.at(k))
                                         : std::clamp(paramOnSegment(hit, p.start(), p.end()), 0.0, 1.0);
                add(t, hit);
            }
            continue;
        }

        // Two straight lines that share a vertex have no other single meeting point, so the pair
        // can be skipped whole, unlike curves, which are checked hit by hit.
        if (samePath && (qp.start == pp.start || qp.start == pp.end || qp.end == pp.start || qp.end == pp.end))
            continue;
        const QPointF a0(p.start().x, p.start().y), a1(p.end().x, p.end().y);
        const QPointF b0(q.start().x, q.start().y), b1(q.end().x, q.end().y);
        QPointF x;
        if (!lineIntersectionD(a0, a1, b0, b1, x))
            continue;
        const Point2 hit(float(x.x()), float(x.y()));
        // Parameters from the double-precision point, not the rounded one.
        auto param = [&x](const QPointF &s, const QPointF &e) {
            const QPointF d = e - s;
            const double len2 = d.x() * d.x() + d.y() * d.y();
            return len2 > 0.0 ? QPointF::dotProduct(x - s, d) / len2 : 0.0;
        };
        double e0 = 0.0, e1 = 0.0;
        if (open) {
            // The slack is measured in q's own parameter. With a margin of 0.05 and a first line
            // of length 2, e0 is 0.025, so u is accepted from -0.025.
            const double length = std::hypot(b1.x() - b0.x(), b1.y() - b0.y());
            if (qi == 0)
                e0 = margin / length;
            else if (qi == n - 1)
                e1 = margin / length;
        }
        const double u = param(b0, b1);
        const double t = param(a0, a1);
        // The intersection alone does not show that the point lies on both segments; these ranges
        // do. Only q gets slack, since a cut must lie on the run primitive itself.
        if (u < -e0 || u > 1.0 + e1 || t < 0.0 || t > 1.0)
            continue;
        add(double(float(t)), hit);
    }
    return int(list.size() - before);
}
