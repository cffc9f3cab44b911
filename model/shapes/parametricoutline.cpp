// The outline math of rectangles, ellipses, polygons and stars, and the frame
// that fills each shape's generated path from it.

#include "model/shapes/parametricoutline.h"

#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// Computes closed rings of vertices and segments for rectangles, ellipses, polygons and stars
// around the local origin, then copies such a ring into a path. Segment i starts at vertex i and
// ends at the next one; a curve reads c0 of its start and c1 of its end. fillGeneratedPath turns
// the outline into Vert and Prim lists, and followOwnerTransform later moves that path without
// rebuilding it.
const float kCircleFactor = (std::sqrt(2.0f) - 1.0f) * 1.3333334f;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kStarInnerPull = 0.33f;

void closeRing(Outline &o, bool curves)
{
    const int n = int(o.vertices.size());
    o.segments.reserve(size_t(n));
    // The modulo closes the ring: 4 vertices give 0-1, 1-2, 2-3 and 3-0, an empty outline none.
    for (int i = 0; i < n; ++i)
        o.segments.push_back({curves, i, (i + 1) % n});
}

// Stars and dual stars share everything but the radius factor per point.
template<typename Factor>
Outline starRing(float rx, float ry, float bulge, int m, Factor factor)
{
    Outline o;
    if (m <= 0)
        return o;
    o.vertices.resize(size_t(m));
    const float step = kTwoPi / float(m);
    for (int j = 0; j < m; ++j) {
        const float theta = float(j) * step;
        const float f = factor(j);
        o.vertices[size_t(j)].pos = Point2(std::sin(theta) * rx * f, -std::cos(theta) * ry * f);
    }
    if (bulge == 0.0f) {
        closeRing(o, false);
        return o;
    }
    closeRing(o, true);
    // Wraps in both directions, so at(m) is vertex 0 and the handle passes below need no special
    // case at the seam.
    auto at = [&](int j) -> OutlineVertex & { return o.vertices[size_t(((j % m) + m) % m)]; };
    for (int j = 0; j < m; j += 2) {
        OutlineVertex &v = at(j);
        // Tangent of the circle through the point, sized by the distance to
        // the next point of the same ring.
        const Point2 t = Point2(v.pos.y, -v.pos.x).normalized();
        const float len = bulge * 0.5f * (v.pos - at(j + 2).pos).length();
        v.c0 = v.pos - t * len;
        v.c1 = v.pos + t * len;
    }
    if (m > 1) {
        // Runs after the even pass because it reads those finished handles. Both callers pass an
        // even m, so the neighbours of an odd point are tips, also across the seam.
        for (int j = 1; j < m; j += 2) {
            OutlineVertex &v = at(j);
            v.c0 = v.pos + (at(j + 1).c1 - v.pos) * kStarInnerPull;
            v.c1 = v.pos + (at(j - 1).c0 - v.pos) * kStarInnerPull;
        }
    }
    return o;
}

} // namespace

int clampOutlineCount(int n, const char *what)
{
    if (n <= 0)
        return 0;
    if (n <= kMaxOutlineCount)
        return n;
    if (what)
        qWarning().nospace() << what << " count " << n << " cut down to " << kMaxOutlineCount;
    return kMaxOutlineCount;
}

Outline rectOutline(float w, float h, float r)
{
    Outline o;
    if (r == 0.0f) {
        o.vertices.resize(4);
        o.vertices[0].pos = Point2(w, -h);
        o.vertices[1].pos = Point2(-w, -h);
        o.vertices[2].pos = Point2(-w, h);
        o.vertices[3].pos = Point2(w, h);
        closeRing(o, false);
        return o;
    }

    // Past the shorter half side, the two points on an edge would change places. With w 10, h 4
    // and r 6 the radius becomes 4, and points 2 and 3 meet at (-10, 0).
    const float rr = std::min(std::fabs(r), std::min(w, h));
    const Point2 corner[4] = {{w, -h}, {-w, -h}, {-w, h}, {w, h}};
    const Point2 p[8] = {{w - rr, -h}, {rr - w, -h}, {-w, rr - h}, {-w, h - rr},
                         {rr - w, h},  {w - rr, h},  {w, h - rr},  {w, rr - h}};
    o.vertices.resize(8);
    o.segments.reserve(8);
    for (int i = 0; i < 8; ++i) {
        OutlineVertex &v = o.vertices[size_t(i)];
        v.pos = p[i];
        // Points 1 and 2 share corner 1, 3 and 4 corner 2, 5 and 6 corner 3, 7 and 0 corner 0. An
        // odd point starts the arc that the next even point ends.
        const Point2 d = (corner[((i + 1) / 2) % 4] - p[i]) * kCircleFactor;
        const bool even = i % 2 == 0;
        if (r > 0.0f) {
            v.c0 = even ? p[i] - d : p[i] + d;
            v.c1 = p[i] + d;
            v.flag = 1;
        } else {
            // Concave: the arc is centred on the box corner, so the tangent
            // is the corner direction turned a quarter.
            const Point2 c = even ? Point2(p[i].x - d.y, p[i].y + d.x)
                                  : Point2(p[i].x + d.y, p[i].y - d.x);
            v.c0 = c;
            v.c1 = c;
        }
        o.segments.push_back({!even, i, (i + 1) % 8});
    }
    return o;
}

