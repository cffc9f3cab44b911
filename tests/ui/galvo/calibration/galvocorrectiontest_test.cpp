// The correction bench through its boxes: the tables' listed entries, the
// logged lengths, the picture against its checked reference, and the lookup
// far outside the field and without a field.

#include "ui/galvo/calibration/galvocorrectiontest.h"

#include "model/shapes/shapetestsupport.h" // DebugCapture
#include "support/goldenimage.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

uint16_t entry(const uint16_t *table, int row, int column)
{
    return table[row * GalvoCorrectionTest::kNodes + column];
}

bool allZero(const uint16_t *table)
{
    for (int i = 0; i < GalvoCorrectionTest::kNodes * GalvoCorrectionTest::kNodes; ++i)
        if (table[i] != 0)
            return false;
    return true;
}

// The logged value after a text, NaN when the line is missing.
float logged(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.startsWith(text + QLatin1Char(' ')))
            return line.mid(text.size() + 1).toFloat();
    return std::numeric_limits<float>::quiet_NaN();
}

} // namespace

TEST(GalvoCorrectionTest, TheFormAndItsFirstUpdate)
{
    GalvoCorrectionTest dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(dialog.size(), QSize(739, 526));
    EXPECT_EQ(dialog.sbField->value(), 110.0);
    EXPECT_EQ(dialog.sbSize->value(), 80.0);
    EXPECT_EQ(dialog.sbXBulge->minimum(), 0.875);
    EXPECT_EQ(dialog.sbXBulge->maximum(), 1.125);
    EXPECT_EQ(dialog.sbXBulge->decimals(), 3);
    EXPECT_EQ(dialog.sbField->suffix(), QStringLiteral("mm"));
    // Drawn just after it is shown, once.
    EXPECT_TRUE(dialog.lblImage->pixmap().isNull());
    QTest::qWait(3 * GalvoCorrectionTest::kFirstUpdateDelayMs);
    EXPECT_EQ(dialog.lblImage->pixmap().size(), QSize(512, 512));
}

