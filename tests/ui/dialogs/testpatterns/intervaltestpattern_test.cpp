// The interval test generator on small inputs, against cell centres, layers
// and label texts worked out by hand: on a 400 x 300 bed (centre (200, 150))
// with cells of s = 10 mm, x0 = 200 - 5s = 150, r = (n + 4) div 5 rows,
// y0 = 150 - r s; cell k sits at (160 + 20 (k mod 5), y0 + 20 (k div 5)),
// its label centred 10 mm to its left.

#include "support/localeguard.h"
#include "ui/dialogs/testpatterns/intervaltestpattern.h"

#include "model/shapes/bitmapshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

IntervalTestInputs inputs(int steps, float min = 0.07f, float max = 0.15f)
{
    IntervalTestInputs in;
    in.steps = steps;
    in.minInterval = min;
    in.maxInterval = max;
    in.size = 10.0f;
    in.speed = 70.0f;
    in.power = 20.0f;
    in.centre = {200.0f, 150.0f};
    return in;
}

const TextShape &labelOf(const TestPattern &p, int k)
{
    return *dynamic_cast<const TextShape *>(p.shapes.at(size_t(2 * k + 1)).get());
}

QStringList labels(const TestPattern &p)
{
    QStringList out;
    for (size_t i = 1; i < p.shapes.size(); i += 2)
        out << dynamic_cast<const TextShape *>(p.shapes[i].get())->text;
    return out;
}

} // namespace

// Five to a row: 5 steps one row (y0 = 140), 6 two rows with one cell in the
// second (y0 = 130), 25 five full rows (y0 = 100).
TEST(IntervalTestPattern, CellsFillRowsOfFiveUpwardFromTheOrigin)
{
    struct Case
    {
        int steps;
        float y0;
    } cases[] = {{5, 140.0f}, {6, 130.0f}, {25, 100.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        const TestPattern p = buildIntervalTest(inputs(c.steps));
        ASSERT_EQ(p.shapes.size(), size_t(2 * c.steps));
        ASSERT_EQ(p.layers.size(), size_t(c.steps));
        for (int k = 0; k < c.steps; ++k) {
            SCOPED_TRACE(k);
            const auto *square = dynamic_cast<const RectShape *>(p.shapes[size_t(2 * k)].get());
            ASSERT_NE(square, nullptr);
            const float px = 160.0f + 20.0f * float(k % 5), py = c.y0 + 20.0f * float(k / 5);
            EXPECT_FLOAT_EQ(square->transform.e, px);
            EXPECT_FLOAT_EQ(square->transform.f, py);
            EXPECT_FLOAT_EQ(square->halfWidth, 5.0f);
            EXPECT_FLOAT_EQ(square->halfHeight, 5.0f);
            const TextShape &label = labelOf(p, k);
            EXPECT_NEAR(label.transform.e, px - 10.0f, 1e-4);
            EXPECT_NEAR(label.transform.f, py, 1e-4);
            EXPECT_NEAR(label.transform.b, -1.0f, 1e-6) << "+X turned onto -Y";
            EXPECT_NEAR(label.transform.c, 1.0f, 1e-6);
            EXPECT_EQ(label.alignH, 1);
            EXPECT_EQ(label.alignV, 1);
            EXPECT_FLOAT_EQ(label.height, 6.0f);
            EXPECT_EQ(label.layer, square->layer) << "the label burns with its square";
        }
        // Rows upward: the last row's top edge is y0 + 20 (r - 1) + 5; the
        // turned labels, longer than a cell, reach a little beyond.
        const int rows = (c.steps + 4) / 5;
        EXPECT_LE(p.bounds.y, c.y0 - 5.0f);
        EXPECT_GE(p.bounds.y + p.bounds.height, c.y0 + 20.0f * float(rows - 1) + 5.0f);
        EXPECT_LT(p.bounds.y + p.bounds.height, c.y0 + 20.0f * float(rows - 1) + 10.0f);
        EXPECT_LE(p.bounds.x, 150.0f) << "the first label lies left of the first cell";
    }
}

// Ten steps from 0.07 to 0.15: 0.07 + k x 0.08 / 9, in single precision,
// labelled with two decimals and a full stop whatever the locale; each
// layer a merged fill at the test's power and speed, numbered k.
TEST(IntervalTestPattern, IntervalsStepEvenlyFromTheMinimumToTheMaximum)
{
    TestPattern p;
    {
        const LocaleGuard locale;
        QLocale::setDefault(QLocale(QLocale::German));
        p = buildIntervalTest(inputs(10));
    }
    EXPECT_EQ(labels(p),
              (QStringList{"0.07", "0.08", "0.09", "0.10", "0.11", "0.11", "0.12", "0.13", "0.14", "0.15"}));
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const CutSetting &layer = *p.layers[size_t(k)];
        const CutSubLayer &sub = layer.subLayer(0);
        const float expected = float(k) * (0.15f - 0.07f) / 9.0f + 0.07f;
        EXPECT_FLOAT_EQ(sub.interval, expected);
        EXPECT_EQ(sub.type, int(CutType_Fill));
        EXPECT_EQ(sub.scanOpt, 2);
        EXPECT_FLOAT_EQ(sub.minPower, 20.0f);
        EXPECT_FLOAT_EQ(sub.maxPower, 20.0f);
        EXPECT_FLOAT_EQ(sub.speed, 70.0f);
        EXPECT_EQ(layer.paletteEntry->index, k);
        EXPECT_EQ(layer.paletteEntry->kind, 1);
        EXPECT_EQ(layer.priority, k);
    }
    EXPECT_FLOAT_EQ(p.layers.front()->subLayer(0).interval, 0.07f);
    EXPECT_FLOAT_EQ(p.layers.back()->subLayer(0).interval, 0.15f);
}

