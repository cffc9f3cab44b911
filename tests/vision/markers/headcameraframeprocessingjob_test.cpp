// The head camera's frame job on pictures of the tag field drawn through a
// known view: the field's layout and centre, the centre offset and the
// measuring cross found from the tags, ids outside the field left out, and
// the border and polygon helpers the wizard's schematic draws with.

#include "vision/markers/headcameraframeprocessingjob.h"

#include "tests/vision/markers/headcamerafield.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using headcamerafield::drawField;
using headcamerafield::kHeight;
using headcamerafield::kPixelsPerMm;
using headcamerafield::kWidth;

// Each call makes a fresh VisionMarkers, so averages from one picture cannot reach the next case.
// The user scale of 50 differs from the drawing's 12, so a result that mixes up the two scales
// shows.
std::unique_ptr<HeadCameraFrameProcessingJob> jobFor(const cv::Mat &undistorted)
{
    auto job = std::make_unique<HeadCameraFrameProcessingJob>();
    job->undistorted = undistorted;
    job->frameWidth = float(undistorted.cols);
    job->frameHeight = float(undistorted.rows);
    job->markers = std::make_shared<VisionMarkers>();
    job->userPixelsPerMM = 50.0f;
    return job;
}

} // namespace

TEST(HeadCameraFrameJob, TheFieldOfFourMillimetreTagsHasItsCentreTwentyAndFourteenFromTheFirstCorner)
{
    HeadCameraFrameProcessingJob job;
    EXPECT_FLOAT_EQ(job.pitch(), 6.0f);
    // The pitch is 4 × 1.5 = 6 mm. Seven columns span 6 × 6 + 4 = 40 mm and five rows 4 × 6 + 4 =
    // 28 mm, so the centre is half of each.
    EXPECT_EQ(job.targetCenter(), cv::Point2f(20.0f, 14.0f));
    EXPECT_EQ(job.firstTagId, 327);
    EXPECT_EQ(job.tagColumns, 7);
    EXPECT_EQ(job.tagRows, 5);
}

TEST(HeadCameraFrameJob, TheCentreOffsetAndTheCrossComeFromTheTags)
{
    struct Case
    {
        float dx, dy;
    };
    // The two axes get different values and opposite signs, so a swapped axis or a sign lost in
    // the mirrored view fails. For dx = 3 the first tag is drawn with its left edge at 400 - (4 -
    // 23) × 12 = 628 px.
    for (const Case c : {Case{0.0f, 0.0f}, Case{3.0f, -2.0f}, Case{-4.5f, 1.5f}}) {
        auto job = jobFor(drawField(20.0f + c.dx, 14.0f + c.dy));
        processCapturedTags(*job);
        EXPECT_EQ(job->tagIds.size(), 35u);
        ASSERT_FALSE(job->targetToImage.empty());
        EXPECT_NEAR(job->centerOffset.x, c.dx, 0.05f) << c.dx;
        EXPECT_NEAR(job->centerOffset.y, c.dy, 0.05f) << c.dy;
        EXPECT_NEAR(job->measuredPixelsPerMM, kPixelsPerMm, 0.1f);
        // The ideal cross: arms t/2 × 50 = 100 px from the frame centre.
        ASSERT_FALSE(job->correction.empty());
        // The cross points found in the picture, taken through the correction, must land on the
        // ideal cross. They come in the order left, right, top, bottom. The matrix is asserted
        // non-empty first because perspectiveTransform throws on an empty one.
        std::vector<cv::Point2f> ideal;
        cv::perspectiveTransform(job->crossImage, ideal, job->correction);
        ASSERT_EQ(ideal.size(), 4u);
        EXPECT_NEAR(ideal[0].x, kWidth / 2.0f - 100.0f, 0.5f);
        EXPECT_NEAR(ideal[1].x, kWidth / 2.0f + 100.0f, 0.5f);
        EXPECT_NEAR(ideal[2].y, kHeight / 2.0f - 100.0f, 0.5f);
        EXPECT_NEAR(ideal[3].y, kHeight / 2.0f + 100.0f, 0.5f);
    }
}

