/*
 * Renders a marker board in perspective, runs FrameProcessingJob on it and compares the detected
 * tags with positions computed from the same homography. A job takes a frame, turns it into a
 * preview and, if detectTags is set, looks for tags and feeds them to a VisionMarkers history that
 * several jobs can share. Results are left in the job's own fields, since work() returns null.
 * Most tests call work() directly; the cancel test sends the job through a TaskQueue.
 */
#include "vision/markers/frameprocessingjob.h"

#include "vision/calibration/calibrationviews.h"
#include "vision/tasks/taskqueue.h"
#include "support/waitfor.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPxPerMm = 4;
constexpr double kTagMm = 20;

// A perspective that tilts and turns the board a little inside a 1280 × 960 view.
cv::Matx33d viewHomography()
{
    // Corners of the flat picture in pixels, clockwise from the top left; each maps to the point
    // at the same place in the second list. At 4 px per mm the rectangle covers 200 × 320 mm.
    const std::vector<cv::Point2f> from = {{0, 0}, {800, 0}, {800, 1280}, {0, 1280}};
    const std::vector<cv::Point2f> to = {{300, 40}, {1010, 90}, {1060, 930}, {220, 900}};
    return cv::Matx33d(cv::getPerspectiveTransform(from, to));
}

// The board (plus foreign ids) seen through viewHomography, blurred a little
// and with a little seeded noise.
cv::Mat boardView(const std::vector<int> &extraIds = {})
{
    const TargetPicture board = markerBoardPicture(kTagMm, kPxPerMm, {}, extraIds);
    // The homography is laid out for a picture of at most 800 × 1280; a larger one would spill
    // past the intended outline in the view.
    EXPECT_LE(board.image.cols, 800);
    EXPECT_LE(board.image.rows, 1280);
    cv::Mat view;
    cv::warpPerspective(board.image, view, cv::Mat(viewHomography()), cv::Size(1280, 960), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::GaussianBlur(view, view, cv::Size(3, 3), 0.5);
    // Noise has negative values, so the sum is made in signed 16 bits; the conversion back to 8
    // bits clamps it to 0..255. The fixed seed gives the same picture on each run.
    cv::Mat noise(view.size(), CV_16S);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::NORMAL, 0, 2);
    view.convertTo(view, CV_16S);
    view += noise;
    view.convertTo(view, CV_8U);
    return view;
}

// Where a board point (mm) lands in the view: the picture's pixel grid has
// its pixel centres on integers, so a pixel's edge lies half a pixel before it.
cv::Point2f projected(const cv::Point3f &mm)
{
    const double margin = 15; // the board picture's margin
    // Board point (0, 0) lies at 15 × 4 - 0.5 = 59.5 px in the flat picture, before the homography
    // is applied.
    const cv::Vec3d p((mm.x + margin) * kPxPerMm - 0.5, (mm.y + margin) * kPxPerMm - 0.5, 1);
    const cv::Vec3d q = viewHomography() * p;
    // Dividing by the third coordinate turns the homogeneous result into pixels.
    return {float(q[0] / q[2]), float(q[1] / q[2])};
}

VisionFrame greyFrame(const cv::Mat &grey)
{
    auto data = std::make_shared<VisionFrameData>();
    data->size = QSize(grey.cols, grey.rows);
    // The clone gives the frame pixels of its own, independent of the caller's matrix.
    data->cachedMatrix = grey.clone();
    return VisionFrame{data};
}

std::shared_ptr<FrameProcessingJob> detectionJob(const cv::Mat &view, std::shared_ptr<VisionMarkers> markers)
{
    auto job = std::make_shared<FrameProcessingJob>();
    job->frame = greyFrame(view);
    job->detectTags = true;
    job->markers = std::move(markers);
    return job;
}

} // namespace

