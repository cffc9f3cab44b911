#pragma once

// Static plane calculations over the SDK's points, with the tolerances the
// library uses throughout, and conversions between the two path families.

#include "param/param_global.h"
#include "param/shape/pathconcept.h"
#include "param/shape/point2d.h"
#include "param/shape/rect2d.h"
#include "utils/numeric/numeric.h"

#include <cstdint>
#include <vector>

class PARAM_API CalcUtil {
public:
    using Point = Point2d;
    using Points = std::vector<Point2d>;

    static Point getMidPoint(const Point &a, const Point &b);
    // Degrees opposite s3; 0 for lengths that make no triangle.
    static double calcAngleBySide(double s1, double s2, double s3);
    // Direction of b - a in [0, 360).
    static double lineAngleX(const Point &a, const Point &b);
    // The largest finite double for an x difference within ±1e-8.
    static double lineSlope(const Point &a, const Point &b);
    static bool getCircleFrom3P(const Point &a, const Point &b, const Point &c, Point &centre,
                                double &radius);
    static double radianOf3Point(const Point &a, const Point &b, const Point &c);
    static double distance(const Point2i &a, const Point2i &b);
    static double distance(const Point &a, const Point &b);
    static double distanceSmooth(const Point &a, const Point &b);
    static double distancePtToSegSmooth(const Point &a, const Point &b, const Point &p);
    // 1 or -1 by the side of c, 0 within ±1e-6 (strict); the opposite sign
    // of pointAtLineLeftRight.
    static int8_t orientation3P(const Point &a, const Point &b, const Point &c);
    static utils::PointLinePosition pointAtLineLeftRight(const Point &a, const Point &b,
                                                         const Point &c);
    // p clamped into the w × h box about the origin.
    static Point normalPnt(const Point &p, double w, double h);
    // Whether q lies on the segment pr.
    static bool onSegment(const Point &p, const Point &q, const Point &r, double tol);
    // The crossing of the lines ab and cd, through single precision; out is
    // (0, 0) for parallel lines.
    static bool getTwoLineIntersectPt(const Point &a, const Point &b, const Point &c,
                                      const Point &d, Point &out);
    // The crossing of the segments; a crossing outside them stays in out.
    static bool getTwoLineSegIntersectPt(const Point &a, const Point &b, const Point &c,
                                         const Point &d, Point &out);
    // The point len beyond b on the ray from a through b.
    static bool getExtensionCord(const Point &a, const Point &b, double len, Point &out);
    // How two segments meet, as a code 0 to 9 with the points that show it.
    static int getTwoLineSegIntersect(const Point &a, const Point &b, const Point &c,
                                      const Point &d, Points &points, double tol);
    // The part of ab inside rect, appended to points; returns the count.
    static uint64_t secantLineByRect(const Point &a, const Point &b, const Rect2d &rect,
                                     Points &points);

    // Conversions between the families; they append to the target unless the
    // points are replaced.
    static void convertPath(const Path2d &source, PathData &target);
    static void convertPath(const PathData &source, Path2d &target);
    static void convertPath(const Paths2d &source, UnitPath &target);
    static void convertPath(const UnitPath &source, Paths2d &target);
    static void convertPath(const MultiPaths2d &source, ShapePath &target);
    static void convertPath(const ShapePath &source, MultiPaths2d &target);
    static void convertPath(const PathData &source, UnitPath &target);
    static void convertPath(const UnitPath &source, ShapePath &target);
};
