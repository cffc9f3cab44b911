#pragma once

// The records of the SVG import's state: the unit codes a length may carry,
// one entry of the table of shapes that can be referred to by id, and the
// settings handed down the nodes of a text element.

#include "app/core/matrix2.h"

#include <QColor>
#include <QString>

class Shape;

// The unit of a length text; anything that is none of these reads as user
// units.
enum class LengthUnit { User = 0, Mm = 1, Cm = 2, In = 3, Px = 4, Pt = 5, Pc = 6, Percent = 7 };

// Which extent of the nearest viewport a percentage of a length is taken of:
// its width, its height, or its normalised diagonal (radii).
enum class SvgAxis { X, Y, Diagonal };

// A viewBox and the preserveAspectRatio text that goes with it; a width or
// height that is not positive means there is no box.
struct SvgViewBox
{
    float x = 0.0f;
    float y = 0.0f;
    float width = -1.0f;
    float height = -1.0f;
    QString aspect;
    bool valid() const { return width > 0.0f && height > 0.0f; }
};

// A shape that an id names. With owned set the entry owns the shape (it is in
// no group of the result); otherwise the shape belongs to the result.
struct SvgDefinition
{
    Matrix2 transform;
    Shape *shape = nullptr;
    QColor colour;
    bool hasColour = false;
    bool owned = false;
    // A symbol keeps its shapes in its own user units; a use fits its box
    // into the viewport the use (or the symbol's own size) gives.
    bool symbol = false;
    SvgViewBox viewBox;
    QString symbolWidth;
    QString symbolHeight;
};

// What a text node inherits from the nodes above it; every node works on its
// own copy.
struct SvgTextState
{
    float size = 10.0f;         // text height, document units
    float letterSpacing = 0.0f; // in the text shape's unit
    QColor colour;
    QString family;
    Matrix2 matrix; // the text element's matrix
    bool bold = false;
    bool italic = false;
    int vertical = 2;   // 0 top, 1 middle, 2 baseline
    int horizontal = 0; // 0 start, 1 middle, 2 end
};
