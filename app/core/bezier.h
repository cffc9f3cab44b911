#pragma once

// Cubic Bezier maths under the path shapes and the offsetter: evaluation,
// splitting, flattening, nearest points, crossings and arc fitting.

#include "app/core/point2.h"

#include <QList>
#include <QPointF>

// Cubic curves are four points in a row: start p0, controls c1 and c2, end p3.
// Parameters run from 0 at p0 to 1 at p3. Angles are radians from the X axis
// towards the Y axis.

Point2 bezierPoint(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float t);
Point2 bezierDerivative(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                        float t);

// out: p0, a1, a2, mid, b1, b2, p3; out[0..3] is [0, t], out[3..6] is [t, 1].
void bezierSplit(const Point2 curve[4], float t, Point2 out[7]);
void bezierSplitHalf(const Point2 curve[4], Point2 first[4], Point2 second[4]);
// The same in double precision; first[3] (= second[0]) is the curve's point at 0.5.
void bezierSplitHalfD(const QPointF curve[4], QPointF first[4], QPointF second[4]);
// The piece from t0 to t1, reversed when t0 > t1.
void bezierSegment(const Point2 curve[4], float t0, float t1, Point2 out[4]);

bool bezierIsFlat(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  float tolSq);
// Appends the inner points only; stops at depth 10. With params, the
// curve's parameter of each point (the piece spanning t0 to t1) goes there.
void bezierSubdivide(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                     float tolSq, bool checkEnds, QList<Point2> &list, int depth,
                     QList<float> *params = nullptr, float t0 = 0.0f, float t1 = 1.0f);
// Appends p0, the subdivision points and p3.
void flattenBezier(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float tol,
                   QList<Point2> &list);
void flattenBezierD(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                    double tol, QList<QPointF> &list);

float bezierClosestParam(int passes, const Point2 &point, float lo, float hi, int samples,
                         const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3);
float bezierNearestParam(const Point2 &point, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                         const Point2 &p3);
// Distance to the nearest curve point; t is its parameter.
float bezierClosestPoint(const Point2 &point, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                         const Point2 &p3, float &t);
// Callers start with depth 0.
bool bezierHitTest(const Point2 &point, const Point2 curve[4], float tol, int depth);

bool bezierBoxesOverlap(const Point2 a[4], const Point2 b[4]);
// params get parameters on a, mapped into [t0, t1].
bool bezierIntersections(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                         QList<float> &params, float t0, float t1);
bool bezierIntersectStep(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                         QList<float> &params, float tA0, float tA1, int depth);
// Each crossing comes twice, once with each of its two parameters.
void bezierSelfIntersections(const Point2 curve[4], float tol, QList<Point2> &points,
                             QList<float> &params);

// Real roots of a·t³ + b·t² + c·t + d within [0, 1], ascending; unused slots -1.
void cubicRootsInUnitInterval(double a, double b, double c, double d, double roots[3]);
// params get curve parameters; true when points is not empty afterwards.
bool intersectSegmentBezier(const Point2 &a, const Point2 &b, const Point2 curve[4],
                            QList<Point2> &points, QList<float> &params);
bool segmentTouchesBezier(const Point2 &a, const Point2 &b, const Point2 curve[4],
                          QList<Point2> &points, QList<float> &params);

// True when the cubic is a circular arc within tolerance.
bool bezierToArc(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                 QPointF &centre, double &radius);
bool bezierToArcF(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  Point2 &centre, float &radius);
// Appends four points per piece; returns the list's point count / 4.
int arcToBeziers(const Point2 &centre, float radius, float startAngle, float endAngle,
                 QList<Point2> &list);
void arcPieceToBezier(const Point2 &centre, float radius, float a1, float a2, QList<Point2> &list);
