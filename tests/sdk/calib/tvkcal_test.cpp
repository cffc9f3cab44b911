// The point corrections, the grid residuals, the equal-scale ratios, box
// factors from measurements, the rounding function and what the shared
// library exports.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calib/fieldcorrect.h"
#include "calibtest.h"

using namespace tvkcal;

namespace {

// Checks how TvkCal turns field coordinates into device coordinates, and the routines behind that.
// Expected values are mostly worked out by hand from the default record, where a coordinate maps
// to v * 65535 / 100 + 32768. The box and nine helpers run the two public paths and expect
// success, while TvkCalTestAccess reaches the private ones. The grid tests at the end compare two
// ways of finding a point's cell, along stored lines and by trying the cells one by one, and
// demand identical bits. Random inputs come from generators with fixed seeds.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A correction that returns false fails the test without stopping it, and the caller still gets
// the point as the call left it.
tagVelPointF box(const tagLenPar &rec, tagVelPointF in)
{
    tagVelPointF out;
    EXPECT_TRUE(TvkCal().CalibBox(rec, in, out));
    return out;
}

// The same for the 9-point path. Later tests also take its result for a record without grids as
// their baseline.
tagVelPointF nine(const tagLenPar &rec, tagVelPointF in)
{
    tagVelPointF out;
    EXPECT_TRUE(TvkCal().Calib9Pt(rec, in, out));
    return out;
}

} // namespace

TEST(TvkCalRound, HalvesAwayFromZero)
{
    struct Case {
        double in, out;
    };
    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it rounds up to 1.0 in
    // double arithmetic, so the expected result is 1 and not 0.
    for (const Case c : {Case{2.5, 3.0}, Case{-2.5, -3.0}, Case{0.49999999999999994, 1.0}, Case{1.4, 1.0},
                         Case{-1.6, -2.0}}) {
        // The namespace has to be spelled out: with the using directive a bare round would be
        // ambiguous with the C library's.
        EXPECT_EQ(tvkcal::round(c.in), c.out) << c.in;
    }
    // Zero comes back as -0.0. The comparison below cannot see that, because -0.0 == 0.0, so the
    // sign bit is tested on its own.
    EXPECT_TRUE(std::signbit(tvkcal::round(0.0)));
    EXPECT_EQ(tvkcal::round(0.0), 0.0);
    // The C library's round is still the C library's.
    volatile double almostHalf = 0.49999999999999994;
    // The volatile input keeps the compiler from working out the result itself, so the function is
    // really called.
    EXPECT_EQ(::round(almostHalf), 0.0);
}

TEST(TvkCalRound, LibraryExportsItUnderItsOwnName)
{
    // RTLD_LOCAL keeps the library's symbols out of the global scope; the lookups below go through
    // this handle.
    void *lib = dlopen(TVKCAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The mangled form of tvkcal::round(double). Changing the namespace, the name or the parameter
    // type changes this string.
    auto ours = reinterpret_cast<double (*)(double)>(dlsym(lib, "_ZN6tvkcal5roundEd"));
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours(0.49999999999999994), 1.0);
    // "round" found through the library is the C library's, not one of its own.
    void *plain = dlsym(lib, "round");
    // A lookup through a handle also searches the libraries it depends on, so the name is found
    // even though this library does not define it.
    ASSERT_NE(plain, nullptr);
    Dl_info info;
    // dladdr returns 0 on failure. On success dli_fname names the object that holds the address,
    // which tells whose round was found.
    ASSERT_NE(dladdr(plain, &info), 0);
    EXPECT_EQ(std::string(info.dli_fname).find("TvkCal"), std::string::npos) << info.dli_fname;
    // The class is exported under its decorated member names.
    EXPECT_NE(dlsym(lib, "_ZNK6TvkCal8Calib9PtERK9tagLenParRK12tagVelPointFRS3_"), nullptr);
    EXPECT_NE(dlsym(lib, "_ZNK6TvkCal11LP2DPEX_SFTERK12tagVelPointFRS0_RK9tagLenParb"), nullptr);
    // Internal routines stay hidden.
    EXPECT_EQ(dlsym(lib, "_ZN6tvkcal17calcCalib9PtParasER9tagLenPar"), nullptr);
    dlclose(lib);
}

