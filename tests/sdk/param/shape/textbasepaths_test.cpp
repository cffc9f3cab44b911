/*
 * Checks how a text block made of lines, and lines made of characters, keep their bounding ranges
 * and outlines. Ranges can be united from those stored in the characters or measured afresh from
 * the points of their paths, and transforming the block renews the ranges of its lines too. A
 * width and height of -1 mark a range with nothing in it.
 */
#include "param/shape/textbasepaths.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void expectRect(const Rect2d &r, double x, double y, double w, double h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// Two opposite corners are enough for the bounds. The range itself is not set, so a test must have
// it measured from the path.
CharBasePath square(double x, double y, double w, double h, char16_t code = u'a')
{
    CharBasePath c(code);
    c.paths.paths.push_back({{{x, y}, {x + w, y + h}}, 1});
    return c;
}

// Width and height are equal so that the same lines serve both the widest and the tallest search.
LineBasePaths lineOfWidth(double w)
{
    LineBasePaths l;
    l.range.width = w;
    l.range.height = w;
    return l;
}

} // namespace

TEST(CharBasePath, RangesTranslateAndTransform)
{
    CharBasePath fresh;
    expectRect(fresh.updateRangeFromCharRange(), 0, 0, -1, -1);
    expectRect(fresh.updateRangeFromCharPath(), 0, 0, -1, -1);
    expectRect(fresh.translate(5, 5), 5, 5, -1, -1);
    EXPECT_EQ(fresh.matrix[4], 5);
    EXPECT_EQ(fresh.matrix[5], 5);

    CharBasePath noExtent(u'x');
    noExtent.paths.paths.push_back({{{1, 1}, {2, 2}}, 16});
    expectRect(noExtent.updateRangeFromCharPath(), 0, 0, -1, -1);
    // The points move although this kind gives the range no extent.
    expectRect(noExtent.transform(Matrix2d::makeTranslate(1, 0)), 0, 0, -1, -1);
    EXPECT_EQ(noExtent.paths.paths[0].points[0], (Point2d{2, 1}));

    CharBasePath c = square(1, 1, 1, 2);
    c.transform(Matrix2d::makeScale(2, 2, 0, 0));
    // Transforms accumulate: the second doubling takes x from 2 to 4, and the matrix holds the
    // product, 4.
    expectRect(c.transform(Matrix2d::makeScale(2, 2, 0, 0)), 4, 4, 4, 8);
    EXPECT_EQ(c.matrix[0], 4);
    EXPECT_EQ(c.matrix[3], 4);
}

TEST(LineBasePaths, UnitesCharacterRanges)
{
    LineBasePaths line;
    expectRect(line.updateRangeFromCharRange(), 0, 0, -1, -1);
    CharBasePath a, b;
    a.range = {0, 0, 1, 1};
    b.range = {2, 0, 1, 2};
    line.chars = {a, b};
    expectRect(line.updateRangeFromCharRange(), 0, 0, 3, 2);
    line.chars = {square(0, 0, 1, 1), square(4, 0, 1, 3)};
    expectRect(line.updateRangeFromCharPath(), 0, 0, 5, 3);
    expectRect(line.translate(1, 1), 1, 1, 5, 3);
}

TEST(ContentBasePaths, MergeCountsAndLines)
{
    ContentBasePaths block;
    for (int l = 0; l < 2; ++l) {
        LineBasePaths line;
        for (int c = 0; c < 2; ++c)
            line.chars.push_back(square(l * 10 + c, 0, 1, 1, char16_t(u'a' + l * 2 + c)));
        block.lines.push_back(line);
    }
    const Paths2d merged = block.merge();
    ASSERT_EQ(merged.paths.size(), 4u);
    EXPECT_EQ(merged.kind, 0);
    EXPECT_EQ(merged.paths[1].points[0].x, 1);
    EXPECT_EQ(merged.paths[2].points[0].x, 10);
    EXPECT_EQ(block.lines[1].chars[0].paths.paths.size(), 1u); // the characters keep theirs
    EXPECT_EQ(block.lines[0].merge().paths.size(), 2u);
    // The squares span x 0..12 and move to y 1..2.
    expectRect(block.transform(Matrix2d::makeTranslate(0, 1)), 0, 1, 12, 1);
    expectRect(block.lines[1].range, 10, 1, 2, 1);

    ContentBasePaths counts;
    counts.lines.resize(3);
    counts.lines[0].chars.resize(2);
    counts.lines[2].chars.resize(3);
    EXPECT_EQ(counts.totalCharCount(), 5u);

    ContentBasePaths widths;
    widths.lines = {lineOfWidth(3), lineOfWidth(5), lineOfWidth(5)};
    EXPECT_EQ(&widths.widestLine(), &widths.lines[1]);
    EXPECT_EQ(&widths.tallestLine(), &widths.lines[1]);
    widths.lines = {lineOfWidth(-1), lineOfWidth(-1)};
    EXPECT_EQ(&widths.widestLine(), &widths.lines[0]);
    EXPECT_THROW(ContentBasePaths().widestLine(), std::out_of_range);
    EXPECT_THROW(ContentBasePaths().tallestLine(), std::out_of_range);
}
