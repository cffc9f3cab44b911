/*
 * Checks how a text shape converts between character indices and caret positions, in both
 * directions. Most tests build a text, set its layout fields, run toPath and then query the
 * finished layout. Expected places are worked out from lineOrigin and charAdvance, or by a round
 * trip in which the point from caretPoint must lead charIndexAt back to the same index. Text on a
 * path is checked through its caretSegments instead.
 */
#include "model/shapes/textshape.h"

#include "model/shapes/textmetrics.h"
#include "texttestsupport.h"

#include <cmath>

namespace {

class TextCaretTest : public TextFixture
{
protected:
    // Line height in mm of a laid-out text.
    static float lineHeightMm(TextShape &t)
    {
        // The spacing is measured at designSize, so height / designSize turns it into mm, and
        // fitScale adds the shrinking of a uniform width limit. At height 10 and design size 100 a
        // spacing of 120 gives 12 mm while fitScale is 1.
        TextMetricsF m(t.font);
        return float(m.lineSpacing()) * t.height / t.designSize * t.fitScale();
    }
};

} // namespace

TEST_F(TextCaretTest, CaretPointStandsMidLineBeforeTheCharacter)
{
    // Line feeds take an index too: AB is 0 and 1, the feeds are 2 and 3, CDE is 4 to 6 and the
    // end is 7. Index 2 therefore still stands on the first line, and 3 on the empty one.
    auto t = make(QStringLiteral("AB\n\nCDE"));
    t->toPath();
    const float lh = lineHeightMm(*t);
    float squeeze = 1.0f;
    const Point2 line0 = t->lineOrigin(QStringLiteral("AB"), 0, -1, squeeze);
    const Point2 line2 = t->lineOrigin(QStringLiteral("CDE"), 2, -1, squeeze);
    struct Case
    {
        int index;
        Point2 origin;
        int chars;       // characters before the caret on its line
        QString line;
    };
    const Case cases[] = {
        {0, line0, 0, QStringLiteral("AB")},
        {2, line0, 2, QStringLiteral("AB")},
        {-3, line0, 0, QStringLiteral("AB")},  // below the text: its start
        {4, line2, 0, QStringLiteral("CDE")},  // after two line feeds
        {6, line2, 2, QStringLiteral("CDE")},
        {99, line2, 3, QStringLiteral("CDE")}, // beyond: end of the last line
    };
    for (const Case &c : cases) {
        const Point2 p = t->caretPoint(c.index, false);
        float advance = 0.0f;
        for (int i = 0; i < c.chars; ++i)
            advance += t->charAdvance(c.line, i);
        EXPECT_NEAR(p.x, c.origin.x + advance, 0.02f) << c.index;
        // y grows upwards and the line origin lies at the bottom of the line, so the middle is
        // half a line height above it.
        EXPECT_NEAR(p.y, c.origin.y + lh / 2.0f, 1e-4) << c.index;
    }
    // The empty middle line has its caret at its own origin.
    const Point2 empty = t->caretPoint(3, false);
    EXPECT_NEAR(empty.y, t->lineOrigin(QString(), 1, -1, squeeze).y + lh / 2.0f, 1e-4);
    // World points follow the text's transform.
    t->translate(Point2(5, 7));
    const Point2 w = t->caretPoint(2, true);
    const Point2 own = t->caretPoint(2, false);
    EXPECT_NEAR(w.x, own.x + 5.0f, 1e-4);
    EXPECT_NEAR(w.y, own.y + 7.0f, 1e-4);
}

TEST_F(TextCaretTest, CharIndexAtFindsTheNearestCaretOfTheLineUnderThePoint)
{
    // HELLO is 0 to 4, the feed 5, WORLD! 6 to 11 and the end 12. Right of the first line thus
    // means 5, before the feed, and not 6.
    auto t = make(QStringLiteral("HELLO\nWORLD!"));
    t->toPath();
    const Point2 mid0 = t->caretPoint(0, true);
    const Point2 mid1 = t->caretPoint(6, true);
    struct Case
    {
        Point2 at;
        int index;
    };
    // Beside a line the nearer end of that line is taken. Above or below the text the answer is 0,
    // not an index on the closest line.
    const Case cases[] = {
        {{mid0.x - 20.0f, mid0.y}, 0},         // left of the first character
        {{mid0.x + 200.0f, mid0.y}, 5},        // right of the last
        {{mid1.x - 1.0f, mid1.y}, 6},          // second line's start
        {{mid1.x + 200.0f, mid1.y + 1.0f}, 12},
        {{mid0.x, mid0.y + 50.0f}, 0},         // above every line
        {{mid1.x + 10.0f, mid1.y - 50.0f}, 0}, // below every line
    };
    for (const Case &c : cases)
        EXPECT_EQ(t->charIndexAt(c.at), c.index) << c.at.x << "," << c.at.y;

    // Every caret point, also under a rotation, leads back to its index.
    Matrix2 m;
    // Once rotated, the lines are no longer level in world space, so charIndexAt has to undo the
    // transform before it can tell lines apart by height. The loop includes the end index.
    m.setRotation(0.3f);
    m.setTranslation(Point2(40, -12));
    t->setTransform(m);
    for (int i = 0; i <= int(t->text.size()); ++i)
        EXPECT_EQ(t->charIndexAt(t->caretPoint(i, true)), i);
}

