// Colours and styles: colour texts, style declarations, the walk up the
// document for an element's colour and paint, and class style sheets.

#include "io/svg/svgstyle.h"
#include "tests/io/svg/svgtestsupport.h"

namespace {

// Checks how an element gets its colour, from the smallest piece upwards: a single colour text,
// the stroke and fill entries of a style text, the walk from an element to its ancestors, and the
// class table filled from style sheets. Two answers travel together through the style functions:
// whether a colour was found, and whether the element is expressly unpainted. When both are false,
// nothing usable was said. The import tests then look at the colour map to see which shapes were
// entered under which colour.
TEST(SvgParseColour, ColourTexts)
{
    // Hex digits are read as one number, so #12345 is 0x012345, and digits that cannot be read
    // still count as black. Channels are clamped to 0 to 255. A percentage is cut, 50% of 255
    // being 127, while a plain 12.6 is rounded to 13. Words such as none and currentColor are
    // refused here, since their meaning depends on the element.
    const struct { const char *text; bool ok; QRgb rgb; } cases[] = {
        {"#f00", true, qRgb(255, 0, 0)},
        {"#FF8000", true, qRgb(255, 128, 0)},
        {"#12345", true, qRgb(0x01, 0x23, 0x45)},
        {"#zz", true, qRgb(0, 0, 0)},
        // Eight digits: the low three bytes.
        {"#11223344", true, qRgb(0x22, 0x33, 0x44)},
        {"rgb(255, 0, 128)", true, qRgb(255, 0, 128)},
        {"rgb(100%,50%,0%)", true, qRgb(255, 127, 0)},
        {"rgb(300,0,0)", true, qRgb(255, 0, 0)},
        {"rgb(-5,0,0)", true, qRgb(0, 0, 0)},
        {"rgb(1,2)", false, 0},
        {"ForestGreen", true, qRgb(34, 139, 34)},
        {" grey ", true, qRgb(128, 128, 128)},
        // Functions in any case, with blanks, alphas and hues.
        {"RGB(1,2,3)", true, qRgb(1, 2, 3)},
        {"rgba(1,2,3,0.5)", true, qRgb(1, 2, 3)},
        {"rgb(0 128 0)", true, qRgb(0, 128, 0)},
        {"rgb(0 128 0 / 50%)", true, qRgb(0, 128, 0)},
        {"rgb(12.6, 0, 0)", true, qRgb(13, 0, 0)},
        {"hsl(120, 100%, 25%)", true, qRgb(0, 128, 0)},
        {"hsla(240deg 100% 50% / 0.3)", true, qRgb(0, 0, 255)},
        {"HSL(0.5turn, 100%, 50%)", true, qRgb(0, 255, 255)},
        {"hsl(0, 0%, 100%)", true, qRgb(255, 255, 255)},
        {"rgb(1 2)", false, 0},
        {"cmyk(1,2,3)", false, 0},
        {"currentColor", false, 0},
        {"none", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases) {
        // A new, invalid colour for each case, so the check after a refused text proves that
        // nothing was stored.
        QColor colour;
        EXPECT_EQ(SVGTranslator::parseColour(QString::fromLatin1(c.text), colour), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(colour.rgb(), c.rgb) << c.text;
            // rgb() leaves the alpha out, so opacity needs a check of its own. An alpha in the
            // text is accepted and dropped.
            EXPECT_EQ(colour.alpha(), 255) << c.text;
        } else {
            EXPECT_FALSE(colour.isValid()) << c.text;
        }
    }
}

TEST(SvgParseStyleColour, StrokeWinsAndFillNoneMeansNoPaint)
{
    // A stroke of exactly "none" lets the fill decide, but any other stroke entry settles the
    // result. Blanks count in these texts: with one after the colon the value is no longer "none",
    // and "fill : red" is not taken as a fill entry. The no-paint flag is raised by fill:none, and
    // only when no stroke colour was found.
    const struct { const char *text; bool found; QRgb rgb; bool noPaint; } cases[] = {
        {"fill:#00ff00;stroke:#0000ff", true, qRgb(0, 0, 255), false},
        {"stroke:#0000ff;fill:#00ff00", true, qRgb(0, 0, 255), false},
        {"fill:none", false, 0, true},
        {"stroke:none;fill:none", false, 0, true},
        {"stroke:none;fill:red", true, qRgb(255, 0, 0), false},
        // The stroke entry ends the scan, colour or not.
        {"stroke:url(#grad);fill:red", false, 0, false},
        {"stroke: none;fill:red", false, 0, false},
        {"stroke-width:2;opacity:1", false, 0, false},
        {"fill : red", false, 0, false},
    };
    for (const auto &c : cases) {
        QColor colour;
        bool noPaint = false;
        EXPECT_EQ(SVGTranslator::parseStyleColour(QString::fromLatin1(c.text), colour, noPaint), c.found) << c.text;
        EXPECT_EQ(noPaint, c.noPaint) << c.text;
        if (c.found) {
            EXPECT_EQ(colour.rgb(), c.rgb) << c.text;
        }
    }
}

// Adds a way to ask for the style of one element without importing anything. resolve() only parses
// the document and does not read style sheets itself.
class SvgStyleTest : public SvgReadTest
{
protected:
    // The colour and paint flag of the element with id "e".
    bool resolve(const QString &xml, QColor &colour, bool &noPaint)
    {
        // The document stays in the fixture's doc, because the ancestors and the targets of
        // url(#...) are looked up in the tree around the element.
        EXPECT_TRUE(bool(doc.setContent(xml)));
        QDomElement e;
        // QDomDocument::elementById() finds nothing, as QDom does not know which attributes are
        // ids, so the search is done by hand. It covers only rect elements; with no match, e stays
        // a null element.
        const QDomNodeList all = doc.elementsByTagName(QStringLiteral("rect"));
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).toElement().attribute(QStringLiteral("id")) == QLatin1String("e"))
                e = all.at(i).toElement();
        // The flag is cleared here, but the colour is left as the caller set it, so that a caller
        // can see whether it was touched.
        noPaint = false;
        return svg->resolveStyle(e, colour, noPaint);
    }
};

