/*
 * Checks the outlines that stars and dual stars generate from their radii, point count, ratio and
 * bulge. toPath() builds the outline, which stays cached in the shape's generated path, so tests
 * that change a field afterwards mark the path stale before asking again. Bounds and clones are
 * then checked against that path.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/starshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StarShapeTest : public ShapeTest
{
};

} // namespace

TEST_F(StarShapeTest, StraightAndBulgedEdges)
{
    StarShape s;
    EXPECT_EQ(s.points, 5);
    EXPECT_EQ(s.ratio, 0.4f);
    s.radiusX = s.radiusY = 10;
    PathShape *p = s.toPath();
    // Two vertices per point: 5 points give 10, and the one-point star below gives 2.
    ASSERT_EQ(p->verts.size(), 10);
    for (const Prim &pr : p->prims.data())
        EXPECT_EQ(pr.type, Prim::Line);
    for (const Vert &v : p->verts.data()) {
        // Every vertex carries the same 1 and 0, so with straight edges these fields are not
        // control positions.
        EXPECT_EQ(v.c0x, 1.0f);
        EXPECT_EQ(v.c1y, 0.0f);
    }

    s.bulge = -0.5f;
    // Writing the field does not touch the cache flags, so the outline built above is marked stale
    // by hand.
    s.flags.setCache(ShapeFlags::PathStaleMask);
    p = s.toPath();
    for (const Prim &pr : p->prims.data())
        EXPECT_EQ(pr.type, Prim::Cubic);
}

TEST_F(StarShapeTest, BoundsComeFromThePath)
{
    GroupShape g;
    g.transform = Matrix2::fromTranslation(Point2(50, 0));
    auto *s = new StarShape;
    s->radiusX = s->radiusY = 10;
    s->transform = Matrix2::fromTranslation(Point2(0, 20));
    g.addChild(s, true);
    // World bounds add both translations: the centre is at x = 50 + 0, the lowest y is 20 - 10 =
    // 10.
    const Rect2 b = s->bounds();
    EXPECT_NEAR(b.y, 10, 1e-4); // the first point at (0, -radius)
    EXPECT_NEAR(b.x + b.width / 2, 50, 1e-4);
    // The path keeps the world transform until the next notification.
    EXPECT_EQ(s->generated->transform, s->globalTransform());
    s->translate(Point2(1, 0));
    // Now only the star's own transform, without the group's 50. The output bounds below must
    // still be centred on 50 + 1 = 51.
    EXPECT_EQ(s->generated->transform, s->transform);

    CutSetting layer;
    s->layer = &layer;
    // The generated path has a layer pointer of its own.
    s->generated->layer = &layer;
    Rect2 box;
    bool valid = false;
    s->addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(box.x + box.width / 2, 51, 1e-4);
}

TEST_F(StarShapeTest, OnePointStarAndClone)
{
    StarShape s;
    s.radiusX = s.radiusY = 10;
    s.points = 1;
    s.bulge = 1;
    const Vert &v0 = s.toPath()->verts[0];
    EXPECT_EQ(v0.c0x, v0.x);
    EXPECT_EQ(v0.c0y, v0.y);
    EXPECT_EQ(v0.c1x, v0.x);

    // clone() returns a raw pointer that the caller has to delete.
    std::unique_ptr<StarShape> c(s.clone());
    EXPECT_EQ(c->points, 1);
    EXPECT_EQ(c->bulge, 1.0f);
    EXPECT_EQ(c->generated->verts.size(), 2);
}

TEST_F(StarShapeTest, DualStarRingsAndClone)
{
    DualStarShape d;
    EXPECT_EQ(d.ratio2, 0.7f);
    d.radiusX = d.radiusY = 10;
    d.points = 3;
    // Four vertices per point, twice as many as a plain star.
    EXPECT_EQ(d.toPath()->verts.size(), 12);
    d.points = -2;
    d.flags.setCache(ShapeFlags::PathStaleMask);
    // A negative count gives an empty path, yet the shape still counts as closed.
    EXPECT_TRUE(d.toPath()->verts.isEmpty());
    EXPECT_TRUE(d.isClosed());
    d.ratio2 = 0.5f;
    std::unique_ptr<DualStarShape> c(d.clone());
    EXPECT_EQ(c->ratio2, 0.5f);
    EXPECT_EQ(c->type(), ShapeType::DualStar);
}