TEST_F(TextCaretTest, RightToLeftIndicesCountFromTheOtherEnd)
{
    // ABC is 0 to 2, the feed 3 and DEFG 4 to 7. Reading starts at the right, so a point far right
    // gives the first index of its line.
    auto t = make(QStringLiteral("ABC\nDEFG"));
    t->rtl = 1;
    t->toPath();
    const Point2 line0 = t->caretPoint(0, true);
    const Point2 line1 = t->caretPoint(4, true);
    EXPECT_EQ(t->charIndexAt(Point2(line0.x + 200.0f, line0.y)), 0);
    EXPECT_EQ(t->charIndexAt(Point2(line1.x + 200.0f, line1.y)), 4);
    // The far left is the last character: the index stops before it.
    EXPECT_EQ(t->charIndexAt(Point2(line0.x - 20.0f, line0.y)), 2);
    EXPECT_EQ(t->charIndexAt(Point2(line1.x - 20.0f, line1.y)), 7);
}

TEST_F(TextCaretTest, AdjacentLineKeepsTheColumnAndEndsAtZeroOutsideTheText)
{
    // Equal glyphs make column and horizontal position agree, so results can be counted. The lines
    // start at 0, 5 and 10, and index 2 moved down one line is 5 + 2 = 7.
    auto t = make(QStringLiteral("HHHH\nHHHH\nHH"));
    t->toPath();
    EXPECT_EQ(t->charIndexOnAdjacentLine(2, 1), 7);
    EXPECT_EQ(t->charIndexOnAdjacentLine(7, -1), 2);
    // Index 8 is column 3, but the last line has two characters, so the result stops at 10 + 2 =
    // 12.
    EXPECT_EQ(t->charIndexOnAdjacentLine(8, 1), 12); // past the short line's end
    EXPECT_EQ(t->charIndexOnAdjacentLine(1, 2), 11);
    EXPECT_EQ(t->charIndexOnAdjacentLine(11, 1), 0); // no line below the last
    EXPECT_EQ(t->charIndexOnAdjacentLine(1, -1), 0); // none above the first
}

TEST_F(TextCaretTest, UniformWidthLimitScalesCaretsWithTheGlyphs)
{
    auto free = make(QStringLiteral("HELLO WORLD"));
    free->toPath();
    auto limited = make(QStringLiteral("HELLO WORLD"));
    limited->maxWidth = 30.0f;
    limited->squeezeText = 0;
    limited->toPath();
    const float scale = limited->fitScale();
    // The limit must clearly take effect, or the scaled and the free span would hardly differ and
    // the comparison below would prove nothing.
    ASSERT_LT(scale, 0.9f);
    const float freeSpan = free->caretPoint(11, false).x - free->caretPoint(0, false).x;
    const float span = limited->caretPoint(11, false).x - limited->caretPoint(0, false).x;
    EXPECT_NEAR(span, freeSpan * scale, 1e-3);
    // The limit of 30 is met by the ink, while carets stand on advances that include side
    // bearings, hence 1 mm of slack.
    EXPECT_LE(span, 31.0f);
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(limited->charIndexAt(limited->caretPoint(i, true)), i);

    // Squeezed lines: the caret follows the horizontal squeeze.
    auto squeezed = make(QStringLiteral("HELLO WORLD"));
    squeezed->maxWidth = 30.0f;
    squeezed->toPath();
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(squeezed->charIndexAt(squeezed->caretPoint(i, true)), i);
    EXPECT_LE(squeezed->caretPoint(11, false).x - squeezed->caretPoint(0, false).x, 31.0f);
}