// The entries the factors give, worked out by hand from the table formula.
TEST(GalvoCorrectionTest, EachFactorGivesItsTableEntries)
{
    struct Case
    {
        const char *name;
        std::function<QDoubleSpinBox *(GalvoCorrectionTest &)> box;
        double value;
        std::function<void(const GalvoCorrectionTest &)> check;
    };
    const Case cases[] = {
        {"X bulge 1.125", [](GalvoCorrectionTest &d) { return d.sbXBulge; }, 1.125,
         [](const GalvoCorrectionTest &d) {
             EXPECT_EQ(entry(d.xTable, 32, 64), 0x0FFF); // 4096 held at 4095
             EXPECT_EQ(entry(d.xTable, 32, 48), 2048);
             EXPECT_EQ(entry(d.xTable, 16, 64), 3072);
             EXPECT_EQ(entry(d.xTable, 32, 0), 0x8FFF);
             for (int c = 0; c < 65; ++c) {
                 EXPECT_EQ(entry(d.xTable, 0, c), 0) << c;
                 EXPECT_EQ(entry(d.xTable, 64, c), 0) << c;
             }
             EXPECT_TRUE(allZero(d.yTable));
         }},
        {"X bulge 0.875", [](GalvoCorrectionTest &d) { return d.sbXBulge; }, 0.875,
         [](const GalvoCorrectionTest &d) { EXPECT_EQ(entry(d.xTable, 32, 64), 0x8FFF); }},
        {"Y bulge 1.125", [](GalvoCorrectionTest &d) { return d.sbYBulge; }, 1.125,
         [](const GalvoCorrectionTest &d) {
             EXPECT_EQ(entry(d.yTable, 64, 32), 0x0FFF);
             EXPECT_EQ(entry(d.yTable, 0, 32), 0x8FFF);
             for (int r = 0; r < 65; ++r) {
                 EXPECT_EQ(entry(d.yTable, r, 0), 0) << r;
                 EXPECT_EQ(entry(d.yTable, r, 64), 0) << r;
             }
             EXPECT_TRUE(allZero(d.xTable));
         }},
        {"X trapezoid 1.125", [](GalvoCorrectionTest &d) { return d.sbXTrap; }, 1.125,
         [](const GalvoCorrectionTest &d) {
             EXPECT_EQ(entry(d.xTable, 0, 0), 4095);
             EXPECT_EQ(entry(d.xTable, 0, 64), 0x8FFF);
             EXPECT_EQ(entry(d.xTable, 64, 64), 4095);
             EXPECT_EQ(entry(d.xTable, 32, 64), 0);
         }},
        {"X skew 1.125", [](GalvoCorrectionTest &d) { return d.sbXSkew; }, 1.125,
         [](const GalvoCorrectionTest &d) {
             for (int c = 0; c < 65; ++c) {
                 EXPECT_EQ(entry(d.xTable, 64, c), 2047) << c; // 8 x 2047, not 8 x 2048
                 EXPECT_EQ(entry(d.xTable, 0, c), 0x87FF) << c;
                 EXPECT_EQ(entry(d.xTable, 32, c), 0) << c;
             }
         }},
        {"Y skew 1.125", [](GalvoCorrectionTest &d) { return d.sbYSkew; }, 1.125,
         [](const GalvoCorrectionTest &d) {
             // One factor away from 1.0 leaves the other terms zero.
             EXPECT_TRUE(allZero(d.xTable));
             EXPECT_EQ(entry(d.yTable, 10, 64), 2047);
             EXPECT_EQ(entry(d.yTable, 10, 0), 0x87FF);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GalvoCorrectionTest dialog;
        c.box(dialog)->setValue(c.value);
        c.check(dialog);
        // Back to all six at 1.0: the all-zero tables.
        c.box(dialog)->setValue(1.0);
        EXPECT_TRUE(allZero(dialog.xTable));
        EXPECT_TRUE(allZero(dialog.yTable));
    }
}

TEST(GalvoCorrectionTest, TheLogGivesTheCorrectedGridsLengths)
{
    GalvoCorrectionTest dialog;
    {
        DebugCapture log;
        dialog.UpdateBoth();
        const QStringList &lines = log.lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QStringLiteral("-------------------------"));
        const char *sides[] = {"htop=", "hmid=", "hbot=", "vlft=", "vmid=", "vrgt="};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(lines.at(i + 1).startsWith(QLatin1String(sides[i]))) << lines.at(i + 1).toStdString();
            EXPECT_NEAR(logged(lines, QLatin1String(sides[i])), 80.0f, 1e-3) << sides[i];
        }
        EXPECT_NEAR(logged(lines, QStringLiteral("dia\\=")), 113.137f, 1e-3);
        EXPECT_NEAR(logged(lines, QStringLiteral("dia/=")), 113.137f, 1e-3);
        // The fixed solver run writes only its own lines after them.
        EXPECT_TRUE(lines.contains(QStringLiteral("------ Solve ------")));
    }
    DebugCapture log;
    dialog.sbXScale->setValue(110);
    for (const char *h : {"htop=", "hmid=", "hbot="})
        EXPECT_NEAR(logged(log.lines(), QLatin1String(h)), 88.0f, 1e-3) << h;
    for (const char *v : {"vlft=", "vmid=", "vrgt="})
        EXPECT_NEAR(logged(log.lines(), QLatin1String(v)), 80.0f, 1e-3) << v;
}

