// Undistortion with maps made once per lens model and frame size, the
// conversions between Qt images and OpenCV matrices, and the homography
// helpers of the camera overlay.

#include "vision/calibration/undistort.h"

#include "app/core/clippolygon.h"
#include "geometry/misc/imagecorners.h"
#include "vision/calibration/cameracalibration.h"

#include <QDebug>
#include <QTransform>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The camera matrix as doubles, its rows 0 and 1 scaled from the camera size
// to frameSize when both camera sizes are set and differ from it.
cv::Mat intrinsicsFor(const cv::Mat &cameraMatrix, int32_t sizeX, int32_t sizeY, cv::Size frameSize)
{
    cv::Mat k;
    // convertTo fills a matrix of its own, so the scaling below leaves the stored lens untouched.
    cameraMatrix.convertTo(k, CV_64F);
    if (isMatrix3x3OfDoubles(k) && sizeX != 0 && sizeY != 0 && frameSize != cv::Size(sizeX, sizeY)) {
        // row() returns a header on k's data, so the products write into k. For a lens solved at
        // 1920 × 1080 and a 960 × 540 frame, focal lengths and centre are halved; row 2 must stay
        // (0, 0, 1).
        cv::Mat row0 = k.row(0);
        cv::Mat row1 = k.row(1);
        row0 *= double(frameSize.width) / double(sizeX);
        row1 *= double(frameSize.height) / double(sizeY);
    }
    return k;
}

} // namespace

void CameraCalibration::ComputeUndistortMaps()
{
    const cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
    mapSize = imageSize;
    m_mapsMadeFor = imageSize;
    try {
        const cv::Mat k = intrinsicsFor(cameraMatrix, cameraSizeX, cameraSizeY, imageSize);
        cv::Mat p = k.clone();
        // Balance 1.0 picks the smallest new focal length and so the widest view. The pinhole
        // branch keeps p equal to k, which leaves the scale unchanged.
        if (cameraIsFisheye) {
            cv::fisheye::estimateNewCameraMatrixForUndistortRectify(k, distortionMatrix, mapSize, r, p, 1.0,
                                                                    cv::Size(), 1.0);
            cv::fisheye::initUndistortRectifyMap(k, distortionMatrix, r, p, mapSize, CV_16SC2, undistortMap1,
                                                 undistortMap2);
        } else {
            cv::initUndistortRectifyMap(k, distortionMatrix, r, p, mapSize, CV_16SC2, undistortMap1,
                                        undistortMap2);
        }
    } catch (const cv::Exception &e) {
        qDebug().noquote() << QStringLiteral("ComputeUndistortMaps exception ") + QString::fromUtf8(e.what());
        // Maps of the model before would undistort with the wrong lens.
        undistortMap1.release();
        undistortMap2.release();
    }
    // Cleared after a failure too, so a failing model is not tried again for each frame. Until the
    // lens or size changes, remap throws on the empty maps and remapInto returns false.
    mapsDirty = false;
}

// Reads imageSize, so callers must set it to the size of the image at hand first.
void CameraCalibration::ensureMaps()
{
    if (mapsDirty || m_mapsMadeFor != imageSize)
        ComputeUndistortMaps();
}

void CameraCalibration::ownUndistorted()
{
    // A borrowed matrix shares its pixels with a caller's input, and writing a result of the same
    // size and type would overwrite them. release() only gives up this reference.
    if (m_undistortedBorrowed) {
        undistorted.release();
        m_undistortedBorrowed = false;
    }
}

