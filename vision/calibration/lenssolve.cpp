// Target detection, sample sets and the lens solve with its outlier rule.

#include "vision/calibration/lenssolve.h"

#include "vision/calibration/cameracalibration.h"
#include "vision/calibration/undistort.h"
#include "vision/markers/frameprocessingjob.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// 21 of the board's 54 markers give a share of 0.389, below kMarkerShareNeeded, so a marker frame
// needs at least 22 (0.407).
constexpr int kMarkerCount = kMarkerBoardColumns * kMarkerBoardRows;
constexpr float kMarkerShareNeeded = 0.4f;
// The marker frame's error is shown on the circle grid's scale.
constexpr double kMarkerErrorDivisor = 2.2;
// Takes the place of the error after an exception. It is finite, so an isfinite test does not
// catch it; guardedSolve's bool is what tells failure.
constexpr double kFailedError = 9999.0;

// Holds ids 42 to 95: the last marker, row 8 and column 5, is 42 + 6 × 8 + 5 = 95 at (150, 240,
// 0).
MarkerTargetMap markerBoard()
{
    MarkerTargetMap map;
    buildMarkerTargetMap(kMarkerBoardColumns, kMarkerBoardRows, kMarkerBoardSpacing, kMarkerBoardFirstId, map, 0, 0);
    return map;
}

// Runs one OpenCV solver; an exception is logged under failureText (with
// its own text when it has one) and sets the total error to 9999.
template <typename Solve>
bool guardedSolve(const char *failureText, double &totalError, Solve &&solve)
{
    // The solvers write their results through references captured in solve, so after a throw those
    // may be half written and callers must go by the returned bool. totalError is touched only on
    // failure.
    try {
        solve();
        return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << failureText << QString::fromUtf8(e.what());
    } catch (...) {
        qDebug() << failureText;
    }
    totalError = kFailedError;
    return false;
}

} // namespace

void buildMarkerTargetMap(int columns, int rows, float spacing, int firstId, MarkerTargetMap &map, float xOffset,
                          float yOffset)
{
    // Ids run along a row first. With 6 columns, spacing 30 and first id 42, row 1 and column 1
    // give id 49 at (30, 30, 0).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            map[firstId + columns * r + c] = cv::Point3f(float(c) * spacing + xOffset, float(r) * spacing + yOffset, 0);
}

std::vector<cv::Point3f> circleGridTargets()
{
    std::vector<cv::Point3f> out;
    // Odd rows shift by one spacing: row 0 has x = 0, 43.5, 87, 130.5 and row 1 has 21.75, 65.25,
    // 108.75, 152.25. The order must match that of the centres from cv::findCirclesGrid, because
    // the solver pairs points by index.
    for (int i = 0; i < kCircleGridRows; ++i)
        for (int j = 0; j < kCircleGridColumns; ++j)
            out.emplace_back(float(2 * j + i % 2) * kCircleGridSpacing, float(i) * kCircleGridSpacing, 0.0f);
    return out;
}

double reprojectionErrors(bool fisheye, const std::vector<std::vector<cv::Point3f>> &objectPoints,
                          const std::vector<std::vector<cv::Point2f>> &imagePoints,
                          const std::vector<cv::Vec3d> &rotations, const std::vector<cv::Vec3d> &translations,
                          const cv::Mat &cameraMatrix, const cv::Mat &distortion, std::vector<float> &perViewErrors)
{
    try {
        const size_t views = objectPoints.size();
        perViewErrors.assign(views, 0.0f);
        // The loop indexes these lists by view, so a short one would be read past its end. The
        // throw lands in the catch below and comes back as 9999.
        if (imagePoints.size() < views || rotations.size() < views || translations.size() < views)
            throw std::length_error("fewer image points or poses than views");
        double total = 0;
        size_t points = 0;
        for (size_t i = 0; i < views; ++i) {
            std::vector<cv::Point2f> projected;
            // The two OpenCV calls order their arguments differently. The fisheye one ends with
            // the skew, 0 here to match CALIB_FIX_SKEW in runSolver.
            if (fisheye)
                cv::fisheye::projectPoints(objectPoints[i], projected, rotations[i], translations[i], cameraMatrix,
                                           distortion, 0);
            else
                cv::projectPoints(objectPoints[i], rotations[i], translations[i], cameraMatrix, distortion, projected);
            // e is the length of the whole view's residual, not a mean. With 44 points each 0.5 px
            // off, e² is 11, and sqrt(11 / 44) gives 0.5 again.
            const double e = cv::norm(imagePoints[i], projected, cv::NORM_L2);
            const size_t n = objectPoints[i].size();
            perViewErrors[i] = float(std::sqrt(e * e / double(n)));
            // Summing squares and points weights views by size: 10 points at 1 px and 40 at 0.5 px
            // give sqrt(20 / 50) = 0.63, not the plain mean 0.75.
            total += e * e;
            points += n;
        }
        return std::sqrt(total / double(points));
    } catch (...) {
        qDebug() << "OPENCV: projectPoints exception";
        return kFailedError;
    }
}

