// The path's core: cloning, closedness and continuity, bounds, node deletion
// with its exact undo, and joining the document's geometry pools.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shapehost.h"

#include <cmath>

namespace {

// Answers whether a path is closed, joined up or split into parts, measures it, and edits its
// vertices while keeping the primitives' indices in step. The queries read the shared vertex and
// primitive lists, and closedness and continuity are cached in flags with a stale bit each.
// deleteVertex and restoreVertex form a pair: the second needs exactly what the first handed out,
// on a path unchanged in between.
Point2 pos(const Vert &v)
{
    return {v.x, v.y};
}

Point2 out(const Vert &v)
{
    return {v.c0x, v.c0y};
}

Point2 in(const Vert &v)
{
    return {v.c1x, v.c1y};
}

// Grows box by the cubic a-c1-c2-b. Its ends are in already; a control point
// inside the box so far cannot pull the curve out, else the flattened curve
// is included.
void includeCubic(Rect2 &box, const Point2 &a, const Point2 &c1, const Point2 &c2,
                  const Point2 &b, QList<Point2> &scratch)
{
    if (box.contains(c1) && box.contains(c2))
        return;
    scratch.clear();
    flattenBezier(a, c1, c2, b, outputTolerance(), scratch);
    for (const Point2 &q : std::as_const(scratch))
        box.include(q);
}

} // namespace

PathShape::PathShape() = default;

PathShape::~PathShape()
{
    pooledPrimListRelease(prims);
    pooledVertListRelease(verts);
}

// The lists are shared copy-on-write and keep their pool, so no geometry is duplicated until one
// side edits it. The observer is called last, with the copy complete, and the caller owns the
// returned pointer.
PathShape *PathShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new PathShape;
    copy->prims = prims;
    copy->verts = verts;
    copy->startVertex = startVertex;
    copy->direction = direction;
    copy->scanAngle = scanAngle;
    copy->copyBaseFrom(*this);
    copy->setSelected(false);
    copy->pathFlags = pathFlags & ClonedPathFlags;
    copy->value1 = value1;
    copy->value2 = value2;
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

// ---- closedness and continuity ----

bool PathShape::isClosed()
{
    if (!flags.hasCache(ShapeFlags::ClosedStale))
        return flags.hasCache(ShapeFlags::Closed);

    const qsizetype n = prims.size();
    const qsizetype nv = verts.size();
    if (n == 0) {
        flags.setCache(ShapeFlags::Closed | ShapeFlags::Continuous, false);
        flags.setCache(ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale, false);
        return false;
    }
    if (n == 1) {
        // A single line never closes; a single cubic may loop back.
        const Prim &p = prims.at(0);
        bool closed = false;
        if (p.isCubic() && p.start >= 0 && p.start < nv && p.end >= 0 && p.end < nv) {
            const Vert &s = verts.at(p.start);
            const Vert &e = verts.at(p.end);
            closed = s.x == e.x && s.y == e.y;
        }
        flags.setCache(ShapeFlags::Closed | ShapeFlags::Continuous, closed);
        flags.setCache(ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale, false);
        return closed;
    }

    // Only indices are compared here. With 0-1, 1-2, 2-0, 3-4, 4-3 the jump to 3 is allowed
    // because the first part ended at its own start, 0; partStart then becomes 3. No jump follows
    // the last part, so it is checked after the loop.
    int32_t partStart = prims.at(0).start;
    bool closed = true;
    for (qsizetype i = 1; i < n; ++i) {
        const int32_t prevEnd = prims.at(i - 1).end;
        if (prims.at(i).start != prevEnd) {
            if (prevEnd != partStart) {
                closed = false;
                break;
            }
            partStart = prims.at(i).start;
        }
    }
    if (closed)
        closed = prims.at(n - 1).end == partStart;
    flags.setCache(ShapeFlags::Closed, closed);
    flags.setCache(ShapeFlags::ClosedStale, false);
    // Parts closed by index are continuous as well. An open result says nothing about separate
    // vertices at the same place, so the continuity bits are then left for isContinuous to settle.
    if (closed) {
        flags.setCache(ShapeFlags::Continuous);
        flags.setCache(ShapeFlags::ContinuousStale, false);
    }
    return closed;
}

