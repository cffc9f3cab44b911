/*
 * Checks how a RectShape makes, keeps and copies the path it is drawn from. toPath builds the path
 * into generated on first use and returns the same object afterwards, refilling it only once the
 * path has been marked stale. Transform changes reach the generated path directly, without a
 * rebuild. The other cases cover bounds under a parent group, the layer switches for output
 * bounds, and cloning.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/parametricoutline.h"
#include "model/shapes/rectshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RectShapeTest : public ShapeTest
{
};

// What a parameter edit must do on an existing shape.
void parametersChanged(Shape &s)
{
    // The stale mark is what makes the next toPath rebuild the outline. Without it a new
    // cornerRadius has no effect on the vertices.
    s.flags.setCache(ShapeFlags::PathStaleMask);
    s.markChanged();
    s.notifyDependents();
}

} // namespace

TEST_F(RectShapeTest, GeneratedPathFollowsTheShape)
{
    CutSetting layer;
    RectShape r;
    EXPECT_EQ(r.generated, nullptr);
    r.halfWidth = 10;
    r.halfHeight = 5;
    r.layer = &layer;
    r.cutOrder = 3;
    r.powerScale = 0.5f;
    // Together with half sizes of 10 and 5 this puts the box at x -9 to 11 and y -3 to 7, while
    // the path's vertices stay in local coordinates.
    r.transform = Matrix2::fromTranslation(Point2(1, 2));

    PathShape *p = r.toPath();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(r.flags.hasCache(ShapeFlags::PathStale));
    EXPECT_FALSE(p->flags.hasCache(ShapeFlags::PathStale));
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->prims.size(), 4);
    EXPECT_EQ(p->layer, &layer);
    EXPECT_EQ(p->cutOrder, 3);
    EXPECT_EQ(p->powerScale, 0.5f);
    EXPECT_EQ(p->transform, r.transform);
    // The finishing step hands the shape's bounds to the path.
    EXPECT_EQ(p->boundsRect, Rect2(-9, -3, 20, 10));
    EXPECT_FALSE(p->flags.hasCache(ShapeFlags::BoundsStale));
    const Vert &v0 = p->verts[0];
    EXPECT_EQ(v0.x, 10.0f);
    EXPECT_EQ(v0.y, -5.0f);
    EXPECT_EQ(v0.c0x, 1.0f);
    EXPECT_EQ(v0.c0y, 0.0f);
    EXPECT_EQ(v0.c1x, 1.0f);
    EXPECT_EQ(v0.flag, 0u);

    // Unchanged: the same path, not rebuilt.
    EXPECT_EQ(r.toPath(), p);
    EXPECT_EQ(r.toPath()->verts.size(), 4);

    r.cornerRadius = 0.001f;
    // invalidate alone leaves the outline as it is.
    r.invalidate();
    EXPECT_EQ(r.toPath()->verts.size(), 4);
    // Now the outline is rebuilt inside the same PathShape, so p stays valid. Even a tiny radius
    // splits each corner in two, giving 8 vertices with a cubic between the pair.
    parametersChanged(r);
    EXPECT_EQ(r.toPath(), p);
    EXPECT_EQ(p->verts.size(), 8);
    EXPECT_EQ(p->prims[1].type, Prim::Cubic);
    EXPECT_EQ(p->verts[1].flag, 1u);

    const Matrix2 m(0, 1, -1, 0, 5, 5);
    r.setTransform(m);
    EXPECT_EQ(r.generated->transform, m);
    // Moves the already generated path too: e goes from 5 to 6.
    r.translate(Point2(1, 0));
    EXPECT_EQ(r.generated->transform.e, 6.0f);
    EXPECT_TRUE(r.isClosed());
    EXPECT_TRUE(r.isFillable());
}

TEST_F(RectShapeTest, BoundsUnderTheWorldTransform)
{
    GroupShape g;
    g.transform = Matrix2::fromTranslation(Point2(100, 0));
    auto *r = new RectShape;
    r->halfWidth = 2;
    r->halfHeight = 1;
    // A quarter turn swaps the half sizes to 1 by 2, and the group then moves the centre to (100,
    // 0), so x starts at 99 and y at -2.
    r->transform.setRotation(1.5707964f);
    g.addChild(r, true);
    const Rect2 b = r->bounds();
    EXPECT_NEAR(b.x, 99, 1e-5);
    EXPECT_NEAR(b.y, -2, 1e-5);
    EXPECT_NEAR(b.width, 2, 1e-5);
    EXPECT_NEAR(b.height, 4, 1e-5);
    EXPECT_EQ(r->hullBoundsRect, b);
}

TEST_F(RectShapeTest, OutputBoundsHonourTheLayerSwitches)
{
    RectShape r;
    r.halfWidth = 1;
    r.halfHeight = 1;
    Rect2 box;
    bool valid = false;
    r.addToOutputBounds(Matrix2(), box, valid, true, true);
    EXPECT_FALSE(valid); // no layer

    CutSetting layer;
    layer.doOutput = false;
    r.layer = &layer;
    r.addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_FALSE(valid);
    // The first flag lets in a layer whose output is off.
    r.addToOutputBounds(Matrix2::fromTranslation(Point2(10, 0)), box, valid, true, false);
    EXPECT_TRUE(valid);
    EXPECT_EQ(box, Rect2(9, -1, 2, 2));

    // With output on but frame off, the second flag decides. The box stays as it was without the
    // flag, and with it grows to the union of x 9 to 11 and x -1 to 1, a width of 12.
    layer.doOutput = true;
    layer.frame = false;
    r.addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_EQ(box, Rect2(9, -1, 2, 2));
    r.addToOutputBounds(Matrix2(), box, valid, false, true);
    EXPECT_EQ(box, Rect2(-1, -1, 12, 2));
}

TEST_F(RectShapeTest, CloneCarriesParametersAndPath)
{
    RectShape r;
    r.halfWidth = 3;
    r.halfHeight = 2;
    // A negative radius makes 8 vertices as well.
    r.cornerRadius = -1;
    std::unique_ptr<RectShape> before(r.clone());
    EXPECT_EQ(before->generated, nullptr);
    EXPECT_EQ(before->toPath()->verts.size(), 8);

    r.toPath();
    std::unique_ptr<RectShape> after(r.clone());
    ASSERT_NE(after->generated, nullptr);
    EXPECT_NE(after->generated.get(), r.generated.get());
    // The copy has its own PathShape, but the vertex storage is still shared between the two.
    EXPECT_EQ(after->generated->verts.data(), r.generated->verts.data());
    EXPECT_EQ(after->halfWidth, 3);
    EXPECT_EQ(after->cornerRadius, -1);
}
