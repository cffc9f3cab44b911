// The line and segment maths, and Rect2's segment test, which lives here
// beside the crossing code it is made of rather than with the rectangle.

#include "app/core/linemath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Computes distances, crossings, docking gaps and circle fits from cross and dot products. The
// functions build on each other: the line distance feeds the segment distance, which feeds the
// chord deviation; the circle fit uses the line crossing; and the vertical variants swap the axes
// and reuse the horizontal ones. Results come back through reference parameters, some of which
// stay unwritten on failure.
constexpr float kLargest = std::numeric_limits<float>::max();
// Returned by fitCircle for points that are no arc; 1e23 held as a float.
constexpr float kNoArc = 1e23f;

inline float dot(const Point2 &u, const Point2 &v)
{
    return u.x * v.x + u.y * v.y;
}

// The cross product is twice the area of triangle p-a-b, so dividing by the base length gives the
// height. For p (0,3), a (0,0), b (4,0) it is -12, and 12 / 16 * 4 = 3. The caller passes the
// squared length because it may already have it.
inline float lineDistance(const Point2 &p, const Point2 &a, const Point2 &b, float len2)
{
    const float cross = (a.y - p.y) * (b.x - a.x) - (a.x - p.x) * (b.y - a.y);
    return std::fabs(cross) / len2 * std::sqrt(len2);
}

inline float squaredLength(const Point2 &p)
{
    return p.x * p.x + p.y * p.y;
}

} // namespace

float distanceToLine(const Point2 &p, const Point2 &a, const Point2 &b)
{
    return lineDistance(p, a, b, squaredLength(b - a));
}

float distanceToLineParam(const Point2 &p, const Point2 &a, const Point2 &b, float &t)
{
    const float len2 = squaredLength(b - a);
    // Projects p onto the line: 0 at a, 1 at b, and not clamped, so values outside that range mean
    // the foot lies beyond an end.
    t = dot(p - a, b - a) / len2;
    return lineDistance(p, a, b, len2);
}

double distanceToLineD(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    const double cross = (a.y() - p.y()) * ab.x() - (a.x() - p.x()) * ab.y();
    // The root is taken in single precision, as the float version does.
    return std::fabs(cross) / len2 * double(std::sqrt(float(len2)));
}

double distanceToLineParamD(const QPointF &p, const QPointF &a, const QPointF &b, double &t)
{
    const QPointF ab = b - a;
    const QPointF ap = p - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    t = (ap.x() * ab.x() + ap.y() * ab.y()) / len2;
    const double cross = (a.y() - p.y()) * ab.x() - (a.x() - p.x()) * ab.y();
    // Stays in double throughout, so its last digits can differ from those of distanceToLineD.
    return std::fabs(cross) / len2 * std::sqrt(len2);
}

float distanceToSegment(const Point2 &p, const Point2 &a, const Point2 &b)
{
    float t = 0.0f;
    const float d = distanceToLineParam(p, a, b, t);
    // Beyond an end the nearest point is that end, not the foot. With a (0,0), b (4,0) and p
    // (7,4), t is 1.75 and the result is 5, the distance to b, though the line is only 4 away.
    if (t < 0.0f)
        return (p - a).length();
    if (t > 1.0f)
        return (p - b).length();
    return d;
}

float maxDeviationFromChord(const QList<Point2> &points)
{
    const qsizetype n = points.size();
    if (n < 3)
        return 0.0f;
    const Point2 &first = points.first();
    const Point2 &last = points.last();
    float worst = 0.0f;
    // Measured against the segment, not the infinite line, so a point that overshoots the chord's
    // ends counts with its full distance.
    for (qsizetype i = 1; i < n - 1; ++i)
        worst = std::max(worst, distanceToSegment(points.at(i), first, last));
    return worst;
}

bool lineIntersection(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                      Point2 &point)
{
    // Zero only for parallel directions. The lines (0,0)-(2,2) and (0,2)-(2,0) give det -8, A 0
    // and B -4, hence the crossing (1,1). Nearly parallel lines pass the test and may cross very
    // far away.
    const float det = (p0.x - p1.x) * (p2.y - p3.y) - (p0.y - p1.y) * (p2.x - p3.x);
    if (det == 0.0f)
        return false;
    const float A = p0.x * p1.y - p0.y * p1.x;
    const float B = p2.x * p3.y - p3.x * p2.y;
    point.x = (A * (p2.x - p3.x) - (p0.x - p1.x) * B) / det;
    point.y = (A * (p2.y - p3.y) - (p0.y - p1.y) * B) / det;
    return true;
}