TEST(TvkCalCorrect, DefaultRecordMapsBothPathsAlike)
{
    const tagLenPar rec;
    // Without corrections both paths give 10 * 655.35 + 32768 = 39321.5 and -10 * 655.35 + 32768 =
    // 26214.5.
    for (const tagVelPointF out : {box(rec, {10, -10}), nine(rec, {10, -10})}) {
        EXPECT_FLOAT_EQ(out.x, 39321.5f);
        EXPECT_FLOAT_EQ(out.y, 26214.5f);
    }
    tagVelPointF out;
    EXPECT_TRUE(TvkCalTestAccess::cal({0, 0}, out, rec));
    EXPECT_EQ(out.x, 32768.0f);
    EXPECT_EQ(out.y, 32768.0f);
    // 80 * 655.35 + 32768 = 85196 lies above the largest device value, and -80 gives -19660, below
    // 0.
    EXPECT_TRUE(TvkCalTestAccess::cal({80, 0}, out, rec));
    EXPECT_EQ(out.x, 65535.0f) << "clamped to the field";
    EXPECT_TRUE(TvkCalTestAccess::cal({-80, 0}, out, rec));
    EXPECT_EQ(out.x, 0.0f);
}

TEST(TvkCalCorrect, BoxFactors)
{
    tagLenPar rec;
    // The scale is a percentage: 10 * 110 / 100 = 11.
    rec.scaleX = 110;
    EXPECT_FLOAT_EQ(box(rec, {10, 0}).x, static_cast<float>(11 * 655.35 + 32768));
    // A fresh record each time, so that the factors do not add up from case to case.
    rec = tagLenPar();
    rec.prrlY = 0.9; // y1 = y - 0.1 x
    EXPECT_FLOAT_EQ(box(rec, {10, 0}).y, static_cast<float>(-1 * 655.35 + 32768));
    rec = tagLenPar();
    rec.trapeX = 0.5; // x2 = x - x y / galvoSize
    // 10 - 10 * 20 / 100 = 8.
    EXPECT_FLOAT_EQ(box(rec, {10, 20}).x, static_cast<float>(8 * 655.35 + 32768));
    rec = tagLenPar();
    rec.bucketX = 2.0; // X + X Y^2 / R^2
    const double X = 10 * 655.35, Y = 20 * 655.35;
    // Y / R is 13107 / 65535 = 0.2, so the extra term is 6553.5 * 0.04 = 262.14 device units.
    EXPECT_FLOAT_EQ(box(rec, {10, 20}).x, static_cast<float>(X * Y * Y / rec.resolutionSq + X + 32768));
    // The equal-scale ratio of the lens tables, looked up at the lens-inverted input.
    rec = tagLenPar();
    rec.equalOn = 1;
    rec.equalCount = 3;
    rec.lenXInvert = 1;
    const double pos[3] = {-10, 0, 10}, ratio[3] = {0.9, 1.0, 1.1};
    std::copy(pos, pos + 3, rec.equalPosX);
    std::copy(ratio, ratio + 3, rec.equalRatioX);
    // The ratio is looked up at -5, halfway between 0.9 and 1.0, which gives 0.95; at +5 it would
    // be 1.05. The coordinate itself keeps its sign, because CalibBox does not mirror it.
    EXPECT_FLOAT_EQ(box(rec, {5, 0}).x, static_cast<float>(5 * 655.35f * 0.95f + 32768));
}