bool PathShape::isContinuous()
{
    if (!flags.hasCache(ShapeFlags::ContinuousStale))
        return flags.hasCache(ShapeFlags::Continuous);

    const qsizetype n = prims.size();
    if (n < 2) {
        // Marking the closed state stale forces isClosed past its cached answer, because its
        // branches for no primitive and for one are what fill in Continuous.
        flags.setCache(ShapeFlags::ClosedStale);
        return isClosed();
    }
    const qsizetype nv = verts.size();
    for (const Prim &p : prims) {
        // A primitive naming a missing vertex cannot be judged: not continuous.
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            return false;
    }
    Vert partStart = verts.at(prims.at(0).start);
    for (qsizetype i = 1; i < n; ++i) {
        // Joins inside the path compare whole vertices, handles and flag byte included, while the
        // closing test after the loop compares positions only. Equal vertices at different indices
        // therefore join here, though not in the index walk of isClosed.
        const Vert &start = verts.at(prims.at(i).start);
        const Vert &prevEnd = verts.at(prims.at(i - 1).end);
        if (start == prevEnd)
            continue;
        if (prevEnd != partStart)
            return false; // the cache stays stale
        partStart = start;
    }
    const Vert &last = verts.at(prims.at(n - 1).end);
    const bool continuous = last.x == partStart.x && last.y == partStart.y;
    flags.setCache(ShapeFlags::Continuous, continuous);
    flags.setCache(ShapeFlags::ContinuousStale, false);
    return continuous;
}

bool PathShape::isMultiPart() const
{
    const qsizetype n = prims.size();
    const qsizetype nv = verts.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const int32_t e = prims.at(i).end;
        const int32_t s = prims.at(i + 1).start;
        if (e == s)
            continue;
        // The range checks come first so that verts.at gets no bad index; differing indices of
        // which one names no vertex count as a break between parts.
        if (e < 0 || e >= nv || s < 0 || s >= nv || verts.at(e) != verts.at(s))
            return true;
    }
    return false;
}

bool PathShape::isAllLines() const
{
    for (const Prim &p : prims) {
        if (!p.isLine())
            return false;
    }
    return true;
}

// ---- bounds ----

void PathShape::updateBounds()
{
    const Matrix2 m = globalTransform();
    const qsizetype nv = verts.size();
    // Starting at vertex 0 gives a path with vertices but no primitives a point-sized box. Below,
    // the hull box also takes in control points, while boundsRect follows the curve itself.
    boundsRect = nv ? Rect2(m.map(pos(verts.at(0)))) : Rect2();
    hullBoundsRect = boundsRect;
    QList<Point2> flat;
    // Read only: a path sharing its lists with copies (an SVG "use", a
    // clone) must not copy them to be measured.
    for (const Prim &p : std::as_const(prims)) {
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        const Vert &s = verts.at(p.start);
        const Vert &e = verts.at(p.end);
        const Point2 a = m.map(pos(s));
        const Point2 b = m.map(pos(e));
        boundsRect.include(a);
        boundsRect.include(b);
        hullBoundsRect.include(a);
        hullBoundsRect.include(b);
        if (!p.isCubic())
            continue;
        const Point2 c1 = m.map(out(s));
        const Point2 c2 = m.map(in(e));
        hullBoundsRect.include(c1);
        hullBoundsRect.include(c2);
        includeCubic(boundsRect, a, c1, c2, b, flat);
    }
}

void PathShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                  bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    // Each layer switch can be waived on its own, but a path without a layer adds nothing in
    // either case.
    if (!layer || (!layer->frame && !ignoreFrameSwitch)
        || (!layer->doOutput && !ignoreOutputSwitch))
        return;
    const Matrix2 t = globalTransform() * extra;
    const qsizetype nv = verts.size();
    QList<Point2> flat;
    for (const Prim &p : prims) {
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        const Vert &s = verts.at(p.start);
        const Vert &e = verts.at(p.end);
        const Point2 a = t.map(pos(s));
        const Point2 b = t.map(pos(e));
        // The box builds up over calls: the first usable primitive replaces it while boxValid is
        // false, and later ones only grow it.
        if (!boxValid) {
            box = Rect2(a, b);
            boxValid = true;
        } else {
            box.include(a);
            box.include(b);
        }
        if (!p.isCubic())
            continue;
        includeCubic(box, a, t.map(out(s)), t.map(in(e)), b, flat);
    }
}

// ---- small edits ----

void PathShape::appendPath(const PathShape &other)
{
    // Copies first: other may be this path.
    const QList<Vert> v = other.verts.data();
    const QList<Prim> p = other.prims.data();
    // Has to be read before the vertices go in: on a path with 4 vertices, an added primitive 0-1
    // becomes 4-5.
    const int32_t base = int32_t(verts.size());
    verts.append(v);
    // Growth left to the list: an exact reserve here would copy every
    // primitive so far on each append of a loop that builds one path.
    for (const Prim &q : p)
        prims.append(Prim(q.type, q.start + base, q.end + base));
    flags.setCache(ShapeFlags::BoundsStale);
}

