// Flood orderings: islands, the galvo walker and its row searches.

#include "geometry/raster/rasterscanner.h"

#include "tests/geometry/raster/scannertestsupport.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

PathPtr polygon(std::initializer_list<Point2> pts)
{
    PathPtr p = polyPath(pts, true);
    for (Vert &v : p->verts)
        v.c0x = v.c1x = 1.0f;
    return p;
}

PathPtr rect(float x, float y, float w, float h)
{
    return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

using SpanKey = std::tuple<float, float, float>; // y, left, right

SpanKey key(const Span &s)
{
    return {s.y0, std::min(s.x0, s.x1), std::max(s.x0, s.x1)};
}

class SnakeTest : public ShapeTest
{
protected:
    void TearDown() override
    {
        delete scanner.output;
        scanner.output = nullptr;
        owned.clear();
        ShapeTest::TearDown();
    }
    QList<Shape *> own(std::initializer_list<PathShape *> list)
    {
        QList<Shape *> out;
        for (PathShape *p : list) {
            owned.emplace_back(p);
            out.append(p);
        }
        return out;
    }
    std::vector<Span> run(const QList<Shape *> &list, bool flood, float runUp, bool bidir = false)
    {
        scanner.scanShapes(list, 0.0f, 1.0f, 0.0f, bidir, flood, runUp);
        return scanner.output ? spans(*scanner.output) : std::vector<Span>{};
    }
    // Burn spans of the galvo walk (its joins run across rows).
    std::vector<Span> galvoSpans(const std::vector<Span> &all)
    {
        std::vector<Span> out;
        for (const Span &s : all)
            if (s.y0 == s.y1)
                out.push_back(s);
        return out;
    }

    RasterScanner scanner;
    std::vector<PathPtr> owned;
};

} // namespace

TEST_F(SnakeTest, IslandsFinishOneRegionAfterTheOther)
{
    const auto shapes = own({rect(0, 0, 4, 10).release(), rect(6, 0, 4, 10).release()});
    const auto plain = run(shapes, false, 0.5f);
    ASSERT_EQ(plain.size(), 20u);
    EXPECT_LT(plain[0].x0, 5.0f);
    EXPECT_GT(plain[1].x0, 5.0f); // a plain fill alternates every row

    const auto flood = run(shapes, true, 0.5f);
    ASSERT_EQ(flood.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(flood[i].x0 > 5.0f, i < 10) << i; // the right square holds the last span
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(flood[i].y0, 0.5f + i);

    // Closer than the run-up: both spans go into one island row.
    const auto joined = run(shapes, true, 3.0f);
    ASSERT_EQ(joined.size(), 20u);
    EXPECT_FLOAT_EQ(joined[0].y0, joined[1].y0);
}

TEST_F(SnakeTest, UShapeBarAndRightArmFirst)
{
    const auto shapes = own({polygon({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}}).release()});
    const auto s = run(shapes, true, 0.5f);
    ASSERT_EQ(s.size(), 3u + 7 + 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(s[i].x1 - s[i].x0, 10.0f);
    for (int i = 3; i < 10; ++i)
        EXPECT_FLOAT_EQ(s[i].x0, 7.0f) << i;
    for (int i = 10; i < 17; ++i)
        EXPECT_FLOAT_EQ(s[i].x0, 0.0f) << i;
}

TEST_F(SnakeTest, GalvoWalkerWritesEverySpanOnce)
{
    // A ring, and two one-row bars side by side whose second bar is left
    // only in the row just burned.
    std::vector<QList<Shape *>> cases = {
        own({rect(0, 0, 10, 10).release(), rect(3, 3, 4, 4).release()}),
        own({rect(0, 0, 4, 1).release(), rect(6, 0, 4, 1).release()}),
        own({rect(0, 0, 3, 6).release(), rect(20, 2, 3, 3).release(), rect(8, 40, 2, 1).release()}),
    };
    for (const QList<Shape *> &shapes : cases) {
        std::map<SpanKey, int> expected;
        for (const Span &s : run(shapes, false, 0.0f))
            ++expected[key(s)];
        scanner.galvo = true;
        const auto all = run(shapes, true, 0.0f);
        scanner.galvo = false;
        std::map<SpanKey, int> got;
        for (const Span &s : all) {
            if (s.y0 == s.y1) {
                ++got[key(s)];
            } else {
                EXPECT_FLOAT_EQ(std::fabs(s.y1 - s.y0), 1.0f); // joins: neighbouring rows only
                EXPECT_LT(std::fabs(s.x1 - s.x0), 10.0f);
            }
            EXPECT_FALSE(s.rowStart);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(SnakeTest, GalvoWalkEndsWhenCancelled)
{
    const auto shapes = own({rect(0, 0, 10, 10).release(), rect(3, 3, 4, 4).release()});
    ScriptedProgress progress(1);
    scanner.setProgress(&progress, 10, 90);
    scanner.galvo = true;
    const auto s = run(shapes, true, 0.0f);
    EXPECT_EQ(galvoSpans(s).size(), 1u);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values[0], 10 + 90 * 2 / 28);
}

TEST_F(SnakeTest, RowSearches)
{
    const auto shapes = own({rect(0, 0, 4, 2).release(), rect(30, 6, 4, 2).release()});
    scanner.imageOnly = true; // keep the rows: nothing is written
    scanner.scanShapes(shapes, 0.0f, 1.0f, 0.0f, false, false, 0.0f);
    scanner.imageOnly = false;
    // The rows are cleared after a scan: rebuild a small table by hand.
    scanner.rows = {{}, {{1, 1, 1}, {3, -1, 1}}, {}, {{30, 1, 1}, {34, -1, 1}}, {{0, 1, 1}, {2, -1, 1}}};
    scanner.rowCount = 5;
    EXPECT_EQ(scanner.nextNonEmptyRow(-1, 1), 1);
    EXPECT_EQ(scanner.nextNonEmptyRow(1, 1), 3);
    EXPECT_EQ(scanner.nextNonEmptyRow(1, -1), -1);
    EXPECT_EQ(scanner.nextNonEmptyRow(4, 1), -1);
    // Row 3 is two rows on but 30 mm off; row 4 is near in x.
    EXPECT_EQ(scanner.nearestSpanRow(1, 1, 1.0f, 1.0f), 4);
    EXPECT_EQ(scanner.nearestSpanRow(4, -1, 32.0f, 1.0f), 3);
    EXPECT_EQ(scanner.nearestSpanRow(0, -1, 0.0f, 1.0f), -1);
    scanner.rows.clear();
}
