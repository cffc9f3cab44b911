#pragma once

// Cutting a polygon at a vertical or horizontal line and keeping one side: a
// single Sutherland-Hodgman pass over plain points, free of any shape type.

#include "app/core/point2.h"

#include <QList>

// The line is x = c. Keeps the part with x > c, or with keepAtMost the part
// with x <= c. The polygon is closed implicitly (the last point connects back
// to the first).
QList<Point2> clipPolygonAtX(QList<Point2> polygon, float c, bool keepAtMost);

// The line is y = y. Keeps the part with y above the line, or with keepBelow
// the part with y at or below it. Closed implicitly, as above.
QList<Point2> clipPolygonAtY(QList<Point2> polygon, float y, bool keepBelow);
