#pragma once

// The records of the SVG import's state: the unit codes a length may carry
// and one entry of the table of shapes that can be referred to by id.

#include "app/core/matrix2.h"

#include <QColor>

class Shape;

// The unit of a length text; anything that is none of these reads as user
// units.
enum class LengthUnit { User = 0, Mm = 1, Cm = 2, In = 3, Px = 4, Pt = 5, Pc = 6, Percent = 7 };

// A shape that an id names. With owned set the entry owns the shape (it is in
// no group of the result); otherwise the shape belongs to the result.
struct SvgDefinition
{
    Matrix2 transform;
    Shape *shape = nullptr;
    QColor colour;
    bool hasColour = false;
    bool owned = false;
};