TEST(TvkCalCorrect, CalibPointAppliesFlagsAndOffsets)
{
    tagLenPar rec;
    rec.lenXYFlip = 1;
    rec.lenXInvert = 1; // with the flip it mirrors y, and nothing is exchanged
    tagVelPointF out;
    ASSERT_TRUE(TvkCalTestAccess::calibPoint(rec, {10, 5}, out));
    const tagVelPointF plain = box(tagLenPar(), {10, -5});
    // Exact equality is meant: once the flags are applied, the same box correction runs on (10,
    // -5).
    EXPECT_EQ(out.x, plain.x);
    EXPECT_EQ(out.y, plain.y);

    rec = tagLenPar();
    rec.offsetX = 2;
    ASSERT_TRUE(TvkCalTestAccess::calibPoint(rec, {10, 5}, out));
    // The offset is added before the correction: 10 + 2 = 12.
    EXPECT_EQ(out.x, box(tagLenPar(), {12, 5}).x);

    // The 9-point path takes the calibration's flags and no offsets.
    rec.use9Pt = 1;
    // offsetX is still 2 from the lines above, so an offset applied on this path would show in x.
    rec.calPar.calYInvert = 1;
    ASSERT_TRUE(TvkCalTestAccess::calibPoint(rec, {10, 5}, out));
    EXPECT_EQ(out.x, nine(tagLenPar(), {10, -5}).x);
    EXPECT_EQ(out.y, nine(tagLenPar(), {10, -5}).y);
}

TEST(TvkCalCorrect, ShiftFollowsTheFlags)
{
    struct Case {
        int flip, invX, invY;
        int signX, signY;
    };
    // Without the flip, inverting X turns the sign of the Y offset and inverting Y that of the X
    // offset. With the flip the two change places.
    const Case cases[] = {
        {0, 0, 0, +1, +1}, {0, 1, 0, +1, -1}, {0, 0, 1, -1, +1}, {1, 1, 0, -1, +1}, {1, 0, 1, +1, -1},
    };
    for (const Case &c : cases) {
        tagLenPar rec;
        rec.lenXYFlip = c.flip;
        rec.lenXInvert = c.invX;
        rec.lenYInvert = c.invY;
        // Offsets of different size show that the flip changes the signs but does not swap the
        // offsets between the axes.
        rec.shiftOffsetX = 1.0f;
        rec.shiftOffsetY = 2.0f;
        // At the origin the scale has nothing to act on, so the expected 655.35 also shows that
        // the offset is not scaled.
        rec.shiftScaleX = 0.5f;
        tagVelPointF out;
        ASSERT_TRUE(TvkCalTestAccess::sft({0, 0}, out, rec, true));
        EXPECT_FLOAT_EQ(out.x, static_cast<float>(32768 + c.signX * 655.35)) << c.flip << c.invX << c.invY;
        EXPECT_FLOAT_EQ(out.y, static_cast<float>(32768 + c.signY * 2 * 655.35)) << c.flip << c.invX << c.invY;
    }
    tagLenPar rec;
    rec.shiftScaleX = 0.5f;
    tagVelPointF out, noShift;
    ASSERT_TRUE(TvkCalTestAccess::sft({20, 0}, out, rec, true));
    // Without the shift the scale is left out too: 20 * 655.35 + 32768 = 45875, against 39321.5
    // with it.
    ASSERT_TRUE(TvkCalTestAccess::sft({20, 0}, noShift, rec, false));
    EXPECT_FLOAT_EQ(out.x, static_cast<float>(32768 + 20 * 655.35 * 0.5));
    EXPECT_FLOAT_EQ(noShift.x, static_cast<float>(32768 + 20 * 655.35));
}

TEST(TvkCalCorrect, RatioTables)
{
    // The entries after the third are 0; n tells the lookup how many to use.
    const double pos[100] = {-10, 0, 10};
    const double ratio[100] = {0.9, 1.0, 1.1};
    struct Case {
        int n;
        double v, r;
    };
    // Values between entries are interpolated, so -5 gives 0.95, and values beyond the ends take
    // the end ratio. Interpolating at 0.0000001 would give 1.000000001, outside the tolerance, so
    // a value this close to an entry takes that entry's ratio. Counts of 0 and 100 give the
    // neutral 1, and a single entry applies everywhere.
    const Case cases[] = {{3, -5, 0.95}, {3, -20, 0.9}, {3, 10, 1.1}, {3, 0.0000001, 1.0}, {3, 5, 1.05},
                          {100, 5, 1.0}, {0, 5, 1.0},   {1, 5, 0.9},  {1, -50, 0.9}};
    for (const Case &c : cases)
        EXPECT_NEAR(interpRatio(c.n, c.v, pos, ratio), c.r, 1e-12) << c.n << " at " << c.v;
    // Two equal positions: the interval that starts at the second one holds v.
    const double flat[100] = {-10, 5, 5, 10};
    const double ratios[100] = {1, 2, 3, 4};
    EXPECT_NEAR(interpRatio(4, 5, flat, ratios), 3.0, 1e-12);
}