bool lineIntersectionD(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                       QPointF &point)
{
    const double det = (p0.x() - p1.x()) * (p2.y() - p3.y()) - (p0.y() - p1.y()) * (p2.x() - p3.x());
    if (det == 0.0)
        return false;
    const double A = p0.x() * p1.y() - p0.y() * p1.x();
    const double B = p2.x() * p3.y() - p3.x() * p2.y();
    point.setX((A * (p2.x() - p3.x()) - (p0.x() - p1.x()) * B) / det);
    point.setY((A * (p2.y() - p3.y()) - (p0.y() - p1.y()) * B) / det);
    return true;
}

bool segmentIntersectionParams(const Point2 &a0, const Point2 &a1, const Point2 &b0,
                               const Point2 &b1, Point2 &point, float &s, float &t)
{
    // Parallel segments return here with point, s and t all untouched.
    const float det = (b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y);
    if (det == 0.0f)
        return false;
    s = ((b0.x - a0.x) * (b1.y - b0.y) - (b0.y - a0.y) * (b1.x - b0.x)) / det;
    t = ((b0.x - a0.x) * (a1.y - a0.y) - (b0.y - a0.y) * (a1.x - a0.x)) / det;
    // The point is written only once both parameters lie in 0 to 1; the same two diagonals give s
    // = t = 0.5.
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f)
        return false;
    point = a0 + (a1 - a0) * s;
    return true;
}

bool segmentIntersection(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1,
                         Point2 &point)
{
    float s = 0.0f;
    float t = 0.0f;
    return segmentIntersectionParams(a0, a1, b0, b1, point, s, t);
}

bool segmentXAtY(const Point2 &p, const Point2 &q, float &x, float y)
{
    // Ordering by y lets the span test below work whichever way the segment was drawn.
    const Point2 &lo = p.y <= q.y ? p : q;
    const Point2 &hi = p.y <= q.y ? q : p;
    if (lo.y == hi.y)
        return false;
    // Extrapolates when y is outside the span, so x is then a point on the extended line and the
    // result is false.
    x = lo.x + (y - lo.y) * (hi.x - lo.x) / (hi.y - lo.y);
    return y >= lo.y && y <= hi.y;
}

bool segmentYAtX(const Point2 &p, const Point2 &q, float &y, float x)
{
    // Exchanging x and y in both points turns the question into the one segmentXAtY answers.
    return segmentXAtY({p.y, p.x}, {q.y, q.x}, y, x);
}

bool segmentGapX(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1, float &gap)
{
    const Point2 &aLo = a0.y > a1.y ? a1 : a0;
    const Point2 &aHi = a0.y > a1.y ? a0 : a1;
    const Point2 &bLo = b0.y > b1.y ? b1 : b0;
    const Point2 &bHi = b0.y > b1.y ? b0 : b1;

    // Doubles as the mark for "nothing measured yet", tested again at the end.
    gap = kLargest;
    float lowest = kLargest;
    float highest = -kLargest;
    auto consider = [&](float y, float d) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        if (std::fabs(d) < std::fabs(gap))
            gap = d;
    };

    // Ends of b measured against a, then ends of a against b.
    for (const Point2 *p : {&bLo, &bHi}) {
        // Both loops subtract b's x from a's, which keeps the sign meaning the same. For a
        // vertical a at x 5 from y 0 to 10 and a vertical b at x 2 from 4 to 6, both ends of b
        // give 3, and a's own ends fall outside b's span.
        float xa = 0.0f;
        if (segmentXAtY(aLo, aHi, xa, p->y))
            consider(p->y, xa - p->x);
    }
    for (const Point2 *p : {&aLo, &aHi}) {
        float xb = 0.0f;
        if (segmentXAtY(bLo, bHi, xb, p->y))
            consider(p->y, p->x - xb);
    }

    // Gaps under a hundredth, of either sign, count as touching.
    if (std::fabs(gap) < 0.01f)
        gap = 0.0f;
    // With no measurement the difference is hugely negative and the call fails; segments that
    // share just one height give 0 and pass.
    return highest - lowest >= 0.0f && gap < kLargest;
}

bool segmentGapY(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1, float &gap)
{
    auto swapped = [](const Point2 &p) { return Point2(p.y, p.x); };
    // With the axes swapped, "right of" becomes "above", so the sign needs no correction.
    return segmentGapX(swapped(a0), swapped(a1), swapped(b0), swapped(b1), gap);
}

