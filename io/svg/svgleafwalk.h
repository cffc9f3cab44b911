#pragma once

// The walk the SVG readers share over a shape tree: every shape that is no
// group, without recursion, so deep copies of definitions cannot overflow
// the stack.

#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"

#include <QList>

// Calls visit(Shape *) for root, or for each shape below it that is no
// group; the last child first.
template <class F>
void forEachLeafShape(Shape *root, F &&visit)
{
    QList<Shape *> pending{root};
    while (!pending.isEmpty()) {
        Shape *s = pending.takeLast();
        if (s->type() == ShapeType::Group) {
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append(c);
            continue;
        }
        visit(s);
    }
}
