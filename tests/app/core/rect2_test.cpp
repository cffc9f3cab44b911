/*
 * Checks Rect2 as an origin with a width and height in a Y-up system: building from corners,
 * growing, hit testing and reading points back. Edges count as inside, and an optional last
 * argument widens the containment and overlap tests.
 */
#include "app/core/rect2.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <cstring>

TEST(Rect2, BuiltFromPointsInAnyOrder)
{
    const Rect2 r(Point2(5, 1), Point2(2, 4));
    EXPECT_EQ(r, Rect2(2, 1, 3, 3));
    Rect2 s;
    s.setFromCorners(2, 4, 5, 1);
    EXPECT_EQ(s, r);
    EXPECT_EQ(Rect2(Point2(7, 8)), Rect2(7, 8, 0, 0));
}

TEST(Rect2, IncludeAndUnite)
{
    Rect2 r(0.1f, 0.2f, 0.7f, 0.3f);
    const Rect2 before = r;
    r.include(Point2(0.5f, 0.3f)); // inside
    r.include(Point2(0.8f, 0.5f)); // on the top-right corner
    // Points inside or on a corner must leave every byte alone, so the size may not be recomputed
    // and rounded.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);

    Rect2 acc(Point2(1, 1));
    acc.include(Point2(-1, 3));
    acc.include(Point2(4, -2));
    // The box now spans x from -1 to 4 and y from -2 to 3, hence 5 by 5.
    EXPECT_EQ(acc, Rect2(-1, -2, 5, 5));

    Rect2 u(0, 0, 1, 1);
    u.unite(Rect2(2, -1, 1, 1));
    EXPECT_EQ(u, Rect2(0, -1, 3, 2));

    Rect2 g(0, 0, 2, 2);
    g.grow(1);
    EXPECT_EQ(g, Rect2(-1, -1, 4, 4));
}

TEST(Rect2, ContainmentAndOverlapCountEdges)
{
    const Rect2 r(0, 0, 10, 5);
    EXPECT_TRUE(r.contains(Point2(10, 2))); // right edge
    EXPECT_FALSE(r.contains(Point2(10.5f, 2)));
    EXPECT_TRUE(r.contains(Point2(10.5f, 2), 1));
    EXPECT_TRUE(r.contains(Rect2(0, 0, 10, 5)));
    EXPECT_FALSE(r.contains(Rect2(5, 4, 1, 2)));
    // This rectangle reaches y = 6, one above the top edge at 5, which a margin of 1 just covers.
    EXPECT_TRUE(r.contains(Rect2(5, 4, 1, 2), 1));

    EXPECT_TRUE(r.intersects(Rect2(10, 0, 3, 3))); // shares an edge
    EXPECT_FALSE(r.intersects(Rect2(11, 0, 3, 3)));
    EXPECT_TRUE(r.intersects(Rect2(11, 0, 3, 3), 1));
    EXPECT_FALSE(r.intersects(Rect2(0, -4, 3, 3)));
    // The other rectangle ends at y = -1, so the gap of 1 equals the margin and still counts.
    EXPECT_TRUE(r.intersects(Rect2(0, -4, 3, 3), 1));
}

TEST(Rect2, ClampAnchorsAndCorners)
{
    const Rect2 r(1, 2, 4, 6);
    EXPECT_EQ(r.clamp(Point2(-3, 20)), Point2(1, 8));
    EXPECT_EQ(r.clamp(Point2(2, 3)), Point2(2, 3));

    // The first index picks left, middle or right and the second top, middle or bottom; the top is
    // 2 + 6 = 8.
    EXPECT_EQ(r.anchorPoint(0, 0), Point2(1, 8)); // top-left in Y-up
    EXPECT_EQ(r.anchorPoint(1, 1), Point2(3, 5));
    EXPECT_EQ(r.anchorPoint(2, 2), Point2(5, 2));

    Point2 c[4];
    // Corners run from the lowest x and y along the bottom edge, then up and back.
    r.corners(c);
    EXPECT_EQ(c[0], Point2(1, 2));
    EXPECT_EQ(c[1], Point2(5, 2));
    EXPECT_EQ(c[2], Point2(5, 8));
    EXPECT_EQ(c[3], Point2(1, 8));
    QPointF f[4];
    r.cornersF(f);
    EXPECT_EQ(f[2], QPointF(5, 8));
    EXPECT_EQ(f[3], QPointF(1, 8));
}
