// The close scan, part by part in world coordinates, and the vertex merge that
// renumbers the path and keeps its output start on a vertex that exists.

#include "model/undo/undoclosepath.h"

#include "app/core/laserevent.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undopathedit.h"

UndoClosePath::UndoClosePath(PathShape *path, float tolerance) : path(path), tolerance(tolerance)
{
    scan();
}

void UndoClosePath::scan()
{
    qsizetype n = path->prims.size();
    if (n < 2)
        return;
    const Matrix2 world = path->globalTransform();
    auto worldPoint = [&](int v) { return world.map(path->vertexPoint(v)); };
    int partStart = path->prims.at(0).start;
    qsizetype partFirst = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = (i + 1) % n;
        const int e = path->prims.at(i).end;
        const int s = path->prims.at(next).start;
        if (e == s)
            continue;
        // The part already closes on its own first vertex, so the jump to s is the start of
        // another part and not a gap.
        if (e == partStart) {
            partStart = s;
            partFirst = next;
            continue;
        }
        const Point2 pe = worldPoint(e);
        const float dNext = (worldPoint(s) - pe).length();
        const float dStart = (worldPoint(path->prims.at(partFirst).start) - pe).length();
        int target = -1;
        // Tested before the tolerance, so coincident ends merge even when it is 0. The scan must
        // stop here, because the merge renumbers the vertices it works with.
        if (dNext < 0.001f) {
            recordMerge(int(i), e, s);
            return;
        }
        if (dStart < 0.001f) {
            recordMerge(int(i), e, partStart);
            return;
        }
        if (dNext <= tolerance)
            target = s;
        else if (dStart <= tolerance)
            target = partStart;
        if (target >= 0) {
            const ClosingLine line{Prim(Prim::Line, e, target), int32_t(i + 1)};
            // The loop visits the new line next. Its end is the target, so it counts as joined or
            // as the end of its part.
            path->prims.insert(line.index, line.prim);
            lines.append(line);
            pathLightRefresh(path);
            ++n;
        }
    }
}

void UndoClosePath::recordMerge(int prim, int e, int t)
{
    merged = true;
    mergePrim = prim;
    mergedVertex = e;
    targetVertex = t;
    oldPrim = path->prims.at(prim);
    newPrim = Prim(oldPrim.type, oldPrim.start, t);
    mergedCopy = path->verts.at(e);
    targetCopy = path->verts.at(t);
    savedStart = path->startVertex;
    applyMerge();
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

void UndoClosePath::applyMerge()
{
    const int e = mergedVertex;
    // newPrim still uses the numbering from before the removal, so it has to be in place when the
    // loop below shifts the indices.
    path->prims[mergePrim] = newPrim;
    // A cubic that ended at e keeps its shape.
    Vert &t = path->verts[targetVertex];
    t.c1x = mergedCopy.c1x;
    t.c1y = mergedCopy.c1y;
    for (Prim &p : path->prims) {
        if (p.start > e)
            --p.start;
        if (p.end > e)
            --p.end;
    }
    path->verts.removeAt(e);
    // The output start must stay on a vertex that exists.
    if (path->startVertex > e)
        --path->startVertex;
    else if (path->startVertex == e)
        path->startVertex = -1;
}

// Uses >= because the vertex once at e + 1 now sits at e. The saved primitive and target vertex
// carry the old numbering and go back only after the shift and the insertion.
void UndoClosePath::revertMerge()
{
    const int e = mergedVertex;
    for (Prim &p : path->prims) {
        if (p.start >= e)
            ++p.start;
        if (p.end >= e)
            ++p.end;
    }
    path->verts.insert(e, mergedCopy);
    path->prims[mergePrim] = oldPrim;
    path->verts[targetVertex] = targetCopy;
    path->startVertex = savedStart;
}

void UndoClosePath::redo()
{
    // The lines come first, as in the scan: mergePrim counts them.
    for (const ClosingLine &line : lines)
        path->prims.insert(line.index, line.prim);
    if (merged)
        applyMerge();
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}

void UndoClosePath::undo()
{
    if (merged)
        revertMerge();
    // Last to first: with lines at 2 and 5, removing 2 first would move the other to 4.
    for (qsizetype k = lines.size() - 1; k >= 0; --k)
        path->prims.removeAt(lines.at(k).index);
    pathLightRefresh(path);
    LaserEvent::send(ShapesEdited);
}