TEST(TvkCalCorrect, GridResiduals)
{
    tagLenPar rec;
    const StackData exact = calibtest::makeGrid(rec, 5);
    // Mixes points on the grid lines (-40, -20, 0, 40) with points inside cells, so both ends of
    // the cell ranges are tried.
    for (float x : {-40.0f, -33.3f, -20.0f, 0.0f, 7.5f, 39.9f})
        for (float y : {-40.0f, -12.0f, 0.0f, 19.99f, 40.0f}) {
            const tagVelPointF r = gridResidual(rec, {x, y}, exact);
            EXPECT_NEAR(r.x, 0.0f, 1e-5) << x << "," << y;
            EXPECT_NEAR(r.y, 0.0f, 1e-5) << x << "," << y;
        }

    const StackData shifted = calibtest::makeGrid(rec, 9, 0.2f, -0.1f);
    // A constant shift must come back unchanged from any cell. The point at x = 100 is outside the
    // square and gets the residual of the edge.
    for (tagVelPointF p : {tagVelPointF{3.3f, -7.1f}, tagVelPointF{-39.0f, 39.0f}, tagVelPointF{100.0f, 0.0f}}) {
        const tagVelPointF r = gridResidual(rec, p, shifted);
        EXPECT_NEAR(r.x, 0.2f, 1e-4);
        EXPECT_NEAR(r.y, -0.1f, 1e-4);
    }

    // A grid over half the square: points beyond it fall in no cell.
    tagLenPar half = rec;
    // The grid covers -20..20 while rec's square still reaches 40. The point (35, 35) is inside
    // that square but in no cell, so its residual is 0.
    half.valSize = 40;
    StackData small = calibtest::makeGrid(half, 3, 0.5f, 0.5f);
    const tagVelPointF outside = gridResidual(rec, {35, 35}, small);
    EXPECT_EQ(outside.x, 0.0f);
    EXPECT_EQ(outside.y, 0.0f);

    // Too few points, or a side below 2, give nothing.
    StackData cut = shifted;
    // Leaves 80 points where a side of 9 needs 81.
    cut.points.pop_back();
    EXPECT_EQ(gridResidual(rec, {1, 1}, cut).x, 0.0f);
    // A side of 1 has its one point but spans no cell.
    StackData one;
    one.gridNum = 1;
    one.points.resize(1);
    EXPECT_EQ(gridResidual(rec, {1, 1}, one).x, 0.0f);
}

