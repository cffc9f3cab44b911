// Halftone screen: bands against one band, the per-pixel rule written out, bad cell sizes.

#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "tests/geometry/raster/rastertestsupport.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void screen(float cell, float angle, float out[6])
{
    // Turns degrees into radians and builds a rotation divided by the cell size, so one unit of
    // output is one cell. The layout is u = out[0] * x + out[2] * y and v = out[1] * x + out[3] *
    // y, with no shift. At cell 10 and angle 0, pixel 10 lands on u = 1.
    const float a = angle * 0.017453292f;
    const float k = 1.0f / cell;
    out[0] = std::cos(a) * k;
    out[1] = -std::sin(a) * k;
    out[2] = std::sin(a) * k;
    out[3] = std::cos(a) * k;
    out[4] = out[5] = 0.0f;
}

QImage oneBand(const QImage &src, float cell, float angle)
{
    QImage out(src.width(), src.height(), QImage::Format_MonoLSB);
    // A new QImage has undefined contents, so the bits are cleared before the worker runs.
    out.fill(0);
    float m[6];
    screen(cell, angle, m);
    // Band 0 of 1 covers the whole picture, and run is called directly, on this thread.
    HT_Worker w(&src, &out, m, 0, 1);
    w.run();
    return out;
}

// The per-pixel rule written out on its own.
bool expectedBit(int x, int y, int grey, float cell, float angle)
{
    const float a = angle * 0.017453292f;
    const float u = (x * std::cos(a) + y * std::sin(a)) / cell;
    const float v = (-x * std::sin(a) + y * std::cos(a)) / cell;
    // Maps the position within a cell to -1 to 1 with the centre at 0. Because fmod keeps the
    // sign, negatives get 2 added: 0.75 and -0.25 both give 0.5.
    auto inCell = [](float t) { return 2.0f * std::fmod(t, 1.0f) + (t < 0 ? 2.0f : 0.0f) - 1.0f; };
    const float su = inCell(u), sv = inCell(v);
    const float d = std::sqrt(su * su + sv * sv);
    const int level = int(halftoneLevel()[std::min(1023, int(d * (1.0f / std::sqrt(2.0f) * 1023.0f)))]);
    // Conversion to int cuts towards zero, so negatives move down by one; otherwise the cells on
    // both sides of zero would share an index and break the checkerboard.
    const int cu = int(u) - (u < 0 ? 1 : 0);
    const int cv = int(v) - (v < 0 ? 1 : 0);
    // Levels run from 0 to 127, so odd cells have thresholds 0 to 127 and even cells 127 to 254.
    const int threshold = ((cu + cv) & 1) ? level : 254 - level;
    return grey > threshold;
}

QImage ramp(int w, int h)
{
    return greyImage(w, h, [w](int x, int y) { return (x * 255 / std::max(1, w - 1) + y * 3) % 256; });
}

} // namespace

TEST(Halftone, ThreeBandsGiveTheBitsOfOne)
{
    DitherTables t;
    buildDitherTables(t, 1.0f);
    // The heights 1 and 2 leave fewer rows than bands, and 3 gives one row for each.
    for (QSize size : {QSize(61, 47), QSize(9, 2), QSize(5, 1), QSize(30, 3)}) {
        const QImage src = ramp(size.width(), size.height());
        const QImage three = halftoneImage(src, 7.5f, 22.5f);
        ASSERT_EQ(three.size(), size);
        EXPECT_TRUE(sameBits(three, oneBand(src, 7.5f, 22.5f))) << size.width() << "x" << size.height();
    }
}

TEST(Halftone, WhiteBlackRepeatAndFormula)
{
    const QImage white = greyImage(40, 40, [](int, int) { return 255; });
    const QImage black = greyImage(40, 40, [](int, int) { return 0; });
    // The comparison is strict and thresholds span 0 to 254, so 255 sets all 40 * 40 bits and 0
    // sets none.
    EXPECT_EQ(countBits(halftoneImage(white, 10.0f, 22.5f)), 1600);
    EXPECT_EQ(countBits(halftoneImage(black, 10.0f, 22.5f)), 0);

    const QImage src = greyImage(60, 60, [](int x, int y) { return ((x * 7 + y * 3) % 20) * 12; });
    const QImage periodic = greyImage(60, 60, [](int x, int y) { return ((x % 20) * 7 + (y % 20) * 5) % 256; });
    // Two cells of the checkerboard are 20 pixels, the period of the input too, so the output must
    // repeat at that distance.
    const QImage out = halftoneImage(periodic, 10.0f, 0.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(monoBit(out, x, y), monoBit(out, x + 20, y)) << x << "," << y;
            EXPECT_EQ(monoBit(out, x, y), monoBit(out, x, y + 20)) << x << "," << y;
        }

    // At this angle v is negative wherever y is less than about 0.41 * x, which exercises the
    // handling of cells below zero.
    const QImage rotated = halftoneImage(src, 10.0f, 22.5f);
    // Every pixel, v negative on the lower right half.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(monoBit(rotated, x, y), expectedBit(x, y, src.pixelColor(x, y).blue(), 10.0f, 22.5f))
                << x << "," << y;
}

TEST(Halftone, UnusableCellSizeGivesNullImage)
{
    const QImage src = ramp(8, 8);
    for (float c : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
        DebugCapture log;
        EXPECT_TRUE(halftoneImage(src, c, 22.5f).isNull()) << c;
        // Each refused size is reported exactly once.
        EXPECT_EQ(log.lines().size(), 1);
    }
    EXPECT_TRUE(halftoneImage(src, 5.0f, std::numeric_limits<float>::quiet_NaN()).isNull());
    EXPECT_TRUE(halftoneImage(QImage(), 5.0f, 0.0f).isNull());
}

TEST(Halftone, NarrowGreyPictureMatchesItsCopy)
{
    // The largest grey is 40 + 100 + 99 = 239, so no value wraps around.
    const QImage src = greyImage(2, 12, [](int x, int y) { return 40 + x * 100 + y * 9; });
    EXPECT_TRUE(sameBits(halftoneImage(src, 3.0f, 22.5f), halftoneImage(as32(src), 3.0f, 22.5f)));
}
