// The overlap deletion's undo: each path's lists swapped whole, as the gap
// closing does, so any renumbering the deletion made is taken back exactly.

#include "model/undo/undodeleteoverlappinglines.h"

#include "app/core/laserevent.h"
#include "model/shapes/pathshape.h"

namespace {

UndoDeleteOverlappingLines::PathLists listsOf(const PathShape *path)
{
    return {path->verts, path->prims, path->startVertex};
}

} // namespace

UndoDeleteOverlappingLines::UndoDeleteOverlappingLines(const QList<PathShape *> &paths,
                                                       const std::function<void()> &deletion)
    : paths(paths)
{
    for (const PathShape *p : paths)
        before.append(listsOf(p));
    if (deletion)
        deletion();
    for (const PathShape *p : paths)
        after.append(listsOf(p));
}

void UndoDeleteOverlappingLines::apply(const QList<PathLists> &lists)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        PathShape *p = paths.at(i);
        p->verts = lists.at(i).verts;
        p->prims = lists.at(i).prims;
        p->startVertex = lists.at(i).start;
        p->invalidate();
    }
    LaserEvent::send(ShapesEdited);
}

void UndoDeleteOverlappingLines::undo()
{
    apply(before);
}

void UndoDeleteOverlappingLines::redo()
{
    apply(after);
}
