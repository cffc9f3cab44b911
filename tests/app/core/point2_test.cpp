/*
 * Checks Point2 around its short-vector threshold, then interpolation, tolerant comparison and
 * debug output.
 */
#include "app/core/point2.h"

#include <QDebug>
#include <QString>

#include <gtest/gtest.h>

TEST(Point2, LengthAndNormalizeThresholds)
{
    EXPECT_EQ(Point2(3e-6f, 0).length(), 0.0f); // square below 1e-11
    // The square here is about 1e-10, above the threshold, so the real length is returned; 3e-6
    // squares to 9e-12 and counts as zero.
    EXPECT_NEAR(Point2(1e-5f, 0).length(), 1e-5f, 1e-10f);
    EXPECT_FLOAT_EQ(Point2(3, 4).length(), 5.0f);

    Point2 zero;
    zero.normalize();
    EXPECT_EQ(zero, Point2(0, 0));
    EXPECT_EQ(Point2(0, 0).scaledToLength(5), Point2(0, 0));

    const Point2 tiny(3e-6f, 0);
    EXPECT_EQ(tiny.normalized(), tiny);
    EXPECT_EQ(tiny.scaledToLength(2), Point2(6e-6f, 0)); // too short: times len only

    const Point2 n = Point2(3, 4).normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    const Point2 s = Point2(3, 4).scaledToLength(10);
    EXPECT_FLOAT_EQ(s.x, 6.0f);
    EXPECT_FLOAT_EQ(s.y, 8.0f);
}

TEST(Point2, LerpFuzzyAndDebugText)
{
    EXPECT_EQ(Point2::lerp(Point2(0, 10), Point2(10, 20), 0.5f), Point2(5, 15));
    EXPECT_TRUE(Point2::fuzzyEqual(Point2(1, 1), Point2(1.00005f, 0.99995f)));
    // The default tolerance lies between the accepted difference of 0.00005 and the 0.0002
    // rejected here.
    EXPECT_FALSE(Point2::fuzzyEqual(Point2(1, 1), Point2(1.0002f, 1)));
    EXPECT_TRUE(Point2::fuzzyEqual(Point2(1, 1), Point2(1.4f, 1), 0.5f));
    EXPECT_FALSE(Point2::fuzzyEqual(Point2(1, 1), Point2(1.5f, 1), 0.5f)); // strict

    QString text;
    // The temporary QDebug ends with this statement, so its output is complete before the
    // comparison; trimmed() drops the spacing it adds.
    QDebug(&text) << Point2(1.5f, -2);
    EXPECT_EQ(text.trimmed(), QStringLiteral("Point2(1.5, -2)"));
}
