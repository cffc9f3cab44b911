/*
 * Checks the outline generators for rectangles, ellipses, polygons, stars and dual stars against
 * positions and control points worked out by hand. Each generator returns vertices plus segments
 * that index them, and expectRing() confirms that the segments form one closed loop in vertex
 * order. On a curved segment c0 of the start vertex and c1 of the end vertex are the two control
 * points; straight outlines carry neutral handles instead. Zero, negative and huge counts are
 * covered as well, since the vertex count is a multiple of the requested one.
 */
#include "model/shapes/parametricoutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectNear(const Point2 &p, const Point2 &want, float tol = 1e-5f)
{
    EXPECT_NEAR(p.x, want.x, tol);
    EXPECT_NEAR(p.y, want.y, tol);
}

int countCurves(const Outline &o)
{
    int n = 0;
    for (const OutlineSegment &s : o.segments)
        n += s.curve ? 1 : 0;
    return n;
}

// Every segment i runs from vertex i to the next one, the last back to 0.
void expectRing(const Outline &o)
{
    // A failed ASSERT leaves just this helper and the calling test carries on; it keeps the loop
    // from indexing past the shorter list.
    ASSERT_EQ(o.segments.size(), o.vertices.size());
    const int n = int(o.vertices.size());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(o.segments[size_t(i)].start, i);
        EXPECT_EQ(o.segments[size_t(i)].end, (i + 1) % n);
    }
}

bool isNeutral(const OutlineVertex &v)
{
    return v.c0 == Point2(1, 0) && v.c1 == Point2(1, 0) && v.flag == 0;
}

} // namespace

TEST(ParametricOutline, CircleFactor)
{
    // This is 4/3 * (sqrt(2) - 1), the handle length per unit radius with which a cubic
    // approximates a quarter circle.
    EXPECT_FLOAT_EQ(kCircleFactor, 0.5522848f);
}

TEST(ParametricOutline, RectangleCornerRadii)
{
    struct Case
    {
        float r;
        size_t vertices;
        int curves;
    } cases[] = {{0.0f, 4, 0}, {0.001f, 8, 4}, {20.0f, 8, 4}, {-3.0f, 8, 4}, {3.0f, 8, 4}};
    // Only a radius of exactly 0 gives the 4-vertex form. Even 0.001 splits each corner into two
    // vertices joined by a curve.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.r);
        const Outline o = rectOutline(10, 5, c.r);
        ASSERT_EQ(o.vertices.size(), c.vertices);
        expectRing(o);
        EXPECT_EQ(countCurves(o), c.curves);
        // Straight edges are the even segments, corners the odd ones.
        for (size_t i = 0; c.curves && i < 8; ++i)
            EXPECT_EQ(o.segments[i].curve, i % 2 == 1);
    }

    // Fixes the starting corner and the direction: from (10, -5) along the y = -5 edge to (-10,
    // -5), then on around the box.
    const Outline sharp = rectOutline(10, 5, 0);
    const Point2 want[4] = {{10, -5}, {-10, -5}, {-10, 5}, {10, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sharp.vertices[size_t(i)].pos, want[i]);
        EXPECT_TRUE(isNeutral(sharp.vertices[size_t(i)]));
    }

    // A radius beyond the smaller half size is cut to it: the vertical edges vanish.
    const Outline big = rectOutline(10, 5, 20);
    // The radius 20 becomes 5, so the left edge runs from y = -5 + 5 to y = 5 - 5. Both ends meet
    // at (-10, 0), yet the zero-length segment stays and the outline keeps its 8 vertices.
    EXPECT_EQ(big.vertices[2].pos, Point2(-10, 0));
    EXPECT_EQ(big.vertices[3].pos, Point2(-10, 0));
    EXPECT_EQ(big.vertices[0].pos, Point2(5, -5));
}