bool CameraCalibration::remapInto(const cv::Mat &m, const char *form)
{
    ownUndistorted();
    try {
        cv::remap(m, undistorted, undistortMap1, undistortMap2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        return true;
    } catch (const cv::Exception &e) {
        qDebug().noquote() << QString::fromLatin1(form) + QStringLiteral(" cv::remap Exception ")
                                  + QString::fromUtf8(e.what());
        return false;
    }
}

// out shares pixels either with in or with undistorted. In the second case the next undistortion
// of the same size and type overwrites them, so a result that must last needs clone().
void CameraCalibration::UndistortImage(const cv::Mat &in, cv::Mat &out)
{
    if (!lensValid || in.empty()) {
        out = in;
        return;
    }
    imageSize = in.size();
    ensureMaps();
    if (remapInto(in, "UndistortImage.1"))
        out = undistorted;
    else
        out = in;
}

void CameraCalibration::UndistortImage(const cv::Mat &in, QImage *out, bool colour)
{
    bool done = false;
    if (lensValid && !in.empty()) {
        imageSize = in.size();
        ensureMaps();
        done = remapInto(in, "UndistortImage.2");
    }
    if (!done) {
        ownUndistorted();
        // Shares the pixels of in instead of copying them; the flag below tells ownUndistorted to
        // let go before the next write. matToQImage then copies, so *out is independent.
        undistorted = in;
        m_undistortedBorrowed = true;
        mapSize = in.size();
    }
    matToQImage(undistorted, out, colour);
}

void CameraCalibration::UndistortImage(const QImage &in, QImage *out, bool colour, bool rotate90)
{
    if (!lensValid) {
        if (out)
            *out = in.copy();
        return;
    }
    // m_converted keeps its buffer between calls, so frames of the same size and kind need no new
    // allocation.
    qImageToMat(in, m_converted.mat, &imageSize, colour, rotate90);
    UndistortImage(m_converted.mat, out, colour);
}

void CameraCalibration::UndistortImage(const QImage &in, cv::Mat &out, bool colour, bool rotate90)
{
    if (lensValid) {
        qImageToMat(in, m_converted.mat, &imageSize, colour, rotate90);
        // A null image gives an empty matrix, for which no maps are made.
        if (!m_converted.mat.empty()) {
            ensureMaps();
            if (remapInto(m_converted.mat, "UndistortImage.3")) {
                out = undistorted;
                return;
            }
        }
    }
    // Reached without a lens, with an empty image or after a failed remap. The borrowed buffer
    // must go first, because qImageToMat would reuse it and write into the caller's pixels.
    ownUndistorted();
    qImageToMat(in, undistorted, &imageSize, colour, rotate90);
    out = undistorted;
}

cv::Mat CameraCalibration::scaledCameraMatrix(cv::Size frameSize)
{
    mapSize = imageSize;
    return intrinsicsFor(cameraMatrix, cameraSizeX, cameraSizeY, frameSize);
}

void qImageToMat(const QImage &in, cv::Mat &out, cv::Size *sizeOut, bool colour, bool rotate90)
{
    // A quarter turn maps pixels one to one, so fast transformation loses nothing. Width and
    // height swap: 1920 × 1080 becomes 1080 × 1920.
    QImage img = rotate90 ? in.transformed(QTransform().rotate(90), Qt::FastTransformation) : in;
    if (colour)
        img = img.convertToFormat(QImage::Format_ARGB32);
    else if (img.format() != QImage::Format_Grayscale8)
        img = img.convertToFormat(QImage::Format_Grayscale8);
    const int w = img.width();
    const int h = img.height();
    // Set before the null test, so a null image reports 0 × 0.
    if (sizeOut)
        *sizeOut = cv::Size(w, h);
    if (img.isNull()) {
        out.release();
        return;
    }
    out.create(h, w, colour ? CV_8UC4 : CV_8UC1);
    // Copied row by row because QImage pads scan lines to 4 bytes: a grey row 5 pixels wide takes
    // 8 bytes, while the matrix rows may be packed.
    for (int y = 0; y < h; ++y) {
        if (colour) {
            const auto *src = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
            auto *dst = out.ptr<uint32_t>(y);
            for (int x = 0; x < w; ++x)
                dst[x] = src[x] | 0xFF000000u;
        } else {
            std::memcpy(out.ptr(y), img.constScanLine(y), size_t(w));
        }
    }
}

void matToQImage(const cv::Mat &in, QImage *out, bool colour)
{
    if (!out)
        return;
    *out = QImage();
    if (in.empty())
        return;
    // The row copy below trusts the pixel size, so another type would be read with the wrong
    // length. *out is already null at this point.
    if (in.dims != 2 || in.type() != (colour ? CV_8UC4 : CV_8UC1)) {
        qDebug() << "matToQImage: the matrix is not of the asked kind" << in.type() << colour;
        return;
    }
    QImage img(in.cols, in.rows, colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (img.isNull())
        return;
    const size_t rowBytes = size_t(in.cols) * (colour ? 4 : 1);
    for (int y = 0; y < in.rows; ++y)
        std::memcpy(img.scanLine(y), in.ptr(y), rowBytes);
    *out = img;
}

bool isMatrix3x3OfDoubles(const cv::Mat &m)
{
    // Must hold before at<double> is used, which does not convert other element types.
    return m.dims == 2 && m.rows == 3 && m.cols == 3 && m.type() == CV_64FC1;
}

cv::Mat translatedHomography(const cv::Mat &homography, float tx, float ty)
{
    cv::Mat h = homography.clone();
    if (!isMatrix3x3OfDoubles(h))
        return h;
    for (int j = 0; j < 3; ++j) {
        // Adding tx times row 2 survives the perspective division: (h0 + tx × h2) / h2 = h0 / h2 +
        // tx. Row 2 itself must not change. With the identity and tx = 5, row 0 becomes (1, 0, 5).
        h.at<double>(0, j) += double(tx) * h.at<double>(2, j);
        h.at<double>(1, j) += double(ty) * h.at<double>(2, j);
    }
    return h;
}

Rect2 clipImageToWorkspace(const cv::Mat &homography, cv::Size frameSize, const Rect2 &workspace)
{
    const float x0 = workspace.x;
    const float y0 = workspace.y;
    const float x1 = x0 + workspace.width;
    const float y1 = y0 + workspace.height;
    QList<Point2> q = transformImageCorners(homography, frameSize.width, frameSize.height);
    if (q.size() != 4)
        return workspace;
    // A corner at infinity (or a matrix of NaNs) is no frame on the bed.
    for (const Point2 &p : std::as_const(q))
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return workspace;
    int positive = 0;
    // Takes the turn at corners 1, 2 and 3; the modulo wraps the last one back to corner 0.
    // Corners (0, 0), (100, 0), (100, 50) give 100 × 50 - 0 × 0 = 5000, a positive turn.
    for (int i = 0; i < 3; ++i) {
        const Point2 &p0 = q[i];
        const Point2 &p1 = q[i + 1];
        const Point2 &p2 = q[(i + 2) % 4];
        const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y;
        const double bx = double(p2.x) - p1.x, by = double(p2.y) - p1.y;
        const double cross = ax * by - bx * ay;
        if (std::fabs(cross) < double(1e-9f))
            return workspace;
        if (cross >= 0)
            ++positive;
    }
    // Mixed signs mean a folded frame. All negative is accepted, since a mirrored mapping merely
    // reverses the direction.
    if (positive != 0 && positive != 3)
        return workspace;
    q = clipPolygonAtX(q, x0, false);
    q = clipPolygonAtX(q, x1, true);
    q = clipPolygonAtY(q, y0, false);
    q = clipPolygonAtY(q, y1, true);
    // Must come before first(), which needs a non-empty list.
    if (q.isEmpty())
        return Rect2(0, 0, 0, 0);
    // Seeded from a real corner, since starting at 0 would pull the origin into the bounds.
    float minX = q.first().x, maxX = minX, minY = q.first().y, maxY = minY;
    for (const Point2 &p : std::as_const(q)) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect2(minX, minY, maxX - minX, maxY - minY);
}
