// Taking primitives out of a path, rotating the rest so an opened loop runs
// from the gap, and dropping the vertices left unused or repeated.

#include "geometry/overlap/removepathprimitives.h"

#include "geometry/overlap/overlapremover.h"
#include "model/shapes/pathshape.h"

void removePathPrimitives(const OverlapRecord &record)
{
    Shape *shape = record.shape;
    if (!shape || shape->type() != ShapeType::Path)
        return;
    auto *path = static_cast<PathShape *>(shape);

    // From the last index down, so the lower ones keep their places. r is
    // where the primitive after the highest deleted one ends up.
    QList<Prim> prims = path->prims;
    int r = -1;
    for (qsizetype k = record.primitives.size() - 1; k >= 0; --k) {
        const int index = record.primitives.at(k);
        if (index < 0 || index >= prims.size())
            continue;
        prims.removeAt(index);
        r = r < 0 ? index : r - 1;
    }
    if (r < 0)
        return;

    // Fresh lists, outside any pool: the document attaches them again.
    path->prims = PrimList(prims);
    // An opened loop then begins at the gap instead of running across it.
    if (r != 0 && r != prims.size())
        path->rotateStartTo(r);
    // The start vertex keeps naming the same point; it is gone with its vertex.
    path->compactVertices();
    path->invalidate();
}
