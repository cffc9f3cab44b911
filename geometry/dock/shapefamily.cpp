// The family of a shape: owning arrays from the outside in, leaf members,
// itself.

#include "geometry/dock/shapefamily.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"

namespace {

void appendOwningArrays(QList<Shape *> &list, Shape *shape)
{
    QList<Shape *> chain;
    // An array can be the source of another; a link back to one already
    // met would be a corrupt file, so the walk stops there.
    for (ArrayShape *a = shape->owningArray; a && !chain.contains(a); a = a->owningArray)
        chain.prepend(a);
    list.append(chain);
}

} // namespace

void appendShapeFamily(QList<Shape *> &list, Shape *shape)
{
    if (!shape)
        return;
    appendOwningArrays(list, shape);
    // Inner groups are not listed: only the leaves and their arrays.
    if (shape->type() == ShapeType::Group)
        for (Shape *leaf : static_cast<GroupShape *>(shape)->leafShapes())
            appendShapeFamily(list, leaf);
    list.append(shape);
}