TEST_F(SvgStyleTest, ColourComesFromTheElementOrItsAncestors)
{
    // The first case shows that the walk goes on past an element without paint: the red of the
    // group wins and the flag stays clear. In the third, the stroke in the style text gives no
    // colour and hides the red fill beside it, so the group's blue is used. An unknown stroke word
    // counts as black and keeps the fill from being asked.
    const struct { const char *xml; bool found; QRgb rgb; bool noPaint; } cases[] = {
        {"<svg><g stroke='red'><rect id='e' style='fill:none;stroke:none'/></g></svg>", true, qRgb(255, 0, 0), false},
        {"<svg><rect id='e' style='fill:none'/></svg>", false, 0, true},
        {"<svg><g fill='blue'><rect id='e' style='stroke:url(#grad);fill:red'/></g></svg>", true, qRgb(0, 0, 255), false},
        {"<svg><rect id='e' stroke='undefined' fill='red'/></svg>", true, qRgb(0, 0, 0), false},
        {"<svg><rect id='e' stroke='none' fill='#123456'/></svg>", true, qRgb(0x12, 0x34, 0x56), false},
        // currentColor: the inherited color property, black when none is set.
        {"<svg><rect id='e' stroke='currentColor'/></svg>", true, qRgb(0, 0, 0), false},
        {"<svg><g color='#00ff00'><rect id='e' fill='currentColor'/></g></svg>", true, qRgb(0, 255, 0), false},
        {"<svg><g style='color:blue'><rect id='e' style='stroke:currentColor'/></g></svg>", true, qRgb(0, 0, 255), false},
        // Paint servers: the first stop's colour, through a gradient that
        // names another for its stops; a pattern or a stopless one is black.
        {"<svg><defs><linearGradient id='g'><stop offset='0' stop-color='#ff8000'/><stop offset='1' stop-color='blue'/>"
         "</linearGradient></defs><rect id='e' fill='url(#g)'/></svg>", true, qRgb(255, 128, 0), false},
        {"<svg><linearGradient id='a'><stop style='stop-color:#123456'/></linearGradient>"
         "<radialGradient id='b' xlink:href='#a'/><rect id='e' style='fill:url(\"#b\")'/></svg>", true, qRgb(0x12, 0x34, 0x56), false},
        {"<svg><pattern id='p'><rect width='1' height='1' fill='red'/></pattern><rect id='e' stroke='url(#p)'/></svg>", true, qRgb(0, 0, 0), false},
        {"<svg><linearGradient id='g'/><rect id='e' fill='url(#g)'/></svg>", true, qRgb(0, 0, 0), false},
        // A reference to nothing: its fallback, else no paint.
        {"<svg><rect id='e' fill='url(#nothing) #ff0000'/></svg>", true, qRgb(255, 0, 0), false},
        {"<svg><rect id='e' fill='url(#nothing)'/></svg>", false, 0, true},
        {"<svg><rect id='e' fill='url(#nothing) none'/></svg>", false, 0, true},
        {"<svg><rect id='e' fill='#CD853F icc-color(acmecmyk, 0.11, 0.48, 0.83, 0.00)'/></svg>", true, qRgb(0xcd, 0x85, 0x3f), false},
        {"<svg><rect id='e' style='fill:rgba(255,0,0,0.2)'/></svg>", true, qRgb(255, 0, 0), false},
        {"<svg><g><rect id='e'/></g></svg>", false, 0, false},
    };
    for (const auto &c : cases) {
        // An unlikely colour as a marker: when nothing is found, the last check expects exactly
        // these values back.
        QColor colour(1, 2, 3);
        bool noPaint = false;
        EXPECT_EQ(resolve(QString::fromLatin1(c.xml), colour, noPaint), c.found) << c.xml;
        EXPECT_EQ(noPaint, c.noPaint) << c.xml;
        EXPECT_EQ(colour.rgb(), c.found ? c.rgb : qRgb(1, 2, 3)) << c.xml;
    }
}

