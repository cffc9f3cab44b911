#pragma once

// Delete Overlapping Lines as one undo step: the changed paths' vertex and
// primitive lists and start from before and after the deletion, swapped whole.

#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <QList>

#include <cstdint>
#include <functional>

class PathShape;

class UndoDeleteOverlappingLines : public UndoNode
{
public:
    // Keeps the paths' lists, runs deletion (which takes the segments out of
    // them), then keeps what it left.
    UndoDeleteOverlappingLines(const QList<PathShape *> &paths, const std::function<void()> &deletion);

    QString name() const override { return QStringLiteral("Delete Overlapping Lines"); }
    void undo() override;
    void redo() override;

    struct PathLists
    {
        VertList verts;
        PrimList prims;
        int32_t start = -1;
    };
    QList<PathShape *> paths;
    QList<PathLists> before;
    QList<PathLists> after;

private:
    void apply(const QList<PathLists> &lists);
};
