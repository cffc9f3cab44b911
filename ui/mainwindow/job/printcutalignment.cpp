// Translate target 1 to the origin, scale, turn, and move it onto its laser
// position: a point p goes to laser1 + offset + turn(a, s (p - design1)).

#include "ui/mainwindow/job/printcutalignment.h"

#include <cmath>

Matrix2 printCutAlignment(const Point2 &design1, const Point2 &design2, const Point2 &laser1,
                          const Point2 &laser2, bool scaled, const Point2 &offset)
{
    const Point2 designVector = design2 - design1;
    const Point2 laserVector = laser2 - laser1;
    // a turns the design direction onto the laser direction, counter-
    // clockwise positive with y up.
    const double angle = std::atan2(double(laserVector.y), double(laserVector.x))
                         - std::atan2(double(designVector.y), double(designVector.x));

    Matrix2 m = Matrix2::identity;
    m.translate(-design1);
    if (scaled)
        m.scale(laserVector.length() / designVector.length());
    // Matrix2 turns clockwise for a positive angle.
    m.rotate(float(-angle));
    m.translate(design1);
    m.translate(laser1 - design1 + offset);
    return m;
}
