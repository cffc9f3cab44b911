// Tone curve, threshold matrices and halftone coverage against the table values.

#include "geometry/raster/dithertables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(DitherTables, ToneCurveAndMatricesAtGammaOne)
{
    DitherTables t;
    EXPECT_EQ(&buildDitherTables(t, 1.0f), &t);
    EXPECT_EQ(t.built, 1);
    // The curve maps the 256 grey levels onto 0 to 2047 and must reach both ends exactly.
    const struct { int in; int tone; } tones[] = {{0, 0}, {1, 8}, {64, 513}, {127, 1019},
                                                  {128, 1027}, {254, 2039}, {255, 2047}};
    for (const auto &c : tones)
        EXPECT_EQ(t.toneCurve[c.in], c.tone) << c.in;
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(t.toneCurve[i - 1], t.toneCurve[i]);
    // Source values 0, 31, 32, 63 sit at these positions of the two tables.
    EXPECT_EQ(t.orderedMatrix[0 * 8 + 0], -1023);  // 0
    // A source value v becomes (2v - 63) * 1023 / 63 without its fraction, which centres the
    // thresholds on zero: 31 gives -16.2 and so -16, 32 gives 16, and 29 gives -81.
    EXPECT_EQ(t.orderedMatrix[7 * 8 + 1], -16);    // 31
    EXPECT_EQ(t.orderedMatrix[0 * 8 + 1], 16);     // 32
    EXPECT_EQ(t.orderedMatrix[7 * 8 + 0], 1023);   // 63
    EXPECT_EQ(t.newsprintMatrix[1 * 8 + 1], -1023); // 0
    EXPECT_EQ(t.newsprintMatrix[7 * 8 + 7], -81);   // 29
    EXPECT_EQ(t.newsprintMatrix[6 * 8 + 2], 1023); // 63
}

TEST(DitherTables, GammaOutsideTheScaleStaysInRange)
{
    // Zero, negative, huge and NaN gammas must not push an entry past the top of the scale.
    for (float g : {0.0f, -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        DitherTables t;
        buildDitherTables(t, g);
        for (int i = 0; i < 256; ++i)
            EXPECT_LE(t.toneCurve[i], 2047) << g;
    }
}

TEST(DitherTables, HalftoneCoverageRows)
{
    DitherTables t;
    buildDitherTables(t, 1.0f);
    const auto &cov = halftoneCoverage();
    const auto &lvl = halftoneLevel();
    // Row i stands for a dot of radius r = i / 1023 * sqrt(2) in a cell 2 units wide, with
    // coverage pi * r * r / 4 while the dot fits. Row 400 has r = 0.553 and coverage 0.2402; times
    // 127 that is 30.5, stored as 30.
    const struct { int i; float coverage; float level; } rows[] = {
        {0, 0.0f, 0.0f}, {400, 0.2402f, 30.0f}, {723, 0.7846f, 99.0f}, {1023, 1.0f, 127.0f}};
    for (const auto &r : rows) {
        EXPECT_NEAR(cov[r.i], r.coverage, 1e-4) << r.i;
        EXPECT_EQ(lvl[r.i], r.level) << r.i;
    }
    // 724 is the first row with r above 1: its segments are taken off, so
    // coverage stays below the bare disc area.
    const float r = 724.0f / 1023.0f * std::sqrt(2.0f);
    EXPECT_GT(r, 1.0f);
    EXPECT_LT(cov[724], 3.1415927f * r * r * 0.25f);
    for (int i = 1; i < 1024; ++i)
        EXPECT_LE(cov[i - 1], cov[i]);

    // Plain auto copies the tables here. A reference would compare them with themselves after the
    // second build.
    const auto before = cov;
    const auto levelsBefore = lvl;
    DitherTables again;
    buildDitherTables(again, 2.2f);
    EXPECT_EQ(std::memcmp(before.data(), halftoneCoverage().data(), sizeof(float) * 1024), 0);
    EXPECT_EQ(std::memcmp(levelsBefore.data(), halftoneLevel().data(), sizeof(float) * 1024), 0);
}
