/*
 * Measures text with the two kinds of font entry: SHX entries from their own parsed record, others
 * through Qt. Each entry goes through both TextMetrics and TextMetricsF, which shows where whole
 * numbers are rounded. SHX results are worked out from the fixture's glyph sizes, while system
 * results are compared with Qt metrics of the same font, so they don't depend on which font Qt
 * finds.
 */
#include "model/shapes/textmetrics.h"

#include "shxfixtures.h"

#include <gtest/gtest.h>

namespace {

// S = 2, A = 8, B = 3; X advances 8, j advances 4 (font units).
FontEntry shxEntry(float letterSpacing)
{
    FontEntry e;
    e.flags = FontEntry::Shx;
    e.family = "basic";
    EXPECT_TRUE(e.shx.parse(shapesFile(basicGlyphs())));
    // 16 pixels over a cap height of 8 units give the scale of 2.
    e.setPixelSize(16);
    // In pixels: 0.25 is 0.125 font units at scale 2, added after each character.
    e.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return e;
}

} // namespace

TEST(TextMetrics, ShxFontsMeasureFromTheirRecord)
{
    const FontEntry e = shxEntry(0.25f);
    const TextMetrics m(e);
    const TextMetricsF mf(e);
    EXPECT_TRUE(m.isShx);
    EXPECT_EQ(m.metrics, nullptr);

    // (8 + 0.125 + 4 + 0.125) × 2; n < 1 is the whole text.
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Xj"), 24.5);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Xj", 0), 24.5);
    EXPECT_EQ(m.horizontalAdvance("Xj", 0), 25); // half away from zero
    // (8 + 0.125) × 2 = 16.25, rounded to 16.
    EXPECT_EQ(m.horizontalAdvance("Xj", 1), 16);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Xj", 1), 16.25);
    // Characters without a glyph add neither width nor letter spacing.
    EXPECT_EQ(m.horizontalAdvance("??"), 0);
    // The single-character overload leaves letter spacing out: j gives 4 × 2 = 8, not 8.25.
    EXPECT_EQ(m.horizontalAdvance(QChar('X')), 16);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance(QChar('j')), 8.0);

    EXPECT_EQ(m.ascent(), 16);
    EXPECT_EQ(m.capHeight(), 16);
    EXPECT_EQ(m.descent(), 6);
    EXPECT_EQ(m.height(), 22);
    EXPECT_EQ(m.strikeOutPos(), 8);
    EXPECT_DOUBLE_EQ(mf.ascent(), 16.0);
    EXPECT_DOUBLE_EQ(mf.capHeight(), 16.0);
    EXPECT_DOUBLE_EQ(mf.strikeOutPos(), 8.0);
    // A tenth more than the height: 1.1 × 22 = 24.2.
    EXPECT_NEAR(mf.lineSpacing(), 1.1 * 2 * (8 + 3), 1e-9);

    // Starts at -1 to show that the call really writes 0.
    double left = -1.0;
    EXPECT_DOUBLE_EQ(mf.tightWidth("Xj", left), 24.5);
    EXPECT_EQ(left, 0.0);
    // A literal cannot bind to the output reference, so this picks the overload taking a character
    // count.
    EXPECT_DOUBLE_EQ(mf.tightWidth("Xj", 1), 16.25);

    // Measuring works on copies.
    EXPECT_EQ(m.entry.shx.pen, e.shx.pen);
}

TEST(TextMetrics, ShxFontWithoutHeight)
{
    FontEntry e;
    e.flags = FontEntry::Shx;
    const TextMetrics m(e);
    const TextMetricsF mf(e);
    // Stays at least 1 even though the ascent is 0.
    EXPECT_EQ(m.strikeOutPos(), 1);
    EXPECT_DOUBLE_EQ(mf.strikeOutPos(), 1.0);
    EXPECT_EQ(m.ascent(), 0);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("abc"), 0.0);
}

TEST(TextMetrics, SystemFontsAskQt)
{
    FontEntry e;
    e.family = e.displayName = "DejaVu Sans";
    e.font = QFont("DejaVu Sans");
    e.setPixelSize(20);
    const TextMetrics m(e);
    const TextMetricsF mf(e);
    const QFontMetricsF qf(e.font);
    const QFontMetrics qi(e.font);
    ASSERT_NE(m.metrics, nullptr);
    // Here a count of 0 measures nothing, whereas for SHX entries it means the whole text.
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Hello", 0), 0.0);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Hello", 2), qf.horizontalAdvance("He"));
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance("Hello"), qf.horizontalAdvance("Hello"));
    EXPECT_GT(mf.horizontalAdvance("Hello"), mf.horizontalAdvance("He"));
    EXPECT_EQ(m.horizontalAdvance("Hello", 3), qi.horizontalAdvance("Hello", 3));
    EXPECT_DOUBLE_EQ(mf.lineSpacing(), qf.lineSpacing());
    double left = 0.0;
    const QRectF tight = qf.tightBoundingRect("Hello");
    EXPECT_DOUBLE_EQ(mf.tightWidth("Hello", left), tight.width());
    EXPECT_DOUBLE_EQ(left, tight.left());
    EXPECT_DOUBLE_EQ(mf.tightWidth("Hello", 0), 0.0);

    // Braces, because with parentheses this would declare a function. A default entry measures
    // like Qt's default font.
    const TextMetrics d{FontEntry()};
    EXPECT_EQ(d.height(), QFontMetrics(QFont()).height());
}
