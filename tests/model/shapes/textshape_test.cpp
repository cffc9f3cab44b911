/*
 * Checks the layout and outline of a text shape. Tests set fields on a fresh shape and then call
 * bounds or toPath, which lay the text out, and compare extents in mm or count primitives and
 * closed contours. Fields are set before that first call because the layout is kept until
 * something marks it outdated. The mirror reader, quick preview and variable text are global
 * switches; they are set before the layout or query they should affect, and the fixture resets
 * them before each test.
 */
#include "model/shapes/textshape.h"

#include "texttestsupport.h"

#include <cmath>

namespace {

class TextShapeTest : public TextFixture
{
protected:
    // Hides the base version so that welding stays at the shape's default here, while the base
    // turns it off unless asked.
    std::unique_ptr<TextShape> make(const QString &s, float height = 10.0f)
    {
        return TextFixture::make(s, height, true);
    }
};

// Closed contours of a path: runs of chained primitives ending where they start.
int closedParts(const PathShape &p)
{
    int parts = 0;
    int i = 0;
    const int n = int(p.prims.size());
    while (i < n) {
        const int first = i;
        while (i + 1 < n && p.prims[i + 1].start == p.prims[i].end)
            ++i;
        if (p.prims[i].end == p.prims[first].start)
            ++parts;
        ++i;
    }
    return parts;
}

} // namespace

TEST_F(TextShapeTest, SetTextReplacesTabsAndCountsLines)
{
    auto t = make(QStringLiteral("a\tb\nc"));
    // A tab becomes a single space, so indices into the text stay the same.
    EXPECT_EQ(t->text, QStringLiteral("a b\nc"));
    EXPECT_EQ(t->lineCount, 2);
    t->setText(QString());
    // Empty text still counts as one line.
    EXPECT_EQ(t->lineCount, 1);
    EXPECT_TRUE(t->isFillable());
    t->font.flags |= FontEntry::Shx;
    EXPECT_FALSE(t->isFillable());
}

TEST_F(TextShapeTest, EmptyTextHasZeroBoundsAtItsPosition)
{
    auto t = make(QString());
    t->setTransform(Matrix2::fromTranslation(Point2(12.0f, 7.0f)));
    const Rect2 b = t->bounds();
    EXPECT_FLOAT_EQ(b.x, 12.0f);
    EXPECT_FLOAT_EQ(b.y, 7.0f);
    EXPECT_FLOAT_EQ(b.width, 0.0f);
    EXPECT_FLOAT_EQ(b.height, 0.0f);
}

TEST_F(TextShapeTest, HorizontalAlignmentPlacesInkAgainstTheOrigin)
{
    struct Case
    {
        int alignH;
        float expectLeft;  // NaN: not checked
        float expectRight;
    };
    // With alignH 0 the ink starts at x = 0, with 2 it ends there. The opposite edge depends on
    // the font and is left as NaN.
    const Case cases[] = {{0, 0.0f, NAN}, {2, NAN, 0.0f}};
    for (const Case &c : cases) {
        auto t = make(QStringLiteral("Hello\nW"));
        t->alignH = c.alignH;
        const Rect2 b = t->bounds();
        if (!std::isnan(c.expectLeft)) {
            EXPECT_NEAR(b.x, c.expectLeft, 0.05) << c.alignH;
        }
        if (!std::isnan(c.expectRight)) {
            EXPECT_NEAR(b.right(), c.expectRight, 0.05) << c.alignH;
        }
    }
    // Centred lines of different widths each centre on the origin.
    for (const QString &s : {QStringLiteral("I"), QStringLiteral("WWWWWW")}) {
        auto t = make(s);
        t->alignH = 1;
        const Rect2 b = t->bounds();
        EXPECT_NEAR(b.x + b.width / 2.0f, 0.0f, 0.05) << s.toStdString();
    }
}

TEST_F(TextShapeTest, VerticalAlignmentAndEmptyLines)
{
    auto top = make(QStringLiteral("A"));
    auto bottom = make(QStringLiteral("A"));
    bottom->alignV = 2;
    // Bottom alignment puts the baseline on the origin; top hangs below it.
    EXPECT_NEAR(bottom->bounds().y, 0.0f, 0.05);
    EXPECT_LT(top->bounds().top(), 0.0f);

    auto two = make(QStringLiteral("A\nA"));
    auto gap = make(QStringLiteral("A\n\nA"));
    auto three = make(QStringLiteral("A\nA\nA"));
    // An empty line takes a full line height, so the gap text is as tall as three filled lines.
    EXPECT_GT(gap->bounds().height, two->bounds().height + 5.0f);
    EXPECT_NEAR(gap->bounds().height, three->bounds().height, 0.01);
}

