#pragma once

// Flattening shapes into the plain list the shape operations and the job
// builder work on: a group stands for the shapes it holds.

#include <QList>

class Shape;

// A shape that is not a group is appended itself; a group appends its leaf
// shapes (every non-group descendant, depth first in child order). A group
// without children adds nothing; a null shape adds nothing.
void appendLeafShapes(QList<Shape *> &list, Shape *shape);

// appendLeafShapes for every shape of the list, in list order.
void collectPathShapes(QList<Shape *> &target, const QList<Shape *> &shapes);
