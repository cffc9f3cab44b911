/*
 * Checks which copies a radial array makes of its shapes, where they land and whether they turn.
 * The tests that build copies first create a Scene, which points the global app state at a
 * document and device of their own. They then fill a RadialArraySettings, call buildCopies and
 * read results. Positions are compared through the centre of each copy's bounds, against either a
 * matrix rotation or numbers worked out by hand.
 */
#include "model/document/radialarraysettings.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using RadialArrayTest = ShapeTest;

// A closed 2 by 2 square whose bounds are centred on (cx, cy), so centreOf gives that point back.
PathShape *square(float cx, float cy)
{
    return makePath({{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx + 1, cy + 1}, {cx - 1, cy + 1}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

Point2 centreOf(Shape *s)
{
    const Rect2 r = s->bounds();
    return Point2(r.x + r.width / 2, r.y + r.height / 2);
}

// Where a point at radius r from the pivot lands for a turn of `degrees`, in
// the turning sense of the transforms.
Point2 turned(float r, float degrees)
{
    // Rotating (r, 0) uses only the first matrix column, so a and b scaled by r are enough.
    Matrix2 m = Matrix2::identity;
    m.rotate(degrees * 0.017453292f);
    return Point2(m.a * r, m.b * r);
}

// Swaps the global document and device for its own and puts the old ones back. The destructor body
// runs before the members are destroyed, so the globals stop pointing at doc and device while both
// still exist.
struct Scene
{
    Scene() : previousDoc(appState().document), previousDevice(appState().device)
    {
        appState().document = &doc;
        appState().device = &device;
    }
    ~Scene()
    {
        appState().document = previousDoc;
        appState().device = previousDevice;
    }
    ProjectDocument doc;
    LaserDevice device;
    ProjectDocument *previousDoc;
    LaserDevice *previousDevice;
};

} // namespace

TEST_F(RadialArrayTest, CopiesLandAtEvenStepsWithTheFullCircleStop)
{
    struct Case
    {
        float start, end;
        int count;
        bool mirrored;
        QList<float> angles;
    };
    // The step is the span divided by count: 0 to 90 with 2 gives 45 and 90. When the span is a
    // full turn the last step would land on the source and is dropped, so 4 steps leave 3 copies.
    // 30 to 390 shows that the span decides this, not the end angle.
    const Case cases[] = {
        {0, 360, 4, false, {90, 180, 270}},
        {0, 90, 2, false, {45, 90}},
        {30, 390, 4, false, {120, 210, 300}},
        {0, 360, 4, true, {-90, -180, -270}},
    };
    Scene scene;
    std::unique_ptr<PathShape> source(square(10, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        scene.device.mirrorX = c.mirrored;
        RadialArraySettings radial;
        radial.count = c.count;
        radial.startAngle = c.start;
        radial.endAngle = c.end;
        radial.rotateCopies = false;
        radial.shapes = {source.get()};
        radial.buildCopies();
        ASSERT_EQ(radial.results.size(), c.angles.size());
        for (qsizetype i = 0; i < c.angles.size(); ++i) {
            const Point2 want = turned(10, c.angles[i]);
            const Point2 got = centreOf(radial.results[i]);
            EXPECT_NEAR(got.x, want.x, 1e-3) << c.angles[i];
            EXPECT_NEAR(got.y, want.y, 1e-3) << c.angles[i];
            // Without rotateCopies a copy only moves.
            EXPECT_NEAR(radial.results[i]->bounds().width, 2.0f, 1e-4);
        }
    }
}

TEST_F(RadialArrayTest, LastShapeAsCentreAndRigidTurn)
{
    Scene scene;
    std::unique_ptr<PathShape> a(square(10, 0));
    std::unique_ptr<PathShape> hub(square(20, 0));
    RadialArraySettings radial;
    radial.count = 2;
    radial.startAngle = 0;
    radial.endAngle = 360;
    radial.rotateCopies = true;
    radial.useLastAsCenter = true;
    radial.shapes = {a.get(), hub.get()};
    radial.buildCopies();
    // Steps of 180 degrees leave one copy, and a half turn about the hub at x = 20 takes x = 10 to
    // 30.
    ASSERT_EQ(radial.results.size(), 1); // the hub is not copied
    const Point2 got = centreOf(radial.results[0]);
    EXPECT_NEAR(got.x, 30.0f, 1e-3);
    EXPECT_NEAR(got.y, 0.0f, 1e-3);

    // A single shape is copied and the dialog's centre used.
    radial.clearResults();
    EXPECT_TRUE(radial.results.isEmpty());
    radial.shapes = {a.get()};
    radial.centre = Point2(0, 0);
    radial.buildCopies();
    ASSERT_EQ(radial.results.size(), 1);
    EXPECT_NEAR(centreOf(radial.results[0]).x, -10.0f, 1e-3);
    // Rotated copies turn with the angle: a half turn flips the linear part.
    EXPECT_NEAR(radial.results[0]->transform.a, -1.0f, 1e-5);
}

TEST_F(RadialArrayTest, DialogDefaults)
{
    const RadialArraySettings radial;
    EXPECT_EQ(radial.count, 12);
    EXPECT_EQ(radial.startAngle, 0.0f);
    EXPECT_EQ(radial.endAngle, 360.0f);
    EXPECT_TRUE(radial.rotateCopies);
    EXPECT_FALSE(radial.useLastAsCenter);
    EXPECT_TRUE(radial.incVariableText);
    EXPECT_EQ(radial.incAmount, 1);
}

TEST_F(RadialArrayTest, NothingForNoSteps)
{
    Scene scene;
    std::unique_ptr<PathShape> a(square(10, 0));
    RadialArraySettings radial;
    radial.count = 0;
    radial.endAngle = 360;
    radial.shapes = {a.get()};
    radial.buildCopies();
    EXPECT_TRUE(radial.results.isEmpty());
}
