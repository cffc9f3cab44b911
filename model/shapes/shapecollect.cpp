// Leaf collection over the group's own walk, so there is one walk to keep.

#include "model/shapes/shapecollect.h"

#include "model/shapes/groupshape.h"

void appendLeafShapes(QList<Shape *> &list, Shape *shape)
{
    if (!shape)
        return;
    if (shape->type() == ShapeType::Group)
        list.append(static_cast<GroupShape *>(shape)->leafShapes());
    else
        list.append(shape);
}

void collectPathShapes(QList<Shape *> &target, const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes)
        appendLeafShapes(target, shape);
}