TEST(FrameProcessingJob, DefaultsAndTheLayoutAreTheLensSolvesBoard)
{
    const FrameProcessingJob job;
    EXPECT_FLOAT_EQ(job.tagSize, 20.0f);
    EXPECT_FLOAT_EQ(job.tagGap, 10.0f);
    EXPECT_EQ(job.firstTagId, 42);
    EXPECT_EQ(job.columns, 6);
    EXPECT_EQ(job.rows, 9);
    EXPECT_FALSE(job.detectTags);
    EXPECT_FALSE(job.undistort);
    EXPECT_EQ(job.matchedTags, 0);
    const TargetLayout layout = targetLayout(job);
    ASSERT_EQ(layout.size(), 54u);
    EXPECT_EQ(layout.begin()->first, 42);
    EXPECT_EQ(layout.rbegin()->first, 95);
    // Ids run along the rows at a pitch of 30 mm, tag plus gap. Id 61 is the 19th after 42: 19 % 6
    // = 1 and 19 / 6 = 3, so it lies at (30, 90).
    const struct { int id; float x, y; } cases[] = {{42, 0, 0}, {47, 150, 0}, {48, 0, 30}, {61, 30, 90}, {95, 150, 240}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(layout.at(c.id), cv::Point3f(c.x, c.y, 0));
    }
}

