#pragma once

// The gap closing the joiner does on paths that stay in the document, as an
// undo step that keeps the path's lists from before and after.

#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <cstdint>

class PathShape;

// Closes the path's gaps within tolerance when constructed; only worth
// pushing when changed.
class UndoCloseGaps : public UndoNode
{
public:
    UndoCloseGaps(PathShape *path, float tolerance);

    // Recorded inside the joiner's group, which it names when alone.
    QString name() const override { return QStringLiteral("Join shapes"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    bool changed = false;
    VertList oldVerts;
    PrimList oldPrims;
    int32_t oldStart = -1;
    VertList newVerts;
    PrimList newPrims;
    int32_t newStart = -1;

private:
    void apply(const VertList &verts, const PrimList &prims, int32_t start);
};
