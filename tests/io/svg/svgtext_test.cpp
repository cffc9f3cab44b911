// Text elements become editable text shapes: family, size, weight, spacing
// and alignment codes from attributes, styles and classes, and the pen that
// places each text node.

#include "model/shapes/fontregistry.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"
#include "tests/io/svg/svgtestsupport.h"

#include <QFontDatabase>

#include <cmath>

namespace {

// Feeds small SVG strings to the translator and checks the text shapes that come out: font, size,
// alignment codes, position and colour. Most cases go through read(), which fills the fixture's
// group in user units, so expected positions are plain SVG numbers; the last one runs a whole
// import for defs and use. The fixture changes the global font registry and the default font, and
// puts the registry back afterwards. Pointers to shapes live only until group or result is
// replaced.
const QString kSans = QStringLiteral("DejaVu Sans");
const QString kSerif = QStringLiteral("DejaVu Serif");

class SvgTextTest : public SvgReadTest
{
protected:
    void SetUp() override
    {
        SvgReadTest::SetUp();
        // The copy is taken before the first font is added and before the skip below, because
        // TearDown runs after a skip too and assigns this copy back.
        savedFonts = fontRegistry();
        for (const char *file : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
            // A font file that fails to load gives an empty family list, so value(0) yields an
            // empty string and the test is skipped rather than failed.
            const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
            if (family.isEmpty())
                GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
            FontEntry e;
            e.family = e.displayName = family;
            e.font = QFont(family);
            fontRegistry().addFont(e);
        }
        // No Arial here: the fallback is an installed family.
        prefs.defaultFontName = kSerif;
    }
    void TearDown() override
    {
        // The base class destroys the shapes and the translator first; the registry they were
        // built against is restored only after that.
        SvgReadTest::TearDown();
        fontRegistry() = savedFonts;
    }

    // Looks at direct children of group only, in document order; texts inside nested groups are
    // not found.
    QList<TextShape *> texts() const
    {
        QList<TextShape *> out;
        for (Shape *s = group->firstChild(); s; s = GroupShape::nextSibling(s)) {
            if (s->type() == ShapeType::Text)
                out.append(static_cast<TextShape *>(s));
        }
        return out;
    }
    // Gives null unless exactly one text was made, so callers assert on it first. Malformed XML
    // also ends here as null, since the assertion in read() leaves only read().
    TextShape *only(const QString &xml)
    {
        // A new group and translator for each call keep shapes, class styles and colour entries of
        // an earlier call out of the count. The pointer returned by the previous call dies here.
        group = std::make_unique<GroupShape>();
        svg = std::make_unique<SVGTranslator>();
        read(xml);
        const QList<TextShape *> all = texts();
        return all.size() == 1 ? all.first() : nullptr;
    }
    // The pen advance of a text in DejaVu Sans at height 10.
    static float advance(const QString &text)
    {
        FontEntry e = fontRegistry().systemFont(kSans);
        // Measured at 100 pixels and scaled down: a text 250 pixels wide advances the pen by 25.
        // The factor 10 is the default text height, so this fits only texts without a font size.
        e.setPixelSize(100);
        return float(TextMetrics(e).horizontalAdvance(text)) * 10.0f / 100.0f;
    }

