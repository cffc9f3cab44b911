// The node edits' index bookkeeping: what each step renumbers, and what it
// saves so that undo puts the path back exactly.

#include "model/undo/undopathedit.h"

#include "app/core/bezier.h"
#include "app/core/laserevent.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

// The refresh for edits that do not go through invalidate(). It sends no event and makes no direct
// call to update the bounds, so UndoAddLinePoint calls updateBounds() before it and each caller
// sends its own event.
void pathLightRefresh(PathShape *path)
{
    path->flags.setCache(ShapeFlags::PathStaleMask);
    path->markChanged();
    path->notifyDependents();
}

namespace {

void swapVertValues(Vert &a, Vert &b)
{
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.c0x, b.c0x);
    std::swap(a.c0y, b.c0y);
    std::swap(a.c1x, b.c1x);
    std::swap(a.c1y, b.c1y);
    // The upper bytes of the flag word stay with their owner.
    const uint32_t lowA = a.flag & 0xFFu;
    a.flag = (a.flag & ~0xFFu) | (b.flag & 0xFFu);
    b.flag = (b.flag & ~0xFFu) | lowA;
}

} // namespace

// ---- UndoEditVerts ----

UndoEditVerts::UndoEditVerts(const QList<VertEdit> &edits) : edits(edits), timestamp(undoTimestamp())
{
    // The edits arrive with the new values and hold the old ones after this, so a second swap
    // restores the path.
    swap();
}

// Exchanges the stored values with those in the path, which makes the step its own inverse. A
// vertex may be listed just once, since both passes run front to back: with entries 1 and 2 for a
// vertex at 0, the second pass would leave it at 1.
void UndoEditVerts::swap()
{
    edits.detach();
    for (VertEdit &e : edits) {
        PathShape *path = e.path;
        // The path gets its own data before the write, so that a list sharing it, such as another
        // step's savedVerts, keeps its values.
        path->verts.detach();
        swapVertValues(e.vert, path->verts[e.index]);
        path->invalidate();
    }
    LaserEvent::send(ShapesEdited);
}

bool UndoEditVerts::mergeWith(UndoNode *previous)
{
    // The id is tested before the cast, since push() offers any entry that has a merge id, groups
    // included.
    if (!previous || previous->mergeId() != UndoMerge_EditVerts)
        return false;
    auto *prev = static_cast<UndoEditVerts *>(previous);
    // The merged command keeps its own, newer timestamp, so the window moves along. Edits at 0,
    // 200 and 400 ms become one entry although the ends are 400 ms apart.
    if (!withinMergeWindow(timestamp, prev->timestamp))
        return false;
    if (edits.size() != prev->edits.size())
        return false;
    // Compared position by position: the same vertices listed in another order do not merge.
    for (qsizetype k = 0; k < edits.size(); ++k) {
        if (edits[k].path != prev->edits[k].path || edits[k].index != prev->edits[k].index)
            return false;
    }
    // prev still holds the values from before its own edit.
    edits = prev->edits;
    return true;
}

// ---- UndoEditPrims ----

UndoEditPrims::UndoEditPrims(const QList<PrimEdit> &edits) : edits(edits)
{
    swap();
}

// Exchanges whole primitives, type and both vertex indices, in the same self-inverse way as
// UndoEditVerts::swap().
void UndoEditPrims::swap()
{
    edits.detach();
    for (PrimEdit &e : edits) {
        PathShape *path = e.path;
        path->prims.detach();
        std::swap(e.prim, path->prims[e.index]);
        path->invalidate();
    }
    LaserEvent::send(ShapesEdited);
}

// ---- UndoAddLinePoint ----

UndoAddLinePoint::UndoAddLinePoint(PathShape *path, const Vert &vert, int32_t primType)
    : path(path), vert(vert), primType(primType)
{
    redo();
}

QString UndoAddLinePoint::name() const
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line", "undo name for 'Add line'");
}

