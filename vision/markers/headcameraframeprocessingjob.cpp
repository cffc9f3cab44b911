/*
 * Measures how the head camera sits over the tag target and prepares the picture to show. The work
 * step copies the frame out, corrects the lens and, when tags are wanted and the machine is idle,
 * fits a homography between target millimetres and frame pixels. From that fit come the offset of
 * the frame centre from the target centre, the measured scale and a second homography that squares
 * up the view. The preview is warped last, because the detection may supply the matrix. The free
 * functions at the end build and map outlines in the same coordinates.
 */
#include "vision/markers/headcameraframeprocessingjob.h"

#include "vision/calibration/lenssolve.h"
#include "vision/calibration/undistort.h"
#include "vision/markers/frameprocessingjob.h"

#include <QDebug>
#include <QMutexLocker>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// findHomography over all points by least squares.
cv::Mat homography(const std::vector<cv::Point2f> &from, const std::vector<cv::Point2f> &to)
{
    // Method 0 fits all the points, so one bad corner pulls the result; the threshold, iteration
    // count and confidence after it matter only to the robust methods.
    return cv::findHomography(from, to, 0, 3.0, cv::noArray(), 2000, 0.995);
}

// A copy in one of the two forms the image conversions take: one grey or
// four 8-bit channels.
cv::Mat displayForm(const cv::Mat &m)
{
    // The result never shares pixels with m, and is empty for a depth other than 8 bits or for a
    // channel count other than 1, 3 or 4.
    if (m.depth() != CV_8U)
        return cv::Mat();
    cv::Mat out;
    if (m.channels() == 3)
        cv::cvtColor(m, out, cv::COLOR_BGR2BGRA);
    else if (m.channels() == 1 || m.channels() == 4)
        out = m.clone();
    return out;
}

