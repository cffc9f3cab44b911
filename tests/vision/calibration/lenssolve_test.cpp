/*
 * Tests the lens solve against cameras whose matrix and distortion are known. One route passes
 * whole pictures through processFrame, so that detection, sample collection and solve run
 * together. The other projects target points with a little noise and hands them to
 * addMarkerSamples, runSolver or the sample lists, which isolates the solver and the outlier rule.
 * On that second route calibrate has to be called separately, after setCameraSize, as no frame has
 * supplied a size. Fixed seeds make the projected noise repeat from run to run.
 */
#include "vision/calibration/lenssolve.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "calibrationviews.h"
#include "vision/calibration/cameracalibration.h"

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>

namespace {

using PointSets2 = std::vector<std::vector<cv::Point2f>>;
using PointSets3 = std::vector<std::vector<cv::Point3f>>;

const cv::Size kViewSize(1280, 720);

TestCamera normalCamera()
{
    TestCamera c;
    c.size = kViewSize;
    c.K = (cv::Mat_<double>(3, 3) << 1000, 0, 645, 0, 1005, 355, 0, 0, 1);
    c.D = (cv::Mat_<double>(5, 1) << -0.12, 0.05, 0.001, -0.0005, 0);
    return c;
}

TestCamera fisheyeCamera()
{
    TestCamera c;
    c.size = kViewSize;
    c.fisheye = true;
    c.K = (cv::Mat_<double>(3, 3) << 560, 0, 645, 0, 562, 357, 0, 0, 1);
    c.D = (cv::Mat_<double>(4, 1) << 0.06, -0.02, 0.005, -0.001);
    return c;
}

// The QImage made here only borrows the matrix's pixels; copy() gives the result its own, so it
// may outlive m. The matrix must be 8-bit with one channel.
QImage greyImage(const cv::Mat &m)
{
    return QImage(m.data, m.cols, m.rows, int(m.step), QImage::Format_Grayscale8).copy();
}

cv::Ptr<cv::aruco::DetectorParameters> markerParameters()
{
    auto p = cv::aruco::DetectorParameters::create();
    p->cornerRefinementMethod = cv::aruco::CORNER_REFINE_CONTOUR;
    return p;
}

// OpenCV's own calibration of the same points: the reference the record's
// solve is held against.
double referenceSolve(const TestCamera &camera, const PointSets3 &objects, const PointSets2 &images, cv::Mat &k)
{
    // Nothing is passed in as a starting guess, so k is output only. Both calls return the RMS
    // distance between given and reprojected points, in pixels.
    cv::Mat d;
    std::vector<cv::Vec3d> r, t;
    if (camera.fisheye)
        return cv::fisheye::calibrate(objects, images, camera.size, k, d, r, t,
                                      cv::fisheye::CALIB_RECOMPUTE_EXTRINSIC | cv::fisheye::CALIB_FIX_SKEW,
                                      cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, DBL_EPSILON));
    return cv::calibrateCamera(objects, images, camera.size, k, d, r, t);
}

// The name becomes the end of the test's name, so it has to be unique and made of letters, digits
// or underscores, as GoogleTest demands.
struct SolveCase
{
    const char *name;
    bool fisheye;
    int target;
};

class LensSolveViews : public ::testing::TestWithParam<SolveCase>
{
};

} // namespace

