#pragma once

// The radius-corner steps of path editing: a corner rounded into cubic arcs,
// and such an arc taken back out to the sharp corner.

#include "app/core/point2.h"
#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

#include <cstdint>

class PathShape;

// Replaces the corner between line i and the next primitive by cubic arc
// segments; points holds four per segment (start, control 1, control 2, end).
class UndoFilletCorner : public UndoNode
{
public:
    UndoFilletCorner(PathShape *path, int32_t prim, const QList<Point2> &points);
    QString name() const override { return QStringLiteral("Radius corner"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    int32_t primBefore;
    int32_t primAfter;
    int32_t corner;
    int32_t segments;
    Vert cornerCopy;
    Prim before;
    Prim after;
    QList<Point2> points;
};

// Puts the sharp corner back between line a and line b (the arc is what lies
// between them) at the intersection of the two lines.
class UndoRemoveFillet : public UndoNode
{
public:
    UndoRemoveFillet(PathShape *path, int32_t a, int32_t b);
    QString name() const override { return QStringLiteral("Remove Radiused Corner"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    VertList oldVerts;
    PrimList oldPrims;
    VertList newVerts;
    PrimList newPrims;
    int32_t oldStart = -1;
    int32_t newStart = -1;
};