TEST(ParametricOutline, RectangleConvexAndConcaveCorners)
{
    const Outline convex = rectOutline(10, 5, 3);
    const Outline concave = rectOutline(10, 5, -3);
    // About 1.657, the handle length for radius 3.
    const float k3 = 3 * kCircleFactor;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(convex.vertices[i].pos, concave.vertices[i].pos);
        // The flag is 1 where the corner curve continues in the direction of the straight edge,
        // and 0 where a concave corner leaves it at a right angle.
        EXPECT_EQ(convex.vertices[i].flag, 1);
        EXPECT_EQ(concave.vertices[i].flag, 0);
    }
    // Corner 1 runs from P1 (-7, -5) to P2 (-10, -2) around the corner (-10, -5).
    expectNear(convex.vertices[1].c0, Point2(-7 - k3, -5));
    // The handle ends near (-10, -3.657), on the line of the left edge, so the curve joins that
    // edge without a kink.
    expectNear(convex.vertices[2].c1, Point2(-10, -2 - k3));
    // The concave corner bends towards the inside of the box.
    expectNear(concave.vertices[1].c0, Point2(-7, -5 + k3));
    expectNear(concave.vertices[2].c1, Point2(-10 + k3, -2));
}

TEST(ParametricOutline, Ellipse)
{
    const Outline o = ellipseOutline(4, 2);
    ASSERT_EQ(o.vertices.size(), 4u);
    expectRing(o);
    EXPECT_EQ(countCurves(o), 4);
    // The ring starts at +x and visits -y next, and the handle signs below depend on that
    // direction.
    const Point2 want[4] = {{4, 0}, {0, -2}, {-4, 0}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.vertices[size_t(i)].pos, want[i]);
        EXPECT_EQ(o.vertices[size_t(i)].flag, 1);
    }
    // Leaving (4, 0) downwards, towards (0, -2).
    expectNear(o.vertices[0].c0, Point2(4, -2 * kCircleFactor));
    expectNear(o.vertices[0].c1, Point2(4, 2 * kCircleFactor));

    // With a zero x radius the ellipse collapses onto the y axis, and its handles must collapse
    // with it.
    for (const OutlineVertex &v : ellipseOutline(0, 7).vertices) {
        EXPECT_EQ(v.pos.x, 0.0f);
        EXPECT_EQ(v.c0.x, 0.0f);
        EXPECT_EQ(v.c1.x, 0.0f);
    }
}

