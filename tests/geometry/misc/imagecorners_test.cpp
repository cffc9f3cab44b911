/*
 * Checks that transformImageCorners lists the corners as (0, 0), (width, 0), (width, height), (0,
 * height), divides by w, and gives an empty list for an unusable matrix.
 */
#include "geometry/misc/imagecorners.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

TEST(TransformImageCorners, IdentityAndPerspective)
{
    const QList<Point2> plain{{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    EXPECT_EQ(transformImageCorners(cv::Mat::eye(3, 3, CV_64F), 640, 480), plain);
    EXPECT_EQ(transformImageCorners(cv::Mat::eye(3, 3, CV_32F), 640, 480), plain);

    // w = 1 + x / 640: the far side comes out at half its size.
    const cv::Mat m = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 1.0 / 640, 0, 1);
    // At x = 640 w is 2, so (640, 0) lands on x 320 and (640, 480) on y 240.
    const QList<Point2> c = transformImageCorners(m, 640, 480);
    ASSERT_EQ(c.size(), 4);
    EXPECT_FLOAT_EQ(c[1].x, 320);
    EXPECT_FLOAT_EQ(c[2].y, 240);
    EXPECT_EQ(c[3], Point2(0, 480));
}

TEST(TransformImageCorners, AMatrixOfTheWrongShapeGivesNothing)
{
    EXPECT_TRUE(transformImageCorners(cv::Mat(), 640, 480).isEmpty());
    EXPECT_TRUE(transformImageCorners(cv::Mat::eye(2, 3, CV_64F), 640, 480).isEmpty());
    EXPECT_TRUE(transformImageCorners(cv::Mat::eye(3, 3, CV_8U), 640, 480).isEmpty());
}
