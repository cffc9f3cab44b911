// A path's length and area, and the edits that rework its lists: baking the
// transform, reversing, compacting, closing gaps, breaking apart and joining.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/shapes/pathcrossing.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Gaps shorter than this are closed by re-pointing, never by a new line.
constexpr float kTinyGap = 0.00025f;

// Works in double, so subtracting two nearby float coordinates loses nothing.
double dist(const Point2 &p, const Point2 &q)
{
    return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
}

Point2 pos(const Vert &v)
{
    return Point2(v.x, v.y);
}

// Up to this many vertices a search through the new list beats the table.
constexpr qsizetype kFewVerts = 16;

// A NaN never compares equal, even to itself, so compactVertices uses this to keep such vertices
// out of its search and its table.
bool hasNaN(const Vert &v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.c0x) || std::isnan(v.c0y)
           || std::isnan(v.c1x) || std::isnan(v.c1y);
}

// Stricter than ==: 0.0 and -0.0 count as different here.
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

} // namespace

// Adds up straight chords, in world space unless a matrix is given. Lines count exactly; a cubic
// is sampled at even parameter steps, so its result is slightly short of the true length.
double PathShape::length(const Matrix2 *matrix)
{
    Matrix2 m;
    if (matrix)
        m = *matrix;
    else
        m = globalTransform();
    const PointMapper pm(m);
    double total = 0.0;
    for (const Prim &p : std::as_const(prims)) {
        Point2 c[4];
        primPoints(verts, p, pm, c);
        if (p.type != Prim::Cubic) {
            total += dist(c[0], c[3]);
            continue;
        }
        // Halve the step until the first two steps are nearly straight; the
        // bound keeps a degenerate curve from looping on.
        float dt = 1.0f / 3.0f;
        for (int halvings = 0; halvings < 24; ++halvings) {
            const Point2 q1 = bezierPoint(c[0], c[1], c[2], c[3], dt);
            const Point2 q2 = bezierPoint(c[0], c[1], c[2], c[3], 2.0f * dt);
            // Stops when q1 lies within 0.001 of the chord from c[0] to q2. The negated comparison
            // also stops on NaN, and a q2 equal to c[0] gives no chord to measure against.
            if (q2 == c[0] || !(distanceToLine(q1, c[0], q2) >= 0.001f))
                break;
            dt *= 0.5f;
        }
        Point2 prev = c[0];
        for (int k = 1;; ++k) {
            // A step of 1/3 gives three chords, and one halving gives six. The clamp and the use
            // of c[3] itself make the last chord finish exactly on the end point.
            const float t = std::min(1.0f, float(k) * dt);
            const Point2 q = t >= 1.0f ? c[3] : bezierPoint(c[0], c[1], c[2], c[3], t);
            total += dist(prev, q);
            prev = q;
            if (t >= 1.0f)
                break;
        }
    }
    return total;
}

// Shoelace sum over the flattened outline; the sign tells the direction of travel. The unit square
// (0,0), (1,0), (1,1), (0,1) gives terms 0, 1, 1, 0, so the area is +1, and -1 when reversed.
// Fewer than two primitives always give 0.
float PathShape::signedArea(const Matrix2 *matrix)
{
    if (prims.size() < 2)
        return 0.0f;
    Matrix2 m;
    if (matrix)
        m = *matrix;
    else
        m = globalTransform();
    const float tol = outputTolerance();
    double sum = 0.0;
    auto term = [&sum](const Point2 &a, const Point2 &b) {
        sum += double(a.x) * b.y - double(b.x) * a.y;
    };
    QList<Point2> flat;
    const PointMapper pm(m);
    for (const Prim &p : std::as_const(prims)) {
        Point2 c[4];
        primPoints(verts, p, pm, c);
        if (p.type != Prim::Cubic) {
            term(c[0], c[3]);
            continue;
        }
        flat.clear();
        flattenBezier(c[0], c[1], c[2], c[3], tol, flat);
        for (qsizetype i = 1; i < flat.size(); ++i)
            term(flat.at(i - 1), flat.at(i));
    }
    // An open path is measured as if a straight line led from its last end back to its first
    // start.
    if (!isClosed()) {
        term(pm.map(pos(verts.at(prims.last().end))), pm.map(pos(verts.at(prims.first().start))));
    }
    return float(sum * 0.5);
}