TEST(FrameProcessingJob, ABoardSeenInPerspectiveGivesAllTagsAtTheirCorners)
{
    const auto markers = std::make_shared<VisionMarkers>();
    const cv::Mat view = boardView();
    const auto job = detectionJob(view, markers);
    EXPECT_EQ(job->work(), nullptr);
    EXPECT_EQ(job->matchedTags, 54);
    EXPECT_FLOAT_EQ(job->width, 1280.0f);
    EXPECT_FLOAT_EQ(job->height, 960.0f);
    ASSERT_EQ(job->ids.size(), 54u);
    ASSERT_EQ(job->corners.size(), 54u);
    // The contour refinement fits its edges through the outermost dark
    // pixels, half a pixel inside the true edge, so the corners sit a
    // little inward: each coordinate stays within a pixel.
    double worst = 0, sum = 0;
    for (size_t i = 0; i < job->ids.size(); ++i) {
        const int k = job->ids[i] - 42;
        const std::vector<cv::Point3f> truth = markerCorners(k % 6, k / 6, kTagMm);
        ASSERT_EQ(job->corners[i].size(), 4u);
        for (int c = 0; c < 4; ++c)
        {
            const cv::Point2f d = job->corners[i][size_t(c)] - projected(truth[size_t(c)]);
            // worst is the largest error along one axis, while sum collects distances, averaged
            // below over the 216 corners.
            worst = std::max({worst, double(std::abs(d.x)), double(std::abs(d.y))});
            sum += cv::norm(d);
        }
    }
    EXPECT_LT(worst, 1.0);
    EXPECT_LT(sum / (54 * 4), 0.75);
    // The history holds the frame's detections as its averages.
    const MarkerCorners averaged = markers->markers();
    EXPECT_EQ(averaged.size(), 54u);
    // With a single frame in the history, the average has to equal the detection itself.
    EXPECT_EQ(averaged.at(job->ids[0]), job->corners[0]);
    // The preview is the frame as a grey picture.
    EXPECT_EQ(job->preview.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(job->preview.size(), QSize(1280, 960));
    // Qt takes x before y and OpenCV row before column, so both sides read the same pixel.
    EXPECT_EQ(job->preview.pixelColor(640, 480).red(), int(view.at<uchar>(480, 640)));
}

TEST(FrameProcessingJob, ForeignIdsAreTrackedButNeverMatchedAndAClearedHistoryMatchesNothing)
{
    const auto markers = std::make_shared<VisionMarkers>();
    // 41 and 96 are the direct neighbours of the board's range 42..95, so a bound that is off by
    // one would change the match count.
    const auto job = detectionJob(boardView({41, 96}), markers);
    job->work();
    EXPECT_EQ(job->ids.size(), 56u);
    EXPECT_EQ(job->matchedTags, 54);
    const MarkerCorners averaged = markers->markers();
    EXPECT_EQ(averaged.at(41).size(), 4u);
    EXPECT_EQ(averaged.at(96).size(), 4u);

    // The history is shared and outlives the first job, so it is emptied before the blank frame;
    // that job then finds no tags in the picture and none from earlier.
    markers->clearHistory();
    const cv::Mat blank(960, 1280, CV_8UC1, cv::Scalar(255));
    const auto empty = detectionJob(blank, markers);
    empty->work();
    EXPECT_TRUE(empty->ids.empty());
    EXPECT_EQ(empty->matchedTags, 0);
    // The same history object must still be usable after the clear.
    const auto again = detectionJob(boardView(), markers);
    again->work();
    EXPECT_EQ(again->matchedTags, 54);
}

TEST(FrameProcessingJob, ACancelledJobLeavesItsPreviewEmptyAndTheHistoryAlone)
{
    const auto markers = std::make_shared<VisionMarkers>();
    const auto job = detectionJob(boardView(), markers);
    // Cancelled before it is posted, so the outcome does not depend on how fast the queue picks
    // the job up.
    job->cancel.cancel();
    TaskQueue queue;
    bool completed = false;
    queue.post([job] { return job->work(); }, [&](void *result, bool failed, uint32_t) {
        EXPECT_EQ(result, nullptr);
        // A cancelled job completes like any other: its callback runs, with a null result and no
        // failure.
        EXPECT_FALSE(failed);
        completed = true;
    });
    // The callback writes to locals by reference, so the test has to wait for it before they go
    // out of scope.
    ASSERT_TRUE(processUntil([&] { return completed; }, kHangMs));
    EXPECT_TRUE(job->preview.isNull());
    EXPECT_TRUE(job->image.empty());
    EXPECT_TRUE(markers->frameTimes.empty());
    EXPECT_EQ(job->matchedTags, 0);
}

TEST(FrameProcessingJob, FramesOfEveryFormBecomeAPreviewWithoutDetection)
{
    const QImage colour = [] {
        QImage i(8, 6, QImage::Format_RGB32);
        i.fill(QColor(10, 20, 30));
        return i;
    }();
    struct Case
    {
        const char *name;
        VisionFrame frame;
        QImage::Format format;
        QSize size;
    };
    auto imageFrame = [](const QImage &image) {
        auto data = std::make_shared<VisionFrameData>();
        data->size = image.size();
        data->cachedImage = image;
        return VisionFrame{data};
    };
    auto bgrFrame = [] {
        auto data = std::make_shared<VisionFrameData>();
        // OpenCV's order is blue, green, red, so this is the same colour as QColor(10, 20, 30).
        // The matrix has 4 rows and 5 columns, and the expected 5 × 4 size comes from it, as
        // data->size is not set here.
        data->cachedMatrix = cv::Mat(4, 5, CV_8UC3, cv::Scalar(30, 20, 10));
        return VisionFrame{data};
    };
    const Case cases[] = {
        {"colour image", imageFrame(colour), QImage::Format_ARGB32, QSize(8, 6)},
        {"grey image", imageFrame(colour.convertToFormat(QImage::Format_Grayscale8)), QImage::Format_Grayscale8,
         QSize(8, 6)},
        {"three-channel matrix", bgrFrame(), QImage::Format_ARGB32, QSize(5, 4)},
        {"no frame", VisionFrame{}, QImage::Format_Invalid, QSize(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither markers nor detectTags is set: the preview has to work without a history.
        FrameProcessingJob job;
        job.frame = c.frame;
        job.work();
        EXPECT_EQ(job.preview.format(), c.format);
        // An absent frame leaves a null QImage, whose size is 0 × 0, and the job's width must then
        // be 0 as well.
        EXPECT_EQ(job.preview.size(), c.size);
        EXPECT_FLOAT_EQ(job.width, float(c.size.width()));
        if (c.format == QImage::Format_ARGB32) {
            EXPECT_EQ(job.preview.pixel(0, 0), qRgb(10, 20, 30));
        }
        EXPECT_EQ(job.matchedTags, 0);
    }
}