// The 3 x 3 grid as drawn: straight when neutral, the outer columns pushed
// out with X bulge. Field 110 and Size 80 put the outer points at
// ±40 × 65535 / 110 = ±23830.9 galvo units, drawn at x / 128 + 256: the
// rows and columns at pixels 69, 256 and 442 (truncated). X bulge 1.125
// moves X by u × 4096 on the middle row (table nodes 55 and 56: 2944 and
// 3072, at 0.2725 between: 2978.9 units, 23.3 px), so its ends stand at 465
// and 46; on the top row the profile gives about 1403 units: 453 and 58.
// The middle column (u = 0) stays.
TEST(GalvoCorrectionTest, ThePictureMatchesItsReference)
{
    GalvoCorrectionTest dialog;
    dialog.UpdateBoth();
    const QColor window = dialog.palette().color(QPalette::Window);
    const QColor ink(Qt::black);
    const QImage neutral = dialog.lblImage->pixmap().toImage();
    const QString galvo = QStringLiteral("galvo");
    EXPECT_TRUE(matchesGoldenImage(neutral, galvo, QStringLiteral("correctiontest_neutral.png")));
    EXPECT_TRUE(goldenProbesHold(neutral, {{{69, 160}, ink, 24, "left column"},
                                           {{256, 160}, ink, 24, "middle column"},
                                           {{442, 160}, ink, 24, "right column"},
                                           {{160, 69}, ink, 24, "top row"},
                                           {{160, 256}, ink, 24, "middle row"},
                                           {{160, 442}, ink, 24, "bottom row"},
                                           {{160, 160}, window, 4, "inside a cell"},
                                           {{480, 256}, window, 4, "outside the grid"}}));
    EXPECT_TRUE(goldenCatchesBreaks(neutral, galvo, QStringLiteral("correctiontest_neutral.png"),
                                    QRect(437, 75, 11, 360))); // the right column

    dialog.sbXBulge->setValue(1.125);
    const QImage bulge = dialog.lblImage->pixmap().toImage();
    EXPECT_TRUE(matchesGoldenImage(bulge, galvo, QStringLiteral("correctiontest_xbulge.png")));
    EXPECT_TRUE(goldenProbesHold(bulge, {{{465, 256}, ink, 24, "right column, middle row"},
                                         {{46, 256}, ink, 24, "left column, middle row"},
                                         {{453, 69}, ink, 24, "top row's right end"},
                                         {{58, 69}, ink, 24, "top row's left end"},
                                         {{256, 160}, ink, 24, "middle column"},
                                         {{442, 160}, window, 4, "where the neutral column stood"},
                                         {{470, 256}, window, 4, "beyond the bulge"}}));
    EXPECT_TRUE(goldenCatchesBreaks(bulge, galvo, QStringLiteral("correctiontest_xbulge.png"),
                                    QRect(251, 75, 11, 175))); // the middle column's upper half
}

TEST(GalvoCorrectionTest, PointsOutsideTheFieldReadTheClampedEdge)
{
    GalvoCorrectionTest dialog;
    dialog.sbXBulge->setValue(1.125);
    const float big = 1.0e12f, inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Row 32 ends at +4095 on the right and -4095 on the left.
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, big, 0.0f), 4095.0f);
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, -big, 0.0f), -4095.0f);
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, inf, 0.0f), 4095.0f);
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, 40000.0f, 0.0f), 4095.0f);
    // Rows 0 and 64 are zero: far above or below reads them.
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, big, big), 0.0f);
    // A NaN counts as the centre, never as an undefined conversion.
    EXPECT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, nan, nan), 0.0f);
    // Inside, between nodes: halfway from column 48 (2048) to 49.
    const float e48 = 2048.0f, e49 = float(entry(dialog.xTable, 32, 49));
    EXPECT_FLOAT_EQ(GalvoCorrectionTest::lookup(dialog.xTable, 16.0f * 1024.0f + 512.0f, 0.0f),
                    e48 + (e49 - e48) * 0.5f);

    // A box larger than the field and a doubled scale still measure.
    DebugCapture log;
    dialog.sbField->setValue(100);
    dialog.sbSize->setValue(500);
    dialog.sbXScale->setValue(200);
    EXPECT_TRUE(std::isfinite(logged(log.lines(), QStringLiteral("htop="))));
}

TEST(GalvoCorrectionTest, WithoutAFieldNothingIsMeasuredOrDrawn)
{
    GalvoCorrectionTest dialog;
    dialog.sbXBulge->setValue(1.125);
    DebugCapture log;
    dialog.sbField->setValue(0);
    EXPECT_FALSE(log.lines().contains(QStringLiteral("-------------------------")));
    EXPECT_TRUE(std::isnan(logged(log.lines(), QStringLiteral("htop="))));
    const QImage picture = dialog.lblImage->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(512, 512));
    const QRgb background = dialog.palette().color(QPalette::Window).rgb();
    for (int y = 0; y < 512; y += 7)
        for (int x = 0; x < 512; x += 7)
            ASSERT_EQ(picture.pixel(x, y), background) << x << "," << y;
}
