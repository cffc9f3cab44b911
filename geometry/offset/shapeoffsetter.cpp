// The offsetter on Clipper's integer polygons: contours flattened and scaled
// to 1e-4 mm steps, united, grown when asked, and made into a line path again.

#include "geometry/offset/shapeoffsetter.h"

#include "app/core/bezier.h"
#include "model/shapes/pathshape.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace {

// Clipper works on integers: 1e-4 mm steps keep the weld far below any
// laser's resolution while a 10 m design stays well inside 64 bits.
constexpr double kClipScale = 10000.0;

ClipperLib::IntPoint toInt(const Point2 &p)
{
    return {ClipperLib::cInt(std::llround(double(p.x) * kClipScale)),
            ClipperLib::cInt(std::llround(double(p.y) * kClipScale))};
}

// The closed parts of the path as polygons in its own coordinates.
ClipperLib::Paths closedContours(const PathShape &path)
{
    ClipperLib::Paths out;
    const int n = int(path.prims.size());
    const float tol = outputTolerance();
    int i = 0;
    while (i < n) {
        const int first = i;
        int last = i;
        while (last + 1 < n && path.prims[last + 1].start == path.prims[last].end)
            ++last;
        i = last + 1;
        const Prim &p0 = path.prims[first];
        const Prim &pn = path.prims[last];
        const bool closed = pn.end == p0.start
                            || (path.verts[pn.end].x == path.verts[p0.start].x
                                && path.verts[pn.end].y == path.verts[p0.start].y);
        if (!closed)
            continue;
        ClipperLib::Path poly;
        poly.push_back(toInt(path.vertexPoint(p0.start)));
        for (int k = first; k <= last; ++k) {
            const Prim &q = path.prims[k];
            if (q.isCubic()) {
                Point2 c[4];
                path.getBezierPoints(k, c);
                QList<Point2> pts;
                flattenBezier(c[0], c[1], c[2], c[3], tol, pts);
                for (int j = 1; j < pts.size(); ++j)
                    poly.push_back(toInt(pts[j]));
            } else {
                poly.push_back(toInt(path.vertexPoint(q.end)));
            }
        }
        if (poly.size() >= 3)
            out.push_back(std::move(poly));
    }
    return out;
}

} // namespace

ShapeOffsetter::ShapeOffsetter() = default;

ShapeOffsetter::~ShapeOffsetter() = default;

bool ShapeOffsetter::compute(bool, bool)
{
    m_result.reset();
    if (!m_source)
        return false;
    const ClipperLib::Paths input = closedContours(*m_source);
    if (input.empty())
        return false;

    ClipperLib::Paths merged;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(input, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero))
        return false;
    if (m_offset != 0.0f) {
        ClipperLib::ClipperOffset offsetter;
        offsetter.AddPaths(merged, m_cornerStyle == 2 ? ClipperLib::jtMiter : ClipperLib::jtRound,
                           ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        offsetter.Execute(grown, double(m_offset) * kClipScale);
        merged.swap(grown);
    }
    if (merged.empty())
        return false;

    auto path = std::make_unique<PathShape>();
    path->layer = m_source->layer;
    for (const ClipperLib::Path &poly : merged) {
        if (poly.size() < 3)
            continue;
        const int base = int(path->verts.size());
        for (const ClipperLib::IntPoint &p : poly)
            path->verts.append(Vert(float(double(p.X) / kClipScale), float(double(p.Y) / kClipScale)));
        const int count = int(poly.size());
        for (int k = 0; k < count; ++k)
            path->prims.append(Prim(Prim::Line, base + k, base + (k + 1) % count));
    }
    if (path->prims.isEmpty())
        return false;
    path->invalidate();
    m_result = std::move(path);
    return true;
}