// Builds histograms of the absolute differences between neighbouring pixels, then weights them so
// that strong jumps dominate. A large flat picture scores just under 2, about one count per
// direction and pixel.
float CameraCalibration::frameNoiseScore(const QImage &grey)
{
    const QImage g = grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8);
    const int w = g.width();
    const int h = g.height();
    if (w <= 0 || h <= 0)
        return 0;
    uint64_t across[256] = {};
    uint64_t down[256] = {};
    // Starting at 1 keeps x - 1 and y - 1 inside the image. An image one pixel wide or high has no
    // pairs and scores 0.
    for (int y = 1; y < h; ++y) {
        const uchar *above = g.constScanLine(y - 1);
        const uchar *row = g.constScanLine(y);
        for (int x = 1; x < w; ++x) {
            ++across[std::abs(int(above[x]) - int(above[x - 1]))];
            ++down[std::abs(int(above[x]) - int(row[x]))];
        }
    }
    uint64_t score = 0;
    for (int d = 0; d < 256; ++d) {
        // Differences up to 10 count once; beyond that the weight grows with the square, so 12
        // counts 3² = 9 and 255 counts 246² = 60516.
        const uint64_t weight = d <= 9 ? 1 : uint64_t(d - 9) * uint64_t(d - 9);
        score += (across[d] + down[d]) * weight;
    }
    return float(double(score) / (double(w) * double(h)));
}

float CameraCalibration::processFrame(const QImage &frame, QImage *display, bool *found, int *markerCount,
                                      bool rotate90, bool checkNoise)
{
    // The detectors throw on a frame without pixels.
    if (frame.isNull())
        return kNoResult;
    bool foundUnused = false;
    int countUnused = 0;
    if (!found)
        found = &foundUnused;
    if (!markerCount)
        markerCount = &countUnused;

    const QImage grey =
        frame.format() == QImage::Format_Grayscale8 ? frame : frame.convertToFormat(QImage::Format_Grayscale8);
    // Runs before detection and before the size fields change, so a noisy frame leaves the samples
    // and the lens as they were.
    if (targetType == CircleGrid && checkNoise) {
        const float score = frameNoiseScore(grey);
        qDebug() << "noise score" << score;
        if (score > kNoiseLimit) {
            *found = false;
            return kNoisyFrame;
        }
    }
    cv::Mat m;
    // imageSize receives the size after rotation. Keeping it as the camera size lets intrinsicsFor
    // scale the matrix when a later image has another size.
    qImageToMat(grey, m, &imageSize, false, rotate90);
    cameraSizeX = imageSize.width;
    cameraSizeY = imageSize.height;

    if (targetType == CircleGrid) {
        *found = false;
        std::vector<cv::Point2f> centres;
        const bool detected = cv::findCirclesGrid(m, cv::Size(kCircleGridColumns, kCircleGridRows), centres,
                                                  cv::CALIB_CB_ASYMMETRIC_GRID, cv::SimpleBlobDetector::create());
        *found = detected;
        *markerCount = detected ? kCircleGridColumns * kCircleGridRows : 0;
        if (!detected)
            return kNoResult;
        imagePoints.push_back(centres);
        objectPoints.push_back(circleGridTargets());
        ++capturedImages;
        // Must be set before calibrate, since a rejection there drops this many sets.
        m_newestCaptureSets = 1;
        calibrate();
        if (lensValid && display)
            UndistortImage(m, display, false);
        // Holds kRejected when solveLens has just dropped this frame as an outlier.
        return lastImageError;
    }
    if (targetType != MarkerBoard)
        return kNoResult;

    const MarkerTargetMap board = markerBoard();
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    detectTargetTags(m, corners, ids);

    // Foreign tags do not help a frame over the share, but a board id detected twice counts twice.
    const int count = int(std::count_if(ids.begin(), ids.end(), [&](int id) { return board.count(id) > 0; }));
    *markerCount = count;
    const float ratio = float(count) / float(kMarkerCount);
    qDebug() << "found" << count << "markers" << int(ratio * 100) << "%";
    if (ratio > kMarkerShareNeeded) {
        *found = true;
        ++capturedImages;
        // One set per corner index: the pose of each set absorbs the corner's
        // offset from the marker's point on the target.
        for (int k = 0; k < 4; ++k) {
            std::vector<cv::Point3f> targets;
            std::vector<cv::Point2f> image;
            for (size_t i = 0; i < ids.size(); ++i) {
                const auto it = board.find(ids[i]);
                if (it == board.end())
                    continue;
                targets.push_back(it->second);
                // targets and image grow together so that equal indices belong to one marker.
                // corners must run parallel to ids, with four corners per entry.
                image.push_back(corners[i][size_t(k)]);
            }
            objectPoints.push_back(targets);
            imagePoints.push_back(image);
        }
        m_newestCaptureSets = 4;
    }
    qDebug() << "Compute Calibration for" << imagePoints.size() << "sets";
    // Runs for a frame below the share too, over the sets held so far; with none, calibrate logs
    // and returns.
    calibrate();
    qDebug() << (lensValid ? "Undistorting image" : "Still distorted image");
    if (display)
        UndistortImage(m, display, false);
    // An error of 1.1 is returned as 0.5. A rejection leaves lensValid false, so the caller gets
    // kNoResult here, not kRejected.
    return lensValid ? float(double(lastImageError) / kMarkerErrorDivisor) : kNoResult;
}

