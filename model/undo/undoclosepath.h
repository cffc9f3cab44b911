#pragma once

// Close Path as an undo step: the scan that closes a path's gaps within a
// tolerance, and the lines and the merge it records to take them back.

#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

#include <cstdint>

class PathShape;

// A line the close scan put in, and where.
struct ClosingLine
{
    Prim prim;
    int32_t index = 0;
};

// The tolerance is in world units: gaps are bridged by lines, an exact
// coincidence (under 0.001) by merging the end vertex into the one it lies
// on; at most one merge, which ends the scan.
class UndoClosePath : public UndoNode
{
public:
    UndoClosePath(PathShape *path, float tolerance);
    QString name() const override { return QStringLiteral("Close path"); }
    void undo() override;
    void redo() override;

    // False when the scan found nothing to do; such a command is not pushed.
    bool changed() const { return merged || !lines.isEmpty(); }

    PathShape *path;
    float tolerance;
    bool merged = false;
    int32_t mergePrim = -1;
    int32_t mergedVertex = -1; // e, the vertex that goes
    int32_t targetVertex = -1; // t, the vertex it merges into
    Prim oldPrim;
    Prim newPrim;
    Vert mergedCopy;
    Vert targetCopy;
    int32_t savedStart = -1;
    QList<ClosingLine> lines;

private:
    void scan();
    void recordMerge(int prim, int e, int t);
    void applyMerge();
    void revertMerge();
};
