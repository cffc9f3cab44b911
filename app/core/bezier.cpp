// The cubic curve maths, mostly in float as shapes store it; every recursion
// (flattening, hit tests, crossings) stops at a fixed depth.

#include "app/core/bezier.h"

#include "app/core/linemath.h"
#include "app/core/rect2.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSubdivideDepth = 10;
thread_local bool t_depthWarned = false;
constexpr int kMaxHitTestDepth = 10;
constexpr int kMaxIntersectDepth = 24;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kArcRest = 1e-5f;
// Below this share of the other coefficients the cubic term cannot move a
// root in [0, 1] noticeably, while the cubic formula loses its accuracy.
constexpr double kNegligibleCubic = 1e-3;

inline float squaredLength(const Point2 &p)
{
    return p.x * p.x + p.y * p.y;
}

inline Point2 mid(const Point2 &u, const Point2 &v)
{
    return (u + v) * 0.5f;
}

inline QPointF midD(const QPointF &u, const QPointF &v)
{
    return (u + v) * 0.5;
}

inline double squaredLengthD(const QPointF &p)
{
    return p.x() * p.x() + p.y() * p.y();
}

Rect2 controlBounds(const Point2 c[4])
{
    Rect2 r(c[0]);
    r.include(c[1]);
    r.include(c[2]);
    r.include(c[3]);
    return r;
}

Rect2 halvesBounds(const Point2 c[4])
{
    Point2 first[4];
    Point2 second[4];
    bezierSplitHalf(c, first, second);
    Rect2 r(first[0]);
    for (int i = 1; i < 4; ++i)
        r.include(first[i]);
    for (int i = 1; i < 4; ++i)
        r.include(second[i]);
    return r;
}

void subdivideD(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                double tolSq, bool checkEnds, QList<QPointF> &list, int depth)
{
    if (depth == 0)
        t_depthWarned = false;
    if (depth >= kMaxSubdivideDepth) {
        // Once per curve: a curve far from flat reaches the floor up to
        // 1024 times, and a file full of them would spend its load logging.
        if (!t_depthWarned)
            qDebug() << "subDiv depth >= 10 - this is probably bad";
        t_depthWarned = true;
        return;
    }
    const QPointF curve[4] = {p0, c1, c2, p3};
    QPointF first[4], second[4];
    bezierSplitHalfD(curve, first, second);
    const QPointF M = first[3];
    const double e = squaredLengthD(M - midD(p0, p3));
    if (e <= tolSq) {
        bool accepted = true;
        if (checkEnds && squaredLengthD(p0 - p3) > tolSq) {
            const double d1 = distanceToLineD(c1, p0, p3);
            const double d2 = distanceToLineD(c2, p0, p3);
            accepted = d1 * d1 <= tolSq && d2 * d2 <= tolSq;
        }
        if (accepted) {
            list.append(M);
            return;
        }
    }
    subdivideD(first[0], first[1], first[2], M, tolSq, false, list, depth + 1);
    list.append(M);
    subdivideD(M, second[1], second[2], second[3], tolSq, false, list, depth + 1);
}

