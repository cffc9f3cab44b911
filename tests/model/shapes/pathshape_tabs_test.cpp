/*
 * Leaves gaps for tabs in a square's outline, dashes paths with a perforation pattern, and checks
 * what remains to be cut. Tabs are set first with setTabs(); tabIntervals() then gives the
 * distances between them, and the split and gap calls turn these into pieces or one joined path.
 * To compare results whatever their order or number of prims, cutSpans() maps them to distances
 * along an outline 40 long. The paths these calls return belong to the caller, which is why the
 * tests delete them.
 */
#include "model/shapes/pathshape.h"
#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using PathTabs = ShapeTest;
using Span = std::pair<float, float>;

namespace {

// Distance along the side-10 square's outline (counter-clockwise from the
// origin); atEnd puts the origin at 40.
float outlinePos(const Point2 &p, bool atEnd)
{
    // Corners lie on two sides, but both formulas agree there: (10, 0) is 10 and (10, 10) is 20
    // either way. Only the origin has two positions, 0 as a start and 40 as an end. The
    // comparisons are exact, so points must lie precisely on the outline.
    if (p.y == 0.0f && !(atEnd && p.x == 0.0f))
        return p.x;
    if (p.x == 10.0f)
        return 10.0f + p.y;
    if (p.y == 10.0f)
        return 20.0f + (10.0f - p.x);
    return 30.0f + (10.0f - p.y);
}

// The stretches of the square's outline that the path cuts, touching ones merged.
QList<Span> cutSpans(const PathShape &path, bool square = true)
{
    QList<Span> spans;
    for (const Prim &q : path.prims.data()) {
        // A prim's start is read with the origin at 0 and its end with the origin at 40, so the
        // side that closes the square becomes 30 to 40 and not 30 to 0.
        const Point2 a = path.vertexPoint(q.start), b = path.vertexPoint(q.end);
        spans.append(square ? Span(outlinePos(a, false), outlinePos(b, true)) : Span(a.x, b.x));
    }
    // Merging looks only at the last span, so touching spans must be neighbours. After sorting,
    // 5.5 to 10, 10 to 20, 20 to 30 and 30 to 40 join into 5.5 to 40.
    std::sort(spans.begin(), spans.end());
    QList<Span> merged;
    for (const Span &s : spans) {
        if (!merged.isEmpty() && std::fabs(merged.last().second - s.first) < 1e-4f)
            merged.last().second = s.second;
        else
            merged.append(s);
    }
    return merged;
}

void expectSpans(const QList<Span> &got, const QList<Span> &want)
{
    // Stops a size mismatch from reading past the end. A failed ASSERT leaves this helper only, so
    // the calling test goes on and still deletes its path.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-4) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << i;
    }
}

// Adds up straight distances between prim ends, which is the true length only for paths made of
// lines, as they are here.
float lengthOf(const PathShape &p)
{
    float total = 0.0f;
    for (const Prim &q : p.prims.data())
        total += (p.vertexPoint(q.end) - p.vertexPoint(q.start)).length();
    return total;
}

} // namespace

TEST_F(PathTabs, IntervalsAndGaps)
{
    // The intervals are the stretches between tabs of width 1; together with the tab widths they
    // make up the 40 of the outline, as in 4.5 + 1 + 34.5. A negative one means that a tab reaches
    // back over the path's start or the tab before it: tabs at 5 and 5.6 overlap by 0.4, and 4.5 -
    // 0.4 + 33.9 + 2 = 40.
    struct Case
    {
        const char *name;
        QList<Point2> tabs;
        QList<float> intervals;
        QList<Span> cuts;
    } cases[] = {
        {"mid side", {{5, 0}}, {4.5f, 34.5f}, {{0, 4.5f}, {5.5f, 40}}},
        {"start vertex", {{0, 0}}, {-0.5f, 39.5f}, {{0.5f, 39.5f}}},
        {"overlapping", {{5, 0}, {5.6f, 0}}, {4.5f, -0.4f, 33.9f}, {{0, 4.5f}, {6.1f, 40}}},
        {"two sides", {{10, 5}, {0, 5}}, {14.5f, 19.0f, 4.5f}, {{0, 14.5f}, {15.5f, 34.5f}, {35.5f, 40}}},
        {"just off the path", {{5, 0.4f}}, {4.5f, 34.5f}, {{0, 4.5f}, {5.5f, 40}}},
    };
    for (const Case &c : cases) {
        PathPtr sq = squarePath(0, 0, 10);
        sq->setTabs(c.tabs, true);
        const QList<float> got = sq->tabIntervals(1.0f);
        ASSERT_EQ(got.size(), c.intervals.size()) << c.name;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.intervals[i], 1e-4) << c.name << " " << i;
        PathShape *out = sq->withTabGaps(1.0f, 0.0f, 0.05f);
        expectSpans(cutSpans(*out), c.cuts);
        delete out;
    }
}

