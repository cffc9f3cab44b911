// Comparing and ordering a path's primitives: duplicate detection in world
// coordinates either way round, chaining into runs, the start nearest a point.

#include "model/shapes/pathshape.h"

#include <vector>

namespace {

using WorldPrim = PathShape::WorldPrim;

// Compares squared distances, so no square root is taken per pair. The limit is inclusive: with a
// tolerance of 0.1, tolSq is about 0.01, and points 0.05 apart on both axes (0.005) match.
struct Near
{
    float tolSq;
    bool operator()(const Point2 &p, const Point2 &q) const
    {
        const float dx = p.x - q.x;
        const float dy = p.y - q.y;
        return dx * dx + dy * dy <= tolSq;
    }
};

// Ends alone settle a line. A cubic must also agree in the control points held by both of its
// vertices, since two curves can share their ends and still differ.
bool matchForward(const WorldPrim &a, const WorldPrim &b, const Near &near)
{
    if (a.type != b.type || !near(b.s, a.s) || !near(b.e, a.e))
        return false;
    if (a.type != Prim::Cubic)
        return true;
    return near(a.s0, b.s0) && near(a.s1, b.s1) && near(a.e0, b.e0) && near(a.e1, b.e1);
}

// b runs the other way: its ends and its control points swap places.
bool matchReversed(const WorldPrim &a, const WorldPrim &b, const Near &near)
{
    if (a.type != b.type || !near(b.e, a.s) || !near(b.s, a.e))
        return false;
    if (a.type != Prim::Cubic)
        return true;
    // A vertex's first control point shapes the curve leaving it and the second the curve
    // arriving, so seen backwards s0 pairs with e1 and s1 with e0.
    return near(a.s0, b.e1) && near(a.s1, b.e0) && near(a.e0, b.s1) && near(a.e1, b.s0);
}

} // namespace

// Adds one record per primitive after whatever out already holds, in the order of prims;
// sameWorldPrims steps through that order.
void PathShape::appendWorldPrims(std::vector<WorldPrim> &out) const
{
    const Matrix2 m = globalTransform();
    // Filled in place: a whole record built aside and copied in costs more
    // than the mapping itself.
    size_t at = out.size();
    out.resize(at + size_t(prims.size()));
    for (const Prim &p : std::as_const(prims)) {
        const Vert &s = verts.at(p.start);
        const Vert &e = verts.at(p.end);
        WorldPrim &w = out[at++];
        w.type = p.type;
        w.s = m.map({s.x, s.y});
        w.e = m.map({e.x, e.y});
        // Only a cubic's control points are ever compared; a line's stay zero.
        if (p.type == Prim::Cubic) {
            w.s0 = m.map({s.c0x, s.c0y});
            w.s1 = m.map({s.c1x, s.c1y});
            w.e0 = m.map({e.c0x, e.c0y});
            w.e1 = m.map({e.c1x, e.c1y});
        }
    }
}

bool PathShape::isDuplicateOf(const PathShape *other, float tolerance) const
{
    // Equal counts let one n serve both arrays below. Two empty paths are not duplicates.
    if (!other || prims.size() != other->prims.size() || prims.isEmpty() || verts.isEmpty())
        return false;
    std::vector<WorldPrim> a, b;
    a.reserve(size_t(prims.size()));
    b.reserve(size_t(prims.size()));
    appendWorldPrims(a);
    other->appendWorldPrims(b);
    return sameWorldPrims(a.data(), b.data(), qsizetype(a.size()), tolerance);
}

// Finds the primitive of b that matches a[0], which fixes offset and direction, then compares the
// rest in step. A closed path therefore matches a copy that begins elsewhere. With n of zero the
// answer is false.
bool PathShape::sameWorldPrims(const WorldPrim *a, const WorldPrim *b, qsizetype n, float tolerance)
{
    const Near near{tolerance * tolerance};

    qsizetype anchor = -1;
    int dir = 1;
    for (qsizetype j = 0; j < n; ++j) {
        if (matchForward(a[0], b[size_t(j)], near)) {
            anchor = j;
            break;
        }
        if (matchReversed(a[0], b[size_t(j)], near)) {
            anchor = j;
            dir = -1;
            break;
        }
    }
    if (anchor < 0)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        // The remainder of a negative number is negative in C++, hence the second modulo. With n
        // 4, anchor 1, dir -1 and k 2: -1 becomes 3.
        const qsizetype j = ((anchor + k * dir) % n + n) % n;
        const bool ok = dir > 0 ? matchForward(a[size_t(k)], b[size_t(j)], near)
                                : matchReversed(a[size_t(k)], b[size_t(j)], near);
        if (!ok)
            return false;
    }
    return true;
}

// Reorders prims so that each run is contiguous; vertices and directions stay as they are. On
// false, prims is untouched.
bool PathShape::orderPrimitivesAsChains()
{
    const qsizetype n = prims.size();
    if (n < 2)
        return true;
    const qsizetype vc = verts.size();
    // Indexed by vertex: the primitive that starts or ends there, or -1.
    std::vector<int> startsAt(size_t(vc), -1);
    std::vector<int> endsAt(size_t(vc), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const Prim &p = prims.at(i);
        if (p.start < 0 || p.start >= vc || p.end < 0 || p.end >= vc)
            return false;
        // Two primitives leaving or entering one vertex give no single successor or predecessor,
        // so such a path is refused.
        if (startsAt[size_t(p.start)] >= 0 || endsAt[size_t(p.end)] >= 0)
            return false;
        startsAt[size_t(p.start)] = int(i);
        endsAt[size_t(p.end)] = int(i);
    }

    std::vector<bool> visited(size_t(n), false);
    QList<Prim> ordered;
    ordered.reserve(n);
    qsizetype visitedCount = 0;
    qsizetype next = 0;
    while (visitedCount < n) {
        while (visited[size_t(next)])
            ++next;
        const int i = int(next);

        // Back to the chain's first primitive, or round to i when it is closed.
        int first = i;
        // With primitives 0 (vertex 1 to 2) and 1 (vertex 0 to 1), the walk from 0 goes back to 1,
        // and the output order is 1, 0.
        for (qsizetype steps = 0; steps < n; ++steps) {
            const int pred = endsAt[size_t(prims.at(first).start)];
            if (pred < 0)
                break;
            if (pred == i) {
                first = i;
                break;
            }
            if (visited[size_t(pred)])
                return false;
            first = pred;
        }

        int cur = first;
        for (qsizetype steps = 0; steps < n; ++steps) {
            ordered.append(prims.at(cur));
            visited[size_t(cur)] = true;
            ++visitedCount;
            const int succ = startsAt[size_t(prims.at(cur).end)];
            if (succ < 0 || succ == first || visited[size_t(succ)])
                break;
            cur = succ;
        }
    }
    // Checked before prims is replaced, so that no primitive is lost or doubled.
    if (ordered.size() != n)
        return false;
    prims = PrimList(ordered);
    return true;
}

// Measures in world coordinates. Ties keep the lowest index, and a path without primitives also
// yields 0.
int PathShape::nearestStartPrimitive(const Point2 &point) const
{
    const Matrix2 m = globalTransform();
    int best = 0;
    float bestSq = 0.0f;
    for (qsizetype i = 0; i < prims.size(); ++i) {
        const Vert &v = verts.at(prims.at(i).start);
        const Point2 p = m.map({v.x, v.y});
        const float dx = p.x - point.x;
        const float dy = p.y - point.y;
        const float d = dx * dx + dy * dy;
        if (i == 0 || d < bestSq) {
            best = int(i);
            bestSq = d;
        }
    }
    return best;
}