TEST_F(SvgStyleTest, UnpaintedElementsAreNotImportedButGroupColourReachesThem)
{
    // The invalid colour passed to read() means there is nothing to inherit from outside. The
    // first rectangle therefore stays unpainted and is dropped, while the two shapes in the group
    // take its red in spite of fill:none.
    read(QStringLiteral("<svg><rect width='5' height='5' style='fill:none'/>"
                        "<g stroke='#ff0000'><rect width='5' height='5' style='fill:none'/>"
                        "<circle r='2' fill='none'/></g></svg>"),
         QColor());
    ASSERT_EQ(group->childCount(), 1);
    auto *inner = static_cast<GroupShape *>(group->firstChild());
    ASSERT_EQ(inner->type(), ShapeType::Group);
    EXPECT_EQ(inner->childCount(), 2);
    ASSERT_EQ(svg->colorMap.groups.size(), 1);
    EXPECT_EQ(svg->colorMap.groups[0].red, 255);
    // The two drawn shapes are entered, not the group that holds them.
    EXPECT_EQ(svg->colorMap.groups[0].shapes.size(), 2);
}

TEST_F(SvgStyleTest, StyleSheetsFillTheClassTable)
{
    // Names are stored without their dot, but an at-rule keeps its @. A repeated class appends its
    // text after a semicolon, and an empty rule still makes an entry. Selectors other than plain
    // classes add nothing, and in the sixth sheet the class after the rect rule is not entered
    // either. The escape \31 is the character 1 and its blank ends it, which gives 123. A missing
    // closing brace lets the rule run to the end.
    const struct { const char *sheet; QMap<QString, QString> classes; } cases[] = {
        {".a{fill:red} .b, .c {stroke:blue}", {{"a", "fill:red"}, {"b", "stroke:blue"}, {"c", "stroke:blue"}}},
        {".a{fill:red} .a{stroke:blue}", {{"a", "fill:red;stroke:blue"}}},
        {".a{} .b{fill:red}", {{"a", ""}, {"b", "fill:red"}}},
        {"svg .a {fill:red}", {}},
        {"rect {fill:red}", {}},
        {".a{fill:red} rect{fill:blue} .b{fill:green}", {{"a", "fill:red"}}},
        {".\\31 23{fill:red}", {{"123", "fill:red"}}},
        {"@font-face{font-family:X} .a{fill:red}", {{"@font-face", "font-family:X"}, {"a", "fill:red"}}},
        {".a{fill:red", {{"a", "fill:red"}}},
    };
    for (const auto &c : cases) {
        // A translator for each sheet, so that no case sees the classes of another.
        SVGTranslator t;
        QDomDocument d;
        ASSERT_TRUE(bool(d.setContent(QStringLiteral("<style><![CDATA[%1]]></style>").arg(QString::fromLatin1(c.sheet)))));
        t.readStyleSheet(d.documentElement());
        // Compares the whole table, so an extra class fails as much as a missing one.
        EXPECT_EQ(t.classStyles, c.classes) << c.sheet;
    }
}