// Roots of b·t² + c·t + d, polished on the full cubic so that dropping a
// tiny cubic term costs no accuracy.
void lowDegreeRoots(double a, double b, double c, double d, double roots[3])
{
    int n = 0;
    if (b == 0.0) {
        if (c != 0.0)
            roots[n++] = -d / c;
    } else {
        const double disc = c * c - 4.0 * b * d;
        if (disc >= 0.0) {
            const double q = -0.5 * (c + std::copysign(std::sqrt(disc), c));
            if (q == 0.0) {
                roots[n++] = 0.0;
            } else {
                roots[n++] = q / b;
                if (disc > 0.0)
                    roots[n++] = d / q;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        double t = roots[i];
        for (int iter = 0; iter < 8 && a != 0.0; ++iter) {
            const double f = ((a * t + b) * t + c) * t + d;
            const double df = (3.0 * a * t + 2.0 * b) * t + c;
            if (df == 0.0)
                break;
            const double next = t - f / df;
            if (!std::isfinite(next) || std::fabs(next - roots[i]) > 0.5)
                break;
            const bool done = std::fabs(next - t) <= 1e-15;
            t = next;
            if (done)
                break;
        }
        roots[i] = t;
    }
}

void cardanoRoots(double a, double b, double c, double d, double roots[3])
{
    const double B = b / a;
    const double C = c / a;
    const double D = d / a;
    const double Q = (3.0 * C - B * B) / 9.0;
    const double R = (9.0 * B * C - 27.0 * D - 2.0 * B * B * B) / 54.0;
    const double disc = Q * Q * Q + R * R;
    if (disc >= 0.0) {
        const double s = std::sqrt(disc);
        const double u = R + s;
        const double v = R - s;
        const double S = (float(u) < 0.0f ? -1.0 : 1.0) * std::cbrt(std::fabs(u));
        const double T = (float(v) < 0.0f ? -1.0 : 1.0) * std::cbrt(std::fabs(v));
        roots[0] = S + T - B / 3.0;
        roots[1] = roots[2] = -B / 3.0 - (S + T) / 2.0;
        if (std::fabs(std::sqrt(3.0) * (S - T) / 2.0) != 0.0)
            roots[1] = roots[2] = -1.0;
    } else {
        const double ratio = std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0);
        const double theta = std::acos(ratio);
        const double k = 2.0 * std::sqrt(-Q);
        roots[0] = k * std::cos(theta / 3.0) - B / 3.0;
        roots[1] = k * std::cos((theta + double(kTwoPi)) / 3.0) - B / 3.0;
        roots[2] = k * std::cos((theta + double(kFourPi)) / 3.0) - B / 3.0;
    }
}

} // namespace

