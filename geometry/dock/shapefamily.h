#pragma once

// A shape with everything that moves when it moves: the arrays it is a source
// of and, for a group, its members. Docking leaves these out of its obstacles.

#include <QList>

class Shape;

// Appends the shape's owning arrays (outermost first), then for a group each
// leaf shape (non-group descendant) by the same rule, then the shape itself.
void appendShapeFamily(QList<Shape *> &list, Shape *shape);
