// The lens record's defaults and copies, the 9-point fit and its numerical
// routines.

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "calib/calibfit.h"
#include "calibtest.h"

using namespace tvkcal;

namespace {

// Runs the 9-point fit on records built in memory and checks what it stores in pt9Data. setBox
// lays out nine points, calcCalib9PtParas turns them into coefficients inside the same record, and
// the tests hold those against closed-form values or a second computation written out here.
// correctFieldShape reads the stored coefficients, so it is called after a fit or after they are
// set by hand. The line angle, line crossing and solver routines are also called directly with
// small inputs. A record is local to its test, so the tests share no state and need no order.
constexpr double kPi = std::numbers::pi;

// Reads the memory from coefs to the end of the struct as one run of doubles. That holds as long
// as nothing but doubles follows coefs; a member of another type there would be misread. Members
// declared before coefs are not looked at.
bool allFinite(const CalDataPt9 &d)
{
    const double *v = d.coefs;
    for (size_t i = 0; i < (sizeof d - offsetof(CalDataPt9, coefs)) / sizeof(double); ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

TEST(LensRecord, DefaultsAndIndependentCopies)
{
    tagLenPar rec;
    EXPECT_EQ(rec.nResolution, 65535);
    EXPECT_EQ(rec.halfResolution, 32768);
    // 65535 * 65535, which does not fit a signed 32-bit integer, so it is held as a double.
    EXPECT_EQ(rec.resolutionSq, 4294836225.0);
    EXPECT_EQ(rec.galvoSize, 100.0);
    EXPECT_EQ(rec.valSize, 80.0);
    EXPECT_EQ(rec.equalCount, 21);
    EXPECT_EQ(rec.reserved0, 10000.0f);
    EXPECT_EQ(rec.shiftScaleX, 1.0f);
    EXPECT_EQ(rec.scaleY, 100.0);
    for (int i = 0; i < 100; ++i) {
        const double sum = rec.equalPosX[i] + rec.equalPosY[i] + rec.equalMeasX[i] + rec.equalMeasY[i] +
                           rec.equalRatioX[i] + rec.equalRatioY[i] + rec.calPar.setValX[i] + rec.calPar.setValY[i] +
                           rec.calPar.actualValX[i] + rec.calPar.actualValY[i] + rec.calPar.fsrX[i] + rec.calPar.fsrY[i];
        ASSERT_EQ(sum, 0.0) << i;
    }

    rec.calPar.stackDatas = {calibtest::makeGrid(rec, 3), calibtest::makeGrid(rec, 5)};
    tagLenPar copy(rec);
    tagLenPar assigned;
    assigned = rec;
    // Both copies were taken before this change, so they must still show the first point at -80 /
    // 2 = -40 and still hold the second grid that is popped next.
    rec.calPar.stackDatas[0].points.edit()[0].x2 = 123.0f;
    rec.calPar.stackDatas.pop_back();
    for (const tagLenPar *c : {&copy, &assigned}) {
        ASSERT_EQ(c->calPar.stackDatas.size(), 2u);
        EXPECT_EQ(c->calPar.stackDatas[0].points[0].x2, -40.0f);
        EXPECT_EQ(c->calPar.stackDatas[1].points.size(), 25u);
    }
}

TEST(CalibFit, IdealBoxGivesNeutralCoefficients)
{
    tagLenPar rec;
    calibtest::setBox(rec, 40.0f);
    // Kept to show after the fit that the box points were not written.
    const tagLenPar before = rec;
    calcCalib9PtParas(rec);
    const CalDataPt9 &d = rec.calPar.pt9Data;
    EXPECT_EQ(d.coefs[0], 1.0);
    EXPECT_EQ(d.coefs[1], 0.0);
    EXPECT_EQ(d.coefs[5], 1.0);
    EXPECT_EQ(d.coefs[6], 0.0);
    // The box reaches 40 to each side of a centre at 0, so the four axis lengths are equal and the
    // offsets vanish.
    for (double a : {d.axisXL, d.axisXR, d.axisYT, d.axisYB})
        EXPECT_EQ(a, 40.0);
    EXPECT_EQ(d.ox, 0.0);
    EXPECT_EQ(d.oy, 0.0);
    for (double s : {d.sxl, d.sxr, d.factorX, d.syt, d.syb, d.factorY})
        EXPECT_EQ(s, 1.0);
    for (double t : {d.txl, d.txr, d.tyt, d.tyb})
        EXPECT_EQ(t, 0.0);
    // The same value LineAngles expects for a vertical line followed by a horizontal one.
    EXPECT_NEAR(d.y2xAngle, -kPi / 2, 1e-12);
    EXPECT_NEAR(d.plx, 0.0, 1e-12);
    EXPECT_EQ(d.ply, d.plx);
    EXPECT_EQ(d.k[0], 1.0);
    EXPECT_EQ(d.k[1], 1.0);
    EXPECT_NEAR(d.k[2], 0.0, 1e-9);
    EXPECT_NEAR(d.k[3], 0.0, 1e-9);

    for (tagVelPointF p : {tagVelPointF{12.5f, -7.25f}, tagVelPointF{-30.0f, 22.0f}, tagVelPointF{0.0f, 0.0f}}) {
        // With neutral coefficients the shape correction must hand a point back unchanged,
        // whichever side of the axes it lies on.
        tagVelPointF q;
        correctFieldShape(rec, p, q);
        EXPECT_NEAR(q.x, p.x, 1e-4);
        EXPECT_NEAR(q.y, p.y, 1e-4);
    }

    // The box points are read, never written, so a second fit repeats the first.
    EXPECT_EQ(std::memcmp(d.pts, before.calPar.pt9Data.pts, sizeof d.pts), 0);
    // d refers into the record, so without this copy the comparison below would hold the second
    // fit against itself.
    const CalDataPt9 first = d;
    calcCalib9PtParas(rec);
    EXPECT_EQ(std::memcmp(&first, &rec.calPar.pt9Data, sizeof first), 0);
}

TEST(CalibFit, CoefficientsAreLeastSquaresThroughTheOrigin)
{
    tagLenPar rec;
    calibtest::setBox(rec, 40.0f, 1.02f, 0.3f, -0.2f);
    // Bend the middle row and column so the quadratic terms are not zero.
    rec.calPar.pt9Data.pts[3].x2 = -41.5f;
    rec.calPar.pt9Data.pts[5].x2 = 40.2f;
    rec.calPar.pt9Data.pts[1].y2 = 39.1f;
    rec.calPar.pt9Data.pts[7].y2 = -41.7f;
    rec.calPar.pt9Data.pts[8].x2 = 41.9f;
    calcCalib9PtParas(rec);
    const CalDataPt9 &d = rec.calPar.pt9Data;
    const CalData *p = d.pts;

    // One parameter and no intercept: c = sum(xy) / sum(xx). The x values must not all be zero, or
    // this is 0 / 0.
    auto fit = [](const std::vector<double> &x, const std::vector<double> &y) {
        double xy = 0, xx = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            xy += x[i] * y[i];
            xx += x[i] * x[i];
        }
        return xy / xx;
    };
    std::vector<double> x, y;
    // The middle row, fitted as x1 - x2 = kx * x2 * x2. The samples are about (1722.25, 1.5),
    // (0.09, -0.3) and (1616.04, -0.2), so kx is about 4.05e-4.
    for (int k : {3, 4, 5}) {
        // The squares and differences are rounded to float here because the tolerance of 1e-12 is
        // far finer than float rounding; values kept in double would miss it.
        x.push_back(static_cast<float>(p[k].x2 * p[k].x2));
        y.push_back(static_cast<float>(p[k].x1 - p[k].x2));
    }
    const double kx = fit(x, y);
    EXPECT_NEAR(d.coefs[1], kx, std::fabs(kx) * 1e-12);
    EXPECT_NE(kx, 0.0);
    x.clear();
    y.clear();
    // The middle column gives ky in the same way: about (1528.81, 0.9), (0.04, 0.2) and (1738.89,
    // 1.7), so ky is about 8.08e-4.
    for (int k : {1, 4, 7}) {
        x.push_back(static_cast<float>(p[k].y2 * p[k].y2));
        y.push_back(static_cast<float>(p[k].y1 - p[k].y2));
    }
    const double ky = fit(x, y);
    EXPECT_NEAR(d.coefs[6], ky, std::fabs(ky) * 1e-12);

    // Cross terms over the quadratic-corrected, field-shaped points.
    const double S = rec.nResolution / rec.galvoSize;
    std::vector<double> x3, y3, x4, y4;
    for (int k = 0; k < 9; ++k) {
        tagVelPointF q{static_cast<float>((kx * p[k].x2) * p[k].x2 + p[k].x2),
                       static_cast<float>((ky * p[k].y2) * p[k].y2 + p[k].y2)};
        // Uses the slopes, axis lengths and factors the fit has just stored, so this loop has to
        // come after calcCalib9PtParas.
        correctFieldShape(rec, q, q);
        const double u = q.x, v = q.y;
        x3.push_back(v * u * v);
        // The target is the remaining error in device units (S = 655.35), while the regressor u *
        // v * v stays in field units.
        y3.push_back(S * p[k].x1 - S * u);
        x4.push_back(v * u * u);
        y4.push_back(S * p[k].y1 - S * v);
    }
    EXPECT_NEAR(d.k[2], fit(x3, y3), std::fabs(fit(x3, y3)) * 1e-9);
    EXPECT_NEAR(d.k[3], fit(x4, y4), std::fabs(fit(x4, y4)) * 1e-9);
    EXPECT_TRUE(allFinite(d));
}

TEST(CalibFit, DegenerateBoxKeepsEveryStoredValueFinite)
{
    // A default record: all nine points zero. Axis lengths, offsets and
    // slopes become 0; what has no finite value keeps what it held.
    tagLenPar rec;
    // Values that differ from 0 and from the neutral ones, so that a kept value can be told from
    // one the fit wrote.
    rec.calPar.pt9Data.factorX = 2.0;
    rec.calPar.pt9Data.coefs[1] = 0.5;
    rec.calPar.pt9Data.txl = 0.7;
    calcCalib9PtParas(rec);
    const CalDataPt9 &d = rec.calPar.pt9Data;
    EXPECT_TRUE(allFinite(d));
    for (double v : {d.axisXL, d.axisXR, d.axisYT, d.axisYB, d.ox, d.oy, d.txl, d.txr, d.tyt, d.tyb, d.plx})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(d.factorX, 2.0);
    EXPECT_EQ(d.factorY, 1.0);
    // With every point at zero the quotient sum(xy) / sum(xx) is 0 / 0, so the 0.5 set above has
    // to survive.
    EXPECT_EQ(d.coefs[1], 0.5);

    // The fitted record still corrects: zero axis lengths use no trapezoid term.
    tagVelPointF out;
    // Back to neutral values, so the expected output is the plain mapping: 10 * 655.35 + 32768 =
    // 39321.5.
    rec.calPar.pt9Data.factorX = 1.0;
    rec.calPar.pt9Data.coefs[1] = 0.0;
    EXPECT_TRUE(TvkCal().Calib9Pt(rec, {10.0f, -10.0f}, out));
    EXPECT_FLOAT_EQ(out.x, 39321.5f);
    EXPECT_FLOAT_EQ(out.y, 26214.5f);
}

TEST(CalibFit, FlatEdgeGivesZeroSlope)
{
    tagLenPar rec;
    calibtest::setBox(rec, 40.0f);
    // Points 0 and 6 end the left edge. With equal y2 the slope dx / dy would divide by zero, and
    // 0 is stored instead.
    rec.calPar.pt9Data.pts[6].y2 = rec.calPar.pt9Data.pts[0].y2; // y6 = y0
    rec.calPar.pt9Data.pts[8].x2 = 41.0f;
    rec.calPar.pt9Data.pts[2].x2 = 41.0f; // the right edge stays straight
    calcCalib9PtParas(rec);
    EXPECT_EQ(rec.calPar.pt9Data.txl, 0.0);
    EXPECT_TRUE(allFinite(rec.calPar.pt9Data));
}

TEST(CalibFit, FieldShapeTakesTheSideOfTheShearedPoint)
{
    tagLenPar rec;
    CalDataPt9 &d = rec.calPar.pt9Data;
    // The slopes and axis lengths all differ, so taking one from the wrong side changes the
    // result.
    d.plx = 0.1;
    d.txl = 0.2;
    d.txr = 0.3;
    d.tyt = 0.4;
    d.tyb = 0.5;
    d.axisXL = 10;
    d.axisXR = 20;
    d.axisYT = 30;
    d.axisYB = 40;
    d.factorX = 1.5;
    d.factorY = 2.0;
    struct Case {
        float x, y;
        double ex, ey;
    };
    // x = 1, y = 20 shears to xs = -1: the left slope, and the y step uses
    // xs = -1 rather than the trapezoid-corrected x.
    const double xsA = 1 - 20 * 0.1;
    // Left side: 20 * 0.2 * -1 / 10 - 1 = -1.4, and factorX makes it -2.1.
    const double xtA = static_cast<float>((20 * 0.2) * static_cast<float>(xsA) / 10 + static_cast<float>(xsA));
    // Top side, for y above 0: 20 + 0.4 * 20 / 30 = 20.267, doubled by factorY.
    const double ytA = static_cast<float>(20 - (static_cast<float>(xsA) * 0.4) * 20 / 30);
    // Right and bottom sides: xs = 5 + 1 = 6, x = 6 + 3 * 6 / 20 = 6.9 and y = -10 - 3 * 10 / 40 =
    // -10.75, before the factors.
    const double xsB = 5 - (-10) * 0.1;
    const double xtB = static_cast<float>(xsB - (-10 * 0.3) * xsB / 20);
    const double ytB = static_cast<float>((xsB * 0.5) * -10 / 40 + -10);
    const Case cases[] = {
        {0.0f, 0.0f, 0.0, 0.0},
        {1.0f, 20.0f, xtA * 1.5, ytA * 2.0},
        {5.0f, -10.0f, xtB * 1.5, ytB * 2.0},
    };
    for (const Case &c : cases) {
        tagVelPointF p{c.x, c.y};
        // Input and output are the same object, so the y step must not depend on the x already
        // written.
        EXPECT_TRUE(correctFieldShape(rec, p, p)); // in place
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(c.ex)) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(c.ey)) << c.x << "," << c.y;
    }
}