float distance(const cv::Point2f &a, const cv::Point2f &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

cv::Point2f HeadCameraFrameProcessingJob::targetCenter() const
{
    // The factors 3 and 2 are the middle column and row of a 7 by 5 target, so they do not follow
    // tagColumns and tagRows. With tag 4 and gap 2 the pitch is 6 and the centre (20, 14), half of
    // the 40 by 28 extent.
    const float p = pitch();
    return {3.0f * p + tagSize / 2.0f, 2.0f * p + tagSize / 2.0f};
}

cv::Mat frameToMat(const VisionFrame &frame)
{
    if (!frame)
        return cv::Mat();
    VisionFrameData *data = frame.data.get();
    {
        QMutexLocker lock(&data->mutex);
        // The conversion is done here instead of through matrix() so that the copy below is taken
        // under the same lock.
        if (data->matrixConverter) {
            data->cachedMatrix = data->matrixConverter(data);
            data->matrixConverter = nullptr;
        }
        if (!data->cachedMatrix.empty())
            return displayForm(data->cachedMatrix);
    }
    // image() takes the lock itself.
    const QImage picture = data->image();
    if (picture.isNull())
        return cv::Mat();
    cv::Mat m;
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    qImageToMat(picture, m, nullptr, !grey, false);
    QMutexLocker lock(&data->mutex);
    // The lock was open during the picture conversion, so another thread may have stored a matrix
    // meanwhile; the one already there is kept.
    if (data->cachedMatrix.empty())
        data->cachedMatrix = m;
    return displayForm(data->cachedMatrix);
}

void processCapturedTags(HeadCameraFrameProcessingJob &job)
{
    try {
        std::vector<std::vector<cv::Point2f>> corners;
        std::vector<int> ids;
        detectTargetTags(job.undistorted, corners, ids);
        if (job.markers)
            job.markers->addFrame(corners, ids);
        job.tagIds = ids;
        job.tagCorners = corners;

        const float t = job.tagSize;
        const float p = job.pitch();
        MarkerTargetMap layout;
        buildMarkerTargetMap(job.tagColumns, job.tagRows, p, job.firstTagId, layout, 0.0f, 0.0f);

        std::vector<cv::Point2f> imagePoints, objectPoints;
        if (job.markers) {
            const MarkerCorners averaged = job.markers->markers();
            for (const auto &[id, points] : averaged) {
                const auto at = layout.find(id);
                if (points.size() != 4 || at == layout.end())
                    continue;
                // The layout's y is negated, so the homography works in target coordinates with y
                // up. For a layout point (6, 12) and tag size 4, the detector's corners 0 to 3
                // pair with (10, -12), (6, -12), (6, -16) and (10, -16). Both lists must grow in
                // step, four points per tag.
                const float x = at->second.x, y = at->second.y;
                imagePoints.insert(imagePoints.end(), points.begin(), points.end());
                objectPoints.push_back({x + t, -y});
                objectPoints.push_back({x, -y});
                objectPoints.push_back({x, -y - t});
                objectPoints.push_back({x + t, -y - t});
            }
        }
        job.centerOffset = {0.0f, 0.0f};
        if (objectPoints.empty())
            return;
        job.targetToImage = homography(objectPoints, imagePoints);
        if (job.targetToImage.empty())
            return;
        job.imageToTarget = job.targetToImage.inv();

        const float cx = job.frameWidth / 2.0f, cy = job.frameHeight / 2.0f;
        std::vector<cv::Point2f> centre{{cx, cy}}, mapped;
        cv::perspectiveTransform(centre, mapped, job.imageToTarget);
        const cv::Point2f c = mapped.at(0);
        const cv::Point2f middle = job.targetCenter();
        // The centre lies at -middle.y in the y-up target coordinates, and the subtraction turns y
        // down again. With the middle at (20, 14), a frame centre at (21, -15) gives the offset
        // (1, 1).
        job.centerOffset = {c.x - middle.x, -middle.y - c.y};

        job.crossTarget = {{c.x - t / 2.0f, c.y}, {c.x + t / 2.0f, c.y}, {c.x, c.y - t / 2.0f}, {c.x, c.y + t / 2.0f}};
        cv::perspectiveTransform(job.crossTarget, job.crossImage, job.targetToImage);
        // Each arm is t long on the target, so the two pixel lengths add up to 2t millimetres:
        // arms of 80 pixels with t = 4 give 160 / 8 = 20.
        job.measuredPixelsPerMM = (distance(job.crossImage[1], job.crossImage[0])
                                   + distance(job.crossImage[3], job.crossImage[2]))
                                  / (2.0f * t);

        // The ideal cross has arms level and upright around the frame centre at the user's scale:
        // t = 4 at 20 pixels per mm gives a = 40. Its points must keep the order of crossTarget,
        // since the fit pairs them by index.
        const float a = t / 2.0f * job.userPixelsPerMM;
        const std::vector<cv::Point2f> ideal{{cx - a, cy}, {cx + a, cy}, {cx, cy - a}, {cx, cy + a}};
        job.correction = homography(job.crossImage, ideal);
        if (!job.correction.empty())
            job.correctionInverse = job.correction.inv();
    } catch (const cv::Exception &e) {
        // Whatever was set before the throw stays in the job, so the ids and corners can be
        // present without a correction.
        qDebug().noquote() << "Exception calculating perspectiveTransform" << e.what();
    }
}

void *HeadCameraFrameProcessingJob::work()
{
    const cv::Mat m = frameToMat(frame);
    // The one cancellation test; a cancelled job skips everything but the frame conversion and
    // ends with a null image.
    if (!cancel.isCancelled()) {
        cv::Mat corrected;
        if (calibration && !m.empty())
            calibration->UndistortImage(m, corrected);
        else
            corrected = m;
        // The record's buffer is reused by its next frame.
        undistorted = corrected.clone();
        frameWidth = float(undistorted.cols);
        frameHeight = float(undistorted.rows);
        if (notBusy && detectTags)
            processCapturedTags(*this);
        cv::Mat shown = undistorted;
        if (warpPreview && !correction.empty() && !undistorted.empty()) {
            try {
                // The matrix maps source to output, and OpenCV inverts it itself. Uncovered areas
                // become opaque black, hence the 255 in the alpha place.
                cv::warpPerspective(undistorted, shown, correction, undistorted.size(), cv::INTER_LINEAR,
                                    cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 255));
            } catch (const cv::Exception &e) {
                qDebug().noquote() << "exception in warpPerspective" << e.what();
                shown = undistorted;
            }
        }
        QImage out;
        if (!shown.empty())
            matToQImage(shown, &out, shown.channels() != 1);
        image = out;
    } else {
        image = QImage();
    }
    return nullptr;
}