// Moves the transform into the vertices and resets it, so the mapped outline stays where it was.
void PathShape::bakeTransform(int mode)
{
    const Matrix2 t = transform;
    // Mode 1 decides on a, b, c and d alone and returns when they are exactly the identity's. Once
    // one of them differs, the whole transform is baked, not just those four. Other modes skip
    // only a full identity.
    if (mode == 1) {
        if (sameBits(t.a, 1.0f) && sameBits(t.b, 0.0f) && sameBits(t.c, 0.0f) && sameBits(t.d, 1.0f))
            return;
    } else if (t.isIdentity()) {
        return;
    }
    for (Vert &v : verts) {
        const Point2 p = t.map(Point2(v.x, v.y));
        // The handles are stored as absolute points, so they go through the same mapping as the
        // position.
        const Point2 c0 = t.map(Point2(v.c0x, v.c0y));
        const Point2 c1 = t.map(Point2(v.c1x, v.c1y));
        v.x = p.x;
        v.y = p.y;
        v.c0x = c0.x;
        v.c0y = c0.y;
        v.c1x = c1.x;
        v.c1y = c1.y;
    }
    setTransform(Matrix2::identity);
}

// Turns the direction of travel around without renumbering vertices: 0→1, 1→2 becomes 2→1, 1→0.
// The handle pairs must swap as well, because c0 serves the primitive leaving a vertex and c1 the
// one arriving.
void PathShape::reverse()
{
    for (Vert &v : verts) {
        std::swap(v.c0x, v.c1x);
        std::swap(v.c0y, v.c1y);
    }
    std::reverse(prims.begin(), prims.end());
    for (Prim &p : prims)
        std::swap(p.start, p.end);
}

// Turns the list so that primitive k comes first, keeping the cyclic order. A k equal to the size
// would be a full turn and does nothing; joinWith relies on that.
void PathShape::rotateStartTo(int k)
{
    if (k <= 0 || k >= prims.size())
        return;
    std::rotate(prims.begin(), prims.begin() + k, prims.end());
}

// Rebuilds both lists with equal vertices merged and unreferenced ones dropped. Vertex indices
// held from before the call are no longer valid afterwards.
void PathShape::compactVertices()
{
    const QList<Prim> &old = prims;
    const QList<Vert> &oldVerts = verts;
    const qsizetype n = old.size();

    int boundaries = 0;
    qsizetype lastBoundary = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The comparison is cyclic: the first primitive is checked against the last, so a closed
        // single contour has no boundary.
        if (old.at(i).start != old.at((i - 1 + n) % n).end) {
            ++boundaries;
            lastBoundary = i;
        }
    }
    // With exactly one boundary the list is turned to begin there, so an open path starts at its
    // real start: a break at index 2 of three primitives gives the order 2, 0, 1. With several
    // boundaries the order stays.
    const qsizetype first = boundaries < 2 ? lastBoundary : 0;

    QList<Vert> newVerts;
    QList<Prim> newPrims;
    newPrims.reserve(n);
    newVerts.reserve(oldVerts.size());
    // Equal vertices become one. A few are compared one by one; the table
    // only pays off for more. Either way the new list holds each vertex
    // once, so the same one is found.
    const bool fewVerts = oldVerts.size() <= kFewVerts;
    std::unordered_map<Vert, int, VertHash> table;
    // Remembers where each old index went; -1 means not placed yet.
    QVarLengthArray<int, kFewVerts> oldToNew(oldVerts.size(), -1);
    auto findEqual = [&](const Vert &v) {
        if (hasNaN(v))
            return -1;
        if (fewVerts) {
            for (qsizetype i = 0; i < newVerts.size(); ++i)
                if (newVerts.at(i) == v)
                    return int(i);
            return -1;
        }
        const auto it = table.find(v);
        return it != table.end() ? it->second : -1;
    };
    // Vertices are numbered in the order the primitives first reach them, and one that no
    // primitive uses is never added.
    auto mapIndex = [&](int oldIndex) {
        if (oldToNew[oldIndex] >= 0)
            return oldToNew[oldIndex];
        const Vert &v = oldVerts.at(oldIndex);
        int idx = findEqual(v);
        if (idx < 0) {
            idx = int(newVerts.size());
            newVerts.append(v);
            if (!fewVerts && !hasNaN(v))
                table.emplace(v, idx);
        }
        oldToNew[oldIndex] = idx;
        return idx;
    };
    for (qsizetype k = 0; k < n; ++k) {
        const Prim &p = old.at((first + k) % n);
        const int s = mapIndex(p.start);
        const int e = mapIndex(p.end);
        newPrims.append(Prim(p.type, s, e));
    }

    int newStart = -1;
    // A start vertex that no primitive uses can still move to an equal one that was kept;
    // otherwise it becomes -1. oldVerts refers to verts itself, so this has to be done before the
    // new lists are assigned.
    if (startVertex >= 0 && startVertex < oldVerts.size()) {
        newStart = oldToNew[startVertex];
        if (newStart < 0)
            newStart = findEqual(oldVerts.at(startVertex));
    }
    startVertex = newStart;

    // Fresh lists, outside any pool: the document attaches them again.
    prims = PrimList(newPrims);
    verts = VertList(newVerts);
}