Point2 bezierPoint(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

Point2 bezierDerivative(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                        float t)
{
    const Point2 A = p3 - c2 * 3.0f + c1 * 3.0f - p0;
    const Point2 B = c2 * 3.0f - c1 * 6.0f + p0 * 3.0f;
    const Point2 C = c1 - p0;
    return A * (3.0f * t * t) + B * (2.0f * t) + C * 3.0f;
}

void bezierSplit(const Point2 curve[4], float t, Point2 out[7])
{
    auto lerp = [t](const Point2 &u, const Point2 &v) { return (v - u) * t + u; };
    const Point2 a1 = lerp(curve[0], curve[1]);
    const Point2 m = lerp(curve[1], curve[2]);
    const Point2 b2 = lerp(curve[2], curve[3]);
    const Point2 a2 = lerp(a1, m);
    const Point2 b1 = lerp(m, b2);
    out[0] = curve[0];
    out[1] = a1;
    out[2] = a2;
    out[3] = lerp(a2, b1);
    out[4] = b1;
    out[5] = b2;
    out[6] = curve[3];
}

namespace {

// de Casteljau at 0.5, for either precision.
template <class P>
void splitHalf(const P curve[4], P first[4], P second[4])
{
    auto half = [](const P &u, const P &v) { return (u + v) * 0.5f; };
    const P a1 = half(curve[0], curve[1]);
    const P m = half(curve[1], curve[2]);
    const P b2 = half(curve[2], curve[3]);
    const P a2 = half(a1, m);
    const P b1 = half(m, b2);
    const P M = half(a2, b1);
    first[0] = curve[0];
    first[1] = a1;
    first[2] = a2;
    first[3] = M;
    second[0] = M;
    second[1] = b1;
    second[2] = b2;
    second[3] = curve[3];
}

} // namespace

void bezierSplitHalf(const Point2 curve[4], Point2 first[4], Point2 second[4])
{
    splitHalf(curve, first, second);
}

void bezierSplitHalfD(const QPointF curve[4], QPointF first[4], QPointF second[4])
{
    splitHalf(curve, first, second);
}

void bezierSegment(const Point2 curve[4], float t0, float t1, Point2 out[4])
{
    Point2 s[7];
    auto take = [out](const Point2 *src, bool reversed) {
        for (int i = 0; i < 4; ++i)
            out[i] = reversed ? src[3 - i] : src[i];
    };
    if (t0 == 0.0f) {
        if (t1 == 1.0f) {
            take(curve, false);
        } else {
            bezierSplit(curve, t1, s);
            take(s, false);
        }
    } else if (t0 == 1.0f) {
        if (t1 == 0.0f) {
            take(curve, true);
        } else {
            bezierSplit(curve, t1, s);
            take(s + 3, true);
        }
    } else if (t1 == 1.0f) {
        bezierSplit(curve, t0, s);
        take(s + 3, false);
    } else if (t1 == 0.0f) {
        bezierSplit(curve, t0, s);
        take(s, true);
    } else {
        const float lo = std::min(t0, t1);
        const float hi = std::max(t0, t1);
        bezierSplit(curve, lo, s);
        Point2 s2[7];
        bezierSplit(s + 3, (hi - lo) / (1.0f - lo), s2);
        take(s2, t0 > t1);
    }
}

bool bezierIsFlat(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  float tolSq)
{
    const Point2 M = mid(mid(mid(p0, c1), mid(c1, c2)), mid(mid(c1, c2), mid(c2, p3)));
    return squaredLength(M - mid(p0, p3)) <= tolSq;
}

void bezierSubdivide(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                     float tolSq, bool checkEnds, QList<Point2> &list, int depth,
                     QList<float> *params, float t0, float t1)
{
    if (depth == 0)
        t_depthWarned = false;
    if (depth >= kMaxSubdivideDepth) {
        // Once per curve: a curve far from flat reaches the floor up to
        // 1024 times, and a file full of them would spend its load logging.
        if (!t_depthWarned)
            qDebug() << "subDiv depth >= 10 - this is probably bad";
        t_depthWarned = true;
        return;
    }
    const Point2 a1 = mid(p0, c1);
    const Point2 m = mid(c1, c2);
    const Point2 b2 = mid(c2, p3);
    const Point2 a2 = mid(a1, m);
    const Point2 b1 = mid(m, b2);
    const Point2 M = mid(a2, b1);
    const float tm = 0.5f * (t0 + t1);
    auto emitMid = [&] {
        list.append(M);
        if (params)
            params->append(tm);
    };
    const float e = squaredLength(M - mid(p0, p3));
    if (e <= tolSq) {
        bool accepted = true;
        // On the first call the controls must lie near the chord too, or an
        // S-curve whose midpoint sits on the chord would pass as flat.
        if (checkEnds && squaredLength(p0 - p3) > tolSq) {
            const float d1 = distanceToLine(c1, p0, p3);
            const float d2 = distanceToLine(c2, p0, p3);
            accepted = d1 * d1 <= tolSq && d2 * d2 <= tolSq;
        }
        if (accepted) {
            emitMid();
            return;
        }
    }
    bezierSubdivide(p0, a1, a2, M, tolSq, false, list, depth + 1, params, t0, tm);
    emitMid();
    bezierSubdivide(M, b1, b2, p3, tolSq, false, list, depth + 1, params, tm, t1);
}

void flattenBezier(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float tol,
                   QList<Point2> &list)
{
    list.append(p0);
    bezierSubdivide(p0, c1, c2, p3, tol * tol, true, list, 0);
    list.append(p3);
}

void flattenBezierD(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                    double tol, QList<QPointF> &list)
{
    list.append(p0);
    subdivideD(p0, c1, c2, p3, tol * tol, true, list, 0);
    list.append(p3);
}

float bezierClosestParam(int passes, const Point2 &point, float lo, float hi, int samples,
                         const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3)
{
    if (passes < 1)
        return (lo + hi) / 2.0f;
    for (int pass = 0; pass < passes; ++pass) {
        const float step = (hi - lo) / float(samples);
        float best = lo;
        float bestDist = 1e26f;
        for (int i = 0; i <= samples; ++i) {
            const float t = lo + float(i) * step;
            const float d = squaredLength(bezierPoint(p0, c1, c2, p3, t) - point);
            if (d < bestDist) {
                bestDist = d;
                best = t;
            }
        }
        hi = std::min(best + step, 1.0f);
        lo = std::max(best - step, 0.0f);
    }
    return (lo + hi) / 2.0f;
}

float bezierNearestParam(const Point2 &point, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                         const Point2 &p3)
{
    return bezierClosestParam(10, point, 0.0f, 1.0f, 8, p0, c1, c2, p3);
}

float bezierClosestPoint(const Point2 &point, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                         const Point2 &p3, float &t)
{
    t = bezierNearestParam(point, p0, c1, c2, p3);
    return (point - bezierPoint(p0, c1, c2, p3, t)).length();
}

bool bezierHitTest(const Point2 &point, const Point2 curve[4], float tol, int depth)
{
    if (depth >= kMaxHitTestDepth)
        return distanceToSegment(point, curve[0], curve[3]) <= tol;
    if (!controlBounds(curve).contains(point, tol))
        return false;
    const float tolSq = tol * tol;
    if (squaredLength(point - curve[0]) <= tolSq || squaredLength(point - curve[3]) <= tolSq)
        return true;
    Point2 first[4];
    Point2 second[4];
    bezierSplitHalf(curve, first, second);
    return bezierHitTest(point, first, tol, depth + 1) || bezierHitTest(point, second, tol, depth + 1);
}

bool bezierBoxesOverlap(const Point2 a[4], const Point2 b[4])
{
    return halvesBounds(a).intersects(halvesBounds(b));
}

bool bezierIntersections(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                         QList<float> &params, float t0, float t1)
{
    if (!bezierBoxesOverlap(a, b))
        return false;
    return bezierIntersectStep(a, b, tol, points, params, t0, t1, 0);
}

bool bezierIntersectStep(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                         QList<float> &params, float tA0, float tA1, int depth)
{
    if (depth > kMaxIntersectDepth)
        return false;
    if (depth < 2) {
        bool same = true;
        for (int i = 0; i < 4 && same; ++i)
            same = squaredLength(a[i] - b[i]) < 1e-6f;
        // A curve is not intersected with itself.
        if (same)
            return false;
    }

    const float tolSq = tol * tol;
    if (bezierIsFlat(a[0], a[1], a[2], a[3], tolSq) && bezierIsFlat(b[0], b[1], b[2], b[3], tolSq)) {
        if (a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1])
            return false;
        Point2 P;
        if (!segmentIntersection(a[0], a[3], b[0], b[3], P))
            return false;
        const Point2 chord = a[3] - a[0];
        const float u = ((P.x - a[0].x) * chord.x + (P.y - a[0].y) * chord.y) / squaredLength(chord);
        const float t = u * (tA1 - tA0) + tA0;
        if (t > 1e-5f && t < 0.99999f) {
            points.append(P);
            params.append(t);
            return true;
        }
        return false;
    }

    const qsizetype entry = points.size();
    const float tMid = (tA0 + tA1) / 2.0f;
    if (depth < 2) {
        Point2 a1[4], a2[4], b1[4], b2[4];
        bezierSplitHalf(a, a1, a2);
        bezierSplitHalf(b, b1, b2);
        const struct { const Point2 *a; const Point2 *b; float t0; float t1; } pairs[] = {
            {a1, b1, tA0, tMid}, {a1, b2, tA0, tMid}, {a2, b1, tMid, tA1}, {a2, b2, tMid, tA1}};
        for (const auto &p : pairs) {
            if (bezierBoxesOverlap(p.a, p.b))
                bezierIntersectStep(p.a, p.b, tol, points, params, p.t0, p.t1, depth + 1);
        }
    } else if (squaredLength(a[3] - a[0]) < squaredLength(b[3] - b[0])) {
        Point2 b1[4], b2[4];
        bezierSplitHalf(b, b1, b2);
        if (bezierBoxesOverlap(a, b1))
            bezierIntersectStep(a, b1, tol, points, params, tA0, tA1, depth + 1);
        if (bezierBoxesOverlap(a, b2))
            bezierIntersectStep(a, b2, tol, points, params, tA0, tA1, depth + 1);
    } else {
        Point2 a1[4], a2[4];
        bezierSplitHalf(a, a1, a2);
        if (bezierBoxesOverlap(a1, b))
            bezierIntersectStep(a1, b, tol, points, params, tA0, tMid, depth + 1);
        if (bezierBoxesOverlap(a2, b))
            bezierIntersectStep(a2, b, tol, points, params, tMid, tA1, depth + 1);
    }
    return points.size() > entry;
}

