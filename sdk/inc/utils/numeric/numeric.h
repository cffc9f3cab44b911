#pragma once

// Floating-point checks and plane geometry for SDK users (distances, angles,
// circles, line crossings), each with a float and a double overload.

#include "utils/utils_global.h"

#include <cstdint>

namespace utils {

// Side of a point against a directed line (y axis up).
enum class PointLinePosition : int {
    Right = -1,
    OnLine = 0,
    Left = 1,
};

namespace _impl {

// Tested on the bit pattern, so they hold under -ffast-math as well.
UTILS_API bool isNaN(float v);
UTILS_API bool isNaN(double v);
UTILS_API bool isInf(float v);
UTILS_API bool isInf(double v);
UTILS_API bool isFinite(float v);
UTILS_API bool isFinite(double v);

// Tolerances are doubles in both overloads and compared in double precision;
// the float overloads otherwise compute in single precision.
UTILS_API float distance(float dx, float dy);
UTILS_API double distance(double dx, double dy);
UTILS_API float distanceSmooth(float x1, float y1, float x2, float y2);
UTILS_API double distanceSmooth(double x1, double y1, double x2, double y2);
// 0 exactly when P3 lies on the segment P1P2.
UTILS_API float distancePtToSegSmooth(float x1, float y1, float x2, float y2, float x3, float y3);
UTILS_API double distancePtToSegSmooth(double x1, double y1, double x2, double y2, double x3, double y3);
// Direction of (x, y) in [0, 2pi).
UTILS_API float radianOfVector(float x, float y);
UTILS_API double radianOfVector(double x, double y);
// Degrees between sides a and b, opposite c; 0 for a degenerate triangle.
UTILS_API float calcAngleBySides(float a, float b, float c);
UTILS_API double calcAngleBySides(double a, double b, double c);
// The type's largest finite value for a (near) vertical line.
UTILS_API float calcSlopeByPoints(float x1, float y1, float x2, float y2, double tolerance);
UTILS_API double calcSlopeByPoints(double x1, double y1, double x2, double y2, double tolerance);
// False, outputs untouched, for points collinear within the tolerance.
UTILS_API bool circleFrom3Points(float x1, float y1, float x2, float y2, float x3, float y3, float& cx,
                       float& cy, float& radius, double tolerance);
UTILS_API bool circleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                       double& cx, double& cy, double& radius, double tolerance);
// Unsigned angle at P2 between the rays to P1 and P3, in [0, pi].
UTILS_API float radianOf3Point(float x1, float y1, float x2, float y2, float x3, float y3);
UTILS_API double radianOf3Point(double x1, double y1, double x2, double y2, double x3, double y3);
UTILS_API PointLinePosition pointLinePosition(float x1, float y1, float x2, float y2, float x3, float y3,
                                    double tolerance);
UTILS_API PointLinePosition pointLinePosition(double x1, double y1, double x2, double y2, double x3,
                                    double y3, double tolerance);
// Closed segments P1P2 and P3P4; touching counts.
UTILS_API bool isLineCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
UTILS_API bool isLineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4);
// Intersection of the infinite lines; the results carry single precision in
// both overloads. False, outputs untouched, for lines parallel within the
// tolerance.
UTILS_API bool lineCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float& x, float& y, double tolerance);
UTILS_API bool lineCrossPoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4, double& x, double& y, double tolerance);

} // namespace _impl

// C(n, k) through sums of logarithms, rounded; 0 when k > n.
UTILS_API uint64_t LogBinomial(uint64_t n, uint64_t k);
// Bit-pattern estimate of 1 / sqrt(x) with one Newton step; x positive and finite.
UTILS_API float invertSqrtRoot(float x);
UTILS_API double invertSqrtRoot(double x);
// first = r sin(angle), second = r cos(angle); angle in degrees.
UTILS_API void polarToRect(float r, float angleDeg, float& first, float& second);
UTILS_API void polarToRect(double r, double angleDeg, double& first, double& second);
// first = hypot(x, y), second = atan2(y, x) in degrees.
UTILS_API void rectToPolar(float x, float y, float& first, float& second);
UTILS_API void rectToPolar(double x, double y, double& first, double& second);

} // namespace utils