// Joins neighbouring primitives whose ends lie within tolerance in world space, including the last
// with the first. Parts are never reordered, so ends that are close but not adjacent in the list
// stay apart. Returns whether anything changed.
bool PathShape::closeGaps(float tolerance, bool merge)
{
    if (prims.size() < 2)
        return false;
    const Matrix2 m = globalTransform();
    bool changed = false;
    qsizetype partStart = 0;
    for (qsizetype i = 0; i < prims.size(); ++i) {
        // Read again on each pass, because an inserted line makes the list longer.
        const qsizetype count = prims.size();
        const qsizetype prev = (i - 1 + count) % count;
        const int prevEnd = prims.at(prev).end;
        const int curStart = prims.at(i).start;
        if (curStart == prevEnd)
            continue;
        // Copies, because the vertex at curStart is overwritten below while both old values are
        // still needed.
        const Vert a = verts.at(prevEnd);
        const Vert b = verts.at(curStart);
        const double d = dist(m.map(pos(a)), m.map(pos(b)));
        // A part that already returned to its own start must not be tied to the next one, however
        // near that is. This case and a gap that is too wide both begin a new part at i.
        if (prevEnd == prims.at(partStart).start || d > tolerance) {
            partStart = i;
            continue;
        }
        if (d < kTinyGap || merge) {
            // The start vertex survives and keeps its leaving handle. With merge it moves halfway,
            // so ends at x = 10 and 10.2 meet at 10.1; a tiny gap without merge leaves it in
            // place.
            Vert &v = verts[curStart];
            if (merge) {
                v.x = (a.x + b.x) * 0.5f;
                v.y = (a.y + b.y) * 0.5f;
            }
            // The arriving primitive now ends at this vertex, so its handle has to come along or
            // the curve would change shape.
            v.c1x = a.c1x;
            v.c1y = a.c1y;
            prims[prev].end = curStart;
        } else {
            // The next pass sees the old primitive i right after the new line, finds them
            // connected and moves on.
            prims.insert(i, Prim(Prim::Line, prevEnd, curStart));
        }
        changed = true;
    }
    if (changed) {
        flags.setCache(ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale);
        markChanged();
        notifyDependents();
        // Clears out end vertices that no primitive refers to after the re-pointing.
        compactVertices();
    }
    return changed;
}

