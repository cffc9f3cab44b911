// Lead-in and lead-out moves added to a world path, straight or arc-shaped,
// turned away from the inside of the contour.

#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"

#include <cmath>

namespace {

// Builds extra Line primitives at one or both ends of a path, so that a cut can run in before the
// contour and run out after it. Both leads begin with the chord of the end primitive, turn it by
// the same signed angle, and land on the same side of the path. An arc lead goes through
// arcToBeziers and flattenArc and becomes a chain of short lines. New points are stored with the
// coordinates globalTransform() gives, so they line up with the old vertices only where that
// transform is the identity.
constexpr float kDegToRad = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
// Below this many degrees an arc lead is drawn straight.
constexpr float kMinArcAngle = 0.1f;

// Leads are made of Line primitives only, so both control pairs just get the same fixed value.
Vert leadVert(const Point2 &p)
{
    Vert v;
    v.x = p.x;
    v.y = p.y;
    v.c0x = v.c1x = 1.0f;
    v.c0y = v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

// The arc's pieces, flattened into one polyline from its first point to its last.
QList<Point2> flattenArc(const QList<Point2> &pieces)
{
    QList<Point2> out;
    const float tol = outputTolerance();
    QList<Point2> flat;
    // Each cubic takes four points of its own, so k steps by four and an incomplete group at the
    // end is ignored.
    for (qsizetype k = 0; k + 3 < pieces.size(); k += 4) {
        flat.clear();
        flattenBezier(pieces.at(k), pieces.at(k + 1), pieces.at(k + 2), pieces.at(k + 3), tol,
                      flat);
        // A piece starts where the one before it ended; dropping that repeat avoids zero-length
        // lines. Three pieces of 5 points give 5 + 4 + 4 = 13.
        if (!out.isEmpty())
            flat.removeFirst();
        out.append(flat);
    }
    return out;
}

} // namespace

void PathShape::addLeadInOut(bool leadIn, bool leadOut, float length, float angle, int style)
{
    if ((!leadIn && !leadOut) || prims.isEmpty())
        return;
    const Matrix2 world = globalTransform();
    auto at = [&](int v) { return world.map(vertexPoint(v)); };

    // Leads turn away from the inside of the contour either way round.
    const bool straight = style == 0 || std::fabs(angle) < kMinArcAngle;
    // The area has to be read before a lead is added, because leads would change it. A path with a
    // single primitive reports 0 and so takes the negated angle.
    if (signedArea(nullptr) >= 0.0f)
        angle = -angle;
    const float a = angle * kDegToRad;

    if (leadIn && (style == 0 || style == 1)) {
        const int startV = prims.first().start;
        const Point2 p0 = at(startV);
        // The direction comes from the primitive's two end points, also for a curve. With a = 0
        // the lead-in extends this chord straight backwards: for u = (1, 0), theta is pi and q
        // lies length to the left of p0.
        const Point2 u = (at(prims.first().end) - p0).normalized();
        const float theta = std::atan2(u.y, -u.x);
        QList<Prim> chain;
        if (straight) {
            const Point2 q(p0.x + length * std::cos(theta + a),
                           p0.y - length * std::sin(theta + a));
            verts.append(leadVert(q));
            chain.append(Prim(Prim::Line, int(verts.size()) - 1, startV));
        } else {
            QList<Point2> pieces;
            // An arc sweeping a radians with radius length / a is length long: 10 at 90 degrees
            // gives a radius of about 6.37. A negative a makes the radius negative too. The
            // kMinArcAngle test keeps the divisor away from zero.
            if (arcToBeziers(Point2(0.0f, 0.0f), length / a, kHalfPi - theta - a,
                             kHalfPi - theta, pieces) > 0) {
                // The arc was built around the origin, so it is moved to make its last point meet
                // the path's start.
                const Point2 shift = p0 - pieces.last();
                for (Point2 &p : pieces)
                    p += shift;
                pieces.last() = p0;
                const QList<Point2> flat = flattenArc(pieces);
                int prev = -1;
                // The last flattened point is left out, since the existing start vertex takes its
                // place and keeps the lead connected by index.
                for (qsizetype k = 0; k + 1 < flat.size(); ++k) {
                    verts.append(leadVert(flat.at(k)));
                    const int v = int(verts.size()) - 1;
                    if (prev >= 0)
                        chain.append(Prim(Prim::Line, prev, v));
                    prev = v;
                }
                if (prev >= 0)
                    chain.append(Prim(Prim::Line, prev, startV));
            }
        }
        // The chain goes in front of the old primitives. prims.last() is therefore still the
        // contour's own last primitive when the lead-out is built.
        QList<Prim> all = chain;
        all.append(prims);
        prims = PrimList(all);
    }

    if (leadOut && (style == 0 || style == 1)) {
        const int endV = prims.last().end;
        const Point2 pe = at(endV);
        const Point2 u = (at(prims.last().start) - pe).normalized();
        const float theta = std::atan2(u.y, -u.x);
        if (straight) {
            // Here u points backwards from the end, so the lead carries on forwards. The angle is
            // subtracted where the lead-in adds it, which puts both leads on the same side.
            const Point2 q(pe.x + length * std::cos(theta - a),
                           pe.y - length * std::sin(theta - a));
            verts.append(leadVert(q));
            prims.append(Prim(Prim::Line, endV, int(verts.size()) - 1));
        } else {
            QList<Point2> pieces;
            if (arcToBeziers(Point2(0.0f, 0.0f), length / a, -theta - kHalfPi,
                             a - theta - kHalfPi, pieces) > 0) {
                const Point2 shift = pe - pieces.first();
                for (Point2 &p : pieces)
                    p += shift;
                pieces.first() = pe;
                const QList<Point2> flat = flattenArc(pieces);
                int prev = endV;
                // Point 0 is the existing end vertex, so only the points after it become new
                // vertices.
                for (qsizetype k = 1; k < flat.size(); ++k) {
                    verts.append(leadVert(flat.at(k)));
                    const int v = int(verts.size()) - 1;
                    prims.append(Prim(Prim::Line, prev, v));
                    prev = v;
                }
            }
        }
    }
    invalidate();
}
