// Cylinder correction: the band the mirror sees, the warp of single points
// and of paths, and settings that describe no visible band.

#include "geometry/deform/cylindercorrection.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/shapetestsupport.h"

#include <cmath>
#include <limits>

namespace {

// Diameter 50 and mirror distance 100, mirror above x 50 of a 100 mm field.
CylinderCorrection centredGalvo(int32_t axis = 0, bool convex = true)
{
    // The last argument is the field size, and half of it becomes the mirror's x: 100 gives 50.
    // The mirror's height is radius plus distance, here 25 + 100 = 125.
    return CylinderCorrection(true, axis, 50.0f, convex, 100.0f, 100.0f);
}

// radius × acos(radius / (radius + focus)) for radius 25, focus 100.
const float kCentredSpan = 25.0f * std::acos(25.0f / 125.0f);

bool allFinite(const PathShape &p)
{
    // Looks at the positions x and y alone; the other members of a vertex are not examined.
    for (const Vert &v : p.verts.data())
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
    return true;
}

} // namespace

using CylinderCorrectionTest = ShapeTest;

TEST_F(CylinderCorrectionTest, RecordFromTheCylinder)
{
    // The numbers differ from one another so that a mixed-up argument shows: the radius is 80 / 2
    // = 40, and the mirror stands at 150 / 2 = 75 across and 40 + 120 = 160 up.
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
    // The range, the spans and the centre are still zero, because they are worked out when shapes
    // are fitted and not by the constructor.
    EXPECT_EQ(galvo.rangeStart, 0.0f);
    EXPECT_EQ(galvo.spanBefore, 0.0f);
    EXPECT_EQ(galvo.centre.x, 0.0f);
    EXPECT_FALSE(galvo.outOfRange);

    // With a field of 0 the mirror's x is 0, and its height is again radius plus distance, 25 +
    // 100.
    const CylinderCorrection gantry(false, 0, 50.0f, true, 100.0f, 0.0f);
    EXPECT_EQ(gantry.mirror, Point2(0.0f, 125.0f));
}

TEST_F(CylinderCorrectionTest, CentredDesignSeesEqualSpansOnEitherAxis)
{
    // A check of the formula by hand: acos(25 / 125) is about 1.369 rad, and times the radius of
    // 25 that gives about 34.2 mm of arc to either side.
    ASSERT_NEAR(kCentredSpan, 34.23f, 0.01f);
    for (int32_t axis : {0, 1}) {
        SCOPED_TRACE(axis);
        CylinderCorrection c = centredGalvo(axis);
        PathPtr inside = squarePath(40, 40, 20);
        // Odd starting values, with min above max, prove that the two outputs are not written when
        // the shapes fit.
        float min = -7.0f;
        float max = -9.0f;
        EXPECT_TRUE(c.rangeForShapes({inside.get()}, min, max));
        EXPECT_EQ(min, -7.0f);
        EXPECT_EQ(max, -9.0f);
        EXPECT_TRUE(c.hasValidBand());
        EXPECT_NEAR(c.spanBefore, kCentredSpan, 0.001f);
        EXPECT_NEAR(c.spanAfter, kCentredSpan, 0.001f);
        EXPECT_EQ(c.centre, Point2(50.0f, 50.0f));
        EXPECT_FALSE(c.outOfRange);

        // Wider than the band along the wrapped axis only.
        PathPtr wide = axis == 0 ? polyPath({{-10, 45}, {110, 45}, {110, 55}, {-10, 55}}, true)
                                 : polyPath({{45, -10}, {55, -10}, {55, 110}, {45, 110}}, true);
        // The design reaches 60 mm to either side of its centre at 50, but the band just 34.2. Now
        // the call returns false and writes the band's limits, about 15.8 and 84.2.
        EXPECT_FALSE(c.rangeForShapes({wide.get()}, min, max));
        EXPECT_TRUE(c.outOfRange);
        EXPECT_NEAR(min, 50.0f - kCentredSpan, 0.001f);
        EXPECT_NEAR(max, 50.0f + kCentredSpan, 0.001f);

        // The band limits the wrapped axis; along the other axis the rectangle takes the full size
        // passed in, 200 high or 300 wide.
        const Rect2 band = c.validBoundary(300, 200);
        if (axis == 0) {
            EXPECT_NEAR(band.x, min, 1e-4f);
            EXPECT_NEAR(band.right(), max, 1e-4f);
            EXPECT_EQ(band.y, 0.0f);
            EXPECT_EQ(band.height, 200.0f);
        } else {
            EXPECT_EQ(band.x, 0.0f);
            EXPECT_EQ(band.width, 300.0f);
            // The top of this rectangle is its larger y, so y and top correspond to min and max
            // just as x and right do.
            EXPECT_NEAR(band.y, min, 1e-4f);
            EXPECT_NEAR(band.top(), max, 1e-4f);
        }
    }
}

