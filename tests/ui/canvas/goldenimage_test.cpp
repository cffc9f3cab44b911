// The golden-picture comparer on a drawn reference: the reference and a
// copy with anti-aliasing noise on its edges pass; a blank picture, a
// feature moved by 2 px and a feature missing fail, and the message gives
// both counts.

#include "support/goldenimage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kBackground(240, 240, 240);

struct Drawing
{
    bool disc = true;
    int lineShift = 0;
};

// An outlined box, a filled disc and a long thin line, aliased.
QImage draw(const Drawing &d)
{
    QImage image(200, 160, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(20, 20, 80, 60);
    if (d.disc) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 220));
        p.drawEllipse(QPoint(150, 50), 18, 18);
    }
    p.setPen(QPen(QColor(200, 0, 0), 1));
    p.drawLine(20, 120 + d.lineShift, 180, 120 + d.lineShift);
    return image;
}

// Edge pixels (content beside background) moved by up to 16 in each
// channel, and one in 40 of them half blended into the background, as a
// different rasteriser would leave them.
QImage withEdgeNoise(const QImage &reference)
{
    QImage out = reference;
    const QRgb bg = kBackground.rgb();
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7FFF);
    };
    int edge = 0;
    for (int y = 1; y + 1 < reference.height(); ++y) {
        for (int x = 1; x + 1 < reference.width(); ++x) {
            const QRgb c = reference.pixel(x, y);
            if ((c | 0xFF000000u) == (bg | 0xFF000000u))
                continue;
            const bool beside = reference.pixel(x - 1, y) == bg || reference.pixel(x + 1, y) == bg
                || reference.pixel(x, y - 1) == bg || reference.pixel(x, y + 1) == bg;
            if (!beside)
                continue;
            auto jitter = [&](int v) { return qBound(0, v + next() % 33 - 16, 255); };
            QRgb n = qRgb(jitter(qRed(c)), jitter(qGreen(c)), jitter(qBlue(c)));
            if (++edge % 40 == 0)
                n = qRgb((qRed(c) + qRed(bg)) / 2, (qGreen(c) + qGreen(bg)) / 2, (qBlue(c) + qBlue(bg)) / 2);
            out.setPixel(x, y, n);
        }
    }
    return out;
}

} // namespace

TEST(GoldenImage, JudgesOnTheContentPixels)
{
    const QImage reference = draw({});
    QImage blank(reference.size(), QImage::Format_ARGB32);
    blank.fill(kBackground);
    const struct
    {
        const char *name;
        QImage picture;
        bool passes;
    } cases[] = {
        {"the reference", reference, true},
        {"anti-aliasing noise", withEdgeNoise(reference), true},
        {"blank", blank, false},
        {"line moved 2 px", draw({true, 2}), false},
        {"disc missing", draw({false, 0}), false},
    };
    for (const auto &c : cases) {
        const ::testing::AssertionResult r = matchesReferenceImage(c.picture, reference);
        EXPECT_EQ(bool(r), c.passes) << c.name << ": " << r.message();
        EXPECT_NE(std::string(r.message()).find(" content pixels differ"), std::string::npos) << c.name;
    }
    // The background is the reference's most common colour.
    EXPECT_EQ(goldenBackground(reference), kBackground.rgb());
    // Nothing to judge is no pass either.
    EXPECT_FALSE(matchesReferenceImage(blank, blank));
    // A blank picture differs on every content pixel.
    const GoldenCounts counts = countGoldenPixels(blank, reference, GoldenTolerance().channel);
    EXPECT_GT(counts.content, 0);
    EXPECT_EQ(counts.differing, counts.content);
}

TEST(GoldenImage, BreakCheckCatchesABlankAndAMissingFeature)
{
    // The helper the golden tests use, on a reference that only a removed
    // feature's rectangle tells apart.
    const QImage reference = draw({});
    EXPECT_TRUE(matchesReferenceImage(goldenWithout(reference, QRect(0, 0, 5, 5), kBackground.rgb()), reference));
    EXPECT_FALSE(matchesReferenceImage(goldenWithout(reference, QRect(130, 30, 41, 41), kBackground.rgb()),
                                       reference));
}