void bezierSelfIntersections(const Point2 curve[4], float tol, QList<Point2> &points,
                             QList<float> &params)
{
    Point2 h1[4];
    Point2 h2[4];
    bezierSplitHalf(curve, h1, h2);
    QList<Point2> found;
    QList<float> foundParams;
    if (bezierBoxesOverlap(h1, h2))
        bezierIntersectStep(h1, h2, tol, found, foundParams, 0.0f, 0.5f, 0);
    if (bezierBoxesOverlap(h2, h1))
        bezierIntersectStep(h2, h1, tol, found, foundParams, 0.5f, 1.0f, 0);
    // The halves always meet at the shared midpoint; that is no crossing.
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (foundParams.at(i) != 0.5f) {
            points.append(found.at(i));
            params.append(foundParams.at(i));
        }
    }
}

void cubicRootsInUnitInterval(double a, double b, double c, double d, double roots[3])
{
    roots[0] = roots[1] = roots[2] = -1.0;
    const double scale = std::max({std::fabs(b), std::fabs(c), std::fabs(d)});
    // A vanishing cubic term (degree-elevated quadratics, evenly spaced
    // straight cubics, a segment parallel to the cubic coefficient) would
    // divide by zero or by noise; solve the quadratic or linear case then.
    if (std::fabs(a) <= kNegligibleCubic * scale)
        lowDegreeRoots(a, b, c, d, roots);
    else
        cardanoRoots(a, b, c, d, roots);

    for (int i = 0; i < 3; ++i) {
        if (!(roots[i] >= 0.0 && roots[i] <= 1.0))
            roots[i] = -1.0;
    }
    bool swapped = true;
    while (swapped) {
        swapped = false;
        if (roots[1] >= 0.0 && (roots[0] > roots[1] || roots[0] < 0.0)) {
            std::swap(roots[0], roots[1]);
            swapped = true;
        }
        if (roots[2] >= 0.0 && (roots[1] > roots[2] || roots[1] < 0.0)) {
            std::swap(roots[1], roots[2]);
            swapped = true;
        }
    }
}

