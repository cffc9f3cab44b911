// Band clipping of output paths: each segment is cut where it leaves the
// band, and what lies outside is dropped.

#include "job/finish/bandclip.h"

#include "model/shapes/pathshape.h"

#include <cmath>

namespace {

// Ends and vertices this close count as one point, mm.
constexpr float kSamePoint = 0.0001f;

bool samePosition(const Vert &a, const Vert &b)
{
    return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

// On fill output the control x fields carry the power and the flag word the
// row-start mark, so a vertex is only the same when those agree too.
bool sameVertex(const Vert &a, const Vert &b, bool fill)
{
    if (!samePosition(a, b))
        return false;
    return !fill || (a.c0x == b.c0x && a.c1x == b.c1x && a.flag == b.flag);
}

// A vertex of the clipped path at v's position. Fill output keeps what v
// carries. On a line of other output the control x fields carry the power
// scale the writers burn with, so it stays; on a curve they meant curve
// shape, which the clipped chord no longer has.
Vert clippedVertex(const Vert &v, bool fill, bool line)
{
    if (fill)
        return v;
    Vert out(v.x, v.y);
    out.c0x = line ? v.c0x : 1.0f;
    out.c1x = line ? v.c1x : 1.0f;
    out.c0y = 0.0f;
    out.c1y = 0.0f;
    out.flag = 0;
    return out;
}

class BandClipper
{
public:
    BandClipper(const PathShape &source, float min, float max, bool alongX)
        : m_source(source), m_min(min), m_max(max), m_alongX(alongX),
          m_world(source.globalTransform()),
          m_fill((source.pathFlags & PathShape::RasterOutlineFlag) != 0)
    {
    }

    // The clipped path, or null when nothing of it is left.
    PathShape *run()
    {
        const auto &verts = m_source.verts;
        for (const Prim &p : m_source.prims) {
            if (p.start < 0 || p.start >= verts.size() || p.end < 0 || p.end >= verts.size())
                continue;
            clipSegment(p, verts.at(p.start), verts.at(p.end));
        }
        if (m_prims.isEmpty())
            return nullptr;
        PathShape *out = m_source.clone();
        out->clearGeometry();
        out->startVertex = -1;
        out->verts = VertList(m_verts);
        out->prims = PrimList(m_prims);
        out->flags.setCache(ShapeFlags::StaleMask);
        return out;
    }

private:
    // The band is in world coordinates; the vertices stay in the path's own.
    // An affine map keeps the parameter along a segment, so t found in the
    // world moves the vertex correctly in its own coordinates.
    float coordinate(const Vert &v) const
    {
        const Point2 p = m_world.map(Point2(v.x, v.y));
        return m_alongX ? p.x : p.y;
    }

    bool outside(float c) const { return c < m_min || c >= m_max; }

    // Moves end towards other onto the edge it lies beyond.
    void clipEnd(Vert &end, float c, const Vert &other, float cOther) const
    {
        const float edge = c < m_min ? m_min : m_max;
        const float t = (edge - c) / (cOther - c);
        end.x += t * (other.x - end.x);
        end.y += t * (other.y - end.y);
    }

    int appendVertex(const Vert &v)
    {
        if (!m_verts.isEmpty() && sameVertex(m_verts.constLast(), v, m_fill))
            return int(m_verts.size()) - 1;
        m_verts.append(v);
        return int(m_verts.size()) - 1;
    }

    void clipSegment(const Prim &p, const Vert &A, const Vert &B)
    {
        const float ca = coordinate(A);
        const float cb = coordinate(B);
        if ((ca < m_min && cb < m_min) || (ca >= m_max && cb >= m_max))
            return;
        // A point of fill output (an overscan, corner or dot point) inside
        // the band stays a point.
        if (m_fill && p.start == p.end) {
            const int i = appendVertex(A);
            m_prims.append(Prim(Prim::Line, i, i));
            return;
        }
        const bool line = p.type == Prim::Line;
        Vert a = clippedVertex(A, m_fill, line);
        Vert b = clippedVertex(B, m_fill, line);
        const bool clipA = outside(ca);
        const bool clipB = outside(cb);
        if (clipA)
            clipEnd(a, ca, B, cb);
        if (clipB)
            clipEnd(b, cb, A, ca);
        // Fill output keeps its own zero-length marks; only a stub that the
        // clip itself made is dropped there.
        if (samePosition(a, b) && (!m_fill || clipA || clipB))
            return;
        const int ia = appendVertex(a);
        m_verts.append(b);
        m_prims.append(Prim(Prim::Line, ia, int(m_verts.size()) - 1));
    }

    const PathShape &m_source;
    const float m_min;
    const float m_max;
    const bool m_alongX;
    const Matrix2 m_world;
    const bool m_fill;
    QList<Vert> m_verts;
    QList<Prim> m_prims;
};

} // namespace

void clipShapesToBand(QList<Shape *> shapes, float min, float max, bool alongX,
                      QList<Shape *> &out)
{
    for (Shape *shape : std::as_const(shapes)) {
        if (!shape || shape->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        const Rect2 box = path->bounds();
        const float c = alongX ? box.x : box.y;
        const float extent = alongX ? box.width : box.height;
        if (min > c + extent || c >= max)
            continue;
        if (c >= min && c + extent < max) {
            out.append(path->clone());
            continue;
        }
        if (PathShape *clipped = BandClipper(*path, min, max, alongX).run())
            out.append(clipped);
    }
}