// Stores one capture as four sets, as processFrame does, but does not solve: the samples count
// from the next calibrate on. imageSize is not touched, so that solve uses the size already held.
void CameraCalibration::addMarkerSamples(MarkerCorners markers)
{
    const MarkerTargetMap board = markerBoard();
    for (int k = 0; k < 4; ++k) {
        std::vector<cv::Point3f> targets;
        std::vector<cv::Point2f> image;
        for (const auto &[id, points] : markers) {
            const auto it = board.find(id);
            // The size test guards points[k] below. The outer loop visits each marker once per
            // corner, so a skipped id is logged four times.
            if (points.size() != 4 || it == board.end()) {
                qDebug() << "why" << id;
                continue;
            }
            targets.push_back(it->second);
            image.push_back(points[size_t(k)]);
        }
        objectPoints.push_back(targets);
        imagePoints.push_back(image);
    }
    ++capturedImages;
    m_newestCaptureSets = 4;
}

void CameraCalibration::calibrate()
{
    if (imagePoints.empty()) {
        qDebug() << "You must capture images with the calibrations pattern first";
        return;
    }
    // Cleared first because runSolver overwrites cameraMatrix and distortionMatrix even when it
    // fails, so the earlier lens is gone by then.
    lensValid = false;
    if (solveLens(imageSize, cameraMatrix, distortionMatrix)) {
        mapsDirty = true;
        lensValid = true;
    }
}

void CameraCalibration::dropNewestCapture()
{
    const size_t sets = imagePoints.size();
    // After a marker frame, 12 sets become 8. imagePoints must not be empty, since the clamp needs
    // an upper bound of at least 1; solveLens checks this before calling.
    const size_t drop = std::clamp<size_t>(size_t(std::max(m_newestCaptureSets, 1)), 1, sets);
    imagePoints.resize(sets - drop);
    objectPoints.resize(std::min(objectPoints.size(), sets - drop));
    capturedImages -= 1;
}

