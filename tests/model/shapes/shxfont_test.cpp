/*
 * Tests a stroke font reader from its byte-code interpreter up to whole font files. Glyph
 * definitions either go straight into a font through fontOf or are wrapped in one of three file
 * layouts and parsed. Text is then turned into a path, and the tests compare the path's primitives
 * and bounds and the font's final pen with values worked out by hand. Later tests feed in
 * truncated, mutated and random bytes, where only finite results, bounded work and clean rejection
 * are expected. The pen, vector scale and position stack are state of the font, so most cases
 * build a new font.
 */
#include "model/shapes/shxfont.h"

#include "model/shapes/pathshape.h"
#include "shapetestsupport.h"
#include "shxfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using PathPtr = std::unique_ptr<PathShape>;

// Adds nothing to the base but a suite name of its own. Paths are held in locals that die before
// TearDown runs, so the inherited leak check sees the final counts.
class ShxFontTest : public ShapeTest
{
};

// A font holding the given definitions (no names) under the given codes.
ShxFont fontOf(const QList<ShxDef> &defs)
{
    // Bypasses parse(), so bytes holds only codes, with no name in front. A repeated code
    // overwrites its index entry, and the last definition is the one found.
    ShxFont f;
    for (const ShxDef &d : defs) {
        f.glyphs.append(ShxGlyph{d.code, int32_t(d.bytes.size()), QString(), d.bytes});
        f.codeIndex[d.code] = int(f.glyphs.size() - 1);
    }
    return f;
}

// Control points are checked as well as end points, because a curve can have finite ends and still
// carry an infinite or NaN handle.
bool allFinite(const PathShape &p)
{
    for (const Vert &v : p.verts) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.c0x)
            || !std::isfinite(v.c0y) || !std::isfinite(v.c1x) || !std::isfinite(v.c1y))
            return false;
    }
    return true;
}

// The name is appended to each failure, since a table of cases would otherwise not show which one
// missed.
void expectBox(const Rect2 &r, float x, float y, float w, float h, const char *name)
{
    constexpr float tol = 1e-2f; // bounds flatten arcs
    EXPECT_NEAR(r.x, x, tol) << name;
    EXPECT_NEAR(r.y, y, tol) << name;
    EXPECT_NEAR(r.width, w, tol) << name;
    EXPECT_NEAR(r.height, h, tol) << name;
}

} // namespace

