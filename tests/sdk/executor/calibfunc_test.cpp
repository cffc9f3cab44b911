// Logical-to-device mapping: plain, rotated, manual, fly, red light and
// corrected points, the results that are not finite, and correction files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "calib/tvkcal.h"
#include "executor/calibfunc.h"
#include "param/extparam.h"

namespace {

// Both sizes matter to the expected numbers below: with 65535 units over 100 mm, one millimetre is
// 655.35 units, and the centre is 32768.
GalvoParam field(double size = 100.0)
{
    GalvoParam g;
    g.galvoSize = size;
    g.setResolution(65535);
    return g;
}

// Maps one point and returns the device point; the return code of LP2DPEX goes to result when the
// caller passes a pointer. A null manual means no manual rotation or shift, and red is handed on
// even when redMode is false.
Point2dConcept<int> map(MarkType type, double x, double y, const GalvoParam &g,
                        const RedlightParam &red = {}, bool redMode = false,
                        const MRPara *manual = nullptr, int *result = nullptr)
{
    // The clamped words start at 0, so a -1 in a failed comparison shows that the mapping left the
    // output unwritten.
    Point2dConcept<int> d{-1, -1};
    const int r = CalibFunc::LP2DPEX(type, {x, y}, d, g, red, redMode, manual);
    if (result)
        *result = r;
    return d;
}

} // namespace

TEST(CalibFunc, PlainScalingAndClamp)
{
    const GalvoParam g = field();
    struct Case {
        double x, y;
        int dx, dy;
    } cases[] = {
        {0, 0, 32768, 32768},
        {10, 0, 39322, 32768},
        {-10, 0, 26214, 32768},
        {500, 0, 65535, 32768},
        {-500, -500, 0, 0},
        {1e300, 0, 65535, 32768},
    };
    for (const Case &c : cases) {
        const auto d = map(2, c.x, c.y, g);
        EXPECT_EQ(d.x, c.dx) << c.x;
        EXPECT_EQ(d.y, c.dy) << c.y;
    }
}

TEST(CalibFunc, PlainScalingTakesTheFileSigns)
{
    GalvoParam g = field();
    g.galvoCalPar.calXInvert = 1;
    EXPECT_EQ(map(2, 10, 0, g).x, 26214);
    g.galvoCalPar.calXYFlip = 1; // with flip the X word negates y
    EXPECT_EQ(map(2, 10, 5, g).x, 39322);
    EXPECT_EQ(map(2, 10, 5, g).y, 32768 - 3277);
}

// The angle from the parameters is ignored up to 0.0001, but a manual angle of that same size is
// applied. The point lies 40 mm out to make this visible: 0.0001 degrees moves y by about 40 *
// 1.745e-6 * 65535 = 4.6 units. Only y is compared, because x is far outside the 1 mm field and
// clamps.
TEST(CalibFunc, RotationThresholds)
{
    // A 1 mm field: a few millionths of a radian still move whole units.
    GalvoParam g = field(1.0);
    const int plain = map(2, 40, 0, g).y;
    g.rotateAngle = 0.00005f;
    EXPECT_EQ(map(2, 40, 0, g).y, plain);
    g.rotateAngle = 0.0001f;
    EXPECT_EQ(map(2, 40, 0, g).y, plain);
    g.rotateAngle = 0.0002f;
    EXPECT_NE(map(2, 40, 0, g).y, plain);

    // The parameter angle goes back to zero so that a change in y can come from the manual angle
    // alone.
    g.rotateAngle = 0;
    MRPara m;
    m.fRa = 0.0001;
    EXPECT_NE(map(2, 40, 0, g, {}, false, &m).y, plain);

    // The manual turn is about its own centre, not the field's: (20, 0) lies (10, 0) from the
    // centre (10, 0), a quarter turn makes that (0, 10), and adding the centre gives (10, 10).
    MRPara quarter;
    quarter.fRa = 90;
    quarter.fCx = 10;
    g = field();
    const auto d = map(2, 20, 0, g, {}, false, &quarter);
    const auto want = map(2, 10, 10, g);
    EXPECT_EQ(d.x, want.x);
    EXPECT_EQ(d.y, want.y);

    MRPara shift;
    shift.fDx = 10;
    EXPECT_EQ(map(2, 0, 0, g, {}, false, &shift).x, 39322);
}