TEST_F(TextCaretTest, BentTextCaretsMapOntoTheArcAndBack)
{
    // The two signs bend the line to opposite sides.
    for (const float bendY : {10.0f, -10.0f}) {
        auto t = make(QStringLiteral("HELLO"));
        t->bend = 1;
        t->bendDistort = 1;
        t->bendPoint = Point2(50, bendY);
        t->toPath();
        ASSERT_TRUE(t->bendValid);
        const Point2 centre(0, t->bendRadius());
        float squeeze = 1.0f;
        const float lineY = t->lineOrigin(QStringLiteral("HELLO"), 0, -1, squeeze).y;
        for (int i = 0; i <= 5; ++i) {
            Point2 onArc;
            // caretPoint answers for the flat layout, so the point is carried onto the arc here.
            // Its radius is the distance from the line origin to the centre, and charIndexAt must
            // undo the same mapping.
            mapPointToBend(t->caretPoint(i, false), centre, centre.y - lineY, onArc);
            EXPECT_EQ(t->charIndexAt(onArc), i) << bendY << " " << i;
        }
    }
}

TEST_F(TextCaretTest, PathTextIndicesFromTheNearestCaretSegment)
{
    // The text holds a bare pointer to the guide. Declaring the guide first makes it outlive the
    // text.
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("HHH"));
    t->alignV = 2;
    t->path = guide.get();
    t->toPath();
    ASSERT_EQ(t->caretSegments.size(), 3);
    const float x1 = t->caretSegments[1].a.x;
    struct Case
    {
        Point2 at;
        int index;
    };
    // Before or after a character is told along the path, at any height.
    const Case cases[] = {
        {{x1 - 0.5f, 8.0f}, 1}, {{x1 + 0.5f, 8.0f}, 2}, {{x1 - 0.5f, -3.0f}, 1},
        {{x1 + 0.5f, 1.0f}, 2}, {{-50.0f, 5.0f}, 0},    {{500.0f, 5.0f}, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t->charIndexAt(c.at), c.index) << c.at.x << "," << c.at.y;

    t->rtl = 1;
    // Assigning rtl does not mark the outline as outdated, so the flag is set by hand to make
    // toPath lay out again.
    t->flags.setCache(ShapeFlags::PathStale);
    t->toPath();
    EXPECT_EQ(t->charIndexAt(Point2(500.0f, 5.0f)), 0);
    EXPECT_EQ(t->charIndexAt(Point2(x1 + 0.5f, 5.0f)), 1);
    EXPECT_EQ(t->charIndexAt(Point2(-50.0f, 5.0f)), 2); // stops before the last

    // Mirrored devices put the glyphs across the path; the order stays.
    setTextMirrorReader(&mirrorXOnly);
    t->rtl = 0;
    t->flags.setCache(ShapeFlags::PathStale);
    t->toPath();
    EXPECT_EQ(t->charIndexAt(Point2(x1 - 0.5f, -8.0f)), 1);
    EXPECT_EQ(t->charIndexAt(Point2(x1 + 0.5f, -8.0f)), 2);
}

TEST_F(TextCaretTest, CaretSegmentIsClampedToTheText)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("HHH"));
    t->path = guide.get();
    // Not laid out yet: no segments.
    TextShape::CaretSegment none = t->caretSegment(1);
    EXPECT_EQ(none.a, Point2(0, 0));
    EXPECT_EQ(none.b, Point2(0, 0));
    EXPECT_EQ(t->charIndexAt(Point2(5, 5)), 0);
    t->toPath();
    ASSERT_EQ(t->caretSegments.size(), 3);
    EXPECT_EQ(t->caretSegment(-4).a, t->caretSegments[0].a);
    EXPECT_EQ(t->caretSegment(1).a, t->caretSegments[1].a);
    // Three characters have segments 0 to 2, so index 3, the end of the text, falls back to the
    // last one.
    EXPECT_EQ(t->caretSegment(3).a, t->caretSegments[2].a);

    auto empty = make(QString());
    empty->alignH = 1;
    empty->path = guide.get();
    empty->toPath();
    // Empty text still gets one segment, so its caret has a place: centred on a guide 100 long, at
    // 50.
    ASSERT_EQ(empty->caretSegments.size(), 1);
    EXPECT_NEAR(empty->caretSegment(0).a.x, 50.0f, 1e-3);
}

TEST_F(TextCaretTest, CharAdvanceIncludesLetterSpacing)
{
    auto t = make(QStringLiteral("HI"));
    const float plain = t->charAdvance(t->text, 0);
    EXPECT_GT(plain, 5.0f);
    t->letterSpacing = 10.0f; // a tenth of the design size: 1 mm at 10 mm
    EXPECT_NEAR(t->charAdvance(t->text, 0) - plain, 1.0f, 1e-4);
    // Index 2 is one past the last character of HI. Outside the text the advance is 0, without the
    // letter spacing.
    EXPECT_EQ(t->charAdvance(t->text, 2), 0.0f);
    EXPECT_EQ(t->charAdvance(t->text, -1), 0.0f);
}
