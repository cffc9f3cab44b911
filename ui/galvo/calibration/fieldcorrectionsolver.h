#pragma once

// Turns the measured marks of a square test pattern, marked with a neutral
// correction, into the scale, trapezoid and bulge factors of the observed X
// and Y axes. Everything is 32-bit float arithmetic in a fixed order, so the
// results are the same on every machine.
//
// Marks form a 3 x 3 grid, index column * 3 + row; column 0 is the left one,
// row 0 the top one. Coordinates are mm from the pattern's centre, y up. The
// solver validates nothing: its callers keep the widths, heights and the
// fraction positive through their input ranges.

#include "app/core/point2.h"

struct FieldCorrectionSolver
{
    // Stores both values and puts every mark on a grid of half the pattern.
    void init(float fieldSize, float fraction);
    void setMeasured(int column, int row, Point2 p);
    // The six results from the eight outer marks; the centre is not used.
    void solve();

    float fieldSize = 0.0f; // mm
    float fraction = 0.0f;  // pattern size / field size
    float scaleX = 1.0f, scaleY = 1.0f;
    float trapezoidX = 1.0f, trapezoidY = 1.0f;
    float bulgeX = 1.0f, bulgeY = 1.0f;
    Point2 nominal[9];
    Point2 measured[9];

    // 3 degrees in radians: the bulge profile's angle at the full range's edge.
    static constexpr float kProfileAngle = 0.05235988f;
};
