#pragma once

class Shape;

// The per-type links that copying and arrays must follow: the path a text is
// laid on and the mask that cuts an image. Text, barcode and image shapes
// answer here; every other type has no partner and no serial offset.
Shape *linkedShape(const Shape *user);
void setLinkedShape(Shape *user, Shape *target);
// Raises the variable-text offset of a text or barcode (the members of a
// group included) by step.
void advanceVariableTextOffset(Shape *shape, int step);
// The variable-text mode of a text or barcode; 0 (fixed text) for every other
// shape.
int variableTextMode(const Shape *shape);