bool intersectSegmentBezier(const Point2 &a, const Point2 &b, const Point2 curve[4],
                            QList<Point2> &points, QList<float> &params)
{
    const Point2 &p0 = curve[0];
    const Point2 &c1 = curve[1];
    const Point2 &c2 = curve[2];
    const Point2 &p3 = curve[3];

    for (const Point2 *end : {&a, &b}) {
        float t = 0.0f;
        const float d = bezierClosestPoint(*end, p0, c1, c2, p3, t);
        if (d < 0.0001f && t >= 0.0f && t <= 1.0f) {
            points.append(*end);
            params.append(t);
        }
    }
    const struct { const Point2 *p; float t; } curveEnds[] = {{&p0, 0.0f}, {&p3, 1.0f}};
    for (const auto &end : curveEnds) {
        float u = 0.0f;
        const float d = distanceToLineParam(*end.p, a, b, u);
        if (d < 0.0001f && u >= 0.0f && u <= 1.0f) {
            points.append(*end.p);
            params.append(end.t);
        }
    }

    const Point2 A = p3 - c2 * 3.0f + c1 * 3.0f - p0;
    const Point2 Bc = p0 * 3.0f - c1 * 6.0f + c2 * 3.0f;
    const Point2 C = c1 * 3.0f - p0 * 3.0f;
    const double dy = double(b.y) - double(a.y);
    const double dx = double(b.x) - double(a.x);
    double roots[3];
    cubicRootsInUnitInterval(dy * A.x - dx * A.y, dy * Bc.x - dx * Bc.y, dy * C.x - dx * C.y,
                             dy * (double(p0.x) - a.x) - dx * (double(p0.y) - a.y), roots);

    for (double root : roots) {
        if (root < 0.0 || root > 1.0)
            continue;
        const float r = float(root);
        const Point2 P = A * (r * r * r) + Bc * (r * r) + C * r + p0;
        if (std::fabs(a.x - b.x) > 0.0001f
            && (P.x < std::min(a.x, b.x) - 0.0004f || P.x > std::max(a.x, b.x) + 0.0004f))
            continue;
        if (std::fabs(a.y - b.y) > 0.0001f
            && (P.y < std::min(a.y, b.y) - 0.0004f || P.y > std::max(a.y, b.y) + 0.0004f))
            continue;
        if (distanceToSegment(P, a, b) < 0.0001f) {
            points.append(P);
            params.append(r);
        }
    }
    return !points.isEmpty();
}

bool segmentTouchesBezier(const Point2 &a, const Point2 &b, const Point2 curve[4],
                          QList<Point2> &points, QList<float> &params)
{
    intersectSegmentBezier(a, b, curve, points, params);
    for (const Point2 &p : points) {
        if (distanceToSegment(p, a, b) <= 1e-5f)
            return true;
    }
    return false;
}

