#include "utils/numeric/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

using namespace utils;
using namespace utils::_impl;

namespace {

constexpr double pi = std::numbers::pi;

TEST(Numeric, FloatingPointTestsByBitPattern)
{
    const double nanPayload = std::bit_cast<double>(0xFFF0000000000123ull); // negative, payload
    EXPECT_TRUE(isNaN(nanPayload));
    EXPECT_TRUE(isNaN(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(isNaN(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(isInf(-std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(isInf(nanPayload));
    EXPECT_FALSE(isFinite(nanPayload));
    EXPECT_FALSE(isFinite(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(isFinite(std::numeric_limits<double>::max()));
    EXPECT_TRUE(isFinite(std::numeric_limits<float>::denorm_min()));
}

TEST(Numeric, AnglesAndDistances)
{
    EXPECT_DOUBLE_EQ(radianOfVector(0.0, -1.0), 3 * pi / 2);
    EXPECT_FLOAT_EQ(radianOfVector(0.0f, -1.0f), float(3 * pi / 2));
    EXPECT_EQ(radianOfVector(1.0, 0.0), 0.0);
    EXPECT_NEAR(calcAngleBySides(3.0, 4.0, 5.0), 90.0, 1e-12);
    EXPECT_NEAR(calcAngleBySides(3.0f, 4.0f, 5.0f), 90.0f, 1e-4);
    EXPECT_EQ(calcAngleBySides(1.0, 1.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(radianOf3Point(1.0, 0.0, 0.0, 0.0, 0.0, 1.0), pi / 2);
    EXPECT_EQ(radianOf3Point(1.0, 0.0, 0.0, 0.0, 2.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(radianOf3Point(1.0, 0.0, 0.0, 0.0, -3.0, 0.0), pi);
    EXPECT_EQ(distance(3.0, 4.0), 5.0);
    EXPECT_EQ(distanceSmooth(1.0f, 5.0f, 4.0f, 3.0f), 3.0f);
    EXPECT_EQ(distancePtToSegSmooth(0.0, 0.0, 2.0, 0.0, 1.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(distancePtToSegSmooth(0.0, 0.0, 2.0, 0.0, 1.0, 1.0), 2 * std::sqrt(2.0) - 2);
}

TEST(Numeric, SlopesAndSides)
{
    EXPECT_EQ(calcSlopeByPoints(1.0, 1.0, 1.0, 5.0, 1e-9), std::numeric_limits<double>::max());
    EXPECT_EQ(calcSlopeByPoints(1.0f, 1.0f, 1.0f, 5.0f, 1e-9), std::numeric_limits<float>::max());
    EXPECT_EQ(calcSlopeByPoints(0.0, 0.0, 2.0, 1.0, 1e-9), 0.5);

    EXPECT_EQ(pointLinePosition(0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0), PointLinePosition::Left);
    EXPECT_EQ(pointLinePosition(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0), PointLinePosition::Right);
    EXPECT_EQ(pointLinePosition(0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0), PointLinePosition::OnLine);
    EXPECT_EQ(int(PointLinePosition::Right), -1);
}

TEST(Numeric, CircleThroughThreePoints)
{
    double cx = 7, cy = 7, r = 7;
    ASSERT_TRUE(circleFrom3Points(1.0, 0.0, 0.0, 1.0, -1.0, 0.0, cx, cy, r, 1e-9));
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    float fx = 7, fy = 7, fr = 7;
    ASSERT_TRUE(circleFrom3Points(3.0f, 2.0f, 2.0f, 3.0f, 1.0f, 2.0f, fx, fy, fr, 1e-9));
    EXPECT_FLOAT_EQ(fx, 2);
    EXPECT_FLOAT_EQ(fy, 2);
    EXPECT_FLOAT_EQ(fr, 1);

    cx = cy = r = 7;
    EXPECT_FALSE(circleFrom3Points(0.0, 0.0, 1.0, 1.0, 2.0, 2.0, cx, cy, r, 1e-9));
    EXPECT_EQ(cx, 7);
    EXPECT_EQ(cy, 7);
    EXPECT_EQ(r, 7);
}

TEST(Numeric, SegmentsAndLines)
{
    EXPECT_TRUE(isLineCross(0.0, 0.0, 2.0, 2.0, 0.0, 2.0, 2.0, 0.0));
    EXPECT_FALSE(isLineCross(0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0));
    EXPECT_TRUE(isLineCross(0.0f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(isLineCross(0.0, 0.0, 2.0, 0.0, 1.0, 0.5, 3.0, 2.0)); // boxes meet, lines don't

    double x = 9, y = 9;
    ASSERT_TRUE(lineCrossPoint(0.0, 0.0, 1.0, 1.0, 0.0, 2.0, 2.0, 0.0, x, y, 1e-9));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    // Results carry single precision, also in the double overload.
    ASSERT_TRUE(lineCrossPoint(0.0, 0.0, 1.0, 0.0, 0.1, -1.0, 0.1, 1.0, x, y, 1e-9));
    EXPECT_EQ(x, double(0.1f));
    EXPECT_NE(x, 0.1);

    x = y = 9;
    EXPECT_FALSE(lineCrossPoint(0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, x, y, 1e-9));
    EXPECT_EQ(x, 9);
    // Tolerance 0 lets parallel lines through to a division by zero.
    float fx = 9, fy = 9;
    EXPECT_TRUE(lineCrossPoint(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, fx, fy, 0));
    EXPECT_FALSE(isFinite(fx));
}

TEST(Numeric, NumericFunctions)
{
    struct Case
    {
        uint64_t n, k, value;
    } cases[] = {{5, 2, 10}, {5, 1, 5}, {4, 0, 1}, {3, 5, 0}, {0, 0, 1}, {0, 1, 0}, {30, 15, 155117520}};
    for (const auto& c : cases)
        EXPECT_EQ(LogBinomial(c.n, c.k), c.value) << c.n << " " << c.k;
    EXPECT_EQ(LogBinomial(1000, 500), std::numeric_limits<uint64_t>::max());

    EXPECT_NEAR(invertSqrtRoot(4.0f), 0.5f, 0.001f);
    EXPECT_NEAR(invertSqrtRoot(4.0), 0.5, 0.001);
    EXPECT_NEAR(invertSqrtRoot(100.0), 0.1, 0.0002);

    double a, b;
    polarToRect(2.0, 90.0, a, b);
    EXPECT_DOUBLE_EQ(a, 2);
    EXPECT_NEAR(b, 0, 1e-12);
    rectToPolar(0.0, -1.0, a, b);
    EXPECT_EQ(a, 1);
    EXPECT_DOUBLE_EQ(b, -90);
    float fa, fb;
    rectToPolar(-1.0f, 0.0f, fa, fb);
    EXPECT_FLOAT_EQ(fb, 180);
}

} // namespace
