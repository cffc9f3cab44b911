#pragma once

// Copies of output paths restricted to a band across the work, for rotary
// work that can serve only part of a job at a time.

#include <QList>

class Shape;

// Appends to out a copy of every path of shapes that reaches into the band
// [min, max) of y values (of x values when alongX): a clone when the path
// lies wholly inside, else a path of line segments cut at the band's edges
// (curves taken as their chords). Other shapes and paths outside the band
// give nothing. The shapes are not changed; the caller owns the copies.
void clipShapesToBand(QList<Shape *> shapes, float min, float max, bool alongX,
                      QList<Shape *> &out);
