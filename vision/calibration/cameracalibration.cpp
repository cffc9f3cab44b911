// The calibration record, its device-profile keys and the bookkeeping of the
// sample sets behind the wizards' undo of captures.

#include "vision/calibration/cameracalibration.h"

#include "model/document/laserdevice.h"
#include "vision/calibration/undistort.h"

#include <QDebug>

#include <algorithm>

namespace {

// Nine numbers in column order: element (row, column) at row + 3 × column.
cv::Mat matrixFromColumns(const QList<double> &numbers)
{
    cv::Mat m = cv::Mat::eye(3, 3, CV_64F);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.at<double>(row, column) = numbers[row + 3 * column];
    return m;
}

QList<double> columnsFromMatrix(const cv::Mat &m)
{
    QList<double> numbers;
    for (int i = 0; i < 9; ++i)
        numbers.append(m.at<double>(i % 3, i / 3));
    return numbers;
}

bool sizesDiffer(cv::Size frameSize, int32_t sizeX, int32_t sizeY)
{
    return sizeX != 0 && sizeY != 0 && frameSize != cv::Size(sizeX, sizeY);
}

void trimSets(CameraCalibration &c, size_t count)
{
    if (c.imagePoints.size() > count)
        c.imagePoints.resize(count);
    if (c.objectPoints.size() > count)
        c.objectPoints.resize(count);
}

} // namespace

CameraCalibration::CameraCalibration() = default;

void CameraCalibration::fromJson(LaserDevice *device)
{
    if (!device)
        return;
    int32_t size = 0;
    cameraSizeX = device->getSettingInt("cameraSizeX", size) ? size : 0;
    cameraSizeY = device->getSettingInt("cameraSizeY", size) ? size : 0;
    bool fisheye = false;
    cameraIsFisheye = device->getSettingBool("cameraIsFisheye", fisheye) && fisheye;

    int lensKeys = 0;
    QList<double> numbers;
    if (device->getSettingNumberList("cameraMatrix", numbers) && numbers.size() == 9) {
        cameraMatrix = matrixFromColumns(numbers);
        ++lensKeys;
    }
    numbers.clear();
    if (device->getSettingNumberList("distortionMatrix", numbers) && numbers.size() >= 4) {
        const int count = cameraIsFisheye ? 4 : int(std::min<qsizetype>(numbers.size(), 14));
        distortionMatrix = cv::Mat::zeros(count, 1, CV_64F);
        for (int k = 0; k < count; ++k)
            distortionMatrix.at<double>(k) = numbers[k];
        ++lensKeys;
    }
    lensValid = lensKeys == 2;

    hasPerspective = false;
    numbers.clear();
    if (device->getSettingNumberList("inversePerspective", numbers) && numbers.size() == 9) {
        inversePerspective = matrixFromColumns(numbers);
        hasPerspective = true;
    }
    float scale = 1.0f;
    mapScale = device->getSettingFloat("mapScale", scale) ? scale : 1.0f;
    modified = false;
}

void CameraCalibration::writeLensJson(LaserDevice *device)
{
    if (!device)
        return;
    if (!isMatrix3x3OfDoubles(cameraMatrix)) {
        qDebug() << "CAMERA: no lens model to write";
        return;
    }
    if (cameraSizeX != 0 && cameraSizeY != 0) {
        device->setSettingInt("cameraSizeX", cameraSizeX);
        device->setSettingInt("cameraSizeY", cameraSizeY);
    }
    device->setSettingBool("cameraIsFisheye", cameraIsFisheye);
    device->setSettingNumberList("cameraMatrix", columnsFromMatrix(cameraMatrix));
    cv::Mat coefficients;
    distortionMatrix.convertTo(coefficients, CV_64F);
    QList<double> numbers;
    for (size_t k = 0; k < coefficients.total() * size_t(coefficients.channels()); ++k)
        numbers.append(coefficients.ptr<double>()[k]);
    device->setSettingNumberList("distortionMatrix", numbers);
    modified = false;
}

void CameraCalibration::writeAlignmentJson(LaserDevice *device, const cv::Mat &perspective, cv::Size frameSize)
{
    // Out of order (no device, no homography) or a frame without a size:
    // the stored alignment stays rather than being overwritten with junk.
    if (!device || !isMatrix3x3OfDoubles(perspective) || frameSize.width <= 0 || frameSize.height <= 0) {
        qDebug() << "CAMERA: alignment not written: no device, no 3x3 homography or no frame size";
        return;
    }
    cv::Mat h = perspective.clone();
    if (sizesDiffer(frameSize, cameraSizeX, cameraSizeY)) {
        const double sx = double(frameSize.width) / double(cameraSizeX);
        const double sy = double(frameSize.height) / double(cameraSizeY);
        h.at<double>(0, 2) /= sx;
        h.at<double>(1, 2) /= sy;
        h.at<double>(2, 0) *= sx;
        h.at<double>(2, 1) *= sy;
    }
    inversePerspective = h.clone();
    device->setSettingNumberList("inversePerspective", columnsFromMatrix(h));
}

cv::Mat CameraCalibration::scaledPerspective(cv::Size frameSize) const
{
    if (!isMatrix3x3OfDoubles(inversePerspective) || frameSize.width <= 0 || frameSize.height <= 0) {
        qDebug() << "CAMERA: no alignment for a frame of" << frameSize.width << "x" << frameSize.height;
        return cv::Mat();
    }
    cv::Mat h = inversePerspective.clone();
    if (sizesDiffer(frameSize, cameraSizeX, cameraSizeY)) {
        const double sx = double(frameSize.width) / double(cameraSizeX);
        const double sy = double(frameSize.height) / double(cameraSizeY);
        h.at<double>(0, 2) *= sx;
        h.at<double>(1, 2) *= sy;
        h.at<double>(2, 0) /= sx;
        h.at<double>(2, 1) /= sy;
    }
    return h;
}

void CameraCalibration::setCameraSize(cv::Size size)
{
    imageSize = size;
    cameraSizeX = size.width;
    cameraSizeY = size.height;
}

void CameraCalibration::commitSamples()
{
    commitStack.append(committedIndex);
    committedIndex = int32_t(imagePoints.size());
    qDebug() << "samples committed, index:" << committedIndex;
}

void CameraCalibration::revertSamples()
{
    trimSets(*this, size_t(std::max(committedIndex, 0)));
    qDebug() << "samples reverted, index:" << committedIndex;
}

void CameraCalibration::rollbackSamples(bool dropSets)
{
    if (!commitStack.isEmpty()) {
        committedIndex = commitStack.takeLast();
        if (dropSets)
            trimSets(*this, size_t(std::max(committedIndex, 0)));
    }
    qDebug() << "samples rollback, index:" << committedIndex;
}

void resetCameraCalibrationState(CameraCalibration &c)
{
    c.capturedImages = 0;
    c.wizardCounter = 0;
    c.avgReprojectionError = 0;
    c.lastImageError = 0;
    c.imagePoints.clear();
    c.objectPoints.clear();
    c.commitStack.clear();
    c.committedIndex = 0;
    c.mapsDirty = true;
    c.m_newestCaptureSets = 1;
}