TEST_F(ShxFontTest, ByteCodesMoveThePenAndDraw)
{
    // One definition with the state it must leave behind. The pen is compared in every case, the
    // primitive count only where it is fixed, as the number of curves in an arc is not pinned
    // down.
    struct Case
    {
        const char *name;
        QByteArray codes;
        Point2 pen;
        int prims; // -1: not checked
        Rect2 box; // checked when prims != 0
    };
    // A byte above 15 is a vector: the high half is its length, the low half its direction, so
    // 0x34 goes 3 units up. Push and pop: 5 saves (0, 0), 0x24 draws to (0, 2), 6 returns, 0x20
    // draws to (2, 0). For a fractional arc of radius 1 from octant 0 over two octants, the pen
    // goes from (1, 0) to (0, 1) about the centre, a move of (-1, 1). A start offset of 128 adds
    // 128/256 of 45 degrees. A bulge of 127 is a half circle, so a chord of 2 bows out by 1.
    const Case cases[] = {
        {"pen up moves only", bytesOf({2, 0x30}), {3, 0}, 0, {}},
        {"pen down again", bytesOf({2, 0x30, 1, 0x34}), {3, 3}, 1, {3, 0, 0, 3}},
        {"code 0 does not end the glyph", bytesOf({0x20, 0, 0x20}), {4, 0}, 2, {0, 0, 4, 0}},
        {"code 8 displacement", bytesOf({8, 3, -2}), {3, -2}, 1, {0, -2, 3, 2}},
        {"code 8 as last byte is a zero move", bytesOf({0x20, 8}), {2, 0}, 1, {0, 0, 2, 0}},
        {"code 9 until (0, 0)", bytesOf({9, 1, 0, 0, 2, 0, 0, 0x10}), {2, 2}, 3, {0, 0, 2, 2}},
        {"code 9 runs out of pairs", bytesOf({9, 1, 0, 0, 2}), {1, 2}, 2, {0, 0, 1, 2}},
        {"codes 4 and 3 scale vectors", bytesOf({4, 6, 3, 2, 0x10}), {3, 0}, 1, {0, 0, 3, 0}},
        {"code 3 by 0 is ignored", bytesOf({3, 0, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"code 4 by 0 is ignored", bytesOf({4, 0, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"push and pop", bytesOf({5, 0x24, 6, 0x20}), {2, 0}, 2, {0, 0, 2, 2}},
        {"pop of an empty stack", bytesOf({6, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"code 14 drops the next vector", bytesOf({14, 0x24, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"code 14 consumes parameters", bytesOf({14, 8, 0x24, 0x24, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"code 14 consumes a list", bytesOf({14, 9, 1, 1, 0, 0, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"pen up, 14, a move, pen down", bytesOf({2, 14, 8, 3, 3, 1, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        {"vector 0x14 is one unit up", bytesOf({0x14}), {0, 1}, 1, {0, 0, 0, 1}},
        {"vector 0x0F has no length", bytesOf({0x0F}), {0, 0}, 0, {}},
        {"a second 14 keeps the flag", bytesOf({14, 14, 0x24, 0x20}), {2, 0}, 1, {0, 0, 2, 0}},
        // Octant 0x00 at pen (1, 0): a full circle about the origin.
        {"octant full circle", bytesOf({2, 8, 1, 0, 1, 10, 1, 0x00}), {1, 0}, -1, {-1, -1, 2, 2}},
        // 0xBD = -0x43: from 180 degrees three octants clockwise to 45.
        {"octant arc 0xBD", bytesOf({10, 1, 0xBD}), {1.70711f, 0.70711f}, -1, {0, 0, 1.70711f, 1}},
        {"octant arc with too few bytes", bytesOf({0x20, 10}), {2, 0}, 1, {0, 0, 2, 0}},
        {"fractional quarter arc", bytesOf({11, 0, 0, 0, 1, 0x02}), {-1, 1}, -1, {-1, 0, 1, 1}},
        {"fractional start offset", bytesOf({11, 128, 0, 0, 1, 0x02}), {-0.92388f, 0.61732f}, -1,
         {-0.92388f, 0, 0.92388f, 0.61732f}},
        {"fractional end offset", bytesOf({11, 0, 128, 0, 1, 0x02}), {-0.61732f, 0.92388f}, -1,
         {-0.61732f, 0, 0.61732f, 0.92388f}},
        {"fractional clockwise", bytesOf({11, 0, 0, 0, 2, 0xFE}), {-2, -2}, -1, {-2, -2, 2, 2}},
        // From 315 degrees one octant on: the end angle 0 becomes 360.
        {"fractional arc past a full turn", bytesOf({11, 0, 0, 0, 1, 0x71}), {0.29289f, 0.70711f}, -1,
         {0, 0, 0.29289f, 0.70711f}},
        {"fractional arc with too few bytes", bytesOf({0x20, 11, 0, 0, 0}), {2, 0}, 1, {0, 0, 2, 0}},
        {"bulge counter-clockwise bows right", bytesOf({12, 2, 0, 127}), {2, 0}, -1, {0, -1, 2, 1}},
        {"bulge clockwise bows left", bytesOf({12, 2, 0, -127}), {2, 0}, -1, {0, 0, 2, 1}},
        {"bulge 0 is a line", bytesOf({12, 2, 0, 0}), {2, 0}, 1, {0, 0, 2, 0}},
        {"bulge list until (0, 0)", bytesOf({13, 2, 0, 127, 2, 0, -127, 0, 0, 0x20}), {6, 0}, -1,
         {0, -1, 6, 2}},
        {"bulge list without items", bytesOf({0x20, 13}), {2, 0}, 1, {0, 0, 2, 0}},
    };
    for (const Case &c : cases) {
        ShxFont f = fontOf({{'A', c.codes}});
        // The pen is read after drawing: textToPath() leaves it where the last glyph ended, which
        // is what the expected position relies on.
        PathPtr p(f.textToPath("A"));
        EXPECT_NEAR(f.pen.x, c.pen.x, 1e-4f) << c.name;
        EXPECT_NEAR(f.pen.y, c.pen.y, 1e-4f) << c.name;
        if (c.prims >= 0) {
            EXPECT_EQ(p->prims.size(), c.prims) << c.name;
        }
        // A case without primitives has no meaningful bounds, so its box is left empty and
        // skipped.
        if (c.prims != 0)
            expectBox(p->bounds(), c.box.x, c.box.y, c.box.width, c.box.height, c.name);
    }
}

TEST_F(ShxFontTest, VectorDirectionsFollowTheTable)
{
    // The longer axis always has the full length, so diagonals are not unit vectors: 0x21 moves by
    // (2, 1) and 0x22 by (2, 2). Every value is exact in a float, which is why the pen is compared
    // without a tolerance.
    const float dx[16] = {1, 1, 1, 0.5f, 0, -0.5f, -1, -1, -1, -1, -1, -0.5f, 0, 0.5f, 1, 1};
    const float dy[16] = {0, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0, -0.5f, -1, -1, -1, -1, -1, -0.5f};
    for (int d = 0; d < 16; ++d) {
        ShxFont f = fontOf({{'A', bytesOf({0x20 | d})}});
        PathPtr p(f.textToPath("A"));
        EXPECT_EQ(f.pen.x, 2 * dx[d]) << d;
        EXPECT_EQ(f.pen.y, 2 * dy[d]) << d;
    }
}

// An octant circle is one closed loop that ends on the pen, wherever the pen
// is; at some positions a single 360-degree arc rounds its end onto its start.
TEST_F(ShxFontTest, OctantFullCircleIsDrawnAtAnyPenPosition)
{
    // The octant byte is signed, and its sign gives the direction. 0x30 starts at octant 3
    // counter-clockwise, while 0xD0 is -0x30 and runs clockwise from the same octant. A low half
    // of 0 means all eight octants.
    struct Case { int x, y, r, octant; bool ccw; };
    const Case cases[] = {{1, 4, 1, 0x00, true}, {10, 10, 2, 0x00, true}, {0, 0, 3, 0x30, true},
                          {5, -7, 2, 0x80, false}, {-3, 9, 1, 0xD0, false}};
    for (const Case &c : cases) {
        // Moves to (x, y) with the pen up, so the circle is all that is drawn. The pen lies on the
        // circle, not at its centre.
        ShxFont f = fontOf({{'A', bytesOf({2, 8, c.x, c.y, 1, 10, c.r, c.octant})}});
        PathPtr p(f.textToPath("A"));
        // At least two primitives, because one full-turn arc could collapse to nothing when its
        // end rounds onto its start. ASSERT stops here, as first() and last() below need a
        // non-empty list.
        ASSERT_GE(p->prims.size(), 2) << c.x << "," << c.y;
        EXPECT_EQ(f.pen, Point2(float(c.x), float(c.y)));
        const Vert &first = p->verts.at(p->prims.first().start);
        const Vert &last = p->verts.at(p->prims.last().end);
        EXPECT_EQ(first.x, last.x);
        EXPECT_EQ(first.y, last.y);
        const Rect2 box = p->bounds();
        EXPECT_NEAR(box.width, 2.0f * c.r, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(box.height, 2.0f * c.r, 1e-3f) << c.x << "," << c.y;
        // The sign of the area tells the direction of travel, positive for counter-clockwise,
        // which the box alone cannot show.
        const float area = p->signedArea(nullptr);
        EXPECT_NEAR(std::fabs(area), 3.14159f * c.r * c.r, 0.1f * c.r * c.r); // flattened
        EXPECT_EQ(area > 0.0f, c.ccw) << c.x << "," << c.y;
    }
}

TEST_F(ShxFontTest, SubshapesDrawInPlace)
{
    // Every glyph starts with the pen down, and its pen state carries back.
    ShxFont f = fontOf({{'A', bytesOf({2, 7, 'B', 0x24, 7, 'Z', 7, 'U', 0x20})},
                        {'B', bytesOf({0x20})},
                        {'U', bytesOf({2})}});
    // A lifts the pen, but B starts with it down and draws to (2, 0). The pen stays down on
    // return, so 0x24 draws to (2, 2). Z has no glyph and is skipped. U ends with the pen up, so
    // 0x20 only moves to (4, 2), leaving two primitives.
    PathPtr p(f.textToPath("A"));
    EXPECT_EQ(f.pen, Point2(4, 2));
    EXPECT_EQ(p->prims.size(), 2);
}

TEST_F(ShxFontTest, RunawayDefinitionsEndBoundedAndFinite)
{
    // Without a limit on the work, B would call C 20 000 times and each C would call D 20 000
    // times, 400 million drawings for one character.
    QByteArray fan; // three levels of 20 000 references each without a bound
    for (int i = 0; i < 20000; ++i)
        fan.append(bytesOf({7, 'C'}));
    QByteArray fanC;
    for (int i = 0; i < 20000; ++i)
        fanC.append(bytesOf({7, 'D'}));
    // Multiplying by 255 thirty times gives about 10^72, while a float ends near 3.4 × 10^38.
    QByteArray grow;
    for (int i = 0; i < 30; ++i)
        grow.append(bytesOf({4, 255}));
    grow.append(bytesOf({0x10}));
    // The same thirty steps as divisions head for 0, where a later division by the scale or the
    // height would overflow.
    QByteArray shrink;
    for (int i = 0; i < 30; ++i)
        shrink.append(bytesOf({3, 255}));
    shrink.append(bytesOf({0x14}));
    // Unbounded, fifteen factors of 255 give about 1.2 × 10^36, which still fits a float. Forty
    // vectors of length 15 at that scale add up to about 7 × 10^38, which does not, so here it is
    // the pen that overflows.
    QByteArray overflow;
    for (int i = 0; i < 15; ++i)
        overflow.append(bytesOf({4, 255}));
    for (int i = 0; i < 40; ++i)
        overflow.append(bytesOf({0xF0}));

    QList<ShxDef> defs = {
        {'S', bytesOf({0x10, 7, 'S'})},          // refers to itself
        {'M', bytesOf({0x10, 7, 'N'})},          // and through another glyph
        {'N', bytesOf({0x14, 7, 'M'})},
        {'B', fan}, {'C', fanC}, {'D', bytesOf({0x10, 0x18})},
        {'G', grow},                              // vector scale past the float range
        {'T', shrink},                            // and towards 0
        {'O', overflow},                          // pen past the float range
    };
    // Nothing but pushes. The text PPPP repeats them over four glyphs, so the stack limit must
    // hold for a whole text too.
    QByteArray pushes(200000, char(5));
    defs.append({'P', pushes});
    for (const char *text : {"S", "M", "B", "G", "T", "O", "PPPP"}) {
        ShxFont f = fontOf(defs);
        PathPtr p(f.textToPath(text));
        // Each limit is checked after a complete drawing, and textWidth() then runs the same
        // definitions again, so measuring must be bounded as well.
        EXPECT_TRUE(allFinite(*p)) << text;
        EXPECT_TRUE(std::isfinite(f.pen.x) && std::isfinite(f.pen.y)) << text;
        EXPECT_LE(f.vectorScale, ShxFont::MaxVectorScale) << text;
        EXPECT_GE(f.vectorScale, ShxFont::MinVectorScale) << text;
        EXPECT_LE(p->prims.size(), ShxFont::MaxBytesPerGlyph) << text;
        EXPECT_TRUE(std::isfinite(f.textWidth(text))) << text;
        EXPECT_LE(f.positionStack.size(), ShxFont::MaxPositionStack) << text;
    }
    ShxFont f = fontOf(defs);
    PathPtr p(f.textToPath("S"));
    // S draws one unit and then calls itself. The outer glyph and MaxSubshapeDepth nested ones
    // each add a unit, so the pen shows exactly how deep the calls went.
    EXPECT_EQ(f.pen.x, float(ShxFont::MaxSubshapeDepth + 1));

    // A cap height drawn at the smallest vector scale still gives a finite
    // font scale.
    ShxFont tiny = fontOf({{'X', shrink}});
    // The drawn height of the shrunken glyph becomes the cap height, the smallest divisor such a
    // font can supply. The largest int as pixel size then gives the worst case for the quotient.
    tiny.capHeight = 0.0f;
    PathPtr x(tiny.textToPath("X"));
    tiny.capHeight = x->bounds().height;
    EXPECT_GT(tiny.capHeight, 0.0f);
    tiny.setPixelSize(std::numeric_limits<int>::max());
    EXPECT_TRUE(std::isfinite(tiny.scale));
    PathPtr big(tiny.textToPath("X"));
    EXPECT_TRUE(allFinite(*big));
}

namespace {

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. The font comes
// from parse(), so its metrics are filled in.
ShxFont basicFont()
{
    ShxFont f;
    EXPECT_TRUE(f.parse(shapesFile(basicGlyphs())));
    return f;
}

} // namespace

TEST_F(ShxFontTest, MetricsAndPixelSize)
{
    ShxFont f = basicFont();
    // The metrics come from drawn strokes, not advances: X spans 6 × 8 although it advances 8, and
    // j starts at height 2 and drops 5, which gives a descent of 3.
    EXPECT_EQ(f.capHeight, 8.0f);
    EXPECT_EQ(f.descent, 3.0f);
    EXPECT_EQ(f.xWidth, 6.0f);
    EXPECT_EQ(f.scale, 1.0f);
    f.setPixelSize(16);
    EXPECT_EQ(f.size, 16);
    // The scale is pixel size over cap height, 16 / 8 = 2. Sizes of 0 and below are ignored and
    // leave both values as they were.
    EXPECT_EQ(f.scale, 2.0f);
    f.setPixelSize(0);
    f.setPixelSize(-5);
    EXPECT_EQ(f.size, 16);
    EXPECT_EQ(f.scale, 2.0f);

    // A flat X has no height to divide by, so the size is stored but the scale stays 1.
    ShxFont flat = fontOf({{'X', bytesOf({0x20})}});
    flat.setPixelSize(40);
    EXPECT_EQ(flat.size, 40);
    EXPECT_EQ(flat.scale, 1.0f);
}

TEST_F(ShxFontTest, WidthsAddUnscaledSpacingAndRestoreThePen)
{
    ShxFont f = basicFont();
    f.setPixelSize(16);
    // Spacing is given in output units, so it is divided by the scale before it joins the
    // advances: 1 becomes half a font unit here. charWidth() leaves it out.
    f.setLetterSpacing(1.0f);
    f.pen = Point2(5, 5);
    // (8 + 1/2 + 4 + 1/2) × 2; Q has no glyph and adds nothing.
    EXPECT_FLOAT_EQ(f.textWidth("XjQ"), 26.0f);
    EXPECT_FLOAT_EQ(f.charWidth('X'), 16.0f);
    EXPECT_EQ(f.charWidth('Q'), 0.0f);
    EXPECT_EQ(f.textWidth("QQ"), 0.0f);
    EXPECT_EQ(f.textWidth(QString()), 0.0f);
    // Measuring moves the pen internally, so the position set above shows that it is put back
    // afterwards.
    EXPECT_EQ(f.pen, Point2(5, 5));
}

TEST_F(ShxFontTest, TextPathIsScaledSpacedAndSheared)
{
    ShxFont f = basicFont();
    f.setPixelSize(16);
    f.setLetterSpacing(2.0f);
    {
        // X is 6 wide, so the second one ends at 9 + 6 = 15 font units, or 30 after scaling. Q has
        // no glyph and adds neither advance nor spacing.
        PathPtr p(f.textToPath("XQX"));
        // The second X starts at 8 + 2/2 font units.
        expectBox(p->bounds(), 0, 0, 30, 16, "XX");
        // Scaling is already in the vertices. A transform on top of it would apply it twice.
        EXPECT_TRUE(p->transform.isIdentity());
    }

    ShxFont g = fontOf({{'I', bytesOf({0x84})}});
    g.setItalic(true);
    for (float scale : {1.0f, 2.0f}) {
        // Sets the scale directly, so no cap height is needed. 0x84 is a stroke 8 units up whose
        // top must stay at x = 2.4 for both scales while its height doubles.
        g.scale = scale;
        PathPtr p(g.textToPath("I"));
        ASSERT_EQ(p->prims.size(), 1);
        const Vert &top = p->verts.at(p->prims.first().end);
        // The shear is not scaled: 0.3 per font unit of height.
        EXPECT_FLOAT_EQ(top.x, 0.3f * 8.0f) << scale;
        EXPECT_FLOAT_EQ(top.y, 8.0f * scale) << scale;
    }
}

TEST_F(ShxFontTest, ShapesFilesParse)
{
    for (const char *version : {"1.0", "1.1"}) {
        ShxFont f;
        ASSERT_TRUE(f.parse(shapesFile(basicGlyphs(), "Test Simplex", version))) << version;
        EXPECT_EQ(f.fontName, "Test Simplex");
        // The information entry counts as a glyph with code 0 and takes index 0, which puts X at 1
        // and j at 2.
        ASSERT_EQ(f.glyphs.size(), 3);
        EXPECT_EQ(f.glyphs[0].code, 0u);
        EXPECT_EQ(f.glyphs[0].length, 4);
        EXPECT_EQ(f.glyphs[0].bytes, bytesOf({8, 3, 0, 0}));
        EXPECT_EQ(f.glyphs[1].name, "X");
        EXPECT_EQ(f.glyphs[1].length, f.glyphs[1].bytes.size());
        // The stored definition starts with the letter X and a NUL. Dropping those two bytes
        // leaves the codes, and length counts only these.
        EXPECT_EQ(f.glyphs[1].bytes, basicGlyphs()[0].bytes.mid(2));
        EXPECT_EQ(f.glyphs[2].name, "j");
        EXPECT_EQ(f.codeIndex.value('j'), 2);
        EXPECT_EQ(f.capHeight, 8.0f);
        EXPECT_EQ(f.data, nullptr);
    }
}

TEST_F(ShxFontTest, ShapesFileWithoutInformationEntryNamesEveryGlyph)
{
    QList<ShxDef> defs = basicGlyphs();
    defs.append({'k', bytesOf({0x20, 0})}); // no NUL within: no name, bytes kept
    ShxFont f;
    // With no code 0 entry the font name stays empty and indices start at 0, so X is found at 0
    // rather than 1.
    ASSERT_TRUE(f.parse(shapesFile(defs, nullptr)));
    EXPECT_TRUE(f.fontName.isEmpty());
    ASSERT_EQ(f.glyphs.size(), 3);
    EXPECT_EQ(f.glyphs[0].name, "X");
    EXPECT_EQ(f.glyphs[1].name, "j");
    // The first NUL is taken as the name's end even at the definition's end.
    EXPECT_EQ(f.glyphs[2].name, QString(QChar(0x20)));
    EXPECT_EQ(f.glyphs[2].length, 0);
}

TEST_F(ShxFontTest, LaterGlyphOfTheSameCodeWins)
{
    QList<ShxDef> defs = basicGlyphs();
    defs.append({'X', namedDef("X2", {1, 8, 4, 4, 0})});
    ShxFont f;
    ASSERT_TRUE(f.parse(shapesFile(defs)));
    // The information entry, X and j take indices 0 to 2, so the second X is at 3. Both glyphs
    // remain in the list, but lookups and metrics follow the later one, which draws 4 × 4.
    EXPECT_EQ(f.codeIndex.value('X'), 3);
    EXPECT_EQ(f.capHeight, 4.0f);
    EXPECT_EQ(f.xWidth, 4.0f);
}

TEST_F(ShxFontTest, BigFontsParse)
{
    QList<ShxDef> defs = basicGlyphs();
    defs.append({0x8140, namedDef("wide", {0x20, 0})});
    ShxFont f;
    // Three escape ranges shift the index by 12 bytes, and two all-zero entries follow the used
    // ones, so neither part can be assumed to have a fixed size.
    ASSERT_TRUE(f.parse(bigFontFile(defs, 3, 2)));
    EXPECT_TRUE(f.fontName.isEmpty());
    ASSERT_EQ(f.glyphs.size(), 4); // the information entry, X, j, wide; zero entries skipped
    EXPECT_EQ(f.glyphs[0].name, "bigfont info");
    EXPECT_EQ(f.glyphs[1].name, "X");
    EXPECT_EQ(f.codeIndex.value(0x8140), 3);
    EXPECT_EQ(f.glyphs[3].name, "wide");
    EXPECT_EQ(f.capHeight, 8.0f);
    EXPECT_EQ(f.descent, 3.0f);
}

TEST_F(ShxFontTest, BigFontIndexEndsAtTheFirstOffset)
{
    // Three entries, but the first offset says the index holds two.
    const QByteArray x = basicGlyphs()[0].bytes;
    const QByteArray j = basicGlyphs()[1].bytes;
    QByteArray f("AutoCAD-86 bigfont 1.0\r\n\x1a", 25);
    putU16(f, 3);
    putU16(f, 3);
    putU16(f, 0);                           // no escape ranges
    // The header takes 25 bytes and three 16-bit fields, 31 in all, and each index entry takes 8.
    // The index end is therefore 47 and the body starts at 55. Both are below 256, so changing the
    // low byte of the first offset is enough.
    const uint32_t indexEnd = 31 + 2 * 8;   // the third entry lies past it
    const uint32_t body = 31 + 3 * 8;
    putU16(f, 0), putU16(f, 4), putU32(f, body);
    putU16(f, 'X'), putU16(f, uint32_t(x.size())), putU32(f, body + 4);
    putU16(f, 'j'), putU16(f, uint32_t(j.size())), putU32(f, body + 4 + uint32_t(x.size()));
    f.append(bytesOf({8, 3, 0, 0}));
    f.append(x);
    f.append(j);
    // Point the first entry at the index end; its definition is read from there.
    f[31 + 4] = char(indexEnd & 0xff);
    ShxFont font;
    ASSERT_TRUE(font.parse(f));
    // Only the information entry and X are read. As j is left out, nothing goes below the baseline
    // and the descent is 0.
    EXPECT_EQ(font.glyphs.size(), 2);
    EXPECT_FALSE(font.codeIndex.contains('j'));
    EXPECT_EQ(font.descent, 0.0f);
}

TEST_F(ShxFontTest, UniFontsParse)
{
    QList<ShxDef> defs = basicGlyphs();
    defs.append({0x20AC, namedDef("euro", {0x20, 0})});
    ShxFont f;
    // The byte e9 is é in Latin-1 but not valid UTF-8 on its own, so the expected name shows which
    // decoding is used.
    ASSERT_TRUE(f.parse(uniFontFile(defs, "Uni\xe9")));
    EXPECT_EQ(f.fontName, QString::fromUtf8("Uni\xc3\xa9")); // Latin-1 bytes
    ASSERT_EQ(f.glyphs.size(), 4);
    EXPECT_EQ(f.glyphs[0].code, 0u);
    // The name is cut off first, and the six bytes after its NUL are what remains of the
    // information entry.
    EXPECT_EQ(f.glyphs[0].length, 6);
    EXPECT_EQ(f.glyphs[1].name, "X");
    EXPECT_EQ(f.glyphs[3].name, "euro");
    EXPECT_EQ(f.codeIndex.value(0x20AC), 3);
    EXPECT_EQ(f.capHeight, 8.0f);
    EXPECT_EQ(f.descent, 3.0f);
    EXPECT_FLOAT_EQ(f.charWidth(QChar(0x20AC)), 2.0f);
}

TEST_F(ShxFontTest, MalformedFilesAreRejected)
{
    // Takes the bytes by value and returns the changed copy, so the three well-formed files below
    // can be reused for every case.
    auto withU16 = [](QByteArray f, int at, uint32_t v) {
        f[at] = char(v & 0xff);
        f[at + 1] = char(v >> 8);
        return f;
    };
    auto withU32 = [&](QByteArray f, int at, uint32_t v) {
        return withU16(withU16(f, at, v & 0xffff), at + 2, v >> 16);
    };
    const QByteArray shapes = shapesFile(basicGlyphs());
    const QByteArray big = bigFontFile(basicGlyphs());
    const QByteArray uni = uniFontFile(basicGlyphs());
    // Within an entry the code is at 0, the size at 2 and the offset at 4, so + 8 + 4 in the table
    // reaches the second entry's offset.
    const int bigFirst = 31 + 4; // first index entry after one escape range
    struct Case { const char *name; QByteArray bytes; };
    // Offsets are counted from each layout's start. In the shapes file the count is at 28 and
    // three 4-byte index entries follow from 30, so 30 + 12 + 5 bytes end inside the font name. In
    // the unifont the count is at 25 and the size of the information entry at 29, so 29 + 2 + 4
    // also ends inside the name.
    const Case cases[] = {
        {"shorter than 21 bytes", QByteArray("AutoCAD-86 shapes 1.")},
        {"unknown header", QByteArray("AutoCAD-86 shapes 2.0\r\n\x1a").append(QByteArray(20, 1))},
        {"not SHX", QByteArray(64, 'x')},
        {"shapes under 30 bytes", shapes.left(29)},
        {"shapes index truncated", withU16(shapes, 28, 40)},
        {"shapes font name without NUL", shapes.left(30 + 12 + 5)},
        {"big font under 31 bytes", big.left(30)},
        {"big font ranges truncated", withU16(big, 29, 5000)},
        {"big font index truncated", withU32(big, bigFirst + 4, 100000)},
        {"big font offset past the end", withU32(big, bigFirst + 8 + 4, uint32_t(big.size()))},
        {"big font definition past the end", withU16(big, bigFirst + 8 + 2, 5000)},
        {"unifont under 29 bytes", uni.left(28)},
        {"unifont with 65536 glyphs", withU32(uni, 25, 65536)},
        {"unifont name without NUL", uni.left(29 + 2 + 4)},
    };
    for (const Case &c : cases) {
        ShxFont f;
        EXPECT_FALSE(f.parse(c.bytes)) << c.name;
        // A rejected file must leave no partial result, so a caller never finds an index entry for
        // a glyph that isn't there.
        EXPECT_TRUE(f.glyphs.isEmpty()) << c.name;
        EXPECT_TRUE(f.codeIndex.isEmpty()) << c.name;
    }
}

TEST_F(ShxFontTest, TruncatedDefinitionsAreLogged)
{
    struct Case { const char *name; QByteArray bytes; const char *message; };
    // Dropping the last byte cuts into j, the third definition. The message counts from 0 and
    // includes the information entry, hence character 2.
    const Case cases[] = {
        {"shapes", shapesFile(basicGlyphs()).chopped(1),
         "--Error: Font file corrupt (incomplete data at character 2 )"},
        {"unifont", uniFontFile(basicGlyphs()).chopped(1),
         "--Error: Font file corrupt (incomplete data at character 2 )"},
    };
    for (const Case &c : cases) {
        DebugCapture capture;
        ShxFont f;
        EXPECT_FALSE(f.parse(c.bytes)) << c.name;
        // contains() on a string list compares whole lines, so the spacing of the message counts,
        // including the blank before the bracket.
        EXPECT_TRUE(capture.lines().contains(c.message)) << c.name << capture.lines().join("|").toStdString();
    }
}

TEST_F(ShxFontTest, LoadFileReadsTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("font.shx");
    {
        // The inner scope closes the file, which writes out buffered data before the font reads
        // it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(shapesFile(basicGlyphs()));
    }
    ShxFont f;
    EXPECT_TRUE(f.loadFile(path));
    EXPECT_EQ(f.fontName, "Test Simplex");
    EXPECT_FALSE(f.loadFile(dir.filePath("missing.shx")));
    // A directory exists as a path but holds no bytes to read, so an existence check alone would
    // not be enough.
    EXPECT_FALSE(f.loadFile(dir.path()));
    const QString fifo = dir.filePath("pipe.shx");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(f.loadFile(fifo)); // would block for ever
    // The same font object had loaded successfully above, so this shows that a failed load also
    // drops the earlier glyphs.
    EXPECT_TRUE(f.glyphs.isEmpty());
}

// Every prefix and a bounded run of mutations of each layout: parsing and
// drawing whatever parses must stay inside the bytes and finish.
TEST_F(ShxFontTest, TruncatedAndMutatedFilesNeverCrash)
{
    // The added glyph uses arcs, bulges, a subshape, the skip code, the stack and a scale change,
    // so cuts and mutations also fall inside codes with parameters.
    QList<ShxDef> defs = basicGlyphs();
    defs.append({'a', namedDef("a", {10, 2, 0x00, 11, 10, 20, 0, 3, 0x95, 12, 3, 4, 60,
                                     13, 1, 2, 3, 4, 5, 6, 0, 0, 7, 'j', 14, 0x44, 5, 6, 3, 2, 0})});
    const QByteArray files[] = {shapesFile(defs), bigFontFile(defs, 2, 1), uniFontFile(defs)};
    // Besides ordinary letters the text asks for code 0, the information entry, and for a two-byte
    // code that none of the definitions provide.
    const QString text = QStringLiteral("Xja") + QChar(0) + QChar(0x8140);
    // Collects the messages that broken input produces, so thousands of attempts don't flood the
    // test output.
    DebugCapture quiet;
    uint32_t seed = 12345;
    // A generator with a fixed seed, so a failing round comes back on every run. Unsigned
    // arithmetic wraps by definition, and results lie between 0 and 32767.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (const QByteArray &file : files) {
        // Starts with the empty file and includes the full length, so the last pass parses the
        // complete file.
        for (int n = 0; n <= file.size(); ++n) {
            ShxFont f;
            if (f.parse(file.left(n))) {
                PathPtr p(f.textToPath(text));
                EXPECT_TRUE(allFinite(*p));
            }
        }
        for (int round = 0; round < 1500; ++round) {
            QByteArray m = file;
            // Overwrites one to four bytes. The same position may be hit twice, and a new byte may
            // equal the old one.
            const int flips = 1 + int(next() % 4);
            for (int k = 0; k < flips; ++k)
                m[int(next() % m.size())] = char(next() & 0xff);
            ShxFont f;
            if (f.parse(m)) {
                f.setPixelSize(10);
                PathPtr p(f.textToPath(text));
                EXPECT_TRUE(allFinite(*p));
                EXPECT_TRUE(std::isfinite(f.textWidth(text)));
            }
        }
    }
}

// Random definitions straight through the interpreter, with subshapes among
// them: every path stays finite and every drawing ends.
TEST_F(ShxFontTest, RandomDefinitionsDrawFinitePaths)
{
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 120; ++round) {
        QList<ShxDef> defs;
        for (uint16_t code : {uint16_t('a'), uint16_t('b'), uint16_t('c'), uint16_t('X')}) {
            QByteArray bytes;
            // Between 0 and 47 steps, so empty definitions occur too. A subshape step appends two
            // bytes, the others one.
            const int n = int(next() % 48);
            for (int k = 0; k < n; ++k) {
                // About one step in 48 calls one of the four glyphs, which may be the glyph itself
                // or one that calls back, so the depth limit is exercised as well.
                const uint32_t r = next();
                // Mostly commands with parameters, now and then a subshape.
                if (r % 48 == 0)
                    bytes.append(char(7)).append("abcX"[next() % 4]);
                else
                    bytes.append(char(r & 0xff));
            }
            defs.append({code, bytes});
        }
        ShxFont f = fontOf(defs);
        // Odd rounds are sheared, so random shapes pass through both the upright and the italic
        // path.
        f.setItalic(round % 2 == 1);
        f.setLetterSpacing(0.5f);
        PathPtr p(f.textToPath("abcXcba"));
        EXPECT_TRUE(allFinite(*p)) << round;
        EXPECT_TRUE(std::isfinite(f.textWidth("abcX"))) << round;
    }
}
