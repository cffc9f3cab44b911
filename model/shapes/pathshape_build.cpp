// Builders that importers and generators use to append lines and arcs.
#include "model/shapes/pathshape.h"

#include "app/core/bezier.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kTwoPi = float(2.0 * std::numbers::pi);

} // namespace

void PathShape::appendVertexIfNew(const Point2 &p)
{
    // Afterwards the vertex at p is the last one either way.
    const Vert fresh(p.x, p.y);
    if (verts.isEmpty() || verts.last() != fresh)
        verts.append(fresh);
}

void PathShape::addLine(const Point2 &from, const Point2 &to)
{
    if (from == to)
        return;
    appendVertexIfNew(from);
    // from is now the last vertex, so the line runs from s to s + 1. A line back to the path's
    // first point still gets its own end vertex, so such a path closes by position, not by index.
    const int32_t s = int32_t(verts.size() - 1);
    verts.append(Vert(to.x, to.y));
    prims.append(Prim(Prim::Line, s, s + 1));
    flags.setCache(ShapeFlags::StaleMask);
}

void PathShape::addArc(const Point2 &from, const Point2 &to, const Point2 &centre, float radius,
                       float startAngle, float endAngle, bool clockwise)
{
    if (from == to)
        return;
    float sweep = endAngle - startAngle;
    if (!std::isfinite(sweep)) {
        addLine(from, to);
        return;
    }
    // Whole turns are added until the sweep's sign matches the direction. Counter-clockwise from
    // 4.712 to 0 the sweep is -4.712; one turn is added and 1.571 remains.
    if (!clockwise && sweep < 0.0f)
        sweep += kTwoPi * std::ceil(-sweep / kTwoPi);
    else if (clockwise && sweep > 0.0f)
        sweep -= kTwoPi * std::ceil(sweep / kTwoPi);

    QList<Point2> pts;
    const int pieces = arcToBeziers(centre, radius, startAngle, startAngle + sweep, pts);
    if (pieces <= 0) {
        addLine(from, to);
        return;
    }
    pts.first() = from;
    // Pinning the end removes rounding, so a following call that starts at to finds this vertex by
    // exact comparison.
    pts.last() = to;

    // The arc starts on the path's last vertex when that lies at from.
    int32_t s;
    // Only the position is compared: a vertex left by an earlier arc carries a c1, which must stay
    // while c0 is set for the new piece.
    if (!verts.isEmpty() && verts.last().x == from.x && verts.last().y == from.y) {
        s = int32_t(verts.size() - 1);
    } else {
        verts.append(Vert(from.x, from.y));
        s = int32_t(verts.size() - 1);
    }
    for (int i = 0; i < pieces; ++i) {
        const Point2 &c1 = pts.at(4 * i + 1);
        const Point2 &c2 = pts.at(4 * i + 2);
        const Point2 &p3 = pts.at(4 * i + 3);
        // Filled before the append below, which may move the list's storage.
        Vert &start = verts[s];
        start.c0x = c1.x;
        start.c0y = c1.y;
        Vert end(p3.x, p3.y);
        end.c1x = c2.x;
        end.c1y = c2.y;
        verts.append(end);
        prims.append(Prim(Prim::Cubic, s, s + 1));
        ++s;
    }
    flags.setCache(ShapeFlags::StaleMask);
}

void PathShape::addBulgeArc(const Point2 &from, const Point2 &to, float height)
{
    if (height == 0.0f) {
        addLine(from, to);
        return;
    }
    const Point2 d = to - from;
    const float chord = std::hypot(d.x, d.y);
    if (chord == 0.0f)
        return;
    const float half = chord / 2.0f;
    const float radius = (height * height + half * half) / (2.0f * std::fabs(height));
    // Right-hand normal of the chord: a counter-clockwise arc bulges to it.
    const Point2 n(d.y / chord, -d.x / chord);
    const Point2 mid = (from + to) / 2.0f;
    // From (0,0) to (2,0) with height 0.5 the radius is 1.25, toCentre -0.75 and the centre (1,
    // 0.75), so the arc's middle is (1, -0.5). A height above half the chord moves the centre to
    // the bulge side.
    const float toCentre = height - std::copysign(radius, height);
    const Point2 centre = mid + n * toCentre;
    const float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const float a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    addArc(from, to, centre, radius, a0, a1, height < 0.0f);
}
