// Projecting a mesh into a merged wireframe by hash lookups, so big meshes stay
// fast, and the model shape's cached centring, projection and generated path.

#include "model/shapes/modelshape.h"

#include <QDebug>

#include <cmath>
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
    pointIndex.reserve(size_t(vertices.size()));
    lineKeys.reserve(size_t(faces.size()) * 2);
    // A vertex always lands on the same point, so each is looked up once.
    std::vector<int> pointOfVertex(size_t(vertices.size()), -1);
    auto pointFor = [&](int vertex) {
        int &known = pointOfVertex[size_t(vertex)];
        if (known >= 0)
            return known;
        const Point2 p = projected[size_t(vertex)];
        auto [it, added] = pointIndex.try_emplace(p, int(w.points.size()));
        if (added)
            w.points.push_back(p);
        // A NaN point equals nothing, itself included: every visit is new.
        if (!std::isnan(p.x) && !std::isnan(p.y))
            known = it->second;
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

ModelShape::ModelShape() = default;

ModelShape::~ModelShape() = default;

PathShape *ModelShape::toPath()
{
    refreshGeneratedPath([this] { generatePath(); });
    return generated.get();
}

void ModelShape::generatePath()
{
    if (!generated) {
        // The wireframe stays in the model's frame: its own transform is the identity.
        generated = std::make_unique<PathShape>();
        generated->layer = layer;
    }
    PathShape &path = *generated;
    path.clearGeometry();
    if (projectionStale) {
        updateProjection();
        projectionStale = false;
    }
    const Wireframe w = buildWireframe(vertices, faces, projection);
    path.verts.reserve(qsizetype(w.points.size()));
    for (const Point2 &p : w.points) {
        Vert v;
        v.x = p.x;
        v.y = p.y;
        v.c0x = v.c1x = 1.0f;
        path.verts.append(v);
    }
    path.prims.reserve(qsizetype(w.lines.size()));
    for (const auto &[a, b] : w.lines)
        path.prims.append(Prim(Prim::Line, a, b));
    qDebug().nospace() << "Vert count: " << path.verts.size();
    qDebug().nospace() << "Prim count: " << path.prims.size();
    path.cutOrder = cutOrder;
    path.powerScale = powerScale;
    path.flags.setCache(ShapeFlags::StaleMask);
}

ModelShape *ModelShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new ModelShape;
    copy->copyBaseFrom(*this);
    copy->vertices = vertices;
    copy->faces = faces;
    copy->xform = xform;
    copy->asWireframe = asWireframe;
    copy->ppmm = ppmm;
    copy->flags.setCache(ShapeFlags::StaleMask | ShapeFlags::PathStale);
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void ModelShape::setXForm3d(const Matrix3 &m)
{
    xform = m;
    flags.setCache(ShapeFlags::StaleMask | ShapeFlags::PathStale);
    projectionStale = true;
    projBoxStale = true;
    markChanged();
    parentTransformChanged();
    notifyDependents();
}

void ModelShape::notifyDependents()
{
    centreStale = true;
    projectionStale = true;
    projBoxStale = true;
    Shape::notifyDependents();
}

void ModelShape::updateProjection()
{
    if (centreStale) {
        if (vertexBoxStale) {
            // A model without vertices keeps the zero box at the origin.
            vertexBox = vertices.isEmpty() ? Box3() : Box3(vertices.first());
            for (const Point3 &v : vertices)
                vertexBox.include(v);
            vertexBoxStale = false;
        }
        centre = Point3(vertexBox.x + vertexBox.width / 2, vertexBox.y + vertexBox.height / 2,
                        vertexBox.z + vertexBox.depth / 2);
        centring = Matrix3::fromTranslation(Point3(-centre.x, -centre.y, -centre.z));
        centreStale = false;
    }
    projection = centring * xform;
}

Box3 ModelShape::projectedBox()
{
    if (projBoxStale) {
        if (projectionStale) {
            updateProjection();
            projectionStale = false;
        }
        projBox = vertices.isEmpty() ? Box3() : Box3(projection.map(vertices.first()));
        for (const Point3 &v : vertices)
            projBox.include(projection.map(v));
        projBoxStale = false;
    }
    return projBox;
}

void ModelShape::updateBounds()
{
    const Matrix2 w = globalTransform();
    const Box3 b = projectedBox();
    Rect2 r(w.map(Point2(b.x, b.y)));
    r.include(w.map(Point2(b.x + b.width, b.y + b.height)));
    r.include(w.map(Point2(b.x, b.y + b.height)));
    r.include(w.map(Point2(b.x + b.width, b.y)));
    boundsRect = r;
    hullBoundsRect = r;
}
