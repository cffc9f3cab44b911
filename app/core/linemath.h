#pragma once

// Straight-line maths under the curve code, the shapes and their edits:
// distances to lines, crossings, docking gaps and fitting a circle to points.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QList>
#include <QPointF>

// Distances to the infinite line through a and b. A zero-length a-b gives no
// meaningful value; callers never pass one.
float distanceToLine(const Point2 &p, const Point2 &a, const Point2 &b);
// t is the foot point's parameter along a->b.
float distanceToLineParam(const Point2 &p, const Point2 &a, const Point2 &b, float &t);
double distanceToLineD(const QPointF &p, const QPointF &a, const QPointF &b);
double distanceToLineParamD(const QPointF &p, const QPointF &a, const QPointF &b, double &t);
float distanceToSegment(const Point2 &p, const Point2 &a, const Point2 &b);
// Largest distance of the inner points from the chord first-last; 0 below three points.
float maxDeviationFromChord(const QList<Point2> &points);

// Infinite lines p0-p1 and p2-p3; false only when exactly parallel.
bool lineIntersection(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                      Point2 &point);
bool lineIntersectionD(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                       QPointF &point);
// End points count as crossings; collinear segments give false.
bool segmentIntersection(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1,
                         Point2 &point);
// s (along a) and t (along b) are written even when the range test fails.
bool segmentIntersectionParams(const Point2 &a0, const Point2 &a1, const Point2 &b0,
                               const Point2 &b1, Point2 &point, float &s, float &t);

// Docking gaps: positive when a lies right of (gapX) or above (gapY) b.
bool segmentGapX(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1, float &gap);
bool segmentGapY(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1, float &gap);
// x is written whenever p and q differ in y; true when y lies within their span.
bool segmentXAtY(const Point2 &p, const Point2 &q, float &x, float y);
bool segmentYAtX(const Point2 &p, const Point2 &q, float &y, float x);

// maxError of 1e23 marks points that do not turn one way around the centre.
void fitCircle(const QList<Point2> &points, Point2 &centre, float &radius, float &maxError);
