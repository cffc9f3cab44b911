// The crossing rule and band-limited segment gathering behind point-in-path
// tests, shared by PathShape's containment, measurement and cutting files.

#include "model/shapes/pathcrossing.h"

#include "app/core/bezier.h"

#include <algorithm>
#include <cmath>

// Tells whether a point is inside a path by counting how often a ray from it towards +x meets the
// path's segments. collectSegments maps the primitives through primPoints and keeps straight
// pieces near a band of heights; oddCrossings then runs crossingRule over them. Vertex indices
// must be in range, as they are not checked here.
Crossing crossingRule(const Point2 &p, const Point2 &a, const Point2 &b)
{
    if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y))
        return Crossing::None;
    if (p.x > a.x && p.x > b.x)
        return Crossing::None;
    if (a.y == b.y) {
        // Horizontal edges never cross the ray, they can only carry the point.
        if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x))
            return Crossing::OnEdge;
        return Crossing::None;
    }
    if ((a.y == p.y && b.y > p.y) || (b.y == p.y && a.y > p.y))
        return Crossing::None;
    if (a.x > p.x && b.x > p.x)
        return Crossing::Crosses;
    // a.y and b.y differ by now, so the divisor is not zero. On the segment (0, 0) to (4, 4), the
    // point (1, 2) gets xi 2 and crosses, while (2, 2) is on the edge.
    const double xi = double(a.x)
                      + (double(p.y) - a.y) / (double(b.y) - a.y) * (double(b.x) - a.x);
    if (std::fabs(xi - p.x) < 1e-7)
        return Crossing::OnEdge;
    return p.x <= xi ? Crossing::Crosses : Crossing::None;
}

void primPoints(const QList<Vert> &verts, const Prim &p, const PointMapper &m, Point2 out[4])
{
    const Vert &s = verts.at(p.start);
    const Vert &e = verts.at(p.end);
    out[0] = m(s.x, s.y);
    out[3] = m(e.x, e.y);
    if (p.type == Prim::Cubic) {
        out[1] = m(s.c0x, s.c0y);
        out[2] = m(e.c1x, e.c1y);
    } else {
        out[1] = out[0];
        out[2] = out[3];
    }
}

Rect2 pointsBox(const Point2 *pts, int n)
{
    Rect2 r(pts[0]);
    for (int i = 1; i < n; ++i)
        r.include(pts[i]);
    return r;
}

void collectSegments(const QList<Vert> &verts, const QList<Prim> &prims, const PointMapper &m,
                     float yLo, float yHi, float tol, std::vector<Segment> &out)
{
    QList<Point2> flat;
    for (const Prim &p : prims) {
        Point2 pts[4];
        primPoints(verts, p, m, pts);
        if (p.type != Prim::Cubic) {
            if (std::max(pts[0].y, pts[3].y) >= yLo && std::min(pts[0].y, pts[3].y) <= yHi)
                out.push_back({pts[0], pts[3]});
            continue;
        }
        const float lo = std::min({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        const float hi = std::max({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        // A cubic stays within the hull of its control points, so this test cannot lose a needed
        // curve. One that passes adds its pieces whole; crossingRule drops those at other heights.
        if (hi < yLo || lo > yHi)
            continue;
        flat.clear();
        flattenBezier(pts[0], pts[1], pts[2], pts[3], tol, flat);
        for (qsizetype i = 1; i < flat.size(); ++i)
            out.push_back({flat.at(i - 1), flat.at(i)});
    }
}

bool oddCrossings(const Point2 &p, const std::vector<Segment> &segs, bool &onEdge)
{
    int crossings = 0;
    onEdge = false;
    for (const Segment &s : segs) {
        switch (crossingRule(p, s.a, s.b)) {
        case Crossing::Crosses:
            ++crossings;
            break;
        // An edge hit leaves the count alone, so callers have to look at onEdge as well as the
        // parity.
        case Crossing::OnEdge:
            onEdge = true;
            break;
        case Crossing::None:
            break;
        }
    }
    return (crossings & 1) != 0;
}
