// The path cursor's steps along lines by chord and along curves by stepped
// length, with tangents that stay defined at degenerate curve ends.

#include "model/shapes/pathwalker.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this a remaining distance counts as covered.
constexpr float kDone = 1e-9f;

float dist(const Point2 &a, const Point2 &b)
{
    return (b - a).length();
}

float distSq(const Point2 &a, const Point2 &b)
{
    const Point2 d = b - a;
    return d.x * d.x + d.y * d.y;
}

// The parameter step at which the first piece of the curve is straight to
// within 0.001; the halving bound keeps a degenerate curve from looping on.
float curveStep(const Point2 c[4])
{
    // The point at h is measured against the line from the curve's start to the point at 2h. A
    // curve too bent for 1/3 is tried at 1/6, then 1/12 and so on.
    float h = 1.0f / 3.0f;
    for (int halvings = 0; halvings < 30; ++halvings) {
        const Point2 q1 = bezierPoint(c[0], c[1], c[2], c[3], h);
        const Point2 q2 = bezierPoint(c[0], c[1], c[2], c[3], 2.0f * h);
        // A point at 2h that falls back on the start gives no line to measure against, so the step
        // stays as it is. The negated comparison also ends the halving when the distance is NaN.
        if (q2 == c[0] || !(distanceToLine(q1, c[0], q2) >= 0.001f))
            break;
        h *= 0.5f;
    }
    return h;
}

// A direction that does not vanish where the last control point sits on the end.
Point2 curveTangent(const Point2 c[4], float t)
{
    // The derivative at t = 1 is three times c[3] - c[2], which shrinks to zero as the two points
    // meet. When they are less than 0.1 apart (0.01 squared), the direction is read just before
    // the end instead.
    if (t > 0.98f && distSq(c[2], c[3]) < 0.01f)
        t = 0.98f;
    return bezierDerivative(c[0], c[1], c[2], c[3], t);
}

} // namespace

double bezierArcLength(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3)
{
    const Point2 c[4] = {p0, c1, c2, p3};
    const float h = curveStep(c);
    double total = 0.0;
    float t = 0.0f;
    Point2 prev = p0;
    while (t < 1.0f) {
        // Cutting the step at 1 makes the last chord end on p3; a full step could run past it and
        // add length the curve does not have.
        const float next = std::min(t + h, 1.0f);
        const Point2 q = bezierPoint(p0, c1, c2, p3, next);
        total += double(dist(prev, q));
        prev = q;
        t = next;
    }
    return total;
}

// A null shape leaves path null, which primCount reports as zero primitives, so the walking
// methods stop at their range checks before they touch path.
void PathWalker::setShape(Shape *shape)
{
    path = shape ? shape->toPath() : nullptr;
    walked = 0.0f;
    segmentPos = 0.0f;
    t = 0.0f;
    index = 0;
    jumped = true;
}

int PathWalker::primCount() const
{
    return path ? int(path->prims.size()) : 0;
}

// Callers check i against primCount first. The start vertex holds the outgoing control and the end
// vertex the incoming one. A line gets its controls placed on its ends, so all of c is filled
// either way.
bool PathWalker::curvePoints(int i, Point2 c[4]) const
{
    const Prim &p = path->prims.at(i);
    const Vert &s = path->verts.at(p.start);
    const Vert &e = path->verts.at(p.end);
    const Matrix2 &m = path->transform;
    c[0] = m.map(Point2(s.x, s.y));
    c[3] = m.map(Point2(e.x, e.y));
    if (p.type != Prim::Cubic) {
        c[1] = c[0];
        c[2] = c[3];
        return false;
    }
    c[1] = m.map(Point2(s.c0x, s.c0y));
    c[2] = m.map(Point2(e.c1x, e.c1y));
    return true;
}

// Two separate vertices at the same spot still count as joined, but only when their untransformed
// coordinates are exactly equal.
bool PathWalker::startsWhereLastEnded(int i, int previous) const
{
    const int start = path->prims.at(i).start;
    const int end = path->prims.at(previous).end;
    if (start == end)
        return true;
    const Vert &a = path->verts.at(start);
    const Vert &b = path->verts.at(end);
    return a.x == b.x && a.y == b.y;
}

void PathWalker::position(Point2 &out) const
{
    if (index < 0 || index >= primCount())
        return;
    Point2 c[4];
    // On a curve t is the Bezier parameter, on a line the fraction of its length, so equal values
    // of t do not mean equal distances.
    if (curvePoints(index, c))
        out = bezierPoint(c[0], c[1], c[2], c[3], t);
    else
        out = Point2::lerp(c[0], c[3], t);
}

Point2 PathWalker::position() const
{
    Point2 p;
    position(p);
    return p;
}

void PathWalker::positionAndTangent(Point2 &point, Point2 &direction) const
{
    if (index < 0 || index >= primCount())
        return;
    Point2 c[4];
    if (curvePoints(index, c)) {
        point = bezierPoint(c[0], c[1], c[2], c[3], t);
        direction = curveTangent(c, t);
    } else {
        point = Point2::lerp(c[0], c[3], t);
        // The direction is the whole vector from start to end, not a unit vector; a line of no
        // length gives a zero direction.
        direction = c[3] - c[0];
    }
}

// Reads the last primitive whatever the cursor's place, and leaves the cursor where it is.
void PathWalker::endPositionAndTangent(Point2 &point, Point2 &direction) const
{
    const int n = primCount();
    if (n == 0)
        return;
    Point2 c[4];
    if (curvePoints(n - 1, c))
        direction = curveTangent(c, 1.0f);
    else
        direction = c[3] - c[0];
    point = c[3];
}

