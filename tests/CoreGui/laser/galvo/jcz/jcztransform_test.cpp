// The JCZ field transform from millimetres to board units, and the speed
// factor beside it.

#include "CoreGui/laser/galvo/jcz/corfiles.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "model/document/laserdevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the transform's result as it is. The 32768 that list moves add to a coordinate is not part
// of it, so the field centre maps to 0 here.
Point2 mapped(Protocol_JCZFiber &p, float x, float y)
{
    return p.galvoTransform.map(Point2(x, y));
}

} // namespace

// Each case changes a few settings and maps one point, which separates the effects of axis swap,
// sign, scale, angle and offset.
TEST(JczTransform, FieldGeometryToBoardUnits)
{
    constexpr double k = 655.35; // 65535 / 100 mm
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(GalvoSettings &);
        Point2 in;
        Point2 out;
    };
    // With the angle at 90, +x turns to -y and +y to +x. An offset is multiplied by its scale and
    // by k: 2 mm × 3 × 655.35 is 3932.1. Swapping the axes exchanges the finished products, so the
    // Y offset keeps the scale of galvo 2 and moves to the first board axis.
    const Case cases[] = {
        {"defaults", [](GalvoSettings &) {}, {1, 0}, {float(k), 0}},
        {"defaults y", [](GalvoSettings &) {}, {0, 2}, {0, float(2 * k)}},
        // Galvo 2 drives the first axis: (1, 0) lands on the second board
        // axis with galvo 2's sign and scale.
        {"swapped", [](GalvoSettings &s) { s.galvo1IsX = false; s.galvo2Sign = -1; s.galvo2Scale = 2; },
         {1, 0}, {0, float(-2 * k)}},
        {"swapped y", [](GalvoSettings &s) { s.galvo1IsX = false; s.galvo1Scale = 3; }, {0, 1}, {float(3 * k), 0}},
        {"angle 90", [](GalvoSettings &s) { s.fieldAngle = 90; }, {1, 0}, {0, float(-k)}},
        {"angle 90 y", [](GalvoSettings &s) { s.fieldAngle = 90; }, {0, 1}, {float(k), 0}},
        // Offsets scaled by the scales, neither signed nor rotated.
        {"offset", [](GalvoSettings &s) { s.fieldOffsetX = 1; s.fieldOffsetY = 2; s.galvo1Scale = 2; s.galvo2Scale = 3;
                                          s.galvo1Sign = -1; s.fieldAngle = 90; },
         {0, 0}, {float(1 * 2 * k), float(2 * 3 * k)}},
        {"offset swapped", [](GalvoSettings &s) { s.fieldOffsetX = 1; s.fieldOffsetY = 2; s.galvo1Scale = 2;
                                                  s.galvo2Scale = 3; s.galvo1IsX = false; },
         {0, 0}, {float(2 * 3 * k), float(1 * 2 * k)}},
    };
    for (const Case &c : cases) {
        // A new object for each case, so settings changed by one case do not reach the next.
        Protocol_JCZFiber p;
        c.set(p.settings);
        // The settings are written directly, so the matrix has to be rebuilt before it can be
        // used.
        p.updateTransform();
        const Point2 got = mapped(p, c.in.x, c.in.y);
        EXPECT_NEAR(got.x, c.out.x, 0.01) << c.name;
        EXPECT_NEAR(got.y, c.out.y, 0.01) << c.name;
    }

    // No updateTransform() here: a newly made object must already hold the matrix for the default
    // 100 mm field.
    Protocol_JCZFiber p;
    EXPECT_FLOAT_EQ(p.galvoTransform.a, 655.35f);
    EXPECT_FLOAT_EQ(p.galvoTransform.d, 655.35f);
    EXPECT_EQ(p.galvoTransform.b, 0.0f);
    EXPECT_EQ(p.galvoTransform.c, 0.0f);
    EXPECT_EQ(p.galvoTransform.e, 0.0f);
    EXPECT_EQ(p.galvoTransform.f, 0.0f);
}

// The field scales and the speed factor take the galvo scale from different places: the first can
// be overruled by a valid file, the second uses the configured value.
TEST(JczTransform, AValidCorrectionFileForcesTheScalesButNotTheSpeedFactor)
{
    QTemporaryDir dir;
    const QString file = corfiles::writeFile(dir.filePath(QStringLiteral("t.cor")), corfiles::format2(595.78));
    LaserDevice device;
    device.width = device.height = 110.0f;
    device.setSettingFloat("Galvo_1_Scale", 1.5f);
    device.setSettingFloat("Galvo_2_Scale", 1.75f);
    device.setSettingString("CorrectionFile", file);
    const double k = 65535.0 / 110.0;

    // The X scale becomes 1.0 without the override and stays 1.5 with it, so the matrix entry goes
    // from about 595.77 to 893.66. The speed factor is about 1.142 in both passes.
    for (bool override : {false, true}) {
        device.setSettingBool("CorScaleOverride", override);
        Protocol_JCZFiber p;
        // The thread is made before the settings are loaded, because loading also hands it the
        // speed factor checked at the end of the loop.
        p.thread = std::make_unique<Protocol_JCZFiber_Thread>(&p);
        p.setDevice(&device);
        p.loadDeviceSettings();
        EXPECT_TRUE(p.corValid);
        const float scale = override ? 1.5f : 1.0f;
        EXPECT_EQ(p.settings.galvo1Scale, scale) << override;
        EXPECT_NEAR(p.galvoTransform.a, k * scale, 0.01) << override;
        // 65535 / field × 1.278 × the configured X scale / 1000.
        EXPECT_NEAR(p.speedFactor(), k * 1.278 * 1.5 / 1000.0, 1e-9) << override;
        EXPECT_NEAR(p.thread->speedFactor, k * 1.278 * 1.5 / 1000.0, 1e-9) << override;
    }

    // The X galvo is galvo 2 when galvo 1 is not X.
    device.setSettingBool("Galvo_1_is_X", false);
    device.setSettingString("CorrectionFile", QString());
    // Has no thread, so loading must also work without one to hand values to.
    Protocol_JCZFiber p;
    p.setDevice(&device);
    p.loadDeviceSettings();
    // About 1.332, from the 1.75 of galvo 2 instead of the 1.5 of galvo 1.
    EXPECT_NEAR(p.speedFactor(), k * 1.278 * 1.75 / 1000.0, 1e-9);
}