// The record's solve over generated views finds the camera they were made
// with, about as well as OpenCV's own calibration of the same detections.
TEST_P(LensSolveViews, FindsTheKnownCameraNearTheReference)
{
    const SolveCase &p = GetParam();
    const TestCamera camera = p.fisheye ? fisheyeCamera() : normalCamera();
    const ViewRenderer renderer(camera);
    const bool circles = p.target == CameraCalibration::CircleGrid;
    const TargetPicture target = circles ? circleGridPicture() : markerBoardPicture();
    // The fisheye's focal length is about 560 against 1000, so its target stands nearer: 560 / 330
    // = 1.7 and 1000 / 560 = 1.8, which gives nearly the same picture scale at the centre with
    // both lenses.
    const double distance = p.fisheye ? 330 : 560;

    CameraCalibration record;
    record.targetType = p.target;
    record.cameraIsFisheye = p.fisheye;
    PointSets3 refObjects;
    PointSets2 refImages;
    int accepted = 0;
    unsigned seed = 1;
    for (const TestPose &pose : calibrationPoses(distance)) {
        const cv::Mat view = renderer.render(target, pose, seed++);
        if (circles) {
            std::vector<cv::Point2f> centres;
            // True only if all 4 * 11 = 44 centres are found, the number circleGridTargets
            // returns, so both lists match point for point.
            if (cv::findCirclesGrid(view, cv::Size(4, 11), centres, cv::CALIB_CB_ASYMMETRIC_GRID,
                                    cv::SimpleBlobDetector::create())) {
                refObjects.push_back(circleGridTargets());
                refImages.push_back(centres);
            }
        } else {
            std::vector<std::vector<cv::Point2f>> corners;
            std::vector<int> ids;
            cv::aruco::detectMarkers(view, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11),
                                     corners, ids, markerParameters());
            std::vector<cv::Point3f> objects;
            std::vector<cv::Point2f> images;
            for (size_t i = 0; i < ids.size(); ++i) {
                // Position on the board counted row by row: with six columns, n = 8 is column 2,
                // row 1.
                const int n = ids[i] - kMarkerBoardFirstId;
                if (n < 0 || n >= kMarkerBoardColumns * kMarkerBoardRows)
                    continue;
                const auto truth = markerCorners(n % kMarkerBoardColumns, n / kMarkerBoardColumns);
                objects.insert(objects.end(), truth.begin(), truth.end());
                images.insert(images.end(), corners[i].begin(), corners[i].end());
            }
            // 0.4 * 54 * 4 = 86.4 points. Markers bring four each, so 22 markers (88) pass and 21
            // (84) do not, the same limit that processFrame applies.
            if (objects.size() > 0.4 * 54 * 4) {
                refObjects.push_back(objects);
                refImages.push_back(images);
            }
        }
        bool found = false;
        int count = 0;
        QImage display;
        // Without the noise check: sharp generated edges score near its limit.
        record.processFrame(greyImage(view), &display, &found, &count, false, false);
        EXPECT_TRUE(found) << "view " << seed - 1;
        EXPECT_FALSE(display.isNull());
        accepted += found;
    }
    ASSERT_GE(int(refImages.size()), 5);
    cv::Mat refK;
    const double refError = referenceSolve(camera, refObjects, refImages, refK);

    ASSERT_TRUE(record.lensValid);
    // Equal counts also show that no view reported as found was later thrown out as an outlier.
    EXPECT_EQ(record.capturedImages, accepted);
    const double fx = record.cameraMatrix.at<double>(0, 0), fy = record.cameraMatrix.at<double>(1, 1);
    const double cx = record.cameraMatrix.at<double>(0, 2), cy = record.cameraMatrix.at<double>(1, 2);
    EXPECT_NEAR(fx, camera.K.at<double>(0, 0), 0.01 * camera.K.at<double>(0, 0));
    EXPECT_NEAR(fy, camera.K.at<double>(1, 1), 0.01 * camera.K.at<double>(1, 1));
    EXPECT_NEAR(cx, camera.K.at<double>(0, 2), 0.01 * camera.K.at<double>(0, 2));
    EXPECT_NEAR(cy, camera.K.at<double>(1, 2), 0.01 * camera.K.at<double>(1, 2));
    EXPECT_EQ(int(record.distortionMatrix.total()), p.fisheye ? 4 : 5);
    // Frames 1280 pixels wide lie below the 2592 above which the total is normalised, so both
    // figures are plain pixels. A ratio under 1 passes too; only a fit worse than 1.2 times the
    // reference fails.
    const double ratio = double(record.avgReprojectionError) / refError;
    EXPECT_LE(ratio, 1.2);
    std::printf("[ solve    ] %s: fx %.2f fy %.2f cx %.2f cy %.2f, error %.4f, reference %.4f (fx %.2f), ratio %.3f, "
                "%d views\n",
                p.name, fx, fy, cx, cy, double(record.avgReprojectionError), refError, refK.at<double>(0, 0), ratio,
                accepted);
}

