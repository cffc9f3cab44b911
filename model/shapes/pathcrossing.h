#pragma once

// Small pieces shared by the path measurement, containment and cutting code:
// the even-odd crossing rule, fast vertex mapping and band-limited segments.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/shapes/pathlist.h"

#include <vector>

// The even-odd crossing rule for one segment, ray towards +x. A vertex level
// with the point counts only for the segment below it, so a path passing
// through that height counts once and a turning point twice or not at all.
enum class Crossing { None, Crosses, OnEdge };
Crossing crossingRule(const Point2 &p, const Point2 &a, const Point2 &b);

// Matrix2::map inline, with a shortcut for the identity that world paths
// carry; the hot loops below map every vertex of big paths.
struct PointMapper
{
    explicit PointMapper(const Matrix2 &matrix) : m(matrix), identity(matrix.isIdentity()) {}
    Point2 operator()(float x, float y) const
    {
        if (identity)
            return {x, y};
        return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
    }
    Point2 map(const Point2 &p) const { return (*this)(p.x, p.y); }
    Matrix2 m;
    bool identity;
};

// Control polygon of primitive p mapped through m: for a line [0] and [3]
// are its ends and [1], [2] repeat them.
void primPoints(const QList<Vert> &verts, const Prim &p, const PointMapper &m, Point2 out[4]);
Rect2 pointsBox(const Point2 *pts, int n);

struct Segment
{
    Point2 a;
    Point2 b;
};

// Every segment of the path's polylines under m that can matter for points
// with y in [yLo, yHi]; cubics are flattened with tol only when their control
// polygon reaches that band.
void collectSegments(const QList<Vert> &verts, const QList<Prim> &prims, const PointMapper &m,
                     float yLo, float yHi, float tol, std::vector<Segment> &out);

// Crossing parity of p over the segments; onEdge tells whether a segment
// counted p as lying on it.
bool oddCrossings(const Point2 &p, const std::vector<Segment> &segs, bool &onEdge);