bool bezierToArc(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                 QPointF &centre, double &radius)
{
    QPointF c;
    const QPointF n0 = p0 + QPointF(c1.y() - p0.y(), -(c1.x() - p0.x()));
    const QPointF n3 = p3 + QPointF(-(c2.y() - p3.y()), c2.x() - p3.x());
    if (!lineIntersectionD(p0, n0, p3, n3, c))
        return false;
    auto dist = [&c](const QPointF &p) {
        const double sq = squaredLengthD(p - c);
        return sq < 1e-21 ? 0.0 : std::sqrt(sq);
    };
    auto at = [&](double w0, double w1, double w2, double w3) {
        return p0 * w0 + c1 * w1 + c2 * w2 + p3 * w3;
    };
    const double r0 = dist(p0);
    const double r3 = dist(p3);
    const double tol = std::max(0.025, (r0 + r3) / 2.0 * 0.0001);
    const double d25 = dist(at(0.421875, 0.421875, 0.140625, 0.015625));
    const double d50 = dist(at(0.125, 0.375, 0.375, 0.125));
    const double d75 = dist(at(0.015625, 0.140625, 0.421875, 0.421875));
    if (std::fabs(r0 - r3) > 0.025 || std::fabs(d25 - r0) > 5.0 * tol
        || std::fabs(d50 - r0) > tol || std::fabs(d75 - r0) > 5.0 * tol)
        return false;
    centre = c;
    radius = r0;
    return true;
}

bool bezierToArcF(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  Point2 &centre, float &radius)
{
    Point2 c;
    const Point2 n0 = p0 + Point2(c1.y - p0.y, -(c1.x - p0.x));
    const Point2 n3 = p3 + Point2(-(c2.y - p3.y), c2.x - p3.x);
    if (!lineIntersection(p0, n0, p3, n3, c))
        return false;
    qDebug() << c.x << c.y << p0.x << p0.y << p3.x << p3.y;
    auto at = [&](float w0, float w1, float w2, float w3) {
        return p0 * w0 + c1 * w1 + c2 * w2 + p3 * w3;
    };
    const float r0 = (p0 - c).length();
    const float r3 = (p3 - c).length();
    const float tol = std::max(0.025f, (r0 + r3) / 2.0f * 0.0001f);
    const float d25 = (at(0.421875f, 0.421875f, 0.140625f, 0.015625f) - c).length();
    const float d50 = (at(0.125f, 0.375f, 0.375f, 0.125f) - c).length();
    const float d75 = (at(0.015625f, 0.140625f, 0.421875f, 0.421875f) - c).length();
    qDebug() << r0 << r3 << d25 << d50 << d75;
    if (std::fabs(r0 - r3) > 0.025f || std::fabs(d25 - r0) > 5.0f * tol
        || std::fabs(d50 - r0) > tol || std::fabs(d75 - r0) > 5.0f * tol)
        return false;
    centre = c;
    radius = r0;
    return true;
}

int arcToBeziers(const Point2 &centre, float radius, float startAngle, float endAngle,
                 QList<Point2> &list)
{
    const float sweep = std::min(std::fabs(endAngle - startAngle), kTwoPi);
    const float dir = endAngle > startAngle ? 1.0f : -1.0f;
    int n = 0;
    for (float rest = sweep; rest > kArcRest; rest -= kHalfPi)
        ++n;
    if (n > 0) {
        // The small excess keeps the last step from leaving a sliver.
        const float piece = float(double(sweep) / n + 1e-10);
        float a = startAngle;
        for (float rest = sweep; rest > kArcRest; rest -= piece) {
            const float b = a + dir * std::min(rest, piece);
            arcPieceToBezier(centre, radius, a, b, list);
            a = b;
        }
    }
    return int(list.size() / 4);
}

void arcPieceToBezier(const Point2 &centre, float r, float a1, float a2, QList<Point2> &list)
{
    const float h = (a2 - a1) / 2.0f;
    const float cosH = std::cos(h);
    const float sinH = std::sin(h);
    const float k = (1.0f - cosH) * 1.3333334f / sinH;
    // Control points in the frame turned to the piece's middle angle.
    const float cx = r * cosH + k * r * sinH;
    const float cy = k * r * cosH - r * sinH;
    const float turn = a1 + h;
    const float cosT = std::cos(turn);
    const float sinT = std::sin(turn);
    auto back = [&](float x, float y) {
        return Point2(centre.x + x * cosT - y * sinT, centre.y + x * sinT + y * cosT);
    };
    list.append(Point2(centre.x + r * std::cos(a1), centre.y + r * std::sin(a1)));
    list.append(back(cx, cy));
    list.append(back(cx, -cy));
    list.append(Point2(centre.x + r * std::cos(a2), centre.y + r * std::sin(a2)));
}