TEST(CalibFit, LineAngles)
{
    // Fills in the measured position and leaves the commanded one at 0, so the angle can come from
    // x2 and y2 alone.
    auto line = [](float x0, float y0, float x1, float y1) {
        return std::vector<CalData>{CalData{0, 0, x0, y0}, CalData{0, 0, x1, y1}};
    };
    struct Case {
        std::vector<CalData> a, b;
        double angle;
    };
    // Oblique lines follow atan((m2 - m1) / (m1 * m2 + 1)); slopes 1 and 2 give atan(1 / 3). A
    // vertical line has no slope, so its cases, with their direction and order, are listed apart.
    const Case cases[] = {
        {line(0, 5, 0, -5), line(-5, 0, 5, 0), -kPi / 2},   // vertical, then horizontal
        {line(-5, 0, 5, 0), line(0, -5, 0, 5), kPi / 2},    // horizontal, then vertical
        {line(0, 0, 1, 1), line(0, 0, 1, 2), std::atan((2.0 - 1.0) / (2.0 * 1.0 + 1))},
        {line(0, 0, 2, 1), line(3, 3, 5, 4), 0.0},          // parallel
        {line(0, 0, 0, 3), line(1, 0, 1, 5), 0.0},          // both vertical, upward
        {line(0, 3, 0, 0), line(1, 0, 1, 5), kPi},          // both vertical, downward
        {line(2, 2, 2, 2), line(1, 0, 1, 5), 0.0},          // equal points
    };
    for (const Case &c : cases)
        EXPECT_NEAR(lineAngle(c.a.data(), c.b.data()), c.angle, 1e-12);
    // Perpendicular oblique lines: the quotient's denominator is 0.
    const double perp = lineAngle(line(0, 0, 1, 1).data(), line(0, 0, 1, -1).data());
    // The sign is left open, since 1 * -1 + 1 = 0 gives the quotient no definite one.
    EXPECT_NEAR(std::fabs(perp), kPi / 2, 1e-12);
}