// Appends one new path per connected run of primitives to the list and leaves this path's own
// lists alone. Each part gets its own vertex numbering from 0 and copies of the layer, order,
// power and transform settings.
void PathShape::breakApart(QList<Shape *> &list)
{
    const qsizetype n = prims.size();
    if (n == 0)
        return;
    const qsizetype before = list.size();
    PathShape *part = nullptr;
    int lastEnd = 0;
    auto beginPart = [&](const Prim &p) {
        part = new PathShape;
        part->layer = layer;
        part->cutOrder = cutOrder;
        part->sourceParent = sourceParent;
        part->powerScale = powerScale;
        part->transform = transform;
        list.append(part);
        part->verts.append(verts.at(p.start));
        part->verts.append(verts.at(p.end));
        part->prims.append(Prim(p.type, 0, 1));
        lastEnd = 1;
    };
    beginPart(prims.at(0));
    for (qsizetype i = 0;;) {
        // Coming back to index 0 ends the walk, so a single primitive gives one part straight
        // away.
        const qsizetype j = (i + 1) % n;
        if (j == 0)
            break;
        const Prim &pj = prims.at(j);
        if (pj.start != prims.at(i).end) {
            // Compares vertices by value with the part's first one. On a match the primitive ends
            // at index 0 and the part is closed without a duplicate: a triangle yields three
            // vertices and 0→1, 1→2, 2→0.
            beginPart(pj);
        } else if (verts.at(pj.end) == part->verts.at(0)) {
            part->prims.append(Prim(pj.type, lastEnd, 0));
            lastEnd = 0;
        } else {
            part->verts.append(verts.at(pj.end));
            const int e = int(part->verts.size()) - 1;
            part->prims.append(Prim(pj.type, lastEnd, e));
            lastEnd = e;
        }
        i = j;
    }
    if (list.size() == before)
        return;
    // Automatic tabs are regenerated on the parts; manual ones go with them.
    const bool manual = activeTabsManual();
    // Entries that were in the list before the call are not touched.
    for (qsizetype k = before; k < list.size(); ++k) {
        Shape *piece = list.at(k);
        if (manual) {
            // Each part keeps only the tabs lying on it.
            piece->setTabs(primaryTabs, true);
            piece->reprojectTabs(true, 0.0f);
        } else
            piece->markChanged();
    }
}