TEST(ParametricOutline, EllipseBoundsSamplesReachTheRadii)
{
    const std::vector<Point2> s = ellipseBoundsSamples(4, 2);
    ASSERT_EQ(s.size(), 129u * 4u);
    // Zero is a valid start for the minima too, because the ellipse is centred on the origin and
    // reaches both sides of it.
    float maxX = 0, maxY = 0, minX = 0, minY = 0;
    for (const Point2 &p : s) {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    EXPECT_FLOAT_EQ(maxX, 4);
    EXPECT_FLOAT_EQ(minX, -4);
    EXPECT_FLOAT_EQ(maxY, 2);
    EXPECT_FLOAT_EQ(minY, -2);
}

TEST(ParametricOutline, PolygonCornersAndCounts)
{
    const Outline tri = polygonOutline(10, 10, 3);
    ASSERT_EQ(tri.vertices.size(), 3u);
    expectRing(tri);
    EXPECT_EQ(countCurves(tri), 0);
    // The corners are 120 degrees apart with one at (0, -10), which puts the other two at x = 10 *
    // sin(120) = 8.66 on either side and y = 5.
    expectNear(tri.vertices[0].pos, Point2(8.660254f, 5));
    expectNear(tri.vertices[1].pos, Point2(0, -10));
    expectNear(tri.vertices[2].pos, Point2(-8.660254f, 5));
    for (const OutlineVertex &v : tri.vertices)
        EXPECT_TRUE(isNeutral(v));

    // INT32_MIN is included because doubling or negating it overflows a 32-bit int, so the sign
    // has to be tested before any arithmetic on the count.
    for (int n : {0, -1, INT32_MIN}) {
        EXPECT_TRUE(polygonOutline(10, 10, n).vertices.empty());
        EXPECT_TRUE(polygonOutline(10, 10, n).segments.empty());
        EXPECT_TRUE(starOutline(10, 10, 0.4f, 0, n).vertices.empty());
        EXPECT_TRUE(dualStarOutline(10, 10, 0.4f, 0.7f, 0.5f, n).vertices.empty());
    }
}

TEST(ParametricOutline, HugeCountsAreCutDown)
{
    EXPECT_EQ(clampOutlineCount(7, "Test"), 7);
    EXPECT_EQ(clampOutlineCount(INT32_MAX, "Test"), kMaxOutlineCount);
    EXPECT_EQ(polygonOutline(1, 1, 2000000000).vertices.size(), size_t(kMaxOutlineCount));
    // A star has two vertices per point and a dual star four. The limit must therefore apply to
    // the count before it is multiplied, as 2 * INT32_MAX does not fit an int.
    EXPECT_EQ(starOutline(1, 1, 0.4f, 0, INT32_MAX).vertices.size(), size_t(2 * kMaxOutlineCount));
    EXPECT_EQ(dualStarOutline(1, 1, 0.4f, 0.7f, 0, INT32_MAX).vertices.size(),
              size_t(4 * kMaxOutlineCount));
}

TEST(ParametricOutline, StarPointsAndBulge)
{
    const Outline flat = starOutline(10, 20, 0.4f, 0, 5);
    ASSERT_EQ(flat.vertices.size(), 10u);
    expectRing(flat);
    EXPECT_EQ(countCurves(flat), 0);
    EXPECT_EQ(flat.vertices[0].pos, Point2(0, -20));
    for (const OutlineVertex &v : flat.vertices)
        EXPECT_TRUE(isNeutral(v));
    // Inner points at the ratio of the radii.
    const float th = 6.2831855f / 10;
    expectNear(flat.vertices[1].pos, Point2(std::sin(th) * 4, -std::cos(th) * 8));

    const Outline out = starOutline(10, 10, 0.4f, 0.5f, 5);
    const Outline in = starOutline(10, 10, 0.4f, -0.5f, 5);
    EXPECT_EQ(countCurves(out), 10);
    // Outer points: tangent to the circle, half a bulge of the way to the next.
    const float len = 0.5f * 0.5f * (out.vertices[0].pos - out.vertices[2].pos).length();
    expectNear(out.vertices[0].c0, Point2(len, -10));
    expectNear(out.vertices[0].c1, Point2(-len, -10));
    expectNear(in.vertices[0].c0, Point2(-len, -10));
    // Inner points pull 0.33 of the way to their neighbours' control points.
    const OutlineVertex &v1 = out.vertices[1];
    expectNear(v1.c0, v1.pos + (out.vertices[2].c1 - v1.pos) * 0.33f);
    expectNear(v1.c1, v1.pos + (out.vertices[0].c0 - v1.pos) * 0.33f);
}

TEST(ParametricOutline, OnePointStarCurvesOnItself)
{
    const Outline o = starOutline(10, 10, 0.4f, 1.0f, 1);
    ASSERT_EQ(o.vertices.size(), 2u);
    expectRing(o);
    const OutlineVertex &p0 = o.vertices[0];
    // With a single point the next tip is the tip itself. The distance is 0, so both handles sit
    // on the vertex.
    EXPECT_EQ(p0.c0, p0.pos);
    EXPECT_EQ(p0.c1, p0.pos);
    expectNear(o.vertices[1].c0, o.vertices[1].pos + (p0.pos - o.vertices[1].pos) * 0.33f);
}

TEST(ParametricOutline, DualStarRings)
{
    const Outline o = dualStarOutline(10, 10, 0.4f, 0.7f, 0, 3);
    ASSERT_EQ(o.vertices.size(), 12u);
    expectRing(o);
    for (size_t j = 0; j < 12; ++j) {
        // Radii repeat every four vertices as 10, 4, 7, 4: full tips at j = 0, 4, 8, second-ratio
        // tips at j = 2, 6, 10 and inner points at odd j.
        const float want = j % 2 ? 4.0f : (j % 4 == 0 ? 10.0f : 7.0f);
        EXPECT_NEAR(o.vertices[j].pos.length(), want, 1e-5f) << j;
    }
    // With a bulge, the second-ratio points take the outer tangent rule too.
    const Outline b = dualStarOutline(10, 10, 0.4f, 0.7f, 1.0f, 3);
    const Point2 p2 = b.vertices[2].pos;
    // Perpendicular to the radius at p2. Subtracting it in the check points the handle onward
    // along the ring, towards vertex 4.
    const Point2 t = Point2(p2.y, -p2.x).normalized();
    // Measured to vertex 4, the next tip, even though that one lies on the larger radius; the 0.5
    // is multiplied by a bulge of 1.
    const float len = 0.5f * (p2 - b.vertices[4].pos).length();
    expectNear(b.vertices[2].c0, p2 - t * len);
}
