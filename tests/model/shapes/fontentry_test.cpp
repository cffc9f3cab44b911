/*
 * Checks that copying a FontEntry carries over both its QFont and its SHX data without tying the
 * copies together, and that each setter changes the data meant for the entry's kind.
 */
#include "model/shapes/fontentry.h"

#include <gtest/gtest.h>

TEST(FontEntry, CopiesAreWholeAndIndependent)
{
    FontEntry a;
    EXPECT_EQ(a.flags, 0u);
    EXPECT_EQ(a.shx.size, 100);
    EXPECT_EQ(a.shx.scale, 1.0f);

    a.flags = FontEntry::Shx | FontEntry::Favourite;
    a.displayName = "Simplex";
    a.family = "simplex";
    a.font.setPixelSize(33);
    a.shx.fontName = "Simplex roman";
    // The length is given because the glyph's bytes contain a zero, which would otherwise end the
    // array early.
    a.shx.glyphs.append(ShxGlyph{65, 3, "A", QByteArray("\x01\x02\x00", 3)});
    a.shx.codeIndex.insert(65, 0);
    a.shx.capHeight = 21;
    a.shx.letterSpacing = 0.5f;
    a.shx.italic = 1;

    FontEntry b;
    // b already exists, so this runs the assignment operator; c at the end covers the copy
    // constructor.
    b = a;
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.displayName, "Simplex");
    EXPECT_EQ(b.family, "simplex");
    EXPECT_EQ(b.font.pixelSize(), 33);
    EXPECT_EQ(b.shx.fontName, "Simplex roman");
    ASSERT_EQ(b.shx.glyphs.size(), 1);
    EXPECT_EQ(b.shx.glyphs[0].bytes, QByteArray("\x01\x02\x00", 3));
    EXPECT_EQ(b.shx.codeIndex.value(65), 0);
    EXPECT_EQ(b.shx.capHeight, 21.0f);
    EXPECT_EQ(b.shx.letterSpacing, 0.5f);
    EXPECT_EQ(b.shx.italic, 1);

    b.shx.glyphs[0].name = "B";
    b.font.setPixelSize(10);
    EXPECT_EQ(a.shx.glyphs[0].name, "A");
    EXPECT_EQ(a.font.pixelSize(), 33);

    const FontEntry c(a);
    EXPECT_EQ(c.shx.glyphs.size(), 1);
}

TEST(FontEntry, SettersReachTheFontOfTheirKind)
{
    FontEntry sys;
    sys.setBold(true);
    EXPECT_EQ(sys.font.weight(), QFont::Bold);
    sys.setBold(false);
    EXPECT_EQ(sys.font.weight(), QFont::Normal);
    sys.setItalic(true);
    EXPECT_EQ(sys.font.style(), QFont::StyleItalic);
    EXPECT_EQ(sys.shx.italic, 1);
    // Italic and letter spacing reach the SHX data even in a system font, while the pixel size
    // below leaves the SHX size at its default of 100.
    sys.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    EXPECT_EQ(sys.font.letterSpacing(), 1.5);
    EXPECT_EQ(sys.shx.letterSpacing, 1.5f);
    sys.setPixelSize(24);
    EXPECT_EQ(sys.font.pixelSize(), 24);
    EXPECT_EQ(sys.shx.size, 100);

    FontEntry shx;
    shx.flags = FontEntry::Shx;
    // Set before setPixelSize, which derives the scale from it: 16 / 8 = 2.
    shx.shx.capHeight = 8;
    const QFont plain = shx.font;
    shx.setBold(true);
    shx.setItalic(true);
    // The number is stored as given, whichever spacing type comes with it.
    shx.setLetterSpacing(QFont::PercentageSpacing, 2.0);
    shx.setPixelSize(16);
    EXPECT_EQ(shx.font, plain);
    EXPECT_EQ(shx.shx.italic, 1);
    EXPECT_EQ(shx.shx.letterSpacing, 2.0f);
    EXPECT_EQ(shx.shx.size, 16);
    EXPECT_EQ(shx.shx.scale, 2.0f);
}
