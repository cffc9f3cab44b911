// Gap closing with its exact undo: the lists are swapped whole.

#include "geometry/join/undoclosegaps.h"

#include "app/core/laserevent.h"
#include "model/shapes/pathshape.h"

UndoCloseGaps::UndoCloseGaps(PathShape *path, float tolerance)
    : path(path), oldVerts(path->verts), oldPrims(path->prims), oldStart(path->startVertex)
{
    // The initializers above copy the old lists first because this call edits the path itself; the
    // gaps are already closed when construction ends, without redo().
    changed = path->closeGaps(tolerance, false);
    newVerts = path->verts;
    newPrims = path->prims;
    newStart = path->startVertex;
}

void UndoCloseGaps::apply(const VertList &verts, const PrimList &prims, int32_t start)
{
    // Overwrites whatever the path holds now, so later edits to these lists must be undone first.
    path->verts = verts;
    path->prims = prims;
    path->startVertex = start;
    path->invalidate();
    LaserEvent::send(ShapesEdited);
}

void UndoCloseGaps::undo()
{
    apply(oldVerts, oldPrims, oldStart);
}

void UndoCloseGaps::redo()
{
    apply(newVerts, newPrims, newStart);
}
