/*
 * Checks that an EllipseShape derives its outline and its bounds from its radii and transform,
 * stays usable with a zero radius, and hands its settings on to a clone.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/ellipseshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class EllipseShapeTest : public ShapeTest
{
};

} // namespace

TEST_F(EllipseShapeTest, BoundsFromTheCurveAndTheControlPoints)
{
    EllipseShape e;
    e.radiusX = 4;
    e.radiusY = 2;
    e.transform = Matrix2::fromTranslation(Point2(10, 10));
    const Rect2 b = e.bounds();
    EXPECT_FLOAT_EQ(b.x, 6);
    EXPECT_FLOAT_EQ(b.y, 8);
    EXPECT_FLOAT_EQ(b.width, 8);
    EXPECT_FLOAT_EQ(b.height, 4);
    // Quarter-curve control points lie on the tangents at the axis points,
    // so the control-point box is the same here.
    const Rect2 h = e.hullBoundsRect;
    EXPECT_FLOAT_EQ(h.x, 6);
    EXPECT_FLOAT_EQ(h.y, 8);
    EXPECT_FLOAT_EQ(h.width, 8);
    EXPECT_FLOAT_EQ(h.height, 4);
    EXPECT_NE(e.generated, nullptr);

    // A turned ellipse: the samples keep the bounds tight.
    e.setTransform(Matrix2(0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f, 0, 0));
    const Rect2 t = e.bounds();
    // The extreme of a 45-degree ellipse is sqrt((16 + 4) / 2), about 3.162, so the box is 6.325
    // wide. A box around the turned control points would be about 7.2, well outside the tolerance.
    const float half = std::sqrt(10.0f); // sqrt((16 + 4) / 2)
    EXPECT_NEAR(t.width, 2 * half, 1e-3);
    EXPECT_NEAR(t.height, 2 * half, 1e-3);
}

TEST_F(EllipseShapeTest, OutlineOutputBoundsAndClone)
{
    CutSetting layer;
    EllipseShape e;
    e.layer = &layer;
    e.radiusX = 0;
    e.radiusY = 7;
    // With no horizontal radius the ellipse collapses to a vertical line but keeps its four
    // segments.
    for (const Vert &v : e.toPath()->verts.data())
        EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(e.toPath()->prims.size(), 4);

    Rect2 box;
    bool valid = false;
    // The shift by 1 moves the line to x = 1. A box of zero width must still set valid, or such a
    // shape would drop out of the output.
    e.addToOutputBounds(Matrix2::fromTranslation(Point2(1, 0)), box, valid, false, false);
    EXPECT_TRUE(valid);
    EXPECT_EQ(box, Rect2(1, -7, 0, 14));

    e.radiusX = 2;
    std::unique_ptr<EllipseShape> c(e.clone());
    EXPECT_EQ(c->radiusX, 2);
    EXPECT_EQ(c->radiusY, 7);
    // The layer is shared by pointer, not duplicated.
    EXPECT_EQ(c->layer, &layer);
    EXPECT_NE(c->generated, nullptr);
}