TEST_F(CylinderCorrectionTest, CentreStaysAndConcaveLandsFartherOutThanConvex)
{
    for (bool convex : {true, false}) {
        CylinderCorrection c = centredGalvo(0, convex);
        PathPtr design = squarePath(40, 40, 20);
        // Fitting sets the centre that warpPoint measures from, so it has to come before the first
        // point is warped.
        c.fitToShapes({design.get()});
        const Point2 at = c.warpPoint(c.centre);
        EXPECT_NEAR(at.x, 50.0f, 1e-4f);
        EXPECT_NEAR(at.y, 50.0f, 1e-4f);

        // Up to a quarter turn (39.27 mm of arc) on either side.
        for (float offset : {-39.0f, -20.0f, -3.0f, 3.0f, 12.0f, 25.0f, 39.0f}) {
            SCOPED_TRACE(testing::Message() << "convex " << convex << " offset " << offset);
            // The offset is arc length, so dividing it by the circumference gives the share of a
            // full turn. An offset of 25 at radius 25 is 1 rad, and the point on the surface then
            // lies 25 × sin(1) = 21.04 from the centre line. The convex result must stay below
            // that, the concave one must not.
            const float theta = offset / c.circumference * 6.2831855f;
            const float onSurface = c.radius * std::sin(theta);
            const float flat = c.warpPoint(Point2(50.0f + offset, 50.0f)).x - 50.0f;
            EXPECT_TRUE(std::isfinite(flat));
            if (convex)
                EXPECT_LT(std::fabs(flat), std::fabs(onSurface));
            else
                EXPECT_GE(std::fabs(flat), std::fabs(onSurface) - 1e-4f);
            // The warp must not carry a point over to the other side of the centre.
            EXPECT_EQ(flat > 0.0f, offset > 0.0f);
        }
    }
}

TEST_F(CylinderCorrectionTest, SubdivisionFollowsTheWrappedAxis)
{
    CylinderCorrection c = centredGalvo();
    PathPtr across = polyPath({{40, 50}, {60, 50}}, false);
    // Sets the band and the centre at (50, 50), which the step lengths depend on. The path itself
    // is not changed until it is subdivided below.
    c.fitToShapes({across.get()});
    ASSERT_EQ(c.centre, Point2(50.0f, 50.0f));

    // Almost no movement along u: left as one line.
    PathPtr upright = polyPath({{50, 40}, {50.00005f, 60}}, false);
    c.subdividePath(upright.get());
    EXPECT_EQ(upright->prims.size(), 1);
    EXPECT_EQ(upright->verts.size(), 2);

    // 20 mm through the centre: steps of about 1 mm, shortening away from it.
    c.subdividePath(across.get());
    const QList<Vert> &v = across->verts;
    // The line is 20 mm long and no step exceeds 1 mm, so fewer vertices could not cover it.
    ASSERT_GE(v.size(), 20);
    ASSERT_EQ(across->prims.size(), v.size() - 1);
    EXPECT_EQ(v.first().x, 40.0f);
    EXPECT_EQ(v.last().x, 60.0f);
    float nearCentre = 0.0f;
    float atEnd = 0.0f;
    // Each line must run forward, be no longer than 1 mm beyond a rounding margin, and keep y at
    // 50, since subdividing adds points without bending anything.
    for (qsizetype i = 0; i + 1 < v.size(); ++i) {
        const Prim &p = across->prims.at(i);
        EXPECT_EQ(p.type, Prim::Line);
        const float len = v.at(p.end).x - v.at(p.start).x;
        EXPECT_GT(len, 0.0f);
        EXPECT_LE(len, 1.0f + 1e-5f);
        EXPECT_EQ(v.at(i).y, 50.0f);
        // Picks the piece that contains the centre. If a vertex falls exactly on 50, two pieces
        // qualify and the later one is kept.
        if (v.at(p.start).x <= 50.0f && v.at(p.end).x >= 50.0f)
            nearCentre = len;
    }
    atEnd = v.at(1).x - v.at(0).x;
    EXPECT_NEAR(nearCentre, 1.0f, 0.01f);
    // The outermost piece has to be shorter by a clear margin, so that equal steps of 1 mm would
    // fail.
    EXPECT_LT(atEnd, nearCentre - 0.05f);
}