bool CameraCalibration::solveLens(cv::Size frameSize, cv::Mat &cameraMatrixOut, cv::Mat &distortionOut)
{
    std::vector<cv::Vec3d> rotations;
    std::vector<cv::Vec3d> translations;
    std::vector<float> perView;
    double total = 0;
    const bool solved = runSolver(cameraIsFisheye, imagePoints, frameSize, objectPoints, cameraMatrixOut,
                                  distortionOut, rotations, translations, perView, total);
    qDebug().noquote() << QString::asprintf("%s. avg reprojection error = %.2f",
                                            solved ? "Calibration succeeded" : "Calibration failed", total);
    avgReprojectionError = float(total);
    bool result = solved;
    // runSolver clears perView before solving, so it is empty after a solver exception and
    // perView[n - 1] would lie outside it.
    if (!imagePoints.empty() && !perView.empty()) {
        const size_t n = perView.size();
        const float last = perView[n - 1];
        lastImageError = last;
        float sum = 0;
        // The newest view is left out of the mean it is judged by. With errors 0.5, 0.7 and 2.0
        // the mean is 0.6 and the limit 1.8, so the last is rejected.
        for (size_t i = 0; i + 1 < n; ++i)
            sum += perView[i];
        const float mean = sum / float(n - 1); // NaN for one set: never an outlier
        if (last > 3.0f * mean || !std::isfinite(last)) {
            // Every set of that capture goes: a marker frame's other three
            // would stay in every later solve otherwise.
            dropNewestCapture();
            lastImageError = kRejected;
            qDebug() << "image rejected as outlier";
            result = false;
        }
    }
    return result;
}

bool CameraCalibration::runSolver(bool fisheye, std::vector<std::vector<cv::Point2f>> imagePointSets,
                                  cv::Size frameSize, std::vector<std::vector<cv::Point3f>> objectPointSets,
                                  cv::Mat &cameraMatrixOut, cv::Mat &distortionOut, std::vector<cv::Vec3d> &rotations,
                                  std::vector<cv::Vec3d> &translations, std::vector<float> &perViewErrors,
                                  double &totalError)
{
    cameraMatrixOut = cv::Mat::eye(3, 3, CV_64F);
    distortionOut = cv::Mat();
    rotations.clear();
    translations.clear();
    perViewErrors.clear();
    if (fisheye) {
        // CALIB_USE_INTRINSIC_GUESS makes the solver start from these values. For 1920 × 1080 the
        // focal lengths are 960 and the centre is (959.5, 539.5), as pixel centres have whole
        // coordinates.
        const double m = std::max(frameSize.width, frameSize.height);
        cameraMatrixOut.at<double>(0, 0) = 0.5 * m;
        cameraMatrixOut.at<double>(1, 1) = 0.5 * m;
        cameraMatrixOut.at<double>(0, 2) = 0.5 * frameSize.width - 0.5;
        cameraMatrixOut.at<double>(1, 2) = 0.5 * frameSize.height - 0.5;
        distortionOut = cv::Mat::zeros(4, 1, CV_64F);
        const int flags = cv::fisheye::CALIB_USE_INTRINSIC_GUESS | cv::fisheye::CALIB_RECOMPUTE_EXTRINSIC
                          | cv::fisheye::CALIB_FIX_SKEW;
        const bool solved = guardedSolve("OPENCV: fisheye calibration exception", totalError, [&] {
            const double rms = cv::fisheye::calibrate(
                objectPointSets, imagePointSets, frameSize, cameraMatrixOut, distortionOut, rotations, translations,
                flags, cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, DBL_EPSILON));
            qDebug() << "RMS error reported by fisheye::calibrateCamera:" << rms;
        });
        if (!solved)
            return false;
    } else {
        distortionOut = cv::Mat::zeros(8, 1, CV_64F);
        const bool solved = guardedSolve("OPENCV: calibration exception", totalError, [&] {
            const double rms = cv::calibrateCamera(
                objectPointSets, imagePointSets, frameSize, cameraMatrixOut, distortionOut, rotations, translations,
                solverFlags, cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, DBL_EPSILON));
            qDebug() << "RMS error reported by calibrateCamera:" << rms;
        });
        if (!solved)
            return false;
    }
    // A solver can finish without throwing and still leave NaN or infinity; the quiet flag makes
    // checkRange return false for these. The errors are computed regardless, so solveLens can
    // still apply its outlier rule.
    const bool finite = cv::checkRange(cameraMatrixOut, true, nullptr, -DBL_MAX, DBL_MAX)
                        && cv::checkRange(distortionOut, true, nullptr, -DBL_MAX, DBL_MAX);
    totalError = reprojectionErrors(fisheye, objectPointSets, imagePointSets, rotations, translations,
                                    cameraMatrixOut, distortionOut, perViewErrors);
    qDebug() << "Reproj error: " << totalError;
    // At twice the reference width a total of 1.0 becomes 0.5. perViewErrors are not scaled, so
    // lastImageError stays in the frame's own pixels.
    if (frameSize.width > kErrorReferenceWidth)
        totalError = totalError / double(float(frameSize.width) / float(kErrorReferenceWidth));
    return finite;
}
