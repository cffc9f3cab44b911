// The field-correction solver on hand-made mark sets, with the worked case
// checked bit for bit against its own float computation below.

#include "ui/galvo/calibration/fieldcorrectionsolver.h"

#include "model/shapes/shapetestsupport.h" // DebugCapture

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Marks by name, in the layout a user measures them.
struct Marks
{
    // Declaration order is the order of the brace lists in ideal() and kWorked: row by row from
    // the top, left to right, with y pointing up.
    Point2 tl, tm, tr, ml, c, mr, bl, bm, br;
};

// Runs the solver in its order of use: init, the nine marks, then solve. setMeasured takes the
// column first and the row second, row 0 being the top one, so (2, 0) is the top right mark.
FieldCorrectionSolver solved(float field, float fraction, const Marks &m)
{
    FieldCorrectionSolver s;
    s.init(field, fraction);
    s.setMeasured(0, 0, m.tl);
    s.setMeasured(1, 0, m.tm);
    s.setMeasured(2, 0, m.tr);
    s.setMeasured(0, 1, m.ml);
    s.setMeasured(1, 1, m.c);
    s.setMeasured(2, 1, m.mr);
    s.setMeasured(0, 2, m.bl);
    s.setMeasured(1, 2, m.bm);
    s.setMeasured(2, 2, m.br);
    s.solve();
    return s;
}

// Takes half the side of the square: a 300 field at fraction 260/300 spans 260, hence the 130 the
// tests pass.
Marks ideal(float h)
{
    return {{-h, h}, {0, h}, {h, h}, {-h, 0}, {0, 0}, {h, 0}, {-h, -h}, {0, -h}, {h, -h}};
}

const Marks kWorked = {{-128, 129}, {0, 131}, {129, 129}, {-131, 0}, {0, 0},
                       {132, 0},    {-127, -127}, {0, -129}, {128, -127}};

TEST(FieldCorrectionSolver, PerfectMarksGiveExactlyOne)
{
    // Straight sides and equal widths and heights make the bow and trapezoid terms exactly zero,
    // and the scale becomes 260 / 260, so exact comparison holds.
    const FieldCorrectionSolver s = solved(300.0f, 260.0f / 300.0f, ideal(130.0f));
    EXPECT_EQ(s.scaleX, 1.0f);
    EXPECT_EQ(s.scaleY, 1.0f);
    EXPECT_EQ(s.trapezoidX, 1.0f);
    EXPECT_EQ(s.trapezoidY, 1.0f);
    EXPECT_EQ(s.bulgeX, 1.0f);
    EXPECT_EQ(s.bulgeY, 1.0f);
}

TEST(FieldCorrectionSolver, WorkedCaseToTheLastBit)
{
    // The capture has to exist before solved() runs, because the lines checked at the end are
    // logged during the solve.
    DebugCapture log;
    const float f = 260.0f / 300.0f;
    const FieldCorrectionSolver s = solved(300.0f, f, kWorked);

    // The values by hand (to eight digits), then the same steps in float.
    EXPECT_FLOAT_EQ(s.bulgeX, 1.0364029f);
    EXPECT_FLOAT_EQ(s.bulgeY, 1.0208017f);
    EXPECT_FLOAT_EQ(s.trapezoidX, 1.0033863f);
    EXPECT_EQ(s.trapezoidY, 1.0f);
    EXPECT_FLOAT_EQ(s.scaleX, 1.0142651f);
    EXPECT_FLOAT_EQ(s.scaleY, 1.0148505f);

    // volatile makes every intermediate be stored as a float, so no extra precision or merged
    // operation can change the last bit that EXPECT_EQ compares.
    volatile float P = f * 65536.0f;
    // Mean of the bottom width 255 and the top width 257; H does the same with the left and right
    // heights.
    volatile float W = ((128.0f - -127.0f) + (129.0f - -128.0f)) * 0.5f;
    volatile float H = ((129.0f - -127.0f) + (129.0f - -127.0f)) * 0.5f;
    EXPECT_EQ(float(W), 256.0f);
    EXPECT_EQ(float(H), 256.0f);
    EXPECT_NEAR(P, 56797.867f, 0.002f);
    const float c = std::cos(0.05235988f);
    // K scales the cosine curve so that its full drop from the centre is 4096 × f = 3549.867. E is
    // the part left at the marks' distance and D the rest: 883.414 + 2666.453.
    volatile float K = 4096.0f / (1.0f - c) * f;
    volatile float E = (std::cos(f * 0.05235988f) - c) * K;
    volatile float D = (std::cos(0.0f) - c) * K - E;
    EXPECT_NEAR(E, 883.414f, 0.001f);
    EXPECT_NEAR(D, 2666.453f, 0.001f);
    // bowLeft = (-127 + -128) / 2 + 131 = 3.5, bowRight = 128.5 - 132 = -3.5.
    volatile float bx = (3.5f - -3.5f) * 0.5f / W * P / D;
    // bowBottom = -127 + 129 = 2, bowTop = 129 - 131 = -2.
    volatile float by = (2.0f - -2.0f) * 0.5f / H * P / D;
    // bx is 3.5 / 256 × 56797.867 / 2666.453 = 0.29122, and an eighth of it added to 1 gives
    // 1.0364.
    EXPECT_EQ(s.bulgeX, bx * 0.125f + 1.0f);
    EXPECT_EQ(s.bulgeY, by * 0.125f + 1.0f);
    // Wbot 255, Wtop 257; Hleft = Hright = 256.
    EXPECT_EQ(s.trapezoidX, 1.0f - (255.0f - 257.0f) * 0.5f * 0.5f / H * P / 4095.0f * 0.125f);
    volatile float S = 300.0f * f;
    // The bulge also shifts the outer marks, so the scale takes that out of both target and
    // measured width: ex is about 514.5, giving 257.645 / 254.021 = 1.01427. With no bulge this is
    // just 260 / W.
    volatile float ex = E * bx + E * bx;
    volatile float ey = E * by + E * by;
    EXPECT_EQ(s.scaleX, (P - ex) * (1.0f / 65536.0f) * 300.0f / (W - ex / S));
    EXPECT_EQ(s.scaleY, (P - ey) * (1.0f / 65536.0f) * 300.0f / (H - ey / S));

    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_EQ(log.lines()[0], "------ Solve ------");
    EXPECT_TRUE(log.lines()[1].startsWith("Bulge 1.0364"));
    EXPECT_TRUE(log.lines()[2].startsWith("Trapezoid: 1.00339 1")) << log.lines()[2].toStdString();
    EXPECT_TRUE(log.lines()[3].startsWith("Scale 1.0142"));
}

