#include "model/modelshape.h"

#include <QDebug>

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace {

struct PointHash
{
    // std::hash<float> gives 0.0 and -0.0 one value, as equality needs.
    size_t operator()(const Point2 &p) const
    {
        const size_t hx = std::hash<float>()(p.x);
        return hx ^ (std::hash<float>()(p.y) + 0x9e3779b97f4a7c15ull + (hx << 6) + (hx >> 2));
    }
};

bool faceIsValid(const Face &face, qsizetype vertexCount)
{
    for (int32_t i : face.indices) {
        if (i < 0 || i >= vertexCount)
            return false;
    }
    return true;
}

} // namespace

Wireframe buildWireframe(const QList<Point3> &vertices, const QList<Face> &faces,
                         const Matrix3 &projection)
{
    Wireframe w;
    std::vector<Point2> projected;
    projected.reserve(size_t(vertices.size()));
    for (const Point3 &v : vertices) {
        const Point3 p = projection.map(v);
        projected.emplace_back(p.x, p.y);
    }

    // Lookups by hash: a big mesh has hundreds of thousands of edges, and
    // every one would otherwise scan the points and lines made so far. A NaN
    // point never equals anything, so it is never merged.
    std::unordered_map<Point2, int, PointHash> pointIndex;
    std::unordered_set<uint64_t> lineKeys;
    auto pointFor = [&](int vertex) {
        const Point2 p = projected[size_t(vertex)];
        auto [it, added] = pointIndex.try_emplace(p, int(w.points.size()));
        if (added)
            w.points.push_back(p);
        return it->second;
    };

    for (const Face &face : faces) {
        const qsizetype n = face.indices.size();
        if (n == 0)
            continue;
        if (!faceIsValid(face, vertices.size())) {
            ++w.badFaces;
            continue;
        }
        for (qsizetype e = 0; e < n; ++e) {
            // (last, first) comes first, then every consecutive pair.
            const int a = face.indices[(e + n - 1) % n];
            const int b = face.indices[e];
            const int ia = pointFor(a);
            const int ib = pointFor(b);
            const uint64_t key = (uint64_t(uint32_t(std::min(ia, ib))) << 32)
                                 | uint32_t(std::max(ia, ib));
            if (lineKeys.insert(key).second)
                w.lines.emplace_back(ia, ib);
        }
    }
    if (w.badFaces > 0)
        qWarning() << "Model: skipped" << w.badFaces << "faces with a vertex index out of range";
    return w;
}