TEST_F(CylinderCorrectionTest, WarpBendsPathsOnlyAndKeepsTheCentre)
{
    CylinderCorrection c = centredGalvo();
    PathPtr square = squarePath(30, 30, 40);
    // Marks the first vertex, to show that it keeps both its flag and its index while new vertices
    // are put in after it.
    square->verts[0].flag = Vert::Smooth;
    RectShape box;
    box.halfWidth = 5.0f;
    box.halfHeight = 5.0f;
    box.transform = Matrix2::fromTranslation(Point2(50.0f, 50.0f));
    // The half sizes and the transform were set directly, so the bounds have to be brought up to
    // date before they are noted for comparison.
    box.updateBounds();
    const Rect2 boxBefore = box.bounds();

    c.warpShapes({square.get(), &box});
    EXPECT_EQ(box.bounds(), boxBefore);
    EXPECT_EQ(box.halfWidth, 5.0f);
    // Two sides of the square run along the wrapped axis, 40 mm each in steps of at most 1 mm,
    // which alone takes more than 40 vertices.
    EXPECT_GT(square->verts.size(), 40);
    EXPECT_TRUE(square->isClosed());
    EXPECT_EQ(uint8_t(square->verts.at(0).flag), Vert::Smooth);
    // The warp marked the shape dirty: its bounds are the bent ones. Arc
    // length laid flat is shorter, so the design narrows along u.
    const Rect2 after = square->bounds();
    EXPECT_NEAR(after.x + after.width / 2.0f, 50.0f, 1e-3f);
    EXPECT_LT(after.width, 40.0f);
    EXPECT_TRUE(square->isChanged());

    // An empty list fits and touches nothing.
    float min = 3.0f;
    float max = 4.0f;
    // With no shapes the answer is true and the outputs keep their values, the same as for a
    // design that fits.
    EXPECT_TRUE(c.rangeForShapes({}, min, max));
    EXPECT_EQ(min, 3.0f);
    EXPECT_EQ(max, 4.0f);
    c.warpShapes({});
}

TEST_F(CylinderCorrectionTest, SettingsWithoutAVisibleBandChangeNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        float diameter;
        float focus;
    } cases[] = {
        {"no diameter", 0.0f, 100.0f},
        {"negative diameter", -50.0f, 100.0f},
        {"mirror on the surface", 50.0f, 0.0f},
        {"mirror inside the cylinder", 50.0f, -30.0f},
        {"diameter not a number", nan, 100.0f},
        {"endless mirror distance", 50.0f, inf},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (bool galvo : {true, false}) {
            CylinderCorrection c(galvo, 0, k.diameter, true, k.focus, galvo ? 100.0f : 0.0f);
            // At 500 mm this path is far wider than the band of a usable cylinder, so a return of
            // true cannot come from the design fitting.
            PathPtr wide = polyPath({{-200, 0}, {300, 0}, {300, 10}}, false);
            const QList<Vert> before = wide->verts.data();
            // Created anew for each combination, so the count below covers just the two calls made
            // here, rangeForShapes and warpShapes.
            DebugCapture log;
            float min = 1.0f;
            float max = 2.0f;
            EXPECT_TRUE(c.rangeForShapes({wide.get()}, min, max));
            EXPECT_EQ(min, 1.0f);
            EXPECT_EQ(max, 2.0f);
            c.warpShapes({wide.get()});
            EXPECT_FALSE(c.hasValidBand());
            EXPECT_EQ(wide->verts.data(), before);
            EXPECT_EQ(wide->prims.size(), 2);
            EXPECT_EQ(log.lines().size(), 2);
        }
    }
}

TEST_F(CylinderCorrectionTest, NonFiniteVertexEndsTheWalk)
{
    CylinderCorrection c = centredGalvo();
    PathPtr good = squarePath(40, 40, 20);
    // A valid band is needed first, so that the paths below are stopped by their own coordinates
    // and not by missing settings.
    c.fitToShapes({good.get()});
    ASSERT_TRUE(c.hasValidBand());
    // Ends so far out that a step no longer moves a float, and an infinite
    // one: both walks stop at once.
    PathPtr far = polyPath({{1.0e30f, 50}, {2.0e30f, 50}}, false);
    // Near 1e30 neighbouring floats are more than 1e22 apart, so adding a step of about 1 mm gives
    // the same number again and a walk that waits to reach the end would not finish.
    c.subdividePath(far.get());
    EXPECT_EQ(far->prims.size(), 1);
    PathPtr broken = polyPath({{50, 50}, {std::numeric_limits<float>::infinity(), 50}}, false);
    c.subdividePath(broken.get());
    EXPECT_EQ(broken->prims.size(), 1);

    // The same correction is used again after the two bad paths, to show that they left no bad
    // values behind in it.
    c.warpShapes({good.get()});
    EXPECT_TRUE(allFinite(*good));
}