// Returns a new path made of both, joined at their nearest pair of ends, or null when no pair is
// within tolerance. Both inputs keep their lists, and the caller owns the result. A negative
// closeTolerance means the same value as tolerance.
PathShape *PathShape::joinWith(PathShape *other, float tolerance, float closeTolerance)
{
    if (closeTolerance < 0.0f)
        closeTolerance = tolerance;
    if (!other || other == this || prims.isEmpty() || other->prims.isEmpty())
        return nullptr;
    // A cheap early exit before the ends are looked up.
    if (!bounds().intersects(other->bounds(), tolerance + 0.000001f))
        return nullptr;

    int thisStartPrim = 0, thisEndPrim = 0, otherStartPrim = 0, otherEndPrim = 0;
    // A closed path has no break and therefore no free end, so it can't be joined.
    if (!findPartBreak(thisStartPrim, thisEndPrim)
        || !other->findPartBreak(otherStartPrim, otherEndPrim))
        return nullptr;

    const Matrix2 m = globalTransform();
    const Matrix2 om = other->globalTransform();
    const Point2 ts = m.map(pos(verts.at(prims.at(thisStartPrim).start)));
    const Point2 te = m.map(pos(verts.at(prims.at(thisEndPrim).end)));
    const Point2 os = om.map(pos(other->verts.at(other->prims.at(otherStartPrim).start)));
    const Point2 oe = om.map(pos(other->verts.at(other->prims.at(otherEndPrim).end)));
    const struct { bool thisEnd; bool otherEnd; double d; } candidates[] = {
        {false, false, dist(ts, os)},
        {false, true, dist(ts, oe)},
        {true, false, dist(te, os)},
        {true, true, dist(te, oe)},
    };
    int best = -1;
    // The nearest pair within tolerance wins, and a tie keeps the earlier one: 0.3, 0.1, 0.1, 0.5
    // with tolerance 0.2 picks the second.
    for (int k = 0; k < 4; ++k) {
        if (candidates[k].d > tolerance)
            continue;
        if (best < 0 || candidates[k].d < candidates[best].d)
            best = k;
    }
    if (best < 0)
        return nullptr;

    PathShape *result = clone(nullptr);
    // The other path's vertices are added already mapped, so this copy must not apply a transform
    // of its own to them later.
    result->bakeTransform(0);
    if (candidates[best].thisEnd) {
        // Makes the primitive with the chosen end the last one, since the other piece is appended
        // behind it.
        if (thisEndPrim != result->prims.size() - 1)
            result->rotateStartTo(thisEndPrim + 1);
    } else {
        // Turned so the chosen start ends the last primitive before the
        // vertices are merged: looking for a break afterwards could find
        // another, where coincident vertices merged or, once reversed, a
        // later part's.
        const int n = int(result->prims.size());
        result->reverse();
        // Reversing moves primitive s to n - 1 - s, and starting one later puts it last. With n =
        // 5 and s = 2 it sits at 2, and a start at 3 leaves it at the end. For s = 0 it is last
        // already, and the call does nothing.
        result->rotateStartTo(n - thisStartPrim);
        result->compactVertices();
    }

    // The other path's piece runs away from the join: reversed when the join
    // is at its end.
    PathShape *src = other;
    PathShape *reversed = nullptr;
    int srcFirst = otherStartPrim;
    if (candidates[best].otherEnd) {
        // A temporary copy, so that the other path keeps its direction; it is deleted once its
        // primitives are copied.
        reversed = other->clone(nullptr);
        reversed->reverse();
        // The chosen end starts the first primitive, as above.
        reversed->rotateStartTo(int(reversed->prims.size()) - 1 - otherEndPrim);
        reversed->compactVertices();
        srcFirst = 0;
        src = reversed;
    }

    const int joinVertex = result->prims.last().end;
    // Offset for the appended vertices: with base 4, a primitive 0→1 becomes 4→5.
    const int base = int(result->verts.size());
    for (const Vert &v : std::as_const(src->verts)) {
        Vert w = v;
        const Point2 p = om.map(Point2(v.x, v.y));
        const Point2 c0 = om.map(Point2(v.c0x, v.c0y));
        const Point2 c1 = om.map(Point2(v.c1x, v.c1y));
        w.x = p.x;
        w.y = p.y;
        w.c0x = c0.x;
        w.c0y = c0.y;
        w.c1x = c1.x;
        w.c1y = c1.y;
        result->verts.append(w);
    }
    const qsizetype srcCount = src->prims.size();
    for (qsizetype k = 0; k < srcCount; ++k) {
        const Prim &p = src->prims.at((srcFirst + k) % srcCount);
        Prim q(p.type, p.start + base, p.end + base);
        if (k == 0) {
            const Vert otherJoin = result->verts.at(q.start);
            // The join vertex keeps its position and arriving handle but takes the leaving handle
            // of the other path. The first appended primitive then starts there, which closes the
            // gap without an extra line.
            result->verts[joinVertex].c0x = otherJoin.c0x;
            result->verts[joinVertex].c0y = otherJoin.c0y;
            q.start = joinVertex;
        }
        result->prims.append(q);
    }
    delete reversed;
    result->compactVertices();

    const int firstStart = result->prims.first().start;
    const int lastEnd = result->prims.last().end;
    // The other two ends may now be close enough to close the whole path. Positions are compared
    // directly because the result is already baked.
    if (firstStart != lastEnd
        && dist(pos(result->verts.at(firstStart)), pos(result->verts.at(lastEnd))) <= closeTolerance) {
        // The first vertex stays in place and takes over the arriving handle of the end it
        // replaces.
        result->verts[firstStart].c1x = result->verts.at(lastEnd).c1x;
        result->verts[firstStart].c1y = result->verts.at(lastEnd).c1y;
        result->prims.last().end = firstStart;
        result->compactVertices();
    }

    result->flags.setCache(ShapeFlags::StaleMask);
    result->markChanged();
    result->parentTransformChanged();
    result->notifyDependents();
    return result;
}