TEST_F(TextShapeTest, WidthLimitSqueezesLinesOrScalesTheWhole)
{
    auto free = make(QStringLiteral("ABCDEFGHIJKL\nAB"));
    const Rect2 natural = free->bounds();
    // The text must be wider than the limit of 50 used below, or neither mode would change
    // anything.
    ASSERT_GT(natural.width, 60.0f);

    auto squeezed = make(QStringLiteral("ABCDEFGHIJKL\nAB"));
    squeezed->maxWidth = 50.0f;
    const Rect2 s = squeezed->bounds();
    // Squeezing narrows a line horizontally and leaves the height alone.
    EXPECT_NEAR(s.width, 50.0f, 0.1);
    // Welded outlines carry fitted arcs, whose bounds are measured on a
    // flattening at the output tolerance.
    EXPECT_NEAR(s.height, natural.height, outputTolerance());

    auto scaled = make(QStringLiteral("ABCDEFGHIJKL\nAB"));
    scaled->maxWidth = 50.0f;
    scaled->squeezeText = 0;
    const Rect2 u = scaled->bounds();
    // The uniform mode shrinks both directions by the same factor: a natural width of 80 would
    // give 50 / 80 = 0.625 for the height as well.
    const float f = 50.0f / natural.width;
    EXPECT_NEAR(scaled->fitScale(), f, 0.002);
    EXPECT_NEAR(u.width, 50.0f, 0.1);
    EXPECT_NEAR(u.height, natural.height * f, 0.05);
}

TEST_F(TextShapeTest, OldCenteringStartsAtTheAdvanceOrigin)
{
    auto inked = make(QStringLiteral("H"));
    auto old = make(QStringLiteral("H"));
    old->oldCentering = 1;
    old->designSize = 100.0f;
    // Normal placement moves the ink itself to the origin, so the bearing disappears.
    EXPECT_NEAR(inked->bounds().x, 0.0f, 0.05);
    EXPECT_GT(old->bounds().x, 0.3f); // the left bearing of H
}

TEST_F(TextShapeTest, MirrorFlagsFlipTheGlyphs)
{
    auto plain = make(QStringLiteral("L"));
    const Rect2 p = plain->bounds();
    // The plain text was laid out by the bounds call above, before the reader was set, so it stays
    // unmirrored.
    setTextMirrorReader([] { return TextMirrorFlags{true, false}; });
    auto mirrored = make(QStringLiteral("L"));
    const Rect2 m = mirrored->bounds();
    // Mirroring is about x = 0: ink from 0 to 6 would then span -6 to 0, its right edge being the
    // old left one negated.
    EXPECT_NEAR(m.right(), -p.x, 0.05);
    EXPECT_NEAR(m.width, p.width, 0.05);
    EXPECT_NEAR(m.y, p.y, 0.05);
}

TEST_F(TextShapeTest, WeldMergesOverlappingGlyphs)
{
    // Negative spacing pushes the two rings into each other.
    auto welded = make(QStringLiteral("OO"));
    welded->letterSpacing = -30.0f;
    auto apart = make(QStringLiteral("OO"));
    apart->letterSpacing = -30.0f;
    apart->weld = 0;
    // Each ring has an outer and an inner contour, 4 in all. Welding joins the two outer ones and
    // leaves 1 + 2 = 3.
    EXPECT_EQ(closedParts(*apart->toPath()), 4);
    EXPECT_EQ(closedParts(*welded->toPath()), 3);
    EXPECT_NEAR(welded->bounds().width, apart->bounds().width, 0.05);

    // Quick preview skips the weld although it is on for this shape, so the count is 4 again.
    textQuickPreview = true;
    auto quick = make(QStringLiteral("OO"));
    quick->letterSpacing = -30.0f;
    EXPECT_EQ(closedParts(*quick->toPath()), 4);
    textQuickPreview = false;
}

TEST_F(TextShapeTest, BackupPathIsShownAsStored)
{
    auto t = make(QStringLiteral("Anything"));
    t->backupPath.reset(makePath({{0, 0}, {5, 0}, {0, 5}}, {line(0, 1), line(1, 2), line(2, 0)}));
    t->useBackupPath = 1;
    // Right alignment would shift laid-out glyphs; the stored vertices must come through without
    // it.
    t->alignH = 2;
    PathShape *o = t->toPath();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->verts, t->backupPath->verts);
    EXPECT_EQ(o->prims, t->backupPath->prims);
}