TEST_F(SvgStyleTest, ClassStylesJoinInAttributeOrderAndColourElements)
{
    read(QStringLiteral("<svg><style>.a{fill:red} .b{stroke:blue}</style>"
                        "<rect class='a b' width='1' height='1'/><rect class='b a' width='1' height='1'/>"
                        "<rect class='x' width='1' height='1'/></svg>"));
    // This element is never put into the tree, so its class attribute is all that classStyle() has
    // to go by.
    QDomElement e = doc.createElement(QStringLiteral("rect"));
    e.setAttribute(QStringLiteral("class"), QStringLiteral("a b"));
    EXPECT_EQ(svg->classStyle(e), QStringLiteral("fill:red;stroke:blue"));
    e.setAttribute(QStringLiteral("class"), QStringLiteral("b a x"));
    // The order comes from the attribute, not from the sheet, and the unknown class x adds neither
    // text nor a semicolon.
    EXPECT_EQ(svg->classStyle(e), QStringLiteral("stroke:blue;fill:red"));
    e.setAttribute(QStringLiteral("class"), QStringLiteral("x"));
    EXPECT_EQ(svg->classStyle(e), QString());
    // Both class rectangles are blue (the stroke wins); the third keeps the
    // inherited black.
    ASSERT_EQ(svg->colorMap.groups.size(), 2);
    EXPECT_EQ(QColor(svg->colorMap.groups[0].red, svg->colorMap.groups[0].green, svg->colorMap.groups[0].blue),
              QColor(0, 0, 255));
    // One stroke and one fill class apply to both rectangles, so the order in the attribute
    // changes the joined text but not the colour.
    EXPECT_EQ(svg->colorMap.groups[0].shapes.size(), 2);
}

TEST(SvgStyleValue, ValuesInsideDeclarations)
{
    QString out = QStringLiteral("kept");
    EXPECT_TRUE(SVGTranslator::styleValue(QStringLiteral("font-family:'Arial';font-size:12"),
                                          QStringLiteral("font-family"), out));
    // The quotes around the value are removed.
    EXPECT_EQ(out, QStringLiteral("Arial"));
    EXPECT_TRUE(SVGTranslator::styleValue(QStringLiteral("font-family:'Arial';font-size:12"),
                                          QStringLiteral("font-size"), out));
    EXPECT_EQ(out, QStringLiteral("12"));
    EXPECT_TRUE(SVGTranslator::styleValue(QStringLiteral("font-size: 12"), QStringLiteral("font-size"), out));
    // A blank after the colon stays part of the value.
    EXPECT_EQ(out, QStringLiteral(" 12"));
    // A marker again: a failed lookup must leave the output as it was.
    out = QStringLiteral("kept");
    EXPECT_FALSE(SVGTranslator::styleValue(QStringLiteral("fill:red"), QStringLiteral("font-size"), out));
    EXPECT_EQ(out, QStringLiteral("kept"));
}

TEST(SvgStyleProperties, NearestElementWins)
{
    QDomDocument d;
    ASSERT_TRUE(bool(d.setContent(QStringLiteral(
        "<svg><g style='font-size:20;font-family:Arial;x:a:b'><text style='font-size:12'/></g></svg>"))));
    // Starts at the text element and takes in the g above it. The nearer font-size of 12 hides the
    // 20, while font-family exists only on the g and comes through.
    const QMap<QString, QString> p = collectStyleProperties(d.elementsByTagName(QStringLiteral("text")).at(0).toElement());
    EXPECT_EQ(p.value(QStringLiteral("font-size")), QStringLiteral("12"));
    EXPECT_EQ(p.value(QStringLiteral("font-family")), QStringLiteral("Arial"));
    // "x:a:b" has two colons and is not taken as a declaration.
    EXPECT_FALSE(p.contains(QStringLiteral("x")));
}

} // namespace
