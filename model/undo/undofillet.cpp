// The fillet's vertex renumbering round the arcs inserted after the corner,
// and the fillet removal, which meets the two lines in world coordinates.

#include "model/undo/undofillet.h"

#include "app/core/dmatrix2.h"
#include "app/core/laserevent.h"
#include "app/core/linemath.h"
#include "model/shapes/pathshape.h"

namespace {

// What a vertex gets for control points no primitive uses.
Vert plainVert(float x, float y)
{
    Vert v;
    v.x = x;
    v.y = y;
    v.c0x = 1.0f;
    v.c0y = 0.0f;
    v.c1x = 1.0f;
    v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

} // namespace

// ---- UndoFilletCorner ----

UndoFilletCorner::UndoFilletCorner(PathShape *path, int32_t prim, const QList<Point2> &points)
    : path(path), primBefore(prim), points(points)
{
    const int m = int(path->prims.size());
    primAfter = (prim + 1) % m;
    before = path->prims.at(primBefore);
    after = path->prims.at(primAfter);
    corner = before.end;
    // Eight points give two segments. The corner vertex and both primitives are copied before redo
    // overwrites them, and undo writes these copies back.
    segments = int32_t(points.size() / 4);
    cornerCopy = path->verts.at(corner);
    redo();
}

void UndoFilletCorner::redo()
{
    const int c = corner;
    const int k4 = segments;
    for (Prim &p : path->prims) {
        if (p.start > c)
            p.start += k4;
        if (p.end > c)
            p.end += k4;
    }
    path->prims[primBefore].end = c;
    path->prims[primAfter].start = c + k4;
    for (int k = 0; k < k4; ++k) {
        const Point2 *q = points.constData() + 4 * k;
        if (k == 0) {
            path->verts[c] = plainVert(q[0].x, q[0].y);
        }
        // A cubic has its first control point on its start vertex (c0) and its second on its end
        // vertex (c1). A joint between two arcs thus gets c1 when it is inserted and c0 in the
        // next round. The reference must not be used after the insert below, which can move the
        // vertices.
        Vert &prev = path->verts[c + k];
        prev.c0x = q[1].x;
        prev.c0y = q[1].y;
        // Replaces the low eight bits and keeps the higher ones.
        if (k >= 1)
            prev.flag = (prev.flag & ~0xFFu) | Vert::Smooth;
        Vert end = plainVert(q[3].x, q[3].y);
        end.c1x = q[2].x;
        end.c1y = q[2].y;
        path->verts.insert(c + k + 1, end);
        path->prims.insert(primAfter + k, Prim(Prim::Cubic, c + k, c + k + 1));
    }
    path->updateBounds();
    LaserEvent::send(ShapesEdited);
}

void UndoFilletCorner::undo()
{
    const int c = corner;
    const int k4 = segments;
    // The arcs go first, so that primBefore and primAfter are valid indexes again, also where the
    // pair wraps round and the arcs were inserted at 0.
    path->prims.remove(primAfter, k4);
    // Removes the first k4 arc vertices, which leaves the end of the last arc at index c for the
    // corner copy to overwrite. With two segments, an index of c + 2 drops back to c below.
    path->verts.remove(c, k4);
    path->verts[c] = cornerCopy;
    for (Prim &p : path->prims) {
        if (p.start > c)
            p.start -= k4;
        if (p.end > c)
            p.end -= k4;
    }
    path->prims[primBefore] = before;
    path->prims[primAfter] = after;
    path->updateBounds();
    LaserEvent::send(ShapesEdited);
}

// ---- UndoRemoveFillet ----

UndoRemoveFillet::UndoRemoveFillet(PathShape *path, int32_t a, int32_t b) : path(path)
{
    // Whole lists are kept, because dropping primitives and compacting vertices can renumber the
    // path.
    oldVerts = path->verts;
    oldPrims = path->prims;
    oldStart = path->startVertex;
    const DMatrix2 world(path->globalTransform());
    auto worldPoint = [&](int v) {
        const Vert &p = path->verts.at(v);
        return world.map(QPointF(p.x, p.y));
    };
    const Prim pa = path->prims.at(a);
    const Prim pb = path->prims.at(b);
    QPointF cross;
    // Without an intersection the path stays as it is. The new lists then equal the old ones, and
    // undo and redo change nothing.
    if (lineIntersectionD(worldPoint(pa.start), worldPoint(pa.end), worldPoint(pb.start),
                          worldPoint(pb.end), cross)) {
        const QPointF local = world.inverted().map(cross);
        path->verts.detach();
        // The end vertex of line a becomes the sharp corner, and line b is made to start there
        // too.
        path->verts[pa.end] = plainVert(float(local.x()), float(local.y()));
        const int m = int(path->prims.size());
        QList<Prim> kept;
        kept.reserve(m);
        // Drop the arc: a + 1 up to, not including, b, stepping round.
        QList<bool> drop(m, false);
        // With 5 primitives, a = 3 and b = 0, only primitive 4 is dropped; with a = 0 and b = 2,
        // only primitive 1.
        for (int k = (a + 1) % m; k != b; k = (k + 1) % m)
            drop[k] = true;
        for (int k = 0; k < m; ++k) {
            if (drop[k])
                continue;
            Prim p = path->prims.at(k);
            if (k == b)
                p.start = pa.end;
            kept.append(p);
        }
        path->prims = PrimList(kept);
        path->compactVertices();
    }
    // Read after compaction, so that redo restores vertices, primitives and start vertex that
    // belong together.
    newVerts = path->verts;
    newPrims = path->prims;
    newStart = path->startVertex;
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}

void UndoRemoveFillet::redo()
{
    path->verts = newVerts;
    path->prims = newPrims;
    path->startVertex = newStart;
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}

void UndoRemoveFillet::undo()
{
    path->verts = oldVerts;
    path->prims = oldPrims;
    path->startVertex = oldStart;
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}