TEST_F(PathTabs, FarTabsAreIgnoredAndLeaveAnEmptyResult)
{
    PathPtr sq = squarePath(0, 0, 10);
    sq->setTabs({Point2(5, 3)}, true);
    // This tab is 3 away from the nearest side, while one 0.4 away is still accepted elsewhere, so
    // the whole outline stays one interval.
    EXPECT_EQ(sq->tabIntervals(1.0f), QList<float>{40.0f});
    QList<PathShape *> pieces;
    sq->splitAtTabs(pieces, 1.0f, 0.0f, 0.05f);
    EXPECT_TRUE(pieces.isEmpty());
    // With no usable tab the result is an empty path, not null and not a copy of the outline. A
    // caller has to handle that case and still delete the path.
    PathShape *out = sq->withTabGaps(1.0f, 0.0f, 0.05f);
    EXPECT_TRUE(out->prims.isEmpty());
    EXPECT_TRUE(out->verts.isEmpty());
    delete out;
}

TEST_F(PathTabs, PulsedTabAlternatesGapsAndMarks)
{
    PathPtr sq = squarePath(0, 0, 10);
    sq->setTabs({Point2(5, 0)}, true);
    QList<PathShape *> pieces;
    sq->splitAtTabs(pieces, 1.0f, 50.0f, 0.05f);
    // One cut before the tab, 40 pieces within it and one cut after it. The tab is 1 wide and its
    // pieces are 0.025 long: 1 / 0.025 = 40. The assert also guards the indexing below.
    ASSERT_EQ(pieces.size(), 42);
    EXPECT_FALSE(pieces.first()->pathFlags & PathShape::TabPieceFlag);
    EXPECT_FALSE(pieces.last()->pathFlags & PathShape::TabPieceFlag);
    EXPECT_NEAR(lengthOf(*pieces.first()), 4.5f, 1e-4);
    EXPECT_NEAR(lengthOf(*pieces.last()), 34.5f, 1e-4);
    for (int i = 1; i <= 40; ++i) {
        const PathShape *p = pieces[i];
        EXPECT_TRUE(p->pathFlags & PathShape::TabPieceFlag) << i;
        if (i % 2 == 1) {
            // Gaps stay in the list as flagged paths without prims, so the position in the list
            // still tells gap from mark.
            EXPECT_TRUE(p->prims.isEmpty()) << i; // gap
        } else {
            ASSERT_EQ(p->prims.size(), 1) << i;
            EXPECT_NEAR(lengthOf(*p), 0.025f, 1e-4) << i;
            // Piece i starts i - 1 steps into the tab, which begins at 4.5: the first mark, i = 2,
            // starts at 4.525 and the last, i = 40, at 5.475.
            EXPECT_NEAR(p->vertexPoint(0).x, 4.5f + 0.025f * float(i - 1), 1e-4) << i;
        }
    }
    qDeleteAll(pieces);
}