TEST(CalibFit, LinesThroughPointsAndTheirCrossing)
{
    // Preset to 9 so that the zeros expected for two equal points must have been written.
    double l[3] = {9, 9, 9};
    lineFromPoints({2.0f, 3.0f}, {2.0f, 3.0f}, l);
    EXPECT_EQ(l[0], 0.0);
    EXPECT_EQ(l[1], 0.0);
    EXPECT_EQ(l[2], 0.0);

    double a[3], b[3];
    lineFromPoints({0, 0}, {4, 4}, a);
    lineFromPoints({0, 4}, {4, 0}, b);
    tagVelPointF p;
    ASSERT_TRUE(lineIntersect(a, b, p));
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);

    lineFromPoints({0, 1}, {4, 5}, b); // parallel to a
    // Parallel lines must return false and leave the output as it was.
    tagVelPointF untouched{7, 8};
    EXPECT_FALSE(lineIntersect(a, b, untouched));
    EXPECT_EQ(untouched.x, 7.0f);
    EXPECT_EQ(untouched.y, 8.0f);
}

TEST(CalibFit, SolverInvertsByTheAdjugate)
{
    // Exact fits with two and three parameters exercise the general
    // expansion and its cofactor signs.
    LeastSquares two;
    // The parameter count follows from the sizes: eight x values for four samples are rows of two.
    // 2 and 3 fit exactly, as in 2 * 2 + 1 * 3 = 7. Results are read from c[1] on.
    ASSERT_TRUE(two.setData({1, 0, 0, 1, 1, 1, 2, 1}, {2, 3, 5, 7}));
    two.solve();
    EXPECT_NEAR(two.c[1], 2.0, 1e-12);
    EXPECT_NEAR(two.c[2], 3.0, 1e-12);

    LeastSquares three;
    std::vector<double> x, y;
    for (double a : {1.0, 2.0, -1.0, 0.5, 3.0})
        for (double b : {0.0, 1.0}) {
            // The product a * b keeps the third column independent of the other two; a dependent
            // column would make the system singular.
            const double c = a * b - 2;
            x.insert(x.end(), {a, b, c});
            y.push_back(1.5 * a - 4 * b + 0.25 * c);
        }
    ASSERT_TRUE(three.setData(x, y));
    three.solve();
    EXPECT_NEAR(three.c[1], 1.5, 1e-9);
    EXPECT_NEAR(three.c[2], -4.0, 1e-9);
    EXPECT_NEAR(three.c[3], 0.25, 1e-9);

    LeastSquares tooMany;
    // Twenty-one samples are refused, though they ask for a single parameter; the ten above are
    // accepted.
    EXPECT_FALSE(tooMany.setData(std::vector<double>(21, 1.0), std::vector<double>(21, 1.0)));
    EXPECT_FALSE(tooMany.setData({1, 2}, {}));
}
