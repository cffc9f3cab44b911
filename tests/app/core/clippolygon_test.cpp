/*
 * Pins down how a polygon is cut at a vertical or horizontal line and which part comes back. The
 * last argument picks the side: true keeps coordinates at or below the limit, false only those
 * strictly above it. Whole lists are compared, so the order of the points counts as much as their
 * positions.
 */
#include "app/core/clippolygon.h"

#include <gtest/gtest.h>

namespace {

const QList<Point2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

TEST(ClipPolygonAtX, SquareAtFiveKeepsEitherHalf)
{
    const QList<Point2> right{{5, 0}, {10, 0}, {10, 10}, {5, 10}};
    EXPECT_EQ(clipPolygonAtX(square, 5, false), right);
    const QList<Point2> left{{0, 0}, {5, 0}, {5, 10}, {0, 10}};
    EXPECT_EQ(clipPolygonAtX(square, 5, true), left);
}

TEST(ClipPolygonAtX, WhollyOnOneSide)
{
    EXPECT_EQ(clipPolygonAtX(square, -1, false), square);
    EXPECT_TRUE(clipPolygonAtX(square, -1, true).isEmpty());
    EXPECT_EQ(clipPolygonAtX(square, 10, true), square); // x <= 10 everywhere
    // Two corners lie at x = 10, but this side is strict, so they must not survive as a leftover
    // edge.
    EXPECT_TRUE(clipPolygonAtX(square, 10, false).isEmpty());
    EXPECT_TRUE(clipPolygonAtX({}, 5, false).isEmpty());
}

TEST(ClipPolygonAtX, PointOnTheLineIsKeptOnlyByTheAtMostSide)
{
    const QList<Point2> onLine{{5, 3}};
    EXPECT_EQ(clipPolygonAtX(onLine, 5, true), onLine);
    EXPECT_TRUE(clipPolygonAtX(onLine, 5, false).isEmpty());

    // A slanted edge crosses at the interpolated height.
    const QList<Point2> tri{{0, 0}, {10, 10}, {0, 10}};
    const QList<Point2> want{{5, 5}, {10, 10}, {5, 10}};
    EXPECT_EQ(clipPolygonAtX(tri, 5, false), want);
}

TEST(ClipPolygonAtY, SquareAtFiveKeepsEitherHalf)
{
    // The walk starts at corner (0, 0), which is dropped here, so the first point out is the
    // crossing (10, 5) on the second edge. The closing edge from (0, 10) back to (0, 0) adds (0,
    // 5) last.
    const QList<Point2> above{{10, 5}, {10, 10}, {0, 10}, {0, 5}};
    EXPECT_EQ(clipPolygonAtY(square, 5, false), above);
    const QList<Point2> below{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    EXPECT_EQ(clipPolygonAtY(square, 5, true), below);
}

TEST(ClipPolygonAtY, SidesAndPointsOnTheLine)
{
    EXPECT_EQ(clipPolygonAtY(square, -1, false), square);
    EXPECT_TRUE(clipPolygonAtY(square, -1, true).isEmpty());
    EXPECT_EQ(clipPolygonAtY(square, 10, true), square);
    EXPECT_TRUE(clipPolygonAtY(square, 10, false).isEmpty());
    EXPECT_TRUE(clipPolygonAtY({}, 5, true).isEmpty());

    const QList<Point2> onLine{{3, 5}};
    EXPECT_EQ(clipPolygonAtY(onLine, 5, true), onLine);
    EXPECT_TRUE(clipPolygonAtY(onLine, 5, false).isEmpty());

    // A slanted edge crosses at the interpolated x, exactly on the line.
    const QList<Point2> tri{{0, 0}, {10, 10}, {10, 0}};
    const QList<Point2> want{{5, 5}, {10, 10}, {10, 5}};
    EXPECT_EQ(clipPolygonAtY(tri, 5, false), want);
}