TEST_F(TextShapeTest, TextOnAPathKeepsNoTranslation)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {10, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("A"));
    t->path = guide.get();
    t->translate(Point2(5.0f, 5.0f));
    // On a path the guide decides the position, so a translation is dropped, while setTransform
    // below keeps the scale and clears just e and f.
    EXPECT_EQ(t->transform, Matrix2());
    Matrix2 m = Matrix2::fromScale(2.0f);
    m.setTranslation(Point2(3.0f, 4.0f));
    t->setTransform(m);
    EXPECT_FLOAT_EQ(t->transform.a, 2.0f);
    EXPECT_FLOAT_EQ(t->transform.e, 0.0f);
    EXPECT_FLOAT_EQ(t->transform.f, 0.0f);
}

TEST_F(TextShapeTest, CloneOwnsIndependentOutlineAndBackupAndFollowsNoPath)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {10, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("AB"));
    // The outline has to exist before cloning for there to be one to copy.
    t->toPath();
    t->backupPath.reset(makePath({{0, 0}, {5, 0}, {0, 5}}, {line(0, 1), line(1, 2), line(2, 0)}));
    t->path = guide.get();
    std::unique_ptr<TextShape> c(t->clone());
    ASSERT_NE(c->outline, nullptr);
    ASSERT_NE(c->backupPath, nullptr);
    // Different pointers with equal vertices show a deep copy; a shared outline would be owned by
    // two shapes.
    EXPECT_NE(c->outline.get(), t->outline.get());
    EXPECT_NE(c->backupPath.get(), t->backupPath.get());
    EXPECT_EQ(c->outline->verts, t->outline->verts);
    EXPECT_EQ(c->path, nullptr);
    EXPECT_EQ(c->text, t->text);
}

TEST_F(TextShapeTest, DisplayTextFollowsTheSwitchAndForceCase)
{
    auto t = make(QStringLiteral("sn0dddd"));
    t->variableMode = 3;
    t->forceCase = 1;
    EXPECT_EQ(t->displayText(), QStringLiteral("SN0DDDD"));
    variableTextEnabled = true;
    t->variableOffset = 42;
    // With variables on, the part after SN becomes the offset 42 padded with zeros to four digits.
    // With them off, the letters are just put in upper case.
    EXPECT_EQ(t->displayText(), QStringLiteral("SN0042"));
    // An offset that would overflow wraps instead.
    t->variableOffset = INT32_MAX;
    EXPECT_FALSE(t->displayText().isEmpty());
    variableTextEnabled = false;
}

namespace {

// A unifont with one glyph, X: a stroke 10 units up, then a move back down
// and 6 units to the right.
QByteArray tinyUnifont()
{
    // The length is given explicitly here and below because the data holds zero bytes, at which a
    // plain C string would end.
    QByteArray b("AutoCAD-86 unifont 1.0\r\n\x1a", 25);
    // Writes the low byte first, so 2 becomes 02 00, and a following u16(0) extends it to 32 bits.
    auto u16 = [&](int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    u16(2);
    u16(0); // glyph count 2 as 32 bits
    u16(0); // font information: length ignored, name, 6 bytes
    b.append("T\0", 2);
    b.append(QByteArray(6, '\0'));
    const QByteArray x("\0\xA4\x02\xAC\x60\0", 6);
    u16('X');
    u16(int(x.size()));
    b.append(x);
    return b;
}

} // namespace

TEST_F(TextShapeTest, ShxTextIsScaledToHeightAndNeverWelded)
{
    auto t = make(QStringLiteral("XX"));
    t->font.flags = FontEntry::Shx;
    // The font data must be parsed before toPath, which draws the glyphs from it.
    ASSERT_TRUE(t->font.shx.parse(tinyUnifont()));
    t->alignV = 2;
    PathShape *o = t->toPath();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->prims.size(), 2); // two open strokes, no weld
    const Rect2 b = t->bounds();
    EXPECT_NEAR(b.height, 10.0f, 1e-3);
    EXPECT_NEAR(b.y, 0.0f, 1e-3);
    // The first stroke stands at x = 0 and the second at 6, after one advance. The advance behind
    // the last glyph draws nothing and adds no width.
    EXPECT_NEAR(b.width, 6.0f, 1e-3);
    EXPECT_FALSE(t->isFillable());
}