bool Rect2::intersectsSegment(const Point2 &a, const Point2 &b, const Rect2 &r)
{
    const float rTop = r.top();
    const float rRight = r.right();
    // Wholly above, below, right or left of the rectangle.
    if (r.y > a.y && r.y > b.y && rTop > a.y && rTop > b.y)
        return false;
    if (a.y > rTop && b.y > rTop && a.y > r.y && b.y > r.y)
        return false;
    if (r.x > a.x && r.x > b.x && rRight > a.x && rRight > b.x)
        return false;
    if (a.x > rRight && b.x > rRight && a.x > r.x && b.x > r.x)
        return false;

    const float dy = b.y - a.y;
    const float dx = b.x - a.x;
    // From here the endless line through a and b is tested against the edges. That is enough
    // because the tests above have already ruled out segments lying wholly to one side. A segment
    // entirely inside also counts, since its line must leave through an edge. Almost level lines
    // skip this division and are left to the left and right edges.
    if (std::fabs(dy) > 1e-5) {
        for (float edgeY : {r.y, rTop}) {
            const float x = a.x + (edgeY - a.y) * dx / dy;
            if (x >= r.x && x <= rRight)
                return true;
        }
    }
    if (std::fabs(dx) > 1e-5) {
        for (float edgeX : {r.x, rRight}) {
            const float y = a.y + (edgeX - a.x) * dy / dx;
            if (y >= r.y && y <= rTop)
                return true;
        }
    }
    return false;
}

// The perpendicular bisectors of the chords first-middle and middle-last meet at the centre, and
// the radius is the mean distance to it. Points (1,0), (0,1), (-1,0) give centre (0,0) and radius
// 1.
void fitCircle(const QList<Point2> &points, Point2 &centre, float &radius, float &maxError)
{
    const qsizetype n = points.size();
    if (n == 0) {
        centre = Point2();
        radius = 0.0f;
        maxError = 0.0f;
        return;
    }
    const Point2 &p0 = points.first();
    const Point2 &pm = points.at(n / 2);
    const Point2 &pn = points.last();

    Point2 c;
    float r = 0.0f;
    float err = 0.0f;
    const Point2 chord1 = pm - p0;
    const Point2 chord2 = pn - pm;
    const Point2 mid1 = (p0 + pm) * 0.5f;
    const Point2 mid2 = (pm + pn) * 0.5f;
    // One or two points, or parallel bisectors, find no crossing and leave centre, radius and
    // error at zero, so an error of 0 alone does not prove a circle was found.
    if (lineIntersection(mid1, mid1 + Point2(chord1.y, -chord1.x), mid2,
                         mid2 + Point2(chord2.y, -chord2.x), c)) {
        for (const Point2 &p : points)
            r += (p - c).length();
        r /= float(n);
        for (qsizetype i = 0; i < n; ++i) {
            err = std::max(err, std::fabs((points.at(i) - c).length() - r));
            if (i > 0) {
                // Midpoints between neighbours are checked too, so sparsely placed points are not
                // taken for a good fit: in the half circle above they lie 0.707 from the centre,
                // making the error 0.293.
                const Point2 mid = (points.at(i - 1) + points.at(i)) * 0.5f;
                err = std::max(err, std::fabs((mid - c).length() - r));
            }
        }
        // Keeps a huge computed error from being mistaken for the no-arc mark.
        if (err >= kNoArc) {
            c = Point2();
            r = 0.0f;
            err = 0.0f;
        }
    }

    // All turns must go one way round the centre, or the points are no arc.
    bool firstNegative = false;
    for (qsizetype i = 1; i < n; ++i) {
        const Point2 &prev = points.at(i - 1);
        const Point2 &cur = points.at(i);
        // The sign tells which way the step from prev to cur turns around the centre; zero is
        // grouped with the positive turns.
        const float cross = (prev.x - c.x) * (cur.y - prev.y) - (cur.x - prev.x) * (prev.y - c.y);
        const bool negative = cross < 0.0f;
        if (i == 1) {
            firstNegative = negative;
        } else if (negative != firstNegative) {
            // Only maxError is written on this way out; centre and radius keep whatever the caller
            // had in them.
            maxError = kNoArc;
            return;
        }
    }
    centre = c;
    radius = r;
    maxError = err;
}
