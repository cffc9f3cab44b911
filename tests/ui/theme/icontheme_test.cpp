// The dark-theme inversion of pictures drawn for a light theme.

#include "ui/theme/icontheme.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <iterator>

// Only the lightness turns: a colour keeps its hue and saturation, so red
// stays red (an RGB inversion would give cyan) and a light pink becomes the
// dark red of the same hue. Expected values by hand from the HSL formulas.
TEST(InvertPixmapLightness, KeepsHueSaturationAndAlpha)
{
    struct Case
    {
        QRgb in, out;
    } cases[] = {
        {qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255)},       // l 0.5 stays 0.5
        {qRgba(200, 100, 100, 255), qRgba(155, 55, 55, 255)}, // h 0, s 0.476, l 0.588 -> 0.412
        {qRgba(0, 0, 0, 128), qRgba(255, 255, 255, 128)},     // half transparent: alpha kept
        {qRgba(0, 0, 0, 5), qRgba(0, 0, 0, 5)},               // nearly transparent: left alone, not white
    };
    QImage image(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < image.width(); ++i)
        image.setPixel(i, 0, cases[i].in);
    const QImage out = invertPixmapLightness(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < image.width(); ++i) {
        SCOPED_TRACE(i);
        const QRgb got = out.pixel(i, 0), want = cases[i].out;
        EXPECT_NEAR(qRed(got), qRed(want), 1);
        EXPECT_NEAR(qGreen(got), qGreen(want), 1);
        EXPECT_NEAR(qBlue(got), qBlue(want), 1);
        EXPECT_NEAR(qAlpha(got), qAlpha(want), 1);
    }
}