INSTANTIATE_TEST_SUITE_P(Targets, LensSolveViews,
                         ::testing::Values(SolveCase{"CircleGridNormal", false, CameraCalibration::CircleGrid},
                                           SolveCase{"CircleGridFisheye", true, CameraCalibration::CircleGrid},
                                           SolveCase{"MarkerBoardNormal", false, CameraCalibration::MarkerBoard},
                                           SolveCase{"MarkerBoardFisheye", true, CameraCalibration::MarkerBoard}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// Target points seen by a camera: projected exactly, then moved by noise.
std::vector<cv::Point2f> project(const TestCamera &camera, const std::vector<cv::Point3f> &points, const cv::Vec3d &r,
                                 const cv::Vec3d &t, double noise, unsigned seed)
{
    std::vector<cv::Point2f> out;
    if (camera.fisheye)
        cv::fisheye::projectPoints(points, out, r, t, camera.K, camera.D);
    else
        cv::projectPoints(points, r, t, camera.K, camera.D, out);
    // gaussian takes a standard deviation and is drawn for x and y apart, so the RMS distance is
    // noise * sqrt(2). The same seed gives the same shifts.
    cv::RNG rng(seed);
    for (cv::Point2f &p : out)
        p += cv::Point2f(float(rng.gaussian(noise)), float(rng.gaussian(noise)));
    return out;
}

TargetPicture circleExtent()
{
    TargetPicture t;
    // The span between the outermost centres, without the circles' radius: at a spacing of 21.75
    // it is 152.25 by 217.5, the largest x and y in circleGridTargets.
    t.sizeMm = {7 * kCircleGridSpacing, 10 * kCircleGridSpacing};
    return t;
}

// One capture of the marker board as a wizard's own detection gives it.
MarkerCorners markerCapture(const TestCamera &camera, const TestPose &pose, double noise, unsigned seed)
{
    TargetPicture extent;
    extent.sizeMm = {5 * kMarkerBoardSpacing + 22, 8 * kMarkerBoardSpacing + 22};
    cv::Vec3d r, t;
    ViewRenderer::poseVectors(extent, pose, r, t);
    MarkerCorners out;
    // Every marker gets a seed of its own, so a board of 54 uses up 54 seeds. Callers keep their
    // start seeds at least that far apart, or two captures would share noise.
    for (int row = 0; row < kMarkerBoardRows; ++row)
        for (int c = 0; c < kMarkerBoardColumns; ++c)
            out[kMarkerBoardFirstId + kMarkerBoardColumns * row + c] =
                project(camera, markerCorners(c, row), r, t, noise, seed++);
    return out;
}

// There must be at least one row, and all rows must be as long as the first. Pixels are set
// through scanLine because QImage pads lines to four bytes: ten pixels take twelve.
QImage greyFromRows(const std::vector<std::vector<int>> &rows)
{
    QImage img(int(rows[0].size()), int(rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.scanLine(y)[x] = uchar(rows[size_t(y)][size_t(x)]);
    return img;
}

} // namespace

// Row 0 all 0 and row 1 of 0, a, b, 0...: nine horizontal differences of 0
// (weight 1 each), seven vertical ones of 0, and a and b weighing (d - 9)²;
// divided by 10 × 2 pixels.
TEST(LensSolve, NoiseScoreRefusesFramesAboveSixty)
{
    const std::vector<int> zeros(10, 0);
    // (37 - 9)² = 784 and (29 - 9)² = 400. The score 1200 / 20 = 60 lies on the limit, which still
    // passes, while 1202 / 20 = 60.1 is refused.
    const QImage sixty = greyFromRows({zeros, {0, 37, 29, 0, 0, 0, 0, 0, 0, 0}});      // 9 + 784 + 400 + 7 = 1200
    const QImage sixtyOne = greyFromRows({zeros, {0, 40, 24, 0, 0, 0, 0, 0, 0, 0}});   // 9 + 961 + 225 + 7 = 1202
    EXPECT_EQ(CameraCalibration::frameNoiseScore(sixty), 60.0f);
    EXPECT_EQ(CameraCalibration::frameNoiseScore(sixtyOne), 60.1f);
    EXPECT_EQ(CameraCalibration::frameNoiseScore(QImage()), 0.0f);

    CameraCalibration c;
    c.targetType = CameraCalibration::CircleGrid;
    bool found = true;
    int count = -1;
    EXPECT_EQ(c.processFrame(sixty, nullptr, &found, &count, false, true), CameraCalibration::kNoResult);
    EXPECT_FALSE(found); // processed: no grid in it
    EXPECT_EQ(count, 0);
    found = true;
    count = -1;
    // A noisy frame is refused before any detection: found is cleared, but count keeps its old
    // value, so it says nothing about the frame after kNoisyFrame.
    EXPECT_EQ(c.processFrame(sixtyOne, nullptr, &found, &count, false, true), CameraCalibration::kNoisyFrame);
    EXPECT_FALSE(found);
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(c.imagePoints.empty());
    EXPECT_EQ(c.capturedImages, 0);
    // Without the check the same frame is looked at.
    EXPECT_EQ(c.processFrame(sixtyOne, nullptr, &found, &count, false, false), CameraCalibration::kNoResult);
    EXPECT_EQ(count, 0);
}

TEST(LensSolve, FramesWithoutPixelsOrOfAnUnknownTargetGiveNoResult)
{
    CameraCalibration c;
    bool found = true;
    int count = 7;
    for (int target : {0, 1}) {
        c.targetType = target;
        EXPECT_EQ(c.processFrame(QImage(), nullptr, &found, &count, false, true), CameraCalibration::kNoResult);
    }
    c.targetType = 2;
    EXPECT_EQ(c.processFrame(QImage(20, 10, QImage::Format_RGB32), nullptr, &found, &count, false, false),
              CameraCalibration::kNoResult);
    // All three calls left both outputs alone, unlike a frame that was searched, which sets them
    // even when it finds nothing.
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(c.imagePoints.empty());
    EXPECT_EQ(c.imageSize, cv::Size(20, 10)); // converted before the target is looked at
}

TEST(LensSolve, MarkerFramesNeedMoreThanFortyPercentOfTheBoardsIds)
{
    std::vector<int> first22;
    for (int id = 42; id < 42 + 22; ++id)
        first22.push_back(id);
    const std::vector<int> first21(first22.begin(), first22.end() - 1);
    // 41 and 96 border the board's range of 42 to 95. These six are drawn too but must not count,
    // or 22 would come out as 28.
    const std::vector<int> foreign{0, 1, 2, 41, 96, 200};
    const auto frame = [](const std::vector<int> &ids, const std::vector<int> &extra) {
        const TargetPicture t = markerBoardPicture(22.0, 3, ids, extra);
        return greyImage(t.image);
    };

    LogCapture log;
    CameraCalibration c;
    bool found = false;
    int count = -1;
    c.processFrame(frame(first22, foreign), nullptr, &found, &count, false, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(count, 22);
    // One set per marker corner: the first holds one corner of all 22 markers, the second the next
    // corner, and so on.
    ASSERT_EQ(c.imagePoints.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(c.imagePoints[k].size(), 22u);
        EXPECT_EQ(c.objectPoints[k].size(), 22u);
    }
    EXPECT_EQ(c.capturedImages, 1);
    // 22 / 54 is 40.7 percent, logged without its fraction; 21 / 54 is 38.9 and falls short.
    EXPECT_TRUE(log.has("found 22 markers 40 %"));

    found = false;
    c.processFrame(frame(first21, foreign), nullptr, &found, &count, false, false);
    EXPECT_FALSE(found);
    EXPECT_EQ(count, 21);
    EXPECT_EQ(c.imagePoints.size(), 4u);
    EXPECT_EQ(c.capturedImages, 1);
    // A solve still runs over the sets there are.
    EXPECT_EQ(log.withPrefix("Compute Calibration for 4 sets").size(), 2);
    EXPECT_EQ(log.withPrefix("RMS error reported by calibrateCamera:").size(), 2);
}

TEST(LensSolve, OneSetIsNeverAnOutlier)
{
    const TestCamera camera = normalCamera();
    CameraCalibration c;
    c.targetType = CameraCalibration::CircleGrid;
    c.setCameraSize(camera.size);
    cv::Vec3d r, t;
    ViewRenderer::poseVectors(circleExtent(), calibrationPoses(560)[1], r, t);
    c.objectPoints.push_back(circleGridTargets());
    c.imagePoints.push_back(project(camera, circleGridTargets(), r, t, 0.05, 3));
    // A lone set has no others to be measured against, so it must stay whatever its error.
    c.calibrate();
    EXPECT_EQ(c.imagePoints.size(), 1u);
    EXPECT_NE(c.lastImageError, CameraCalibration::kRejected);
    EXPECT_TRUE(std::isfinite(c.lastImageError));
}

TEST(LensSolve, AnOutlierCaptureLosesEverySetItAdded)
{
    const TestCamera camera = normalCamera();
    const std::vector<TestPose> poses = calibrationPoses(560);
    {
        // Circle grid: one set per capture.
        CameraCalibration c;
        c.targetType = CameraCalibration::CircleGrid;
        c.setCameraSize(camera.size);
        for (int i = 0; i < 5; ++i) {
            cv::Vec3d r, t;
            ViewRenderer::poseVectors(circleExtent(), poses[size_t(i)], r, t);
            c.objectPoints.push_back(circleGridTargets());
            c.imagePoints.push_back(project(camera, circleGridTargets(), r, t, i == 4 ? 4.0 : 0.05, 10 + i));
        }
        // Filled in by hand because the sets bypass processFrame; the rejection must lower it by
        // one.
        c.capturedImages = 5;
        LogCapture log;
        c.calibrate();
        EXPECT_EQ(c.imagePoints.size(), 4u);
        EXPECT_EQ(c.objectPoints.size(), 4u);
        EXPECT_EQ(c.capturedImages, 4);
        EXPECT_EQ(c.lastImageError, CameraCalibration::kRejected);
        // The run that rejects leaves no valid lens here; it takes another calibrate over the four
        // remaining sets.
        EXPECT_FALSE(c.lensValid);
        EXPECT_TRUE(log.has("image rejected as outlier"));
        // The same sets again: the accepted result, nothing more goes.
        c.calibrate();
        EXPECT_EQ(c.imagePoints.size(), 4u);
        EXPECT_TRUE(c.lensValid);
    }
    {
        // Marker board: a rejected capture takes all four of its sets.
        CameraCalibration c;
        c.setCameraSize(camera.size);
        c.addMarkerSamples(markerCapture(camera, poses[1], 0.05, 1));
        c.addMarkerSamples(markerCapture(camera, poses[3], 0.05, 100));
        c.addMarkerSamples(markerCapture(camera, poses[5], 0.05, 200));
        c.calibrate();
        ASSERT_TRUE(c.lensValid);
        // Noise of 5 pixels makes this the outlier. It adds four sets, 12 to 16, but counts as one
        // capture, so its removal must take four sets and one capture.
        c.addMarkerSamples(markerCapture(camera, poses[2], 5.0, 300));
        ASSERT_EQ(c.imagePoints.size(), 16u);
        EXPECT_EQ(c.capturedImages, 4);
        c.calibrate();
        EXPECT_EQ(c.imagePoints.size(), 12u);
        EXPECT_EQ(c.objectPoints.size(), 12u);
        EXPECT_EQ(c.capturedImages, 3);
        EXPECT_EQ(c.lastImageError, CameraCalibration::kRejected);
        c.calibrate();
        EXPECT_TRUE(c.lensValid);
        EXPECT_EQ(c.imagePoints.size(), 12u);
    }
}

TEST(LensSolve, MarkerSamplesSkipEntriesThatAreNotFourCornersOfTheBoard)
{
    LogCapture log;
    CameraCalibration c;
    const std::vector<cv::Point2f> four{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // 50 and 43 are usable; 7 lies outside the board, and 44 has three corners instead of four.
    c.addMarkerSamples({{50, four}, {43, four}, {7, four}, {44, {{0, 0}, {1, 1}, {2, 2}}}});
    ASSERT_EQ(c.imagePoints.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // Ascending ids: 43 then 50.
        ASSERT_EQ(c.objectPoints[k].size(), 2u);
        // 43 - 42 = 1 is column 1, row 0; 50 - 42 = 8 is column 2, row 1. The four sets share
        // these positions: set k is the same grid shifted by one corner's offset, and the pose
        // solved for it absorbs that shift.
        EXPECT_EQ(c.objectPoints[k][0], cv::Point3f(30, 0, 0));
        EXPECT_EQ(c.objectPoints[k][1], cv::Point3f(60, 30, 0));
        EXPECT_EQ(c.imagePoints[k][1], four[k]);
    }
    EXPECT_EQ(c.capturedImages, 1);
    EXPECT_EQ(log.withPrefix("why 7").size(), 4);
    EXPECT_EQ(log.withPrefix("why 44").size(), 4);
    EXPECT_FALSE(log.has("Compute Calibration")); // no solve
    EXPECT_FALSE(c.lensValid);
}

TEST(LensSolve, MarkerTargetMapCountsIdsRowByRowAndOverwrites)
{
    MarkerTargetMap map;
    // Columns, rows, spacing and first id, with the origin's x and y last. Id 95 is number 53: 53
    // % 6 = 5 and 53 / 6 = 8, so it sits at (150, 240).
    buildMarkerTargetMap(6, 9, 30, 42, map, 0, 0);
    ASSERT_EQ(map.size(), 54u);
    EXPECT_EQ(map.begin()->first, 42);
    EXPECT_EQ(map.rbegin()->first, 95);
    EXPECT_EQ(map[47], cv::Point3f(150, 0, 0));
    EXPECT_EQ(map[48], cv::Point3f(0, 30, 0));
    EXPECT_EQ(map[95], cv::Point3f(150, 240, 0));
    // The map is added to, not cleared: ids 42 and 43 are replaced, and the other 52 stay.
    buildMarkerTargetMap(2, 1, 10, 42, map, 5, 7);
    EXPECT_EQ(map.size(), 54u);
    EXPECT_EQ(map[42], cv::Point3f(5, 7, 0));
    EXPECT_EQ(map[43], cv::Point3f(15, 7, 0));
    buildMarkerTargetMap(3, 0, 10, 500, map, 0, 0);
    EXPECT_EQ(map.size(), 54u);

    const std::vector<cv::Point3f> circles = circleGridTargets();
    ASSERT_EQ(circles.size(), 44u);
    EXPECT_EQ(circles[1], cv::Point3f(43.5f, 0, 0));
    EXPECT_EQ(circles[4], cv::Point3f(21.75f, 21.75f, 0)); // odd rows shift by one spacing
    // Index 7 is row 1, column 3: (2 * 3 + 1) * 21.75 = 152.25. Index 43 is row 10, column 3: 6 *
    // 21.75 = 130.5 across and 10 * 21.75 = 217.5 down.
    EXPECT_EQ(circles[7], cv::Point3f(152.25f, 21.75f, 0));
    EXPECT_EQ(circles[43], cv::Point3f(130.5f, 217.5f, 0));
}

TEST(LensSolve, FailedSolvesKeepTheStartValuesAndReportNoResult)
{
    const struct
    {
        bool fisheye;
        const char *text;
    } cases[] = {{true, "OPENCV: fisheye calibration exception"}, {false, "OPENCV: calibration exception"}};
    for (const auto &k : cases) {
        LogCapture log;
        CameraCalibration c;
        cv::Mat camera, distortion;
        std::vector<cv::Vec3d> r, t;
        std::vector<float> perView{1.0f};
        double total = 0;
        // With no sets OpenCV throws; runSolver catches that, logs it and returns false, with 9999
        // as the error so that it cannot pass for a good fit.
        EXPECT_FALSE(c.runSolver(k.fisheye, {}, cv::Size(3840, 2160), {}, camera, distortion, r, t, perView, total));
        EXPECT_EQ(total, 9999.0);
        EXPECT_TRUE(perView.empty());
        EXPECT_TRUE(log.has(k.text)) << k.text;
        if (k.fisheye) {
            // Start values from the frame size: focal length 3840 / 2 = 1920, centre (3840 - 1) /
            // 2 = 1919.5 and (2160 - 1) / 2 = 1079.5.
            const cv::Mat start = (cv::Mat_<double>(3, 3) << 1920, 0, 1919.5, 0, 1920, 1079.5, 0, 0, 1);
            EXPECT_EQ(cv::norm(camera, start, cv::NORM_INF), 0.0);
            EXPECT_EQ(cv::norm(distortion, cv::Mat::zeros(4, 1, CV_64F), cv::NORM_INF), 0.0);
        }
    }
    // calibrate with nothing to solve leaves the record alone.
    CameraCalibration c;
    c.lensValid = true;
    c.mapsDirty = false;
    c.calibrate();
    EXPECT_TRUE(c.lensValid);
    EXPECT_FALSE(c.mapsDirty);
}

// Above 2592 pixels the total is normalised to that width; the per-view
// errors are not.
TEST(LensSolve, WideFramesReportTheirErrorOnTheReferenceWidth)
{
    for (const bool fisheye : {false, true}) {
        TestCamera camera;
        camera.size = cv::Size(3840, 2160);
        camera.fisheye = fisheye;
        camera.K = (cv::Mat_<double>(3, 3) << 2900, 0, 1925, 0, 2910, 1075, 0, 0, 1);
        camera.D = fisheye ? cv::Mat((cv::Mat_<double>(4, 1) << 0.05, -0.01, 0.002, 0))
                           : cv::Mat((cv::Mat_<double>(5, 1) << -0.1, 0.03, 0, 0, 0));
        if (fisheye)
            camera.K = (cv::Mat_<double>(3, 3) << 1700, 0, 1925, 0, 1705, 1075, 0, 0, 1);
        std::vector<std::vector<cv::Point3f>> objects;
        std::vector<std::vector<cv::Point2f>> images;
        unsigned seed = 50;
        for (const TestPose &pose : calibrationPoses(fisheye ? 330 : 560)) {
            cv::Vec3d r, t;
            ViewRenderer::poseVectors(circleExtent(), pose, r, t);
            objects.push_back(circleGridTargets());
            images.push_back(project(camera, circleGridTargets(), r, t, 0.3, seed++));
        }
        CameraCalibration c;
        cv::Mat k, d;
        std::vector<cv::Vec3d> r, t;
        std::vector<float> perView;
        double total = 0;
        ASSERT_TRUE(c.runSolver(fisheye, images, camera.size, objects, k, d, r, t, perView, total)) << fisheye;
        EXPECT_EQ(int(d.total()), fisheye ? 4 : 5);
        std::vector<float> unscaled;
        const double plain = reprojectionErrors(fisheye, objects, images, r, t, k, d, unscaled);
        EXPECT_EQ(perView, unscaled);
        // 3840 / 2592 = 1.48, so 0.42 pixels are reported as about 0.29. The quotient is formed in
        // float and then widened; a double quotient would differ by more than EXPECT_DOUBLE_EQ
        // allows.
        EXPECT_DOUBLE_EQ(total, plain / double(3840.0f / 2592.0f));
        // A deviation of 0.3 in x and in y gives sqrt(0.09 + 0.09) = 0.42 pixels of distance.
        EXPECT_NEAR(plain, 0.3 * std::sqrt(2.0), 0.1);
        EXPECT_NEAR(k.at<double>(0, 0), camera.K.at<double>(0, 0), 0.01 * camera.K.at<double>(0, 0));
    }
}