TEST(HeadCameraFrameJob, ATagOfAnotherIdTakesNoPartAndNoTagsLeaveTheOffsetAtZero)
{
    // Tag 330 drawn as id 100, averaged into the history but not in the field.
    auto job = jobFor(drawField(22.0f, 14.0f, 4.0f, 330, 100));
    processCapturedTags(*job);
    // Id 100 stands in row 0, column 3 of the field. It is listed among the detected ids, yet the
    // offset must still be 22 - 20 = 2 mm, found from the other 34 tags.
    EXPECT_NE(std::find(job->tagIds.begin(), job->tagIds.end(), 100), job->tagIds.end());
    EXPECT_NEAR(job->centerOffset.x, 2.0f, 0.05f);
    EXPECT_NEAR(job->centerOffset.y, 0.0f, 0.05f);

    auto blank = jobFor(cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(255)));
    processCapturedTags(*blank);
    // Compared exactly, since nothing was measured here; the empty matrix is what tells this zero
    // from a measured one.
    EXPECT_EQ(blank->centerOffset, cv::Point2f(0.0f, 0.0f));
    EXPECT_TRUE(blank->targetToImage.empty());
}

TEST(HeadCameraFrameJob, BorderPointsAndPolygonsForPlainAndLensCorrectedFrames)
{
    // Without a lens: n points a side, clockwise from the top-left.
    const std::vector<cv::Point2f> plain = undistortedBorderPoints(101, 51, nullptr, 4);
    // Each side starts at its own corner and leaves the far corner to the next side, so the
    // corners sit at 0, 4, 8 and 12 and none is doubled. Points lie on pixel centres: the last
    // column, 100, gives 100.5.
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_EQ(plain[0], cv::Point2f(0.5f, 0.5f));
    EXPECT_EQ(plain[4], cv::Point2f(100.5f, 0.5f));
    EXPECT_EQ(plain[8], cv::Point2f(100.5f, 50.5f));
    EXPECT_EQ(plain[12], cv::Point2f(0.5f, 50.5f));

    for (bool fisheye : {false, true}) {
        CameraCalibration lens;
        lens.cameraMatrix = (cv::Mat_<double>(3, 3) << 500, 0, 320, 0, 500, 240, 0, 0, 1);
        // OpenCV's fisheye model takes four coefficients and the plain model five here, so the
        // matrix has to match the flag set below.
        lens.distortionMatrix = fisheye ? (cv::Mat_<double>(4, 1) << 0.05, 0.01, 0, 0)
                                        : (cv::Mat_<double>(5, 1) << -0.2, 0.05, 0, 0, 0);
        lens.cameraIsFisheye = fisheye;
        lens.lensValid = true;
        lens.cameraSizeX = 640;
        lens.cameraSizeY = 480;
        const std::vector<cv::Point2f> border = undistortedBorderPoints(640, 480, &lens, 32);
        ASSERT_EQ(border.size(), 128u) << fisheye;
        for (const cv::Point2f &p : border)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << fisheye;
    }

    // The last two arguments are width and height: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(rectCorners(1, 2, 3, 4),
              (std::vector<cv::Point2f>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The point with a NaN is left out and its neighbours are joined. The scale comes before the
    // offset: 1 × 2 + 10 = 12 and 2 × 2 + 20 = 24.
    const QPolygonF poly = pointsToPolygon({{1, 2}, {nan, 0}, {3, 4}}, 2.0f, QPointF(10, 20));
    EXPECT_EQ(poly, (QPolygonF{QPointF(12, 24), QPointF(16, 28)}));
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 5, 0, 1, -5, 0, 0, 1);
    EXPECT_EQ(mapPolygon(shift, {{0, 0}}, 1.0f, QPointF()), (QPolygonF{QPointF(5, -5)}));
}