void UndoAddLinePoint::redo()
{
    // The count before the append is the index of the new vertex. With 4 vertices, the new one is
    // 4 and the primitive runs 3 to 4. The path must already have a vertex to start from.
    const int n = int(path->verts.size());
    path->verts.append(vert);
    path->prims.append(Prim(primType, n - 1, n));
    path->updateBounds();
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

void UndoAddLinePoint::undo()
{
    const qsizetype m = path->prims.size();
    // A closing primitive (back to vertex 0) brought no vertex of its own.
    const bool closing = m >= 1 && path->prims.last().end == 0;
    if (!closing && !path->verts.isEmpty())
        path->verts.removeLast();
    if (m >= 1)
        path->prims.removeLast();
    path->updateBounds();
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoBreakPath ----

UndoBreakPath::UndoBreakPath(PathShape *path, int32_t b) : path(path), breakVertex(b)
{
    const int m = int(path->prims.size());
    ring = m > 0;
    // A ring has its primitives in index order, each starting where the one before ends: 0-1, 1-2,
    // 2-3, 3-0. Its numbering can be computed back, so undo needs no saved lists; any other layout
    // is saved whole.
    for (int k = 0; k < m && ring; ++k) {
        const Prim &p = path->prims.at(k);
        ring = p.start == k && p.end == (k + 1) % m;
    }
    if (!ring) {
        savedVerts = path->verts;
        savedPrims = path->prims;
    }
    savedStart = path->startVertex;
    redo();
}

void UndoBreakPath::redo()
{
    const int b = breakVertex;
    if (ring) {
        const int n = int(path->verts.size());
        const int m = int(path->prims.size());
        QList<Vert> verts;
        verts.reserve(n + 1);
        // The vertices are turned so that the break vertex comes first, and a copy of it closes
        // the row. With 4 vertices and a break at 2, the new list is 2, 3, 0, 1, 2 and the
        // primitives run 0-1 to 3-4. An output start at 0 becomes (0 - 2 + 4) % 4 = 2.
        for (int k = 0; k < n; ++k)
            verts.append(path->verts.at((b + k) % n));
        verts.append(path->verts.at(b));
        QList<Prim> prims;
        prims.reserve(m);
        for (int k = 0; k < m; ++k)
            prims.append(Prim(path->prims.at((b + k) % m).type, k, k + 1));
        path->verts = VertList(verts);
        path->prims = PrimList(prims);
        // The output start keeps its vertex, now renumbered.
        if (savedStart >= 0 && savedStart < n)
            path->startVertex = (savedStart - b + n) % n;
    } else {
        // The first primitive end found at the break vertex is moved to a copy; other ends stay on
        // the original, which opens the path there. Breaking 0-1, 1-2 at 1 gives 0-3, 1-2, with 3
        // as the copy.
        path->prims.detach();
        bool replaced = false;
        for (Prim &p : path->prims) {
            if (replaced)
                break;
            for (int32_t *end : {&p.start, &p.end}) {
                if (*end == b) {
                    *end = int32_t(path->verts.size());
                    path->verts.append(path->verts.at(b));
                    replaced = true;
                    break;
                }
            }
        }
        // Vertices are renumbered in the order the primitives first use them, and unused ones drop
        // out. The size is read after the copy was appended, so the copy has a slot too. In the
        // example, 0-3, 1-2 becomes 0-1, 2-3.
        std::vector<int> newIndex(size_t(path->verts.size()), -1);
        QList<Vert> verts;
        for (Prim &p : path->prims) {
            for (int32_t *end : {&p.start, &p.end}) {
                int &slot = newIndex[size_t(*end)];
                if (slot < 0) {
                    slot = int(verts.size());
                    verts.append(path->verts.at(*end));
                }
                *end = slot;
            }
        }
        // The output start follows its original vertex, not the copy. If no primitive uses that
        // vertex, the slot is still -1 and the path has no chosen start.
        if (savedStart >= 0 && size_t(savedStart) < newIndex.size())
            path->startVertex = newIndex[size_t(savedStart)];
        path->verts = VertList(verts);
    }
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

void UndoBreakPath::undo()
{
    if (ring) {
        // The last vertex is the copy redo appended; it must go first so that the modulo below
        // runs over the ring's own count.
        path->verts.removeLast();
        // Read from copies, because the loops write to turned positions and would overwrite
        // entries not yet moved.
        const QList<Vert> verts = path->verts;
        const QList<Prim> prims = path->prims;
        const int n = int(verts.size());
        const int m = int(prims.size());
        const int b = breakVertex;
        for (int k = 0; k < n; ++k)
            path->verts[(b + k) % n] = verts.at(k);
        for (int k = 0; k < m; ++k)
            path->prims[(b + k) % m] = Prim(prims.at(k).type, (b + k) % m, (b + k + 1) % m);
    } else {
        path->verts = savedVerts;
        path->prims = savedPrims;
    }
    path->startVertex = savedStart;
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoDeletePrim ----

UndoDeletePrim::UndoDeletePrim(PathShape *path, int32_t prim, int32_t startVertex)
    : path(path), primIndex(prim), startVertex(startVertex)
{
    wasClosed = path->isClosed();
    deleted = path->prims.at(prim);
    const int m = int(path->prims.size());
    const int n = int(path->verts.size());
    // When the numbering is regular, delta stays set and undo works by renumbering alone. A closed
    // path must run k to k + 1 and wrap at the end, an open one k to k + 1 without wrapping.
    if (wasClosed) {
        for (int k = 0; k < m && delta; ++k) {
            const Prim &p = path->prims.at(k);
            delta = n > 0 && p.start == k && p.end == (k + 1) % n;
        }
        // Makes the vertex after the gap number 0. In a ring of 4, deleting 1-2 shifts by -2:
        // vertices 2, 3, 0, 1 become 0, 1, 2, 3.
        if (delta)
            vertexShift = -deleted.end;
    } else {
        for (int k = 0; k < m && delta; ++k) {
            const Prim &p = path->prims.at(k);
            delta = p.start == k && p.end == k + 1;
        }
        if (delta) {
            // Uses by primitives other than the deleted one.
            auto otherUses = [&](int v) {
                return path->vertexUseCount(v) - (deleted.start == v) - (deleted.end == v);
            };
            // An end vertex used by nothing else goes with the primitive. In 0-1, 1-2, 2-3,
            // deleting the last takes vertex 3, deleting the first takes vertex 0, and deleting
            // the middle one takes none. If the path had a single primitive, just its start goes.
            if (otherUses(deleted.start) > 0)
                removedVertex = otherUses(deleted.end) > 0 ? -1 : deleted.end;
            else
                removedVertex = deleted.start;
        }
    }
    if (!delta) {
        savedVerts = path->verts;
        savedPrims = path->prims;
    }
    redo();
}

void UndoDeletePrim::shiftVertices(int32_t shift)
{
    const int n = int(path->verts.size());
    if (n == 0)
        return;
    // The remainder of a negative number can be negative in C++, hence the second step: for k = 0,
    // shift -2 and n = 4, -2 + 4 gives 2.
    auto map = [&](int k) { return ((k + shift) % n + n) % n; };
    QList<Vert> verts(n);
    for (int k = 0; k < n; ++k)
        verts[map(k)] = path->verts.at(k);
    path->verts.detach();
    for (int k = 0; k < n; ++k)
        path->verts[k] = verts.at(k);
    // The primitives are renumbered by the same rule, so they still join the same points.
    for (Prim &p : path->prims) {
        p.start = map(p.start);
        p.end = map(p.end);
    }
}

void UndoDeletePrim::redo()
{
    path->prims.removeAt(primIndex);
    const int count = int(path->prims.size());
    rotation = 0;
    // The primitive after the gap comes first; if the first or last one was deleted, that is
    // already so. With index 1 deleted and 3 left, the list turns by 1, and the stored 2 completes
    // the full turn on undo.
    if (primIndex != 0 && primIndex != count) {
        path->rotateStartTo(primIndex);
        rotation = count - primIndex;
    }
    if (removedVertex >= 0) {
        removed = path->verts.at(removedVertex);
        path->verts.removeAt(removedVertex);
        // No remaining primitive uses the removed vertex, so just the higher indices move down.
        for (Prim &p : path->prims) {
            if (p.start > removedVertex)
                --p.start;
            if (p.end > removedVertex)
                --p.end;
        }
        path->invalidate();
    }
    if (delta) {
        if (vertexShift != 0)
            shiftVertices(vertexShift);
    } else {
        path->compactVertices();
    }
    path->startVertex = -1;
    pathLightRefresh(path);
    if (removedVertex >= 0)
        LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesEdited);
}

void UndoDeletePrim::undo()
{
    // Vertex and primitive order are put back before the deleted primitive returns. It still has
    // its original numbers, and the renumbering would shift them if it were inserted earlier.
    if (delta) {
        if (removedVertex >= 0) {
            for (Prim &p : path->prims) {
                // Here the vertex's own index counts too, since another vertex holds it until the
                // insert. With vertex 0 returning, 0-1 becomes 1-2.
                if (p.start >= removedVertex)
                    ++p.start;
                if (p.end >= removedVertex)
                    ++p.end;
            }
            path->verts.insert(removedVertex, removed);
            path->invalidate();
        }
        if (rotation != 0)
            path->rotateStartTo(rotation);
        if (vertexShift != 0)
            shiftVertices(-vertexShift);
        path->prims.insert(primIndex, deleted);
    } else {
        path->verts = savedVerts;
        path->prims = savedPrims;
    }
    path->startVertex = startVertex;
    pathLightRefresh(path);
    if (removedVertex >= 0)
        LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoDeleteVertex ----

UndoDeleteVertex::UndoDeleteVertex(PathShape *path, int32_t vertex, int32_t startVertex)
    : path(path), vertex(vertex), startVertex(startVertex)
{
    path->deleteVertex(vertex, incoming, outgoing, removed, removedPrims);
    LaserEvent::send(ShapesEdited);
}

void UndoDeleteVertex::redo()
{
    // Emptied so that undo gets just the primitives removed by this run.
    removedPrims.clear();
    path->deleteVertex(vertex, incoming, outgoing, removed, removedPrims);
    LaserEvent::send(ShapesEdited);
}

void UndoDeleteVertex::undo()
{
    // The start vertex comes from the constructor's argument, while everything else was filled in
    // by the deletion.
    path->restoreVertex(vertex, incoming, outgoing, removed, removedPrims, startVertex);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoSplitPrimitive ----

UndoSplitPrimitive::UndoSplitPrimitive(PathShape *path, int32_t prim, float t)
    : path(path), primIndex(prim), t(t)
{
    // The parameter is an index and hides the member of the same name. The primitive and both end
    // vertices are saved because splitting a curve changes their controls; redo also computes from
    // these copies, so each run gives the same result.
    this->prim = path->prims.at(prim);
    startVert = path->verts.at(this->prim.start);
    endVert = path->verts.at(this->prim.end);
    savedStart = path->startVertex;
    redo();
}

void UndoSplitPrimitive::redo()
{
    Vert n;
    if (prim.type == Prim::Line) {
        const Point2 p = Point2::lerp({startVert.x, startVert.y}, {endVert.x, endVert.y}, t);
        // The new vertex takes over flag and controls from the start vertex, and just its position
        // changes.
        n = startVert;
        n.x = p.x;
        n.y = p.y;
    } else if (prim.type == Prim::Cubic) {
        const Point2 curve[4] = {{startVert.x, startVert.y},
                                 {startVert.c0x, startVert.c0y},
                                 {endVert.c1x, endVert.c1y},
                                 {endVert.x, endVert.y}};
        // Two curves sharing out[3], the new vertex. Halving (0,0), (0,4), (4,4), (4,0) gives
        // (0,2), (1,3) as controls before (2,3), and (3,3), (4,2) after it.
        Point2 out[7];
        bezierSplit(curve, t, out);
        // The neighbours' controls are written before the insertion, while prim.start and prim.end
        // are still valid indices.
        path->verts.detach();
        Vert &s = path->verts[prim.start];
        s.c0x = out[1].x;
        s.c0y = out[1].y;
        Vert &e = path->verts[prim.end];
        e.c1x = out[5].x;
        e.c1y = out[5].y;
        n.x = out[3].x;
        n.y = out[3].y;
        n.c0x = out[4].x;
        n.c0y = out[4].y;
        n.c1x = out[2].x;
        n.c1y = out[2].y;
        n.flag = Vert::Smooth;
    } else {
        // Other primitive types are not split; the -1 tells undo that there is nothing to take
        // out.
        inserted = -1;
        path->invalidate();
        LaserEvent::send(ShapesEdited);
        return;
    }
    // The new vertex takes the index of the old end, which moves up by one. Splitting 1-2 puts the
    // vertex at 2 and gives 1-2, 2-3.
    inserted = prim.end;
    path->insertVertex(n, inserted);
    path->prims.insert(primIndex + 1, Prim(prim.type, inserted, prim.end + 1));
    path->prims[primIndex].end = inserted;
    if (savedStart >= inserted)
        path->startVertex = savedStart + 1;
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}

void UndoSplitPrimitive::undo()
{
    if (inserted >= 0) {
        for (Prim &p : path->prims) {
            if (p.start > inserted)
                --p.start;
            if (p.end > inserted)
                --p.end;
        }
        // The vertex goes before the saved ends are written back, because their indices date from
        // before the split.
        path->verts.removeAt(inserted);
        path->prims.removeAt(primIndex + 1);
        path->prims[primIndex] = prim;
        path->verts[prim.start] = startVert;
        path->verts[prim.end] = endVert;
        path->startVertex = savedStart;
    }
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}

// ---- UndoReversePath ----

UndoReversePath::UndoReversePath(PathShape *path) : path(path)
{
    apply();
}

QString UndoReversePath::name() const
{
    return QCoreApplication::translate("UndoReversePath", "Reverse path", "undo name for 'Reverse path'");
}

void UndoReversePath::apply()
{
    // Swaps the controls and turns the primitives round.
    path->reverse();
    const int n = int(path->verts.size());
    // With the vertex order turned as well, index k becomes n - 1 - k. Of 4 vertices, primitive
    // 0-1 is first turned to 1-0 and then renumbered to 2-3, so it still runs upwards. Doing this
    // twice gives the old numbers back.
    std::reverse(path->verts.begin(), path->verts.end());
    for (Prim &p : path->prims) {
        p.start = n - 1 - p.start;
        p.end = n - 1 - p.end;
    }
    if (path->startVertex >= 0 && path->startVertex < n)
        path->startVertex = n - 1 - path->startVertex;
    LaserEvent::send(ShapesEdited);
}
