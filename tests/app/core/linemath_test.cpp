#include "app/core/linemath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LineMath, DistancesToLineAndSegment)
{
    const Point2 a(0, 0);
    const Point2 b(10, 0);
    struct Case { Point2 p; float line; float segment; float t; } cases[] = {
        {{5, 3}, 3, 3, 0.5f},
        {{13, 4}, 4, 5, 1.3f},   // beyond b: distance to b
        {{-3, -4}, 4, 5, -0.3f}, // before a: distance to a
        {{0, 0}, 0, 0, 0},       // on a
        {{10, 1e-6f}, 1e-6f, 1e-6f, 1},
    };
    for (const Case &c : cases) {
        float t = -99;
        EXPECT_NEAR(distanceToLine(c.p, a, b), c.line, 1e-6) << c.p.x;
        EXPECT_NEAR(distanceToLineParam(c.p, a, b, t), c.line, 1e-6) << c.p.x;
        EXPECT_NEAR(t, c.t, 1e-6) << c.p.x;
        EXPECT_NEAR(distanceToSegment(c.p, a, b), c.segment, 1e-6) << c.p.x;
        double td = -99;
        const QPointF pd(c.p.x, c.p.y);
        EXPECT_NEAR(distanceToLineD(pd, {0, 0}, {10, 0}), c.line, 1e-6);
        EXPECT_NEAR(distanceToLineParamD(pd, {0, 0}, {10, 0}, td), c.line, 1e-6);
        EXPECT_NEAR(td, c.t, 1e-6);
    }
    // A point just past an end whose distance squares below 1e-11 counts as on it.
    EXPECT_EQ(distanceToSegment({10.000001f, 0}, a, b), 0.0f);
}

TEST(LineMath, MaxDeviationFromChord)
{
    EXPECT_EQ(maxDeviationFromChord({{0, 0}, {5, 5}}), 0.0f);
    EXPECT_EQ(maxDeviationFromChord({}), 0.0f);
    EXPECT_NEAR(maxDeviationFromChord({{0, 0}, {2, 1}, {5, -3}, {12, 0.5f}, {10, 0}}), 3.0f, 1e-6);
}

TEST(LineMath, LineAndSegmentIntersections)
{
    Point2 p;
    ASSERT_TRUE(lineIntersection({0, 0}, {1, 1}, {0, 4}, {1, 3}, p));
    EXPECT_NEAR(p.x, 2, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_FALSE(lineIntersection({0, 0}, {1, 1}, {0, 1}, {1, 2}, p));
    QPointF pd;
    ASSERT_TRUE(lineIntersectionD({0, 0}, {1, 1}, {0, 4}, {1, 3}, pd));
    EXPECT_DOUBLE_EQ(pd.x(), 2);

    ASSERT_TRUE(segmentIntersection({0, 0}, {4, 4}, {0, 4}, {4, 0}, p));
    EXPECT_EQ(p, Point2(2, 2));
    // Touching at an end point counts.
    ASSERT_TRUE(segmentIntersection({0, 0}, {4, 0}, {4, 0}, {4, 5}, p));
    EXPECT_EQ(p, Point2(4, 0));
    // Collinear overlap has a zero determinant.
    EXPECT_FALSE(segmentIntersection({0, 0}, {4, 0}, {2, 0}, {6, 0}, p));

    // Out of range: both parameters are still written, the point is not.
    float s = -9, t = -9;
    p = Point2(-7, -7);
    EXPECT_FALSE(segmentIntersectionParams({0, 0}, {1, 0}, {2, -1}, {2, 1}, p, s, t));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(p, Point2(-7, -7));
}

TEST(LineMath, SegmentCoordinateAtHeight)
{
    float x = -1;
    EXPECT_TRUE(segmentXAtY({0, 0}, {10, 10}, x, 4));
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_FALSE(segmentXAtY({10, 10}, {0, 0}, x, 12)); // written, but outside
    EXPECT_FLOAT_EQ(x, 12);
    x = -1;
    EXPECT_FALSE(segmentXAtY({0, 3}, {5, 3}, x, 3)); // horizontal
    EXPECT_EQ(x, -1);
    float y = -1;
    EXPECT_TRUE(segmentYAtX({0, 0}, {10, 5}, y, 4));
    EXPECT_FLOAT_EQ(y, 2);
}

TEST(LineMath, SegmentGaps)
{
    struct Case { Point2 a0, a1, b0, b1; bool ok; float gap; } cases[] = {
        {{0, 0}, {0, 10}, {5, 0}, {5, 10}, true, -5},      // a left of b
        {{5, 10}, {5, 0}, {0, 0}, {0, 10}, true, 5},       // reversed ends, a right of b
        {{0, 0}, {0, 10}, {0.005f, 2}, {0.005f, 8}, true, 0}, // below 0.01 snaps to 0
        {{0, 0}, {0, 10}, {5, 11}, {5, 20}, false, 0},      // heights do not overlap
        {{0, 0}, {10, 10}, {20, 0}, {20, 10}, true, -10},  // nearest at the top
    };
    for (const Case &c : cases) {
        float gap = 123;
        EXPECT_EQ(segmentGapX(c.a0, c.a1, c.b0, c.b1, gap), c.ok) << c.gap;
        if (c.ok) {
            EXPECT_FLOAT_EQ(gap, c.gap);
        }
        // The same geometry mirrored over the diagonal, measured vertically.
        auto sw = [](Point2 p) { return Point2(p.y, p.x); };
        EXPECT_EQ(segmentGapY(sw(c.a0), sw(c.a1), sw(c.b0), sw(c.b1), gap), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(gap, c.gap);
        }
    }
}

TEST(LineMath, RectIntersectsSegment)
{
    const Rect2 r(0, 0, 10, 10);
    struct Case { Point2 a, b; bool hit; } cases[] = {
        {{-5, 5}, {15, 5}, true},  // horizontal at mid-height: the x-edge test
        {{5, -5}, {5, 15}, true},  // vertical
        {{2, 2}, {8, 7}, true},    // wholly inside
        {{-5, 5}, {-1, 6}, false}, // left of it
        {{11, -1}, {20, 30}, false},
        {{-5, 8}, {8, 21}, false}, // passes the top-left corner outside
        {{-5, 5}, {0, 5}, true},   // touches the left edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rect2::intersectsSegment(c.a, c.b, r), c.hit) << c.a.x << "," << c.a.y;
}

TEST(LineMath, FitCircle)
{
    QList<Point2> quarter;
    for (int i = 0; i <= 8; ++i) {
        const double a = M_PI / 2 * i / 8;
        quarter.append(Point2(float(3 + 10 * std::cos(a)), float(-2 + 10 * std::sin(a))));
    }
    Point2 c;
    float r = 0, err = -1;
    fitCircle(quarter, c, r, err);
    EXPECT_NEAR(c.x, 3, 1e-4);
    EXPECT_NEAR(c.y, -2, 1e-4);
    EXPECT_NEAR(r, 10, 0.2);
    EXPECT_GE(err, 0);
    EXPECT_LT(err, 0.2);

    // A zig-zag turns both ways: no arc, and centre and radius stay untouched.
    c = Point2(-1, -1);
    r = -1;
    fitCircle({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, c, r, err);
    EXPECT_EQ(err, 9.9999998e22f);
    EXPECT_EQ(c, Point2(-1, -1));
    EXPECT_EQ(r, -1);

    // Collinear points: parallel bisectors give an all-zero fit.
    fitCircle({{0, 0}, {1, 0}, {2, 0}}, c, r, err);
    EXPECT_EQ(c, Point2(0, 0));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(err, 0);
}
