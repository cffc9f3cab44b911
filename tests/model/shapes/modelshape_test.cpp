/*
 * Checks how a 3D mesh becomes a flat wireframe and how ModelShape wraps that as a path.
 * buildWireframe() projects vertices along Z, merges equal points and drops repeated lines; the
 * first tests feed it small meshes directly. The ModelShape tests then cover the path built by
 * toPath(), which is kept and refilled in place, along with bounds, cloning and rejected
 * operations. Code that edits the vertex or face lists directly must set the stale marks itself
 * before asking for bounds or a path again.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Bits 0, 1 and 2 of the index choose the sign of x, y and z: vertex 5 is binary 101, so (1, -1,
// 1). cubeFaces() relies on this order.
QList<Point3> cubeVertices()
{
    QList<Point3> v;
    for (int i = 0; i < 8; ++i)
        v.append(Point3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    return v;
}

Face face(std::initializer_list<int32_t> idx)
{
    Face f;
    f.indices = QList<int32_t>(idx);
    return f;
}

// Each quad walks around its rim, so neighbouring indices differ in one bit. Listing 0, 1, 2, 3
// instead would draw two diagonals. The 24 edge visits cover 12 cube edges, two visits each.
QList<Face> cubeFaces()
{
    return {face({0, 1, 3, 2}), face({4, 6, 7, 5}), face({0, 4, 5, 1}),
            face({2, 3, 7, 6}), face({0, 2, 6, 4}), face({1, 5, 7, 3})};
}

int zeroLengthLines(const Wireframe &w)
{
    return int(std::count_if(w.lines.begin(), w.lines.end(),
                             [](const auto &l) { return l.first == l.second; }));
}

} // namespace

TEST(Wireframe, CubeSeenAlongZ)
{
    const Wireframe w = buildWireframe(cubeVertices(), cubeFaces(), Matrix3());
    EXPECT_EQ(w.points.size(), 4u);
    // The four edges at z = -1 fall onto the four at z = 1 and merge, leaving 4 sides plus 4
    // zero-length lines.
    EXPECT_EQ(w.lines.size(), 8u);
    // The edges parallel to Z project onto the corners and stay as points.
    EXPECT_EQ(zeroLengthLines(w), 4);
    EXPECT_EQ(w.badFaces, 0);
}

TEST(Wireframe, SharedEdgeDrawnOnceEitherDirection)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The first triangle visits the shared edge as 2 to 0. The second visits it as 0 to 2, then in
    // the other case as 2 to 0; both must give 3 + 3 - 1 = 5 lines.
    for (const auto &second : {face({0, 2, 3}), face({2, 0, 3})}) {
        const Wireframe w = buildWireframe(v, {face({0, 1, 2}), second}, Matrix3());
        EXPECT_EQ(w.points.size(), 4u);
        EXPECT_EQ(w.lines.size(), 5u);
    }
}

TEST(Wireframe, EdgeOrderStartsFromLastToFirst)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const Wireframe w = buildWireframe(v, {face({0, 1, 2}), face({1}), Face()}, Matrix3());
    // Points appear in the order the edges visit them: (2, 0) first.
    ASSERT_EQ(w.points.size(), 3u);
    EXPECT_EQ(w.points[0], Point2(1, 1));
    EXPECT_EQ(w.points[1], Point2(0, 0));
    ASSERT_EQ(w.lines.size(), 4u);
    // Lines hold indices into w.points, not into the vertex list: point 0 is vertex 2, point 1 is
    // vertex 0 and point 2 is vertex 1.
    EXPECT_EQ(w.lines[0], std::make_pair(0, 1));
    EXPECT_EQ(w.lines[1], std::make_pair(1, 2));
    EXPECT_EQ(w.lines[2], std::make_pair(2, 0));
    // A one-index face gives one zero-length line.
    EXPECT_EQ(w.lines[3], std::make_pair(2, 2));
}

TEST(Wireframe, FacesWithIndicesOutsideTheVertexListAreSkipped)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const Wireframe w = buildWireframe(
        v, {face({0, 1, 3}), face({-1, 0, 1}), face({0, 1, 2}), face({INT32_MAX})}, Matrix3());
    // Valid indices are 0 to 2, so 3, -1 and INT32_MAX each reject their whole face; the remaining
    // triangle supplies the 3 points and 3 lines.
    EXPECT_EQ(w.badFaces, 3);
    EXPECT_EQ(w.points.size(), 3u);
    EXPECT_EQ(w.lines.size(), 3u);

    const Wireframe none = buildWireframe({}, {face({0, 1, 2})}, Matrix3());
    EXPECT_EQ(none.badFaces, 1);
    EXPECT_TRUE(none.points.empty());
}

TEST(Wireframe, SignedZeroMergesNaNNever)
{
    const float nan = std::nanf("");
    // The first two vertices differ in z, which the projection drops, and in the sign of zero,
    // which == ignores. NaN equals nothing, itself included. Face {2, 3} has two edges, 3 to 2 and
    // 2 to 3, hence four NaN visits.
    const QList<Point3> v = {{0, 0, 0}, {-0.0f, 0, 1}, {nan, 0, 0}, {nan, 0, 0}};
    const Wireframe w = buildWireframe(v, {face({0, 1}), face({2, 3})}, Matrix3());
    // (0, 0) and (-0, 0) are one point; each NaN visit makes a new one.
    EXPECT_EQ(w.points.size(), 1u + 4u);
}

TEST(Wireframe, FaceMarks)
{
    EXPECT_TRUE(face({0, 1, 2}).isTriangle());
    EXPECT_FALSE(face({0, 1, 2, 3}).isTriangle());
    EXPECT_FALSE(Face().isTriangle());
    EXPECT_EQ(Face().normal, Point3(0, 0, 0));
}

namespace {

class ModelShapeTest : public ShapeTest
{
};

} // namespace

TEST_F(ModelShapeTest, CubeWireframeThroughToPath)
{
    CutSetting layer;
    ModelShape m;
    EXPECT_TRUE(m.asWireframe);
    EXPECT_EQ(m.ppmm, 4.0f);
    EXPECT_EQ(m.xform3d(), Matrix3());
    m.layer = &layer;
    m.cutOrder = 2;
    m.vertices = cubeVertices();
    m.faces = cubeFaces();
    PathShape *p = nullptr;
    {
        // The inner scope limits the capture to the first toPath() call, so the exact comparison
        // sees just that build's messages.
        DebugCapture log;
        p = m.toPath();
        EXPECT_EQ(log.lines(), (QStringList{"Vert count: 4", "Prim count: 8"}));
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->prims.size(), 8);
    EXPECT_EQ(p->layer, &layer);
    EXPECT_EQ(p->cutOrder, 2);
    EXPECT_TRUE(p->transform.isIdentity());
    // Straight lines use no control points, so both handles must hold the neutral value (1, 0).
    for (const Vert &v : p->verts.data()) {
        EXPECT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_EQ(v.c0x, 1.0f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1x, 1.0f);
        EXPECT_EQ(v.c1y, 0.0f);
        EXPECT_EQ(v.flag, 0u);
    }
    for (const Prim &pr : p->prims.data())
        EXPECT_EQ(pr.type, Prim::Line);

    // No change: the same object with the same contents.
    EXPECT_EQ(m.toPath(), p);
    // A second call must not append to the lists again, which would give 16 lines.
    EXPECT_EQ(p->prims.size(), 8);

    m.setXForm3d(Matrix3::fromScale(2));
    // The new 3D transform refills the same path object, so a pointer kept from earlier stays
    // valid but its contents change.
    EXPECT_EQ(m.toPath(), p);
    EXPECT_EQ(std::fabs(p->verts[0].x), 2.0f);
    EXPECT_EQ(m.bounds(), Rect2(-2, -2, 4, 4));
}

TEST_F(ModelShapeTest, MeshIsCentredOnItsVertexBox)
{
    ModelShape m;
    for (const Point3 &v : cubeVertices())
        m.vertices.append(Point3(v.x + 100, v.y + 100, v.z + 100));
    m.faces = cubeFaces();
    m.transform = Matrix2::fromTranslation(Point2(5, 0));
    // The vertex box runs from 99 to 101 on each axis. Centring makes that -1 to 1, and the 2D
    // transform then moves x to 4 to 6; projectedBox() leaves that last move out.
    EXPECT_EQ(m.bounds(), Rect2(4, -1, 2, 2));
    EXPECT_EQ(m.projectedBox().x, -1.0f);
    EXPECT_EQ(m.projectedBox().depth, 2.0f);
    for (const Vert &v : m.toPath()->verts.data())
        EXPECT_EQ(std::fabs(v.y), 1.0f);

    // Turned a quarter about Z (x -> y, y -> -x), then moved.
    Matrix3 turn;
    turn.m[0] = 0;
    turn.m[1] = 1;
    turn.m[3] = -1;
    turn.m[4] = 0;
    turn.m[9] = 10;
    m.vertices[0] = Point3(97, 99, 99); // widens the box along x to [97, 101]
    // The vertex was changed in place, so the cached box must be marked by hand or the old centre
    // of 100 would still be used.
    m.vertexBoxStale = true;
    m.setXForm3d(turn);
    // Centre x is now 99: x spans [-2, 2] and lands on y.
    EXPECT_EQ(m.bounds(), Rect2(14, -2, 2, 4));
}

TEST_F(ModelShapeTest, TakesNoPartInPickingOutputOrChanges)
{
    CutSetting layer;
    ModelShape m;
    m.layer = &layer;
    m.vertices = cubeVertices();
    m.faces = cubeFaces();
    // Cleared first, so that a false isChanged() further down shows that markChanged() had no
    // effect.
    m.flags.setState(ShapeFlags::Changed, false);
    EXPECT_FALSE(m.intersectsRect(Rect2(-10, -10, 20, 20), true));
    EXPECT_FALSE(m.isNearOutline(Point2(1, 1), 1, nullptr, true));
    Rect2 box;
    // Stays false if the model adds no box, which keeps it from enlarging the output area.
    bool valid = false;
    m.addToOutputBounds(Matrix2(), box, valid, true, true);
    EXPECT_FALSE(valid);
    m.markChanged();
    EXPECT_FALSE(m.isChanged());
    EXPECT_FALSE(layer.changed);
    PropertyInfo info;
    float f = 0;
    EXPECT_FALSE(m.propertyNames(0, info));
    EXPECT_FALSE(m.getFloatProperty(1, f));
    EXPECT_FALSE(m.setIntProperty(0, 5));
    EXPECT_EQ(m.cutOrder, 0);
    EXPECT_FALSE(m.hasVectorPath());
    EXPECT_FALSE(m.isFillable());
    EXPECT_FALSE(m.isLayerHidden());
    EXPECT_TRUE(m.isClosed());
}

TEST_F(ModelShapeTest, DuplicatedInAGroup)
{
    CutSetting layer;
    GroupShape g;
    auto *m = new ModelShape;
    m->layer = &layer;
    m->transform = Matrix2::fromTranslation(Point2(3, 4));
    m->vertices = cubeVertices();
    m->faces = cubeFaces();
    m->setXForm3d(Matrix3::fromScale(3));
    m->ppmm = 8;
    // Builds the path before cloning, so the null check on the copy's generated pointer shows that
    // the path is not carried over.
    m->toPath();
    g.addChild(m, true);

    std::unique_ptr<GroupShape> copy(g.clone());
    ASSERT_EQ(copy->firstChild()->type(), ShapeType::Model);
    auto *c = static_cast<ModelShape *>(copy->firstChild());
    EXPECT_EQ(c->transform, m->transform);
    EXPECT_EQ(c->layer, &layer);
    // The mesh lists are shared rather than duplicated, while the copy builds its own path on
    // demand.
    EXPECT_TRUE(c->faces.isSharedWith(m->faces));
    EXPECT_TRUE(c->vertices.isSharedWith(m->vertices));
    EXPECT_EQ(c->xform3d(), m->xform3d());
    EXPECT_EQ(c->ppmm, 8.0f);
    EXPECT_EQ(c->generated, nullptr);
    EXPECT_EQ(c->toPath()->prims.size(), 8);
    EXPECT_EQ(c->bounds(), m->bounds());
}

TEST_F(ModelShapeTest, EmptyAndCorruptMeshes)
{
    ModelShape m;
    m.transform = Matrix2::fromTranslation(Point2(1, 1));
    // With no vertices the bounds shrink to a zero-size box at the shape's translation, and
    // toPath() still returns a path, only an empty one.
    EXPECT_EQ(m.bounds(), Rect2(1, 1, 0, 0));
    EXPECT_TRUE(m.toPath()->verts.isEmpty());

    // Indices from a crafted file: the bad faces are skipped, the rest drawn.
    m.vertices = cubeVertices();
    m.faces = cubeFaces();
    // A cube has indices 0 to 7, so 8 is the first one past the end.
    m.faces.append(face({0, 8, 1}));
    m.faces.append(face({-5}));
    // An empty path and box were already produced above. After direct edits to the lists, both
    // stale marks are needed for the new mesh to show up.
    m.flags.setCache(ShapeFlags::PathStale);
    m.vertexBoxStale = true;
    m.notifyDependents();
    DebugCapture log;
    EXPECT_EQ(m.toPath()->prims.size(), 8);
    EXPECT_TRUE(log.lines().contains(
        "Model: skipped 2 faces with a vertex index out of range"));
}
