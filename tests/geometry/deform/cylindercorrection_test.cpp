#include "geometry/deform/cylindercorrection.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

using CylinderCorrectionTest = ShapeTest;

TEST_F(CylinderCorrectionTest, RecordFromTheCylinder)
{
    const CylinderCorrection galvo(true, 1, 80.0f, false, 120.0f, 150.0f);
    EXPECT_TRUE(galvo.isGalvo);
    EXPECT_EQ(galvo.axis, 1);
    EXPECT_FLOAT_EQ(galvo.radius, 40.0f);
    EXPECT_FLOAT_EQ(galvo.circumference, 40.0f * 6.2831855f);
    EXPECT_FALSE(galvo.convex);
    EXPECT_FLOAT_EQ(galvo.focus, 120.0f);
    EXPECT_EQ(galvo.mirror, Point2(75.0f, 160.0f));
    EXPECT_EQ(galvo.topPoint, Point2(0.0f, 40.0f));
    EXPECT_FLOAT_EQ(galvo.stepFactor, 2.0f);
    EXPECT_EQ(galvo.rangeStart, 0.0f);
    EXPECT_FALSE(galvo.outOfRange);

    const CylinderCorrection gantry(false, 0, 50.0f, true, 100.0f, 0.0f);
    EXPECT_EQ(gantry.mirror, Point2(0.0f, 125.0f));
}

TEST_F(CylinderCorrectionTest, EverythingFitsAndNothingIsWarpedYet)
{
    CylinderCorrection c(false, 0, 50.0f, true, 100.0f, 0.0f);
    PathPtr p = squarePath(0, 0, 500);
    const QList<Vert> before = p->verts;
    float min = -7.0f;
    float max = -9.0f;
    EXPECT_TRUE(c.rangeForShapes({p.get()}, min, max));
    EXPECT_EQ(min, -7.0f);
    EXPECT_EQ(max, -9.0f);
    DebugCapture log;
    c.warpShapes({p.get()});
    EXPECT_EQ(p->verts.data(), before);
    EXPECT_EQ(log.lines().size(), 1);
}