TEST(TvkCalCorrect, GridResidualsReachTheNinePointPath)
{
    const tagLenPar plain;
    const double u = 655.35;
    struct Case {
        float shift;
        double weight;
    };
    // Residuals up to a micron count a quarter, larger ones fully.
    for (const Case c : {Case{0.0005f, 0.25}, Case{0.01f, 1.0}}) {
        tagLenPar rec;
        // A factor other than 1 shows that the residual is scaled by it as well.
        rec.calPar.pt9Data.factorX = 1.25;
        // Two points a side make a single cell over the whole square.
        rec.calPar.stackDatas.push_back(calibtest::makeGrid(rec, 2, c.shift));
        const tagVelPointF r = gridResidual(rec, {0, 0}, rec.calPar.stackDatas[0]);
        // The residual is subtracted, so the corrected x is the lower one. For a shift of 0.01 the
        // drop is 0.01 * 655.35 * 1.25, about 8.19; for 0.0005 it is a quarter of 0.41, about
        // 0.10.
        const float drop = nine(plain, {0, 0}).x - nine(rec, {0, 0}).x;
        EXPECT_NEAR(drop, r.x * u * 1.25 * c.weight, 0.01) << c.shift;
        EXPECT_NEAR(r.x, c.shift, 1e-5);
    }
    // Inverted calibration: the residual sum is mirrored too.
    tagLenPar rec;
    rec.calPar.calXInvert = 1;
    rec.calPar.stackDatas.push_back(calibtest::makeGrid(rec, 2, 0.01f));
    // The mirrored residual raises x by about 6.55. Floats just above 32768 are 1/256 apart, hence
    // the coarse tolerance.
    EXPECT_NEAR(nine(plain, {0, 0}).x - nine(rec, {0, 0}).x, -0.01 * u, 0.02);
}

TEST(TvkCalCorrect, NonFiniteCoordinatesFailAtTheCentre)
{
    tagLenPar zeroField;
    // The resolution is divided by this size, so the scale becomes infinite.
    zeroField.galvoSize = 0;
    tagLenPar nanRatio;
    nanRatio.calPar.bEquiScaleCor = 1;
    nanRatio.calPar.equiCorNum = 2;
    // The two entries lie at 0 and 10. The input of -5 is below the first, so it takes the first
    // ratio, which is the NaN.
    nanRatio.calPar.setValX[1] = 10;
    nanRatio.calPar.fsrX[0] = std::nan("");
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing. It gives the
        // public and the private corrections one signature.
        bool (*run)(const tagLenPar &, tagVelPointF, tagVelPointF &);
        const tagLenPar *rec;
        tagVelPointF in;
    };
    const tagLenPar plain;
    const Case cases[] = {
        {"box, zero field", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCal().CalibBox(r, i, o); },
         &zeroField, {10, -10}},
        {"9-point, zero field", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCal().Calib9Pt(r, i, o); },
         &zeroField, {10, -10}},
        {"9-point, NaN ratio", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCal().Calib9Pt(r, i, o); },
         &nanRatio, {-5, 0}},
        {"box, NaN input", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCal().CalibBox(r, i, o); },
         &plain, {kNaN, 0}},
        {"plain mapping, NaN input", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCalTestAccess::cal(i, o, r); },
         &plain, {kNaN, 0}},
        {"shifted, NaN input", [](const tagLenPar &r, tagVelPointF i, tagVelPointF &o) { return TvkCalTestAccess::sft(i, o, r, true); },
         &plain, {kNaN, 0}},
    };
    for (const Case &c : cases) {
        tagVelPointF out;
        EXPECT_FALSE(c.run(*c.rec, c.in, out)) << c.what;
        // A failed correction still writes a usable point: the bad coordinate becomes the centre
        // of the field, and the other one must at least be finite.
        EXPECT_EQ(out.x, static_cast<float>(c.rec->halfResolution)) << c.what;
        EXPECT_TRUE(std::isfinite(out.y)) << c.what;
    }
}