TEST_F(TextShapeTest, PropertiesOfTheWidthLimit)
{
    auto t = make(QStringLiteral("ABCDEFGHIJKL"));
    PropertyInfo info;
    ASSERT_EQ(t->propertyCount(), 6);
    ASSERT_TRUE(t->propertyNames(3, info));
    EXPECT_EQ(info.name, QStringLiteral("Max Width"));
    EXPECT_EQ(info.type, PropertyLength);
    ASSERT_TRUE(t->propertyNames(5, info));
    EXPECT_EQ(info.name, QStringLiteral("Ignore Empty Vars"));
    EXPECT_EQ(info.type, PropertyBool);
    EXPECT_FALSE(t->propertyNames(6, info));

    const float natural = t->bounds().width;
    // The bounds call above already laid the text out, so the setter must also mark that layout as
    // outdated.
    ASSERT_TRUE(t->setFloatProperty(3, 40.0f));
    EXPECT_NEAR(t->bounds().width, 40.0f, 0.1); // the layout ran again
    EXPECT_GT(natural, 41.0f);
    ASSERT_TRUE(t->setIntProperty(4, 0));
    EXPECT_EQ(t->squeezeText, 0);
    float f = -1.0f;
    int i = -1;
    // A getter of the wrong type fails: property 4 is no float and property 3 no integer.
    EXPECT_FALSE(t->getFloatProperty(4, f));
    EXPECT_FALSE(t->getIntProperty(3, i));
    EXPECT_TRUE(t->getFloatProperty(3, f));
    EXPECT_FLOAT_EQ(f, 40.0f);
}

TEST_F(TextShapeTest, PainterPathElementsBecomeVerticesAndPrimitives)
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.cubicTo(12, 2, 12, 8, 10, 10);
    p.closeSubpath(); // a line back onto the first point
    struct Case
    {
        uint32_t fontFlags;
        int prims;
    };
    // A stroke font loses the closing line; outline fonts keep a closed loop.
    for (const Case &c : {Case{0, 3}, Case{FontEntry::SingleLineSystem, 2}}) {
        auto t = make(QString());
        t->font.flags = c.fontFlags;
        // appendPainterPath adds to the existing outline, so the test supplies an empty one in
        // place of a layout.
        t->outline = std::make_unique<PathShape>();
        Matrix2 placement;
        placement.setTranslation(Point2(1.0f, 0.0f));
        // Points are scaled by (2, -1) first and placed afterwards: x = 10 becomes 10 * 2 + 1 =
        // 21, where the reverse order would give 22. The negative factor turns the painter's
        // downward y upwards.
        t->appendPainterPath(p, Point2(2.0f, -1.0f), placement);
        PathShape &o = *t->outline;
        ASSERT_EQ(o.prims.size(), c.prims) << c.fontFlags;
        EXPECT_EQ(o.verts.size(), 3); // the closing point merged into the first
        EXPECT_TRUE(o.prims[1].isCubic());
        EXPECT_FLOAT_EQ(o.verts[1].x, 21.0f);
        // The first control point is kept with the curve's start vertex and the second with its
        // end vertex: 12 * 2 + 1 = 25 here, and 8 * -1 = -8 for c1y below.
        EXPECT_FLOAT_EQ(o.verts[1].c0x, 25.0f);
        EXPECT_FLOAT_EQ(o.verts[1].c0y, -2.0f);
        EXPECT_FLOAT_EQ(o.verts[2].c1y, -8.0f);
        EXPECT_FLOAT_EQ(o.verts[2].y, -10.0f);
        if (c.prims == 3) {
            EXPECT_EQ(o.prims[2], Prim(Prim::Line, 2, 0));
        }
    }
}

TEST_F(TextShapeTest, MirrorYPutsGlyphsTheOtherWayUp)
{
    auto plain = make(QStringLiteral("A"));
    // With the baseline on the origin, the flip about y = 0 swaps top and bottom with their signs
    // changed.
    plain->alignV = 2;
    const Rect2 p = plain->bounds();
    setTextMirrorReader([] { return TextMirrorFlags{false, true}; });
    auto flipped = make(QStringLiteral("A"));
    flipped->alignV = 2;
    const Rect2 f = flipped->bounds();
    EXPECT_NEAR(f.top(), -p.y, 0.05);
    EXPECT_NEAR(f.y, -p.top(), 0.05);
    EXPECT_NEAR(f.x, p.x, 0.05);
}

// A stroke font's open strokes have no area to merge: welding must not drop
// them, as a union of the closed contours alone would.
TEST_F(TextShapeTest, StrokeFontKeepsItsOpenStrokesWithWeldOn)
{
    auto welded = make(QStringLiteral("OHO"));
    welded->font.flags = FontEntry::SingleLineSystem;
    auto plain = make(QStringLiteral("OHO"));
    plain->font.flags = FontEntry::SingleLineSystem;
    plain->weld = 0;
    const int closed = closedParts(*plain->toPath());
    ASSERT_GT(closed, 0); // the O rings end in curves and stay closed
    // Equal primitive lists show that the weld setting changes nothing for a stroke font.
    EXPECT_EQ(welded->toPath()->prims, plain->toPath()->prims);
    EXPECT_EQ(closedParts(*welded->toPath()), closed);
}