TEST(FieldCorrectionSolver, EachFactorFollowsItsDistortion)
{
    const float f = 260.0f / 300.0f;
    Marks wideMiddle = ideal(130.0f);
    // Middle marks 3 outside the corners give bows of 3 and -3, so the bulge term is positive;
    // moving them inside flips the sign.
    wideMiddle.ml.x = -133.0f;
    wideMiddle.mr.x = 133.0f;
    Marks narrowMiddle = ideal(130.0f);
    narrowMiddle.ml.x = -127.0f;
    narrowMiddle.mr.x = 127.0f;
    EXPECT_GT(solved(300.0f, f, wideMiddle).bulgeX, 1.0f);
    EXPECT_LT(solved(300.0f, f, narrowMiddle).bulgeX, 1.0f);
    // Only x values moved, so the top and bottom bows stay zero and the Y factor is exactly 1.
    EXPECT_EQ(solved(300.0f, f, wideMiddle).bulgeY, 1.0f);

    Marks wideBottom = ideal(130.0f);
    // Bottom width 264 against 260 on top: the difference is subtracted, so the factor falls below
    // 1. Both heights stay 260, leaving Y untouched.
    wideBottom.bl.x = -132.0f;
    wideBottom.br.x = 132.0f;
    const FieldCorrectionSolver wb = solved(300.0f, f, wideBottom);
    EXPECT_LT(wb.trapezoidX, 1.0f);
    EXPECT_EQ(wb.trapezoidY, 1.0f);

    Marks tallLeft = ideal(130.0f);
    tallLeft.tl.y = 132.0f;
    tallLeft.bl.y = -132.0f;
    EXPECT_LT(solved(300.0f, f, tallLeft).trapezoidY, 1.0f);

    // Equal widths and heights: no trapezoid, whatever the bulge.
    const FieldCorrectionSolver bulged = solved(300.0f, f, wideMiddle);
    EXPECT_EQ(bulged.trapezoidX, 1.0f);
    EXPECT_EQ(bulged.trapezoidY, 1.0f);
}

TEST(FieldCorrectionSolver, TheCentreMarkIsNotRead)
{
    const float f = 260.0f / 300.0f;
    Marks moved = kWorked;
    // Far enough off that any use of the centre would change at least one factor.
    moved.c = {7.0f, -5.0f};
    const FieldCorrectionSolver a = solved(300.0f, f, kWorked);
    const FieldCorrectionSolver b = solved(300.0f, f, moved);
    EXPECT_EQ(a.scaleX, b.scaleX);
    EXPECT_EQ(a.scaleY, b.scaleY);
    EXPECT_EQ(a.bulgeX, b.bulgeX);
    EXPECT_EQ(a.bulgeY, b.bulgeY);
    EXPECT_EQ(a.trapezoidX, b.trapezoidX);
    EXPECT_EQ(a.trapezoidY, b.trapezoidY);
}

TEST(FieldCorrectionSolver, InitLaysTheGridRowZeroOnTop)
{
    FieldCorrectionSolver s;
    s.init(200.0f, 0.5f);
    EXPECT_EQ(s.fieldSize, 200.0f);
    EXPECT_EQ(s.fraction, 0.5f);
    // 200 × 0.5 is a side of 100, so corners lie at ±50. Indices run row by row, which makes 4 the
    // centre.
    EXPECT_EQ(s.nominal[0], Point2(-50.0f, 50.0f));  // top left
    EXPECT_EQ(s.nominal[8], Point2(50.0f, -50.0f));  // bottom right
    EXPECT_EQ(s.measured[4], Point2(0.0f, 0.0f));
}

} // namespace
