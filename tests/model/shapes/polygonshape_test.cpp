/*
 * Checks the outline a PolygonShape builds from its radii and side count, and the bounds that go
 * with it, including side counts of zero and far too many.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/polygonshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

namespace {

class PolygonShapeTest : public ShapeTest
{
};

} // namespace

TEST_F(PolygonShapeTest, TriangleOutlineAndBounds)
{
    PolygonShape p;
    EXPECT_EQ(p.sides, 6);
    p.radiusX = p.radiusY = 10;
    p.sides = 3;
    PathShape *path = p.toPath();
    ASSERT_EQ(path->verts.size(), 3);
    // With three sides and radius 10 this vertex is at (0, -10). The other two are at y = 5 and x
    // = 8.66 to either side, which gives the box below.
    EXPECT_NEAR(path->verts[1].x, 0, 1e-5);
    EXPECT_NEAR(path->verts[1].y, -10, 1e-5);
    for (const Prim &pr : path->prims.data())
        EXPECT_EQ(pr.type, Prim::Line);
    const Rect2 b = p.bounds();
    EXPECT_NEAR(b.x, -8.660254, 1e-5);
    EXPECT_NEAR(b.y, -10, 1e-5);
    EXPECT_NEAR(b.top(), 5, 1e-5);
    EXPECT_EQ(path->boundsRect, b);
}

TEST_F(PolygonShapeTest, NoSidesGiveAnEmptyClosedOutline)
{
    CutSetting layer;
    PolygonShape p;
    p.layer = &layer;
    p.radiusX = p.radiusY = 10;
    p.sides = 0;
    EXPECT_TRUE(p.toPath()->verts.isEmpty());
    EXPECT_TRUE(p.isClosed());
    p.setTransform(Matrix2::fromTranslation(Point2(3, 4)));
    // Only the centre remains.
    EXPECT_EQ(p.bounds(), Rect2(3, 4, 0, 0));
    // Even without an outline the shape makes the box valid, as a point of no size at its
    // translation.
    Rect2 box;
    bool valid = false;
    p.addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_TRUE(valid);
    EXPECT_EQ(box, Rect2(3, 4, 0, 0));
}

TEST_F(PolygonShapeTest, HugeSideCountFromAFileIsCutDown)
{
    PolygonShape p;
    p.radiusX = p.radiusY = 1;
    p.sides = 2000000000;
    DebugCapture log;
    EXPECT_EQ(p.toPath()->verts.size(), 10000);
    // Makes bounds work afresh, so a second log line would show up here.
    p.invalidate();
    p.bounds();
    // Said once, when the outline is made; bounds do not repeat it.
    EXPECT_EQ(log.lines(), QStringList{"Polygon side count 2000000000 cut down to 10000"});
    EXPECT_EQ(p.sides, 2000000000); // the stored value is kept
}