// The scale is applied before the offset, and for type 150 the red light works on millimetres,
// ahead of the conversion to units. A corrected type adds its offset afterwards, so 1 mm there is
// simply 655.35 units.
TEST(CalibFunc, FlyAndRedLight)
{
    GalvoParam g = field();
    g.galvoCalPar.calXInvert = 1; // fly marking takes no signs
    RedlightParam red;
    red.scale = {2.0, 1.0};
    red.offset = {1.0, 0.0};
    EXPECT_EQ(map(150, 10, 0, g).x, 39322);
    EXPECT_EQ(map(150, 5, 0, g, red, true).x, 32768 + 7209); // 2 * 5 + 1 = 11 mm

    // Corrected types shift in device units after the correction, by the
    // invert flags.
    GalvoParam c = field();
    RedlightParam shift;
    shift.offset = {1.0, 0.0};
    const int base = map(0, 0, 0, c).x;
    EXPECT_EQ(map(0, 0, 0, c, shift, true).x, base + 655);
    c.bXInvert = true;
    // The sum is cut, not the offset: a base of 32768 gives 32112.65 and so 32112, which is 656
    // below the base, although the same offset without the invert flag adds only 655.
    EXPECT_EQ(map(0, 0, 0, c, shift, true).x, int(std::trunc(base - 655.35)));
}

TEST(CalibFunc, NonFiniteBecomesTheCentre)
{
    const GalvoParam g = field();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One type for each way through the mapping: plain, fly and corrected. A return of 0 marks the
    // replaced point, and the finite point after the loop must return 1.
    for (MarkType type : {2, 150, 0}) {
        int r = 7;
        const auto d = map(type, nan, 0, g, {}, false, nullptr, &r);
        EXPECT_EQ(r, 0) << type;
        EXPECT_EQ(d.x, 32768) << type;
        EXPECT_EQ(d.y, 32768) << type;
    }
    int r = 0;
    map(0, 1, 1, g, {}, false, nullptr, &r);
    EXPECT_EQ(r, 1);
}

// The lens record is filled by hand from the same parameters that the mapping reads, so both sides
// must agree on every field set here; scaleX is 110 in both. The coordinates 12.5 and -3 are exact
// as floats, so passing them in single precision adds no difference.
TEST(CalibFunc, CorrectedPointFollowsCalibBox)
{
    GalvoParam g = field();
    g.boxCorPar.scaleX = 110;
    tagLenPar lens;
    lens.galvoSize = 100;
    lens.nResolution = 65535;
    lens.halfResolution = g.halfResolution;
    lens.resolutionSq = g.halfResolutionSq;
    lens.scaleX = 110;
    lens.valSize = std::max(g.workSize.x, g.workSize.y);
    tagVelPointF out;
    TvkCal().CalibBox(lens, {12.5f, -3.0f}, out);
    const auto d = map(0, 12.5, -3.0, g);
    EXPECT_EQ(d.x, int(std::roundf(out.x)));
    EXPECT_EQ(d.y, int(std::roundf(out.y)));
}

// The lens record is kept from point to point: after each change of the
// galvo parameters a corrected point maps as on a thread that never mapped
// one before.
TEST(CalibFunc, CorrectedPointFollowsEveryParameterChange)
{
    // The changes add up, so their order counts. A table is first filled or switched on and then
    // altered in its values alone, with its count and flag unchanged, which catches a kept record
    // that is compared only by count or flag.
    const std::vector<std::function<void(GalvoParam &)>> changes = {
        [](GalvoParam &g) { g.boxCorPar.scaleX = 105; },
        [](GalvoParam &g) { g.boxCorPar.trapeY = 1.02; },
        [](GalvoParam &g) { g.offset.x = 3.0; },
        [](GalvoParam &g) { g.rotateAngle = 5.0f; },
        [](GalvoParam &g) { g.galvoSize = 80.0; g.setResolution(65535); },
        [](GalvoParam &g) { g.workSize.x = 130.0; },
        [](GalvoParam &g) { g.bXInvert = true; },
        [](GalvoParam &g) {
            g.equiCorPar.bEquiScaleCor = true;
            g.equiCorPar.equiCorNum = 3;
            g.equiCorPar.setValX = {-50, 0, 50};
            g.equiCorPar.actualValX = {-49, 0, 49};
        },
        [](GalvoParam &g) { g.equiCorPar.actualValX = {-48, 0, 48}; },
        [](GalvoParam &g) { g.galvoCalPar.calXYFlip = 1; },
        [](GalvoParam &g) { g.bUseCorFile = true; },
        [](GalvoParam &g) { g.galvoCalPar.pt9Data.k[2] = 1e-6; },
        [](GalvoParam &g) {
            g.galvoCalPar.equiCorNum = 3;
            g.galvoCalPar.setValX[0] = -50;
            g.galvoCalPar.setValX[2] = 50;
            g.galvoCalPar.fsrX[0] = g.galvoCalPar.fsrX[1] = g.galvoCalPar.fsrX[2] = 1.01;
        },
        [](GalvoParam &g) { g.galvoCalPar.bEquiScaleCor = 1; },
        [](GalvoParam &g) { g.galvoCalPar.fsrX[1] = 0.99; },
    };
    GalvoParam g = field();
    for (size_t i = 0; i < changes.size(); ++i) {
        // Fills this thread's kept record with the parameters before the change; without this call
        // there would be nothing stale to detect.
        map(0, 12.5, -3.0, g);
        changes[i](g);
        const auto after = map(0, 12.5, -3.0, g);
        Point2dConcept<int> fresh;
        // The join comes before the comparison, as the other thread writes fresh through the
        // reference.
        std::thread([&] { fresh = map(0, 12.5, -3.0, g); }).join();
        EXPECT_EQ(after.x, fresh.x) << i;
        EXPECT_EQ(after.y, fresh.y) << i;
    }
}