bool PathWalker::advanceByChord(float d, bool allowNegative)
{
    if (!allowNegative && d < 0.0f)
        return false;
    if (d == 0.0f)
        return true;
    jumped = false;
    // A negative distance that was allowed ends here too: it reports success without moving the
    // cursor.
    if (!(d > kDone))
        return true;
    const int n = primCount();
    bool result = true;
    while (index >= 0 && index < n) {
        const Prim &p = path->prims.at(index);
        const float L = dist(path->vertexPoint(p.start), path->vertexPoint(p.end));
        // With L = 10 and segmentPos = 4, d = 3 stops at 7 with t = 0.7. d = 8 uses up the
        // remaining 6 and carries 2 into the next primitive. d = 6 lands exactly on the end and so
        // moves on to the next start.
        if (L > segmentPos + d) {
            segmentPos += d;
            walked += d;
            t = segmentPos / L;
            return result;
        }
        walked += L - segmentPos;
        d -= L - segmentPos;
        segmentPos = 0.0f;
        t = 0.0f;
        const int previous = index;
        ++index;
        if (index >= n) {
            result = false;
            // Without wrap the cursor is held at the end of the last primitive, so position still
            // gives the path's end and a further call stays there. With wrap the walk goes on from
            // the first primitive, but the result remains false.
            if (!wrap) {
                index = n - 1;
                segmentPos = L;
                t = 1.0f;
                return false;
            }
            index = 0;
        }
        // Wrapping is tested as well: from the last primitive to the first, a closed outline shows
        // no jump, while an open one does.
        if (!startsWhereLastEnded(index, previous))
            jumped = true;
        if (!(d > kDone))
            return result;
    }
    return false;
}

float PathWalker::advanceOnCurve(const Point2 c[4], float d)
{
    if (!(d > 0.0f))
        return 0.0f;
    const float h = curveStep(c);
    float covered = 0.0f;
    Point2 from = bezierPoint(c[0], c[1], c[2], c[3], t);
    while (t < 1.0f) {
        const float next = std::min(t + h, 1.0f);
        const Point2 to = bezierPoint(c[0], c[1], c[2], c[3], next);
        const float chord = dist(from, to);
        // covered stays below d throughout, so the branch that falls through has a chord greater
        // than zero and the division below is defined.
        if (covered + chord < d) {
            covered += chord;
            t = next;
            from = to;
            continue;
        }
        // Places t within the step in proportion to the chord. With steps of 1/3, chords of 4 and
        // 4 and d = 6, the second step needs 2 of its 4, giving t = 1/3 + 1/3 * 2/4 = 1/2.
        t = t + (next - t) * (d - covered) / chord;
        return d;
    }
    return covered;
}

bool PathWalker::advance(float d, bool allowNegative)
{
    if (!allowNegative && d < 0.0f)
        return false;
    const int n = primCount();
    // A zero distance moves the cursor past primitives without extent to the first one that has
    // some, where a direction can be found. If none is left, it rewinds to the first and returns
    // false.
    if (d == 0.0f) {
        for (; index >= 0 && index < n; ++index) {
            Point2 c[4];
            // The control arms count too, so a loop that starts and ends on the same point is not
            // taken for empty.
            const float size = curvePoints(index, c)
                                   ? dist(c[0], c[3]) + dist(c[0], c[1]) + dist(c[2], c[3])
                                   : dist(c[0], c[3]);
            if (size != 0.0f)
                return true;
            t = 0.0f;
            segmentPos = 0.0f;
        }
        index = 0;
        return false;
    }
    if (!(d > kDone))
        return true;
    while (index >= 0 && index < n) {
        Point2 c[4];
        bool moveOn = false;
        if (curvePoints(index, c)) {
            d -= advanceOnCurve(c, d);
            // Reaching t = 1 means the curve is used up, even when the distance ran out exactly
            // there; the cursor then goes to the start of the next primitive.
            if (t >= 1.0f) {
                t = 0.0f;
                moveOn = true;
            } else if (!(d > kDone)) {
                return true;
            }
        } else {
            const float L = dist(c[0], c[3]);
            if (L > segmentPos + d) {
                segmentPos += d;
                walked += d;
                t = segmentPos / L;
                return true;
            }
            walked += L - segmentPos;
            d -= L - segmentPos;
            segmentPos = 0.0f;
            t = 0.0f;
            moveOn = true;
        }
        if (moveOn) {
            ++index;
            // Unlike advanceByChord, passing the end without wrap puts the cursor back on the
            // first primitive; endPositionAndTangent still gives the end. Landing exactly on the
            // end counts as passing it. With wrap the walk continues and can return true.
            if (index >= n) {
                index = 0;
                if (!wrap)
                    return false;
            }
        }
        if (!(d > kDone))
            return true;
    }
    return false;
}

bool PathWalker::nextPrimitive()
{
    const int n = primCount();
    if (n == 0)
        return false;
    // Only the part not yet walked is added, so this has to come before segmentPos and index
    // change.
    walked += currentLength() - segmentPos;
    segmentPos = 0.0f;
    t = 0.0f;
    const int previous = index;
    ++index;
    bool result = true;
    // The step back to the first primitive happens whatever wrap says; the result alone tells the
    // caller about it.
    if (index >= n) {
        index = 0;
        result = false;
    }
    if (previous >= 0 && previous < n && !startsWhereLastEnded(index, previous))
        jumped = true;
    return result;
}

float PathWalker::currentLength() const
{
    if (index < 0 || index >= primCount())
        return 0.0f;
    Point2 c[4];
    if (curvePoints(index, c))
        return float(bezierArcLength(c[0], c[1], c[2], c[3]));
    return dist(c[0], c[3]);
}