TEST(TvkCalFactors, RecManParas)
{
    const TvkCal cal;
    const double c[9] = {1.23456789, -0.98765432, 1.0000004, 0.5, -0.1234567, 7.0, 0.25, -0.25, 50.0};
    double out[8] = {};

    // Nominal measurements and a right angle: the current factors, cut to six decimals.
    const double nominal[9] = {50, 50, 90, 50, 50, 50, 50, 50, 50};
    ASSERT_TRUE(cal.getRecManParas(nominal, c, out));
    // Digits past the sixth decimal are dropped, not rounded: 1.23456789 gives 1.234567 and
    // -0.98765432 gives -0.987654.
    const double cut[8] = {1.234567, -0.987654, 1.0, 0.5, -0.123456, 7.0, 0.25, -0.25};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], cut[i], 1e-12) << i;

    // 89 degrees with the constant 3.14159, not full pi.
    double m[9] = {50, 50, 89, 50, 50, 50, 50, 50, 50};
    ASSERT_TRUE(cal.getRecManParas(m, c, out));
    // Follows the same operations in the same order, since the result is compared exactly.
    const double expect = std::trunc((c[4] - 1 / std::tan(89 * 3.14159 / 180)) * 1e6) / 1e6;
    EXPECT_EQ(out[4], expect);
    // The two constants move the cotangent by about 1.3 millionths, enough to change the sixth
    // decimal.
    EXPECT_NE(out[4], std::trunc((c[4] - 1 / std::tan(89 * M_PI / 180)) * 1e6) / 1e6);

    struct Bad {
        const char *what;
        int index;
        double value;
    };
    // A zero angle has a zero tangent, which cannot be divided by. The last case is about range:
    // six decimals in a signed 32-bit integer reach no further than 2147.483647.
    for (const Bad b : {Bad{"m[4] = 0", 4, 0.0}, Bad{"m[7] = 0", 7, 0.0}, Bad{"m[2] = 0", 2, 0.0},
                        Bad{"beyond six decimals in 32 bits", 0, 1e6}}) {
        double bad[9] = {50, 50, 90, 50, 50, 50, 50, 50, 50};
        bad[b.index] = b.value;
        // A refused set must leave all eight outputs as they were, including those that could have
        // been computed.
        double untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(cal.getRecManParas(bad, c, untouched)) << b.what;
        for (double v : untouched)
            EXPECT_EQ(v, 9.0) << b.what;
    }
}