std::vector<cv::Point2f> rectCorners(float x, float y, float w, float h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

QPolygonF pointsToPolygon(const std::vector<cv::Point2f> &points, float s, QPointF offset)
{
    QPolygonF out;
    // Scaling comes before the offset: (2, 3) with s = 10 and offset (5, 5) becomes (25, 35).
    for (const cv::Point2f &p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            out << QPointF(double(p.x * s), double(p.y * s)) + offset;
    return out;
}

QPolygonF mapPolygon(const cv::Mat &matrix, const std::vector<cv::Point2f> &points, float s, QPointF offset)
{
    // An empty matrix, as a failed fit leaves it, would make perspectiveTransform throw, and
    // nothing here catches that.
    if (points.empty() || matrix.empty())
        return {};
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(points, mapped, matrix);
    return pointsToPolygon(mapped, s, offset);
}

std::vector<cv::Point2f> undistortedBorderPoints(int w, int h, CameraCalibration *calibration, int n)
{
    std::vector<cv::Point2f> points;
    if (n <= 0 || w <= 0 || h <= 0)
        return points;
    const float fw = float(w - 1), fh = float(h - 1), fn = float(n);
    // Each side leaves out its end corner, which the next side starts with, so there are 4n points
    // and no corner comes twice. For w = 101, h = 51 and n = 2 the top gives (0.5, 0.5) and (50.5,
    // 0.5), the right side (100.5, 0.5) and (100.5, 25.5).
    for (int i = 0; i < n; ++i)
        points.push_back({float(i) / fn * fw + 0.5f, 0.5f});
    for (int i = 0; i < n; ++i)
        points.push_back({fw + 0.5f, float(i) / fn * fh + 0.5f});
    for (int i = n; i >= 1; --i)
        points.push_back({float(i) / fn * fw + 0.5f, fh + 0.5f});
    for (int i = n; i >= 1; --i)
        points.push_back({0.5f, float(i) / fn * fh + 0.5f});
    if (!calibration || !calibration->lensValid || !isMatrix3x3OfDoubles(calibration->cameraMatrix))
        return points;
    try {
        const cv::Size size(w, h);
        const cv::Mat k = calibration->scaledCameraMatrix(size);
        std::vector<cv::Point2f> out;
        if (calibration->cameraIsFisheye) {
            const cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
            cv::Mat p;
            // Balance 1.0 keeps the widest view, so the border is mapped with a new camera matrix
            // p and not with k.
            cv::fisheye::estimateNewCameraMatrixForUndistortRectify(k, calibration->distortionMatrix, size, r, p, 1.0,
                                                                    size, 1.0);
            cv::fisheye::undistortPoints(points, out, k, calibration->distortionMatrix, r, p,
                                         cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 64, 0.01));
        } else {
            // Passing k again as the last argument returns pixels; without it the points would be
            // in normalised coordinates.
            cv::undistortPoints(points, out, k, calibration->distortionMatrix, cv::noArray(), k);
        }
        return out;
    } catch (const cv::Exception &e) {
        qDebug().noquote() << "undistortedBorderPoints:" << e.what();
        // The raw border has the same number and order of points as the undistorted one.
        return points;
    }
}
