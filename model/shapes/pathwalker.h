#pragma once

// Walking along a path by distance, for text set on a path and for placing
// automatic tabs, and the cubic arc length the walk measures with.

#include "app/core/point2.h"

class PathShape;
class Shape;

// Length of a cubic from p0 over the controls c1, c2 to p3, stepped with one
// parameter step found at the curve's start (summed in double precision).
double bezierArcLength(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3);

// A cursor moving along a path by distance. Points and lengths are mapped by
// the path's own transform only (not its parents'). Borrows the path.
class PathWalker
{
public:
    PathWalker() = default;

    // Binds to the shape's path and rewinds; wrap is kept.
    void setShape(Shape *shape);

    // The current point; the output is untouched when there is no current primitive.
    void position(Point2 &out) const;
    Point2 position() const;
    void positionAndTangent(Point2 &point, Point2 &direction) const;
    // Point and direction at the end of the last primitive.
    void endPositionAndTangent(Point2 &point, Point2 &direction) const;

    // Moves by straight distance between primitive ends (a curve counts as
    // its chord); false when the end was passed.
    bool advanceByChord(float distance, bool allowNegative);
    // Moves by true length along curves; false when the end was passed.
    bool advance(float distance, bool allowNegative);
    // To the start of the next primitive; false when that wrapped to the first.
    bool nextPrimitive();
    // The current primitive's transformed length.
    float currentLength() const;

    PathShape *path = nullptr; // borrowed
    float walked = 0.0f;
    float segmentPos = 0.0f;
    float t = 0.0f;
    int index = 0;
    bool jumped = true;
    bool wrap = false;

private:
    int primCount() const;
    // Control polygon of primitive i under the path's transform; false for a line.
    bool curvePoints(int i, Point2 c[4]) const;
    bool startsWhereLastEnded(int i, int previous) const;
    // Moves t along the current curve by up to d; returns the length covered.
    float advanceOnCurve(const Point2 c[4], float d);
};
