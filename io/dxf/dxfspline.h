#pragma once

// One DXF SPLINE record's NURBS curve in millimetres, and its two roads to
// a path: exact Bezier pieces by knot insertion, or adaptive flattening.

#include "app/core/point2.h"

#include <QList>
#include <QPointF>

class DxfSpline
{
public:
    // Degrees no CAD program writes; a record above it is refused.
    static constexpr int MaxDegree = 64;
    // Points one flattened spline may hold, and the subdivision depth.
    static constexpr qsizetype MaxPolylinePoints = qsizetype(1) << 18;
    static constexpr int MaxSubdivisionDepth = 20;

    // A degree from 0 to MaxDegree, at least degree + 1 control points,
    // control points + degree + 1 knots, none decreasing, all finite.
    bool isWellFormed() const;
    void prepare(bool periodicCurve);
    // The cubic that passes through the fit points (at least two), as CAD
    // programs draw a spline given by fit points only: chord-length
    // parameters, knots at the fit points, and end tangents of the given
    // directions (zero vectors: estimated from the first and last three
    // points, or across the join of a closed curve) whose length is the
    // total chord. False, leaving the curve empty, when fewer than two
    // distinct points remain.
    bool interpolate(QList<QPointF> fitPoints, QPointF startTangent, QPointF endTangent,
                     bool closed);
    // Exact Bezier pieces of a clamped curve of degree 2 or 3 with unit
    // weights and even (or doubled) knot spans, or any spans with
    // anySpacing; false leaves the curve to the flattening.
    bool toBeziers();
    // Inserts u once into the knot vector (Boehm, in homogeneous
    // coordinates, so a rational curve keeps its shape); false when u lies
    // outside the knots.
    bool insertKnot(double u);
    // pointBudget caps the points made (the import's vertices left).
    void flatten(double tolerance, bool closed, qsizetype pointBudget);
    // The curve point at t in [0, 1] of the domain. The p + 1 basis
    // functions of u's knot span come from the triangular scheme, which
    // gives the recursion's values in O(p^2) time.
    QPointF pointAt(double t) const;

    int degree = 0;
    bool periodic = false;
    double domainStart = 0.0;
    double domainLength = 0.0;
    QList<QPointF> controlPoints;
    QList<double> weights;
    QList<double> knots;
    QList<Point2> polyline;
    QList<Point2> bezierPoints;
    // The knots come from the interpolation, not from a file.
    bool anySpacing = false;

private:
    // An end of the knot vector that is not clamped is brought to full
    // multiplicity at the end of the curve's domain by knot insertion and
    // the knots and points beyond it dropped: the same curve, now starting
    // and ending on control points.
    void clampStart();
    void clampEnd();
    void subdivide(double t0, const QPointF &p0, double t1, const QPointF &p1, double tolerance,
                   int depth);
    qsizetype m_pointLimit = MaxPolylinePoints;
};

// The first index of the run of knots equal to u, or where u would go.
int findKnotIndex(double u, const QList<double> &knots, int low, int high);