TEST_F(PathTabs, NewVerticesCarryThePowerScale)
{
    PathPtr sq = squarePath(0, 0, 10);
    // These prims are lines, so the control fields shape no curve and can carry other values. The
    // vertices created at the tab's ends, x = 4.5 and 5.5, must take those values over, while flag
    // must come out as 0.
    for (Vert &v : sq->verts) {
        v.c0x = v.c1x = 0.7f;
        v.c0y = v.c1y = 0.0f;
        v.flag = 1;
    }
    sq->setTabs({Point2(5, 0)}, true);
    sq->pathFlags = PathShape::InnerFlag | PathShape::TabPieceFlag;
    PathShape *out = sq->withTabGaps(1.0f, 0.0f, 0.05f);
    ASSERT_FALSE(out->verts.isEmpty());
    for (const Vert &v : out->verts.data()) {
        EXPECT_EQ(v.c0x, 0.7f);
        EXPECT_EQ(v.c1x, 0.7f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1y, 0.0f);
        EXPECT_EQ(v.flag, 0u);
    }
    // Of the two bits set on the source, only TabPieceFlag is dropped.
    EXPECT_EQ(out->pathFlags, PathShape::InnerFlag);
    EXPECT_EQ(out->primaryTabs, sq->primaryTabs);
    // Joined pieces share their meeting vertex.
    for (int i = 1; i < out->prims.size(); ++i) {
        // A change of index between neighbouring prims is allowed only at a real gap, where the
        // points differ. The same point stored twice would fail here.
        if (out->prims[i - 1].end != out->prims[i].start) {
            EXPECT_NE(out->vertexPoint(out->prims[i - 1].end),
                      out->vertexPoint(out->prims[i].start));
        }
    }
    delete out;
}

TEST_F(PathTabs, PerforationPatterns)
{
    // The first cut is first long when that is set, so 3 gives 0 to 3 before the 2 on, 1 off
    // pattern goes on. The end of the line cuts the last dash short, as in 9 to 10. A dash of 5 on
    // a line of 4 starts with the gap instead and leaves 1 to 4.
    struct Case
    {
        float length, dash, gap, first;
        QList<Span> cuts;
    } cases[] = {
        {10, 2, 1, 0, {{0, 2}, {3, 5}, {6, 8}, {9, 10}}},
        {4, 5, 1, 0, {{1, 4}}},
        {10, 2, 1, 3, {{0, 3}, {4, 6}, {7, 9}}},
    };
    for (const Case &c : cases) {
        // The vertex at 0.3 of the length checks that the pattern runs on across prims: for length
        // 4 it sits at 1.2, inside the cut from 1 to 4, and cutSpans() joins the two parts again.
        PathPtr line = polyPath({{0, 0}, {c.length * 0.3f, 0}, {c.length, 0}}, false);
        PathShape *out = line->perforate(c.dash, c.gap, c.first);
        expectSpans(cutSpans(*out, false), c.cuts);
        delete out;
    }
    // An empty pattern must not toggle on the spot for ever.
    PathPtr line = polyPath({{0, 0}, {10, 0}}, false);
    delete line->perforate(0.0f, 0.0f, 0.0f);
}

TEST_F(PathTabs, PerforationSkipsTabPieces)
{
    PathPtr sq = squarePath(0, 0, 10);
    sq->setTabs({Point2(5, 0)}, true);
    // Cut pieces of 4.5 and 34.5 dashed 2 on, 1 off: 3.5 + 23.5; the pulsed
    // tab keeps its 20 marks of 0.025.
    PathShape *out = sq->withTabGapsAndPerforation(1.0f, 0.5f, 0.05f, 2.0f, 1.0f, 0.0f);
    // The pattern starts anew on each cut piece: 4.5 gives 2 + 1.5, and 34.5 gives eleven dashes
    // of 2 and one of 1.5.
    EXPECT_NEAR(lengthOf(*out), 27.5f, 1e-3);
    delete out;
}

TEST_F(PathTabs, IsLongerThan)
{
    PathPtr sq = squarePath(0, 0, 10);
    EXPECT_TRUE(sq->isLongerThan(39.9f));
    // The limit is inclusive: a path exactly as long as asked counts as longer.
    EXPECT_TRUE(sq->isLongerThan(40.0f));
    EXPECT_FALSE(sq->isLongerThan(40.1f));
    // Lengths are measured after the transform, so the 40 of the outline becomes 80.
    sq->transform = Matrix2::fromScale(2.0f);
    EXPECT_TRUE(sq->isLongerThan(80.0f));
    PathShape empty;
    // An empty path is not longer even than 0, although the limit is otherwise inclusive.
    EXPECT_FALSE(empty.isLongerThan(0.0f));
}
