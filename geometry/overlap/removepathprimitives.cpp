// Taking primitives out of a path, rotating the rest so an opened loop runs
// from the gap, and dropping the vertices left unused.

#include "geometry/overlap/removepathprimitives.h"

#include "geometry/overlap/overlapremover.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <vector>

void removePathPrimitives(const OverlapRecord &record)
{
    Shape *shape = record.shape;
    if (!shape || shape->type() != ShapeType::Path)
        return;
    auto *path = static_cast<PathShape *>(shape);

    QList<Prim> prims = path->prims;
    int lowestDeleted = -1;
    for (qsizetype k = record.primitives.size() - 1; k >= 0; --k) {
        const int index = record.primitives.at(k);
        if (index < 0 || index >= prims.size())
            continue;
        prims.removeAt(index);
        lowestDeleted = lowestDeleted < 0 ? index : std::min(lowestDeleted, index);
    }
    if (lowestDeleted < 0)
        return;
    // An opened loop then begins at the gap instead of running across it.
    if (lowestDeleted < prims.size())
        std::rotate(prims.begin(), prims.begin() + lowestDeleted, prims.end());

    // The start vertex keeps naming the same point; it is gone with its vertex.
    const QList<Vert> &oldVerts = path->verts;
    std::vector<int> newIndex(size_t(oldVerts.size()), -1);
    for (const Prim &p : std::as_const(prims)) {
        if (p.start >= 0 && p.start < oldVerts.size())
            newIndex[size_t(p.start)] = 0;
        if (p.end >= 0 && p.end < oldVerts.size())
            newIndex[size_t(p.end)] = 0;
    }
    QList<Vert> verts;
    for (qsizetype v = 0; v < oldVerts.size(); ++v) {
        if (newIndex[size_t(v)] < 0)
            continue;
        newIndex[size_t(v)] = int(verts.size());
        verts.append(oldVerts.at(v));
    }
    auto remap = [&](int v) { return v >= 0 && v < int(newIndex.size()) ? newIndex[size_t(v)] : v; };
    for (Prim &p : prims) {
        p.start = remap(p.start);
        p.end = remap(p.end);
    }
    const int start = path->startVertex;
    path->startVertex = start >= 0 && start < int(newIndex.size()) ? newIndex[size_t(start)] : -1;

    // Fresh lists, outside any pool: the document attaches them again.
    path->prims = PrimList(prims);
    path->verts = VertList(verts);
    path->invalidate();
}
