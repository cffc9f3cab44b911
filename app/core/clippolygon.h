#pragma once

#include "app/core/point2.h"

#include <QList>

// One Sutherland-Hodgman pass against the vertical line x = c. Keeps the part
// with x > c, or with keepAtMost the part with x <= c. The polygon is closed
// implicitly (the last point connects back to the first).
QList<Point2> clipPolygonAtX(QList<Point2> polygon, float c, bool keepAtMost);