namespace {

// Compares the stored bits rather than the values: -0.0 and 0.0 count as different, and a NaN
// equals a NaN with the same bits, which == would deny.
bool sameBits(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

// The same grid with no lines, so the residual comes from trying the cells
// one by one.
StackData withoutLines(StackData grid)
{
    // grid is the function's own copy, so the caller's grid keeps its lines.
    grid.points.setLines(nullptr);
    return grid;
}

// Lines for n points: ascending, descending, unordered, or with repeats.
std::vector<float> randomLines(std::mt19937 &rng, int n, float half)
{
    std::uniform_real_distribution<float> at(-half, half);
    std::vector<float> lines(static_cast<size_t>(n));
    for (float &v : lines)
        v = at(rng);
    switch (rng() % 4) {
    case 0:
        std::sort(lines.begin(), lines.end());
        break;
    case 1:
        std::sort(lines.begin(), lines.end(), std::greater<float>());
        break;
    case 2:
        break;
    default:
        std::sort(lines.begin(), lines.end());
        for (size_t i = 1; i < lines.size(); i += 3)
            lines[i] = lines[i - 1];
    }
    return lines;
}

// Points on and between the lines, outside the square, and not numbers.
std::vector<tagVelPointF> probes(std::mt19937 &rng, const std::vector<float> &xs, const std::vector<float> &ys,
                                 float half)
{
    // Reaches 5 beyond the square on each side.
    std::uniform_real_distribution<float> at(-half - 5.0f, half + 5.0f);
    std::vector<tagVelPointF> out;
    for (int k = 0; k < 60; ++k)
        out.push_back({at(rng), at(rng)});
    // Crossings of two lines, where up to four cells meet and both searches must settle on the
    // same one.
    for (size_t k = 0; k < 30; ++k)
        out.push_back({xs[rng() % xs.size()], ys[rng() % ys.size()]});
    for (size_t k = 0; k < 10; ++k)
        out.push_back({xs[rng() % xs.size()], at(rng)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, infinities, negative zero and a corner of the square. Together with the 100 random
    // points this makes 105 probes.
    for (tagVelPointF p : {tagVelPointF{nan, 0}, tagVelPointF{0, nan}, tagVelPointF{inf, -inf},
                           tagVelPointF{-0.0f, -0.0f}, tagVelPointF{half, -half}})
        out.push_back(p);
    return out;
}

} // namespace

// A grid whose points lie on lines is searched along the lines; every
// residual is the one the cell-by-cell scan gives, bit for bit.
TEST(TvkCalCorrect, GridLinesFindTheCellsTheScanFinds)
{
    std::mt19937 rng(20102);
    std::uniform_real_distribution<float> error(-0.3f, 0.3f);
    tagLenPar rec;
    const float half = static_cast<float>(rec.valSize / 2);
    int searchedOnLines = 0;
    for (int round = 0; round < 120; ++round) {
        // The first seven rounds use fixed sides from 2 to 65, the others a random side from 2 to
        // 21.
        const int n = round < 7 ? std::array{2, 3, 5, 9, 17, 33, 65}[size_t(round)] : int(2 + rng() % 20);
        StackData grid;
        std::vector<float> xs, ys;
        if (round < 7) {
            // The grids the fixtures build: even lines, rows from the top.
            grid = calibtest::makeGrid(rec, n, error(rng), error(rng));
            for (int i = 0; i < n; ++i)
                xs.push_back(grid.points[size_t(i)].x1);
            // The first point of each row gives the y line, so the index advances by n.
            for (int j = 0; j < n; ++j)
                ys.push_back(grid.points[size_t(j * n)].y1);
            std::vector<CalData> &points = grid.points.edit();
            for (CalData &p : points) {
                // Errors go into the measured positions alone. The commanded ones must stay on
                // their lines, or no lines would be found.
                p.x2 += error(rng);
                p.y2 += error(rng);
            }
        } else {
            xs = randomLines(rng, n, half);
            ys = randomLines(rng, n, half);
            grid.gridNum = n;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    grid.points.push_back({xs[size_t(i)], ys[size_t(j)], xs[size_t(i)] + error(rng), ys[size_t(j)] + error(rng)});
        }
        // Comes after the last change to the points, because edit and push_back drop the lines.
        grid.points.setLines(findGridLines(std::as_const(grid)));
        // Without lines both sides of the comparison would run the scan, and the test would prove
        // nothing.
        ASSERT_NE(grid.points.lines(), nullptr) << round;
        const StackData scanned = withoutLines(grid);
        for (const tagVelPointF &b : probes(rng, xs, ys, half)) {
            const tagVelPointF fast = gridResidual(rec, b, grid);
            const tagVelPointF plain = gridResidual(rec, b, scanned);
            EXPECT_TRUE(sameBits(fast.x, plain.x) && sameBits(fast.y, plain.y))
                << "round " << round << " at " << b.x << "," << b.y;
            ++searchedOnLines;
        }
    }
    // 120 rounds of 105 probes make 12600 comparisons; the bound guards against loops that quietly
    // run empty.
    EXPECT_GT(searchedOnLines, 10000);
}

TEST(TvkCalCorrect, OnlyGridsOnLinesGetLinesAndAChangeForgetsThem)
{
    tagLenPar rec;
    StackData grid = calibtest::makeGrid(rec, 5, 0.1f, 0.1f);
    EXPECT_NE(findGridLines(std::as_const(grid)), nullptr);

    // One commanded position off its line, a NaN, too few points: no lines.
    StackData bent = grid;
    // Index 7 is row 1, column 2 of the 5 x 5 grid; its x no longer equals the others in that
    // column.
    bent.points.edit()[7].x1 += 0.001f;
    EXPECT_EQ(findGridLines(std::as_const(bent)), nullptr);
    StackData nan = grid;
    nan.points.edit()[0].y1 = kNaN;
    EXPECT_EQ(findGridLines(std::as_const(nan)), nullptr);
    StackData cut = grid;
    cut.points.pop_back();
    EXPECT_EQ(findGridLines(std::as_const(cut)), nullptr);

    // Copies keep the lines with the points; every change drops them.
    grid.points.setLines(findGridLines(std::as_const(grid)));
    const StackData copy = grid;
    // The pointers are equal, so a copy shares the lines and does not search for them again.
    EXPECT_EQ(copy.points.lines(), grid.points.lines());
    // Asking for edit() is enough to drop the lines, even if nothing is written through it.
    for (auto change : std::vector<void (*)(StackData &)>{
             [](StackData &g) { g.points.edit(); }, [](StackData &g) { g.points.set(0, CalData{}); },
             [](StackData &g) { g.points.push_back(CalData{}); }, [](StackData &g) { g.points.resize(3); },
             [](StackData &g) { g.points = std::vector<CalData>(25); }, [](StackData &g) { g.points.clear(); }}) {
        // Each change starts from a fresh copy, since the one before has already lost its lines.
        StackData changed = copy;
        ASSERT_NE(changed.points.lines(), nullptr);
        change(changed);
        EXPECT_EQ(changed.points.lines(), nullptr);
    }
    // A grid whose side no longer matches its lines is scanned.
    StackData resized = copy;
    // Sixteen of the 25 points are used with a side of 4, so lines found for a side of 5 would
    // point at the wrong cells.
    resized.gridNum = 4;
    const tagVelPointF b{3.0f, -7.0f};
    const tagVelPointF fast = gridResidual(rec, b, resized);
    const tagVelPointF plain = gridResidual(rec, b, withoutLines(resized));
    EXPECT_TRUE(sameBits(fast.x, plain.x) && sameBits(fast.y, plain.y));
}

// The 65 x 65 table of a loaded correction file, corrected with the lines
// the load found and without them: the same device points.
TEST(TvkCalCorrect, LoadedTablesCorrectAsTheScanCorrects)
{
    calibtest::TempDir dir;
    auto point = [](int k, float x, float y) {
        // The scale grows with the distance from the centre: at a corner g = 1 + 4e-6 * 3200 =
        // 1.0128, so 40 is measured as about 40.56 in x.
        const float g = 1.0f + 4e-6f * (x * x + y * y);
        return "PNT" + std::to_string(k) + "=" + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(x * g + 0.05f) + " " + std::to_string(y * g - 0.03f) + "\n";
    };
    std::string text = "[CalCoefs]\nValSize=80\n[Cal3]\n";
    int k = 0;
    for (float y : {40.0f, 0.0f, -40.0f})
        for (float x : {-40.0f, 0.0f, 40.0f})
            text += point(k++, x, y);
    // The tables are stored in this order, so the 65 x 65 one is stackDatas[1] below.
    for (int n : {9, 65}) {
        text += "[Cal" + std::to_string(n) + "]\n";
        // The steps are 10 and 1.25, both exact in binary and in six decimals, so points of one
        // column read back with the same x and lie on a line.
        const float step = 80.0f / float(n - 1);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                text += point(j * n + i, -40.0f + step * float(i), 40.0f - step * float(j));
    }
    tagLenPar rec;
    ASSERT_TRUE(TvkCal().loadUcf(dir.write("grid.txt", text).c_str(), rec));
    ASSERT_EQ(rec.calPar.stackDatas.size(), 2u);
    for (const StackData &grid : rec.calPar.stackDatas)
        EXPECT_NE(grid.points.lines(), nullptr) << grid.gridNum;
    tagLenPar scanned = rec;
    // Clears the lines in the copy; rec keeps its own, so the two records differ in nothing but
    // the search.
    for (StackData &grid : scanned.calPar.stackDatas)
        grid.points.setLines(nullptr);

    std::mt19937 rng(65);
    std::uniform_real_distribution<float> at(-45.0f, 45.0f);
    std::vector<tagVelPointF> inputs;
    // All 4225 commanded points of the large table, then 2000 random ones reaching 5 beyond the
    // square.
    for (const CalData &p : rec.calPar.stackDatas[1].points)
        inputs.push_back({p.x1, p.y1});
    for (int i = 0; i < 2000; ++i)
        inputs.push_back({at(rng), at(rng)});
    for (const tagVelPointF &in : inputs) {
        const tagVelPointF fast = nine(rec, in);
        const tagVelPointF plain = nine(scanned, in);
        EXPECT_TRUE(sameBits(fast.x, plain.x) && sameBits(fast.y, plain.y)) << in.x << "," << in.y;
    }
}
