#pragma once

// The painting rules that every picture of the design shares (the job
// preview's shape painter, the canvas, its print): layers in ascending
// ordinal, each layer kept even when several share an ordinal, and the
// copies of a virtual array drawn in every cell but the first.

#include "app/core/matrix2.h"
#include "model/shapes/arrayshape.h"

#include <QList>
#include <QMap>

#include <utility>

class CutSetting;

// Files its layer under the ordinal, in the order layers are met: layers
// whose ordinal is shared (not yet numbered) each keep their own place
// rather than losing their shapes. Call once per new layer.
inline void appendLayerInOrder(QMap<int, QList<CutSetting *>> &order, CutSetting *layer, int ordinal)
{
    order[ordinal].append(layer);
}

// A shape handed in from inside a group keeps its groups' transforms; below
// the top, each transform is composed onto its parent's.
inline Matrix2 paintTransform(const Shape *shape, int depth)
{
    return depth == 0 ? shape->globalTransform() : shape->transform;
}

// Each painted source's world in every cell but the first: that one is the
// sources' own place, where they paint themselves. list holds the shapes
// being painted; a source outside it (or a dependency) is not copied.
template <class Fn>
void forEachArrayCopy(ArrayShape *array, const QList<Shape *> &list, const Matrix2 &world, int depth,
                      Fn fn)
{
    array->regenerate(false);
    QList<Shape *> sources;
    for (Shape *s : array->sourceShapes()) {
        if (!s->flags.hasMark(ShapeFlags::ArrayDependency) && list.contains(s))
            sources.append(s);
    }
    const QList<QList<Matrix2>> cells = array->cellList();
    bool first = true;
    for (const QList<Matrix2> &row : cells) {
        for (const Matrix2 &cell : row) {
            if (std::exchange(first, false))
                continue;
            for (Shape *source : sources)
                fn(source, paintTransform(source, depth) * cell * world);
        }
    }
}