// A minimum above the maximum falls across the grid; inch modes print the
// interval in inches with four decimals.
TEST(IntervalTestPattern, FallingRangesAndInchLabels)
{
    const TestPattern falling = buildIntervalTest(inputs(5, 0.3f, 0.1f));
    EXPECT_EQ(labels(falling), (QStringList{"0.30", "0.25", "0.20", "0.15", "0.10"}));
    for (size_t k = 1; k < 5; ++k)
        EXPECT_LT(falling.layers[k]->subLayer(0).interval, falling.layers[k - 1]->subLayer(0).interval);

    IntervalTestInputs in = inputs(5, 0.254f, 0.508f);
    in.unitMode = 2;
    in.lengthFactor = 1.0f / 25.4f;
    EXPECT_EQ(labels(buildIntervalTest(in)), (QStringList{"0.0100", "0.0125", "0.0150", "0.0175", "0.0200"}));
}

// "Dithered Image": per cell a fill layer for the label (ordinal 2k) and an
// image layer for the grey ramp (ordinal 2k + 1), both palette index k, the
// image's dpi 25.4 / interval.
TEST(IntervalTestPattern, DitheringAddsAnImageLayerPerCell)
{
    IntervalTestInputs in = inputs(5, 0.1f, 0.2f);
    in.dithered = true;
    const TestPattern p = buildIntervalTest(in);
    ASSERT_EQ(p.layers.size(), 10u);
    ASSERT_EQ(p.shapes.size(), 10u);
    const float intervals[] = {0.1f, 0.125f, 0.15f, 0.175f, 0.2f};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const CutSetting &fill = *p.layers[size_t(2 * k)];
        const CutSetting &image = *p.layers[size_t(2 * k + 1)];
        const auto *picture = dynamic_cast<const BitmapShape *>(p.shapes[size_t(2 * k)].get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->layer, &image);
        EXPECT_EQ(labelOf(p, k).layer, &fill);
        EXPECT_FLOAT_EQ(picture->halfWidth, 5.0f);
        EXPECT_FLOAT_EQ(picture->halfHeight, 5.0f);
        EXPECT_FLOAT_EQ(picture->transform.e, 160.0f + 20.0f * float(k));
        EXPECT_EQ(fill.subLayer(0).type, int(CutType_Fill));
        EXPECT_EQ(image.subLayer(0).type, int(CutType_Image));
        EXPECT_NEAR(image.subLayer(0).interval, intervals[k], 1e-6);
        EXPECT_EQ(image.ditherMode, 1);
        EXPECT_NEAR(image.dpi, 25.4 / intervals[k], 1e-3);
        EXPECT_FLOAT_EQ(image.subLayer(0).speed, 70.0f);
        EXPECT_FLOAT_EQ(image.subLayer(0).maxPower, 20.0f);
        EXPECT_EQ(fill.priority, 2 * k);
        EXPECT_EQ(image.priority, 2 * k + 1);
        EXPECT_EQ(fill.paletteEntry->index, k);
        EXPECT_EQ(image.paletteEntry->index, k);
    }
}