TEST(CalibFunc, CorrectionFiles)
{
    GalvoParam g = field(123.0);
    // A failed load must leave the parameters as they were, here the size of 123 and the
    // resolution.
    EXPECT_FALSE(CalibFunc::loadUcf("/nonexistent/vt-exec/none.ucf", g));
    EXPECT_EQ(g.galvoSize, 123.0);
    EXPECT_EQ(g.nResolution, 65535);

    const double lvs[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const double par[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Seeded with -1, a value outside the accepted ranges, so that a refused answer can be seen to
    // leave the first entry alone.
    double result[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Whatever TvkCal answers here, an answer is taken only when plausible.
    if (CalibFunc::getRecManParas(lvs, 100, par, result)) {
        EXPECT_GT(result[0], 0);
        for (int i = 2; i < 8; ++i) {
            EXPECT_GT(result[i], 0.8);
            EXPECT_LT(result[i], 1.2);
        }
    } else {
        EXPECT_EQ(result[0], -1);
    }

    const auto dir = std::filesystem::temp_directory_path() / "vt-exec-calib";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "f.ucf").string();
    // A file left by an earlier run would otherwise be there before the save.
    std::filesystem::remove(path);
    GalvoParam saved = field(110.0);
    saved.bXInvert = true;
    ASSERT_TRUE(CalibFunc::saveUcf(path.c_str(), saved));
    EXPECT_EQ(saved.galvoSize, 110.0);
    // Starts with another size, so 110 can only come from the file.
    GalvoParam loaded = field(50.0);
    ASSERT_TRUE(CalibFunc::loadUcf(path.c_str(), loaded));
    EXPECT_EQ(loaded.galvoSize, 110.0);
    EXPECT_EQ(loaded.halfResolution, 32768);

    // More points than a table holds: only a table's worth comes back.
    std::vector<Point2dConcept<double>> many;
    for (int i = 0; i < 150; ++i)
        many.push_back({i * 0.1, i * 0.2});
    if (CalibFunc::setEqualPnts(path.c_str(), 0, many)) {
        // The entry already in the vector must stay in front, which makes the upper limit one more
        // than the table's 100 points.
        std::vector<Point2dConcept<double>> back{{9, 9}};
        ASSERT_TRUE(CalibFunc::getEqualPnts(path.c_str(), 0, back));
        EXPECT_LE(back.size(), 1u + 100u);
        EXPECT_EQ(back.front().x, 9); // appended, not cleared
    }

    std::vector<CalData> grid(2);
    grid[0].x1 = 1;
    if (CalibFunc::setCalibPnts(path.c_str(), 0, 3, grid)) {
        std::vector<CalData> read;
        // The count is the side of the grid, so 3 reads 3 * 3 = 9 entries, although only two were
        // handed to the save. A side of 0 is refused below.
        int n = 3;
        ASSERT_TRUE(CalibFunc::getCalibPnts(path.c_str(), 0, n, read));
        EXPECT_EQ(read.size(), 9u);
    }
    int n = 0;
    std::vector<CalData> none;
    EXPECT_FALSE(CalibFunc::getCalibPnts(path.c_str(), 0, n, none));
    std::filesystem::remove_all(dir);
}
