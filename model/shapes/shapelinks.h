#pragma once

// The links between two shapes (the path a text is laid on, the mask that
// cuts an image) and the serial offsets of variable text, in one place for
// copying, arrays and the undo commands.

class Shape;
class ShapeHost;

// Text, barcode and image shapes answer here; every other type has no
// partner and no serial offset.
Shape *linkedShape(const Shape *user);
void setLinkedShape(Shape *user, Shape *target);
// user starts using target: the partner pointer, the UsesOther and
// UsedByOther marks, target's usedBy and, with a host, its pair table (which
// also drops a pair user had with another partner). Redraws are the caller's.
void linkShapePair(Shape *user, Shape *target, ShapeHost *host);
// The reverse. An image lets go of its mask through clearMask, so its
// rendering is redone.
void unlinkShapePair(Shape *user, Shape *target, ShapeHost *host);
// Raises the variable-text offset of a text or barcode (the members of a
// group included) by step.
void advanceVariableTextOffset(Shape *shape, int step);
// The variable-text mode of a text or barcode; 0 (fixed text) for every other
// shape.
int variableTextMode(const Shape *shape);