Outline ellipseOutline(float rx, float ry)
{
    static const Point2 unit[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    const float k = kCircleFactor;
    Outline o;
    o.vertices.resize(4);
    for (int i = 0; i < 4; ++i) {
        const Point2 u = unit[i];
        OutlineVertex &v = o.vertices[size_t(i)];
        v.pos = Point2(rx * u.x, ry * u.y);
        // The handles lie along the tangent, c0 towards the next point and c1 back to the previous
        // one. At (rx, 0) they are (rx, -ry * k) and (rx, ry * k), with (0, -ry) next.
        v.c0 = Point2(rx * (u.x + u.y * k), ry * (u.y - u.x * k));
        v.c1 = Point2(rx * (u.x - u.y * k), ry * (u.y + u.x * k));
        v.flag = 1;
    }
    closeRing(o, true);
    return o;
}

std::vector<Point2> polygonCorners(float rx, float ry, int sides)
{
    // Bounds ask for the corners often; the generator gives the warning.
    const int n = clampOutlineCount(sides, nullptr);
    std::vector<Point2> pts;
    if (n <= 0)
        return pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // The half step puts an edge, not a corner, across the +y axis: 4 sides start at 45
        // degrees and give an upright rectangle.
        const float theta = (float(i) + 0.5f) * kTwoPi / float(n);
        pts.emplace_back(std::sin(theta) * rx, std::cos(theta) * ry);
    }
    return pts;
}

Outline polygonOutline(float rx, float ry, int sides)
{
    Outline o;
    // Called for its warning alone; polygonCorners clamps the count again without one.
    clampOutlineCount(sides, "Polygon side");
    for (const Point2 &p : polygonCorners(rx, ry, sides))
        o.vertices.push_back({p});
    closeRing(o, false);
    return o;
}

Outline starOutline(float rx, float ry, float ratio, float bulge, int points)
{
    const int p = clampOutlineCount(points, "Star point");
    return starRing(rx, ry, bulge, 2 * p, [&](int j) { return j % 2 == 0 ? 1.0f : ratio; });
}

Outline dualStarOutline(float rx, float ry, float ratio, float ratio2, float bulge, int points)
{
    const int p = clampOutlineCount(points, "Dual star point");
    return starRing(rx, ry, bulge, 4 * p, [&](int j) {
        // The radius factors repeat as 1, ratio, ratio2, ratio, so an inner point sits between
        // each pair of tips.
        if (j % 2 != 0)
            return ratio;
        return j % 4 == 0 ? 1.0f : ratio2;
    });
}

std::vector<Point2> ellipseBoundsSamples(float rx, float ry)
{
    std::vector<Point2> pts;
    pts.reserve(129 * 4);
    for (int s = 0; s <= 128; ++s) {
        // 128 of these steps make about 1.5708, a quarter turn; the sign changes mirror each
        // sample into the other quadrants.
        const float theta = float(s) * 0.012271847f;
        const float x = std::sin(theta) * rx;
        const float y = std::cos(theta) * ry;
        pts.emplace_back(x, y);
        pts.emplace_back(-x, y);
        pts.emplace_back(x, -y);
        pts.emplace_back(-x, -y);
    }
    return pts;
}

void PathShape::clearGeometry()
{
    // release() leaves the pool and drops shared data; squeeze hands back the
    // capacity of data this path held alone.
    prims.release();
    prims.squeeze();
    verts.release();
    verts.squeeze();
}

PathShape *fillGeneratedPath(const Shape &owner, std::unique_ptr<PathShape> &path,
                             const Outline &outline)
{
    if (!path) {
        path = std::make_unique<PathShape>();
        path->transform = owner.transform;
        path->layer = owner.layer;
    }
    path->clearGeometry();
    path->verts.reserve(qsizetype(outline.vertices.size()));
    for (const OutlineVertex &v : outline.vertices) {
        Vert vert;
        vert.x = v.pos.x;
        vert.y = v.pos.y;
        vert.c0x = v.c0.x;
        vert.c0y = v.c0.y;
        vert.c1x = v.c1.x;
        vert.c1y = v.c1.y;
        vert.flag = v.flag;
        path->verts.append(vert);
    }
    path->prims.reserve(qsizetype(outline.segments.size()));
    for (const OutlineSegment &s : outline.segments)
        path->prims.append(Prim(s.curve ? Prim::Cubic : Prim::Line, s.start, s.end));
    path->cutOrder = owner.cutOrder;
    path->powerScale = owner.powerScale;
    // New geometry: every cache of the path is out of date.
    path->flags.setCache(ShapeFlags::StaleMask);
    path->flags.setCache(ShapeFlags::PathStale, false);
    return path.get();
}

// The outline is in local coordinates, so a new transform leaves the vertices valid and only the
// caches stale. A null path takes the transform when fillGeneratedPath makes it.
void followOwnerTransform(const Shape &owner, PathShape *path)
{
    if (!path)
        return;
    path->transform = owner.transform;
    path->flags.setCache(ShapeFlags::StaleMask);
}