    FontRegistry savedFonts;
};

TEST_F(SvgTextTest, TextIsPlacedAtItsPenWithTheDefaults)
{
    TextShape *t = only(QStringLiteral("<svg><text x='10' y='20' font-family='DejaVu Sans'>Hello</text></svg>"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Hello"));
    // Glyphs upright in the design: the local Y flip undoes the root's.
    EXPECT_EQ(t->transform, Matrix2(1, 0, 0, -1, 10, 20));
    EXPECT_EQ(t->height, 10.0f);
    EXPECT_EQ(t->alignH, 0);
    EXPECT_EQ(t->alignV, 2);
    EXPECT_EQ(t->bold, 0);
    EXPECT_EQ(t->font.family, kSans);
    EXPECT_EQ(svg->colorMap.shapeIndex.size(), 1);

    // Mirroring flips the signs of the glyph axes, from (1, -1) to (-1, 1), but not the position:
    // read() passes the identity, so the pen is just 10 + 1 and 20 + 2.
    prefs.mirrorX = true;
    prefs.mirrorY = true;
    t = only(QStringLiteral("<svg><text x='10' y='20' transform='translate(1 2)'>Hello</text></svg>"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->transform, Matrix2(-1, 0, 0, 1, 11, 22));
}

TEST_F(SvgTextTest, FamilyIsCleanedAndFallsBackToTheDefaultFont)
{
    const struct { const char *attributes; QString family; } cases[] = {
        {"font-family=\"'DejaVu Sans', Arial\"", kSans},
        {"font-family='\"DejaVu Sans\"'", kSerif}, // double quotes stay
        {"font-family='No Such Family'", kSerif},
        {"style='font-family:DejaVu Sans' font-family='No Such Family'", kSans},
        // Class values are not trimmed: a leading blank matches no font.
        {"class='spaced'", kSerif},
        {"class='tight'", kSans},
    };
    for (const auto &c : cases) {
        const QString xml = QStringLiteral("<svg><style>.spaced { font-family: DejaVu Sans; font-weight: bold }"
                                           ".tight {font-family:DejaVu Sans}</style>"
                                           "<text %1>A</text></svg>")
                                .arg(QLatin1String(c.attributes));
        TextShape *t = only(xml);
        ASSERT_NE(t, nullptr) << c.attributes;
        EXPECT_EQ(t->font.family, c.family) << c.attributes;
        // The "spaced" class asks for bold as well, but its value keeps the leading blank and so
        // does not match.
        EXPECT_EQ(t->bold, 0) << c.attributes;
    }
}

TEST_F(SvgTextTest, SizeWeightSpacingAndAlignmentCodes)
{
    // Millimetres in a point: 12pt becomes about 4.23, while 12px stays 12 user units.
    const float pt = 25.4f / 72.0f;
    const struct
    {
        const char *attributes;
        float height;
        // Only the exact word "bold" counts, from the attribute or a class; 700, "Bold" and a
        // style entry leave the text regular.
        bool bold;
        // Read from the style only. It depends on the height: 1mm gives 40 at height 10, and 0
        // where "medium" leaves the height at 0.
        float spacing;
        // 0 for hanging, 1 for central, 2 for the default and for values not recognised;
        // alignment-baseline wins over dominant-baseline.
        int vertical;
        // 0 for the start, 1 for middle, 2 for end.
        int horizontal;
    } cases[] = {
        {"style='font-size:12px'", 12, false, 0, 2, 0},
        {"font-size='12pt'", 12 * pt, false, 0, 2, 0},
        {"font-size='8' style='font-size:14'", 14, false, 0, 2, 0},
        {"font-size='8' class='big'", 8, true, 0, 2, 0}, // the attribute wins over the class
        {"class='big'", 12, true, 0, 2, 0},
        {"font-size='NaN'", 10, false, 0, 2, 0}, // rejected: 10 stays
        {"style='letter-spacing:1mm'", 10, false, 40, 2, 0},
        {"letter-spacing='1mm'", 10, false, 0, 2, 0},
        {"style='font-size:medium;letter-spacing:1mm'", 0, false, 0, 2, 0},
        {"font-weight='bold'", 10, true, 0, 2, 0},
        {"font-weight='700'", 10, false, 0, 2, 0},
        {"font-weight='Bold'", 10, false, 0, 2, 0},
        {"style='font-weight:bold'", 10, false, 0, 2, 0},
        {"alignment-baseline='hanging' dominant-baseline='middle'", 10, false, 0, 0, 0},
        {"dominant-baseline='central'", 10, false, 0, 1, 0},
        {"dominant-baseline='text-top'", 10, false, 0, 2, 0},
        {"text-anchor='end'", 10, false, 0, 2, 2},
        {"style='text-anchor:middle'", 10, false, 0, 2, 1},
    };
    for (const auto &c : cases) {
        const QString xml = QStringLiteral("<svg><style>.big { font-size: 12; font-weight:bold }</style>"
                                           "<text %1>A</text></svg>")
                                .arg(QLatin1String(c.attributes));
        TextShape *t = only(xml);
        ASSERT_NE(t, nullptr) << c.attributes;
        EXPECT_FLOAT_EQ(t->height, c.height) << c.attributes;
        EXPECT_EQ(t->bold != 0, c.bold) << c.attributes;
        EXPECT_FLOAT_EQ(t->letterSpacing, c.spacing) << c.attributes;
        EXPECT_EQ(t->alignV, c.vertical) << c.attributes;
        EXPECT_EQ(t->alignH, c.horizontal) << c.attributes;
    }
}

TEST_F(SvgTextTest, PenMovesByEachNodesWidth)
{
    read(QStringLiteral("<svg><text x='10' y='20' font-family='DejaVu Sans'>"
                        "<tspan>Hello</tspan><tspan>World</tspan>"
                        "<tspan>Hi</tspan>, <tspan x='5' y='30' dx='7' dy='7'>There</tspan>"
                        "<tspan x='10 20 30'>Zero</tspan><title>Caption</title></text></svg>"));
    const QList<TextShape *> t = texts();
    ASSERT_EQ(t.size(), 7);
    // The translation part of a text's transform is the pen position at which it was placed.
    const auto at = [](const TextShape *s) { return Point2(s->transform.e, s->transform.f); };
    EXPECT_EQ(t[0]->text, QStringLiteral("Hello"));
    EXPECT_EQ(at(t[0]), Point2(10, 20));
    // Adjacent spans: no space between them.
    EXPECT_FLOAT_EQ(at(t[1]).x, 10 + advance(QStringLiteral("Hello")));
    // A span followed by a text node measures one space more, and so does
    // text directly inside the element.
    const float hi = 10 + advance(QStringLiteral("Hello")) + advance(QStringLiteral("World"));
    EXPECT_FLOAT_EQ(at(t[2]).x, hi);
    EXPECT_EQ(t[3]->text, QStringLiteral(", "));
    EXPECT_FLOAT_EQ(at(t[3]).x, hi + advance(QStringLiteral("Hi ")));
    // x and y jump; dx and dy move nothing; an x list reads as 0.
    EXPECT_EQ(at(t[4]), Point2(5, 30));
    // The y of 30 is carried over from the span before, as this one sets only x.
    EXPECT_EQ(at(t[5]), Point2(0, 30));
    // A title inside the text element is read like a span and becomes a text of its own.
    EXPECT_EQ(t[6]->text, QStringLiteral("Caption"));
}

TEST_F(SvgTextTest, LineFeedsColoursAndDefinitions)
{
    TextShape *t = only(QStringLiteral("<svg><text>\n  Line one\nLine two\n</text></svg>"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(t->lineCount, 2);

    // A span without paint is skipped with everything inside it; a span's
    // own colour reaches only its text.
    group = std::make_unique<GroupShape>();
    svg = std::make_unique<SVGTranslator>();
    // The invalid colour replaces read()'s default black, so the colours checked below come from
    // the elements themselves.
    read(QStringLiteral("<svg><text>A<tspan fill='none'>B<tspan fill='blue'>C</tspan></tspan></text>"
                        "<text fill='#ff0000'>A<tspan fill='#00ff00'>D</tspan>E</text><text fill='none'>F</text></svg>"),
         QColor());
    const QList<TextShape *> all = texts();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0]->text + all[1]->text + all[2]->text + all[3]->text, QStringLiteral("AADE"));
    const auto groupOf = [&](TextShape *s) { return svg->colorMap.groups[svg->colorMap.shapeIndex.value(s)]; };
    EXPECT_EQ(groupOf(all[1]).red, 255);
    EXPECT_EQ(groupOf(all[2]).green, 255);
    // E follows the green span and is red again, so the span's colour ended with it.
    EXPECT_EQ(groupOf(all[3]).red, 255);

    // Sizes and spacings beyond float make no text.
    group = std::make_unique<GroupShape>();
    svg = std::make_unique<SVGTranslator>();
    // B's spacing relative to its size is about 1e38 / 1e-5 = 1e43, past the float limit of about
    // 3.4e38; D's size of 3e38 is still below it. C shows that the next text element starts with a
    // usable pen again.
    read(QStringLiteral("<svg><text style='letter-spacing:1e38mm' font-size='1e-5'>B</text>"
                        "<text font-size='3e38'>D<tspan>E</tspan></text><text>C</text></svg>"));
    // The huge D is made; its pen advance overflows, so E is not.
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().first()->text, QStringLiteral("D"));
    const Rect2 huge = texts().first()->bounds();
    EXPECT_TRUE(std::isfinite(huge.x) && std::isfinite(huge.width) && std::isfinite(huge.height));
    EXPECT_EQ(texts().last()->text, QStringLiteral("C"));

    // Text directly in defs is not made; inside a group there it is, and a
    // copy of the group carries it.
    svg = std::make_unique<SVGTranslator>();
    // The use of "t" adds no shape, which makes the copy of "g" the first child. The rect gives
    // "g" a second shape, so that it stays a group.
    Shape *s = import(QByteArrayLiteral("<svg xmlns:xlink='http://www.w3.org/1999/xlink'><defs><text id='t'>No</text>"
                                        "<g id='g'><text>Yes</text><rect width='1' height='1'/></g></defs>"
                                        "<use xlink:href='#t'/><use xlink:href='#g'/></svg>"));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(svg->definitions.contains(QStringLiteral("t")));
    auto *copy = static_cast<GroupShape *>(static_cast<GroupShape *>(s)->firstChild());
    ASSERT_EQ(copy->type(), ShapeType::Group);
    ASSERT_EQ(copy->firstChild()->type(), ShapeType::Text);
    EXPECT_EQ(static_cast<TextShape *>(copy->firstChild())->text, QStringLiteral("Yes"));
    // The copied text has a layer even though neither it nor its group names a colour.
    EXPECT_NE(copy->firstChild()->layer, nullptr);
}

} // namespace