// The points are in the path's local frame, with no transform applied; on false, curve is left
// untouched.
bool PathShape::getBezierPoints(int prim, Point2 curve[4]) const
{
    if (prim < 0 || prim >= prims.size())
        return false;
    const Prim &p = prims.at(prim);
    const qsizetype nv = verts.size();
    if (!p.isCubic() || p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
        return false;
    const Vert &s = verts.at(p.start);
    const Vert &e = verts.at(p.end);
    curve[0] = pos(s);
    curve[1] = out(s);
    curve[2] = in(e);
    curve[3] = pos(e);
    return true;
}

int PathShape::vertexUseCount(int vertex) const
{
    int n = 0;
    for (const Prim &p : prims)
        n += (p.start == vertex) + (p.end == vertex);
    return n;
}

// Joins the first primitive ending at the vertex with the first one starting there. With 0-1, 1-2,
// 2-3, deleting vertex 1 makes 0-2, drops the second primitive and renumbers the rest to 0-1, 1-2.
// The start vertex is not handed out, so a caller that wants to undo this must save it beforehand.
bool PathShape::deleteVertex(int vertex, int &incoming, int &outgoing, Vert &removed,
                             QList<Prim> &saved)
{
    if (vertex < 0 || vertex >= verts.size())
        return false;
    incoming = -1;
    outgoing = -1;
    for (qsizetype i = 0; i < prims.size() && (incoming < 0 || outgoing < 0); ++i) {
        const Prim &p = prims.at(i);
        if (incoming < 0 && p.end == vertex)
            incoming = int(i);
        if (outgoing < 0 && p.start == vertex)
            outgoing = int(i);
    }
    // A primitive looping on the vertex is both, and must be saved and removed only once.
    if (incoming >= 0 && incoming == outgoing)
        outgoing = -1;

    saved.clear();
    removed = verts.at(vertex);
    if (incoming >= 0 && outgoing >= 0) {
        const Prim in = prims.at(incoming);
        const Prim outPrim = prims.at(outgoing);
        saved.append(in);
        saved.append(outPrim);
        // Edited only after both originals are saved in the old numbering. Two cubics join into
        // one that uses the outer handles of the remaining neighbours; a line and a cubic give a
        // line.
        Prim &joined = prims[incoming];
        joined.end = outPrim.end;
        if (in.type != outPrim.type)
            joined.type = Prim::Line;
        prims.removeAt(outgoing);
    } else if (incoming >= 0) {
        saved.append(prims.at(incoming));
        prims.removeAt(incoming);
    } else if (outgoing >= 0) {
        saved.append(prims.at(outgoing));
        prims.removeAt(outgoing);
    }

    verts.removeAt(vertex);
    if (startVertex > vertex)
        --startVertex;
    else if (startVertex == vertex)
        startVertex = -1;
    for (Prim &p : prims) {
        if (p.start >= vertex)
            --p.start;
        if (p.end >= vertex)
            --p.end;
    }
    invalidate();
    return true;
}

void PathShape::restoreVertex(int vertex, int incoming, int outgoing, const Vert &removed,
                              const QList<Prim> &saved, int startVertexValue)
{
    vertex = std::clamp(vertex, 0, int(verts.size()));
    // The shift comes before the saved primitives go back, because those still carry the old
    // numbering and must not be shifted themselves.
    for (Prim &p : prims) {
        if (p.start >= vertex)
            ++p.start;
        if (p.end >= vertex)
            ++p.end;
    }
    verts.insert(vertex, removed);
    const auto insertAt = [this](int at, const Prim &p) {
        prims.insert(std::clamp(at, 0, int(prims.size())), p);
    };
    if (saved.size() >= 2) {
        // Putting the outgoing primitive back first returns the joined one to its old index. For a
        // triangle 0-1, 1-2, 2-0 that lost vertex 0, incoming is 2 and outgoing 0: inserting 0-1
        // at 0 moves the joined primitive from 1 to 2, where 2-0 overwrites it.
        insertAt(outgoing, saved.at(1));
        if (incoming >= 0 && incoming < prims.size())
            prims[incoming] = saved.at(0);
    } else if (saved.size() == 1) {
        insertAt(incoming >= 0 ? incoming : outgoing, saved.at(0));
    }
    flags.setCache(ShapeFlags::StaleMask);
    startVertex = startVertexValue;
    markChanged();
    parentTransformChanged();
    notifyDependents();
}

void PathShape::attachToDocumentPools()
{
    // With no current host the lists stay as they are, and they work the same without a pool.
    if (ShapeHost *doc = currentShapeHost())
        doc->sharePathLists(this);
}
