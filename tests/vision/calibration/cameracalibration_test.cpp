/*
 * Checks that a CameraCalibration record survives the trip through a device's settings and keeps
 * its sample lists consistent. Settings go in as JSON, fromJson turns them into OpenCV matrices,
 * and writeLensJson and writeAlignmentJson turn them back, with matrices held column by column in
 * the JSON. The sample tests fill imagePoints and objectPoints directly and then commit, revert,
 * roll back or reset them. Several tests preset a field to the opposite of the expected result, so
 * that a pass shows whether the call wrote it or left it alone.
 */
#include "vision/calibration/cameracalibration.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "model/document/laserdevice.h"

#include <QJsonArray>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

namespace {

QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// The values are not zero: entry i is 0.01 * (i + 1), so zeros(5) ends in 0.05. As each position
// has its own value, the last entry kept tells how many were read.
QJsonArray zeros(int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(0.01 * (i + 1));
    return a;
}

// Column order: index 0 is the x focal length, 4 the y focal length, and 6 and 7 the image centre.
// Read in row order, the centre would land in the bottom row.
const QJsonArray kCameraMatrix = numbers(
    {1663.8554347110842, 0, 0, 0, 1659.326229524759, 0, 1890.217534919469, 1004.445067340687, 1});

std::vector<cv::Point2f> set(float x)
{
    return {{x, x}};
}

void addSets(CameraCalibration &c, int n)
{
    for (int i = 0; i < n; ++i) {
        // The label is the list's length before the push, so sets are numbered 0, 1, 2 and so on
        // across calls, and a set added after a revert reuses a freed number.
        c.imagePoints.push_back(set(float(c.imagePoints.size())));
        c.objectPoints.push_back({{0, 0, 0}});
    }
}

} // namespace

TEST(CameraCalibration, StartsWithTheDocumentedValues)
{
    const CameraCalibration c;
    EXPECT_EQ(c.cameraSizeX, 0);
    EXPECT_EQ(c.cameraSizeY, 0);
    EXPECT_TRUE(c.cameraMatrix.empty());
    EXPECT_TRUE(c.distortionMatrix.empty());
    EXPECT_FALSE(c.hasPerspective);
    EXPECT_EQ(c.mapScale, 1.0f);
    EXPECT_FALSE(c.cameraIsFisheye);
    EXPECT_FALSE(c.lensValid);
    EXPECT_EQ(c.targetType, 1);
    EXPECT_EQ(c.solverFlags, 131072);
    EXPECT_TRUE(c.wizardFlag);
    EXPECT_EQ(c.wizardSize, QSize(-1, -1));
    EXPECT_TRUE(c.mapsDirty);
    EXPECT_FALSE(c.modified);
    EXPECT_EQ(c.imageSize, cv::Size(0, 0));
    EXPECT_EQ(c.mapSize, cv::Size(0, 0));
    EXPECT_EQ(c.capturedImages + c.wizardCounter + c.committedIndex, 0);
    EXPECT_EQ(c.avgReprojectionError + c.lastImageError, 0.0f);
}

TEST(CameraCalibration, CameraMatrixLoadsInColumnOrderAndWritesBackTheSameNumbers)
{
    LaserDevice device;
    device.settings.insert("cameraMatrix", kCameraMatrix);
    device.settings.insert("distortionMatrix", numbers({0.1, -0.2, 0.003, 0.004, 0.5}));
    device.settings.insert("cameraSizeX", 3840.9);
    device.settings.insert("cameraSizeY", 2160.2);
    CameraCalibration c;
    // Both flags start opposite to a plain reload's effect: loading must clear modified but must
    // not raise mapsDirty.
    c.modified = true;
    c.mapsDirty = false;
    c.fromJson(&device);
    ASSERT_TRUE(c.lensValid);
    EXPECT_EQ(c.cameraMatrix.at<double>(0, 0), 1663.8554347110842);
    EXPECT_EQ(c.cameraMatrix.at<double>(1, 1), 1659.326229524759);
    // Array index 6 is column 2, row 0, since 6 = 2 * 3 + 0; index 7 is row 1 of the same column.
    EXPECT_EQ(c.cameraMatrix.at<double>(0, 2), 1890.217534919469);
    EXPECT_EQ(c.cameraMatrix.at<double>(1, 2), 1004.445067340687);
    EXPECT_EQ(c.cameraMatrix.at<double>(2, 2), 1.0);
    EXPECT_EQ(c.cameraSizeX, 3840); // truncated
    EXPECT_EQ(c.cameraSizeY, 2160);
    EXPECT_FALSE(c.modified);
    EXPECT_FALSE(c.mapsDirty); // loading leaves the maps alone

    LaserDevice written;
    c.modified = true;
    c.writeLensJson(&written);
    EXPECT_EQ(written.settings.value("cameraMatrix").toArray(), kCameraMatrix);
    EXPECT_EQ(written.settings.value("distortionMatrix").toArray(), numbers({0.1, -0.2, 0.003, 0.004, 0.5}));
    EXPECT_EQ(written.settings.value("cameraIsFisheye"), QJsonValue(false));
    EXPECT_EQ(written.settings.value("cameraSizeX"), QJsonValue(3840));
    EXPECT_EQ(written.settings.value("cameraSizeY"), QJsonValue(2160));
    EXPECT_FALSE(c.modified);
}

TEST(CameraCalibration, KeysThatCannotBeReadFallBack)
{
    // Copying a cv::Mat shares its buffer, so an unchanged data pointer later proves that the
    // record still holds this very matrix and not a new one with equal numbers.
    const cv::Mat earlierMatrix = cv::Mat::eye(3, 3, CV_64F) * 7;
    const cv::Mat earlierDistortion = cv::Mat::ones(4, 1, CV_64F);
    const struct
    {
        const char *name;
        bool fisheye;
        QJsonValue matrix;
        QJsonValue distortion;
        int distortionCount; // -1: the earlier distortion stays
        bool valid;
    } cases[] = {
        {"fisheye keeps four", true, kCameraMatrix, zeros(5), 4, true},
        {"normal keeps fourteen", false, kCameraMatrix, zeros(20), 14, true},
        {"normal keeps six", false, kCameraMatrix, zeros(6), 6, true},
        {"three are ignored", false, kCameraMatrix, zeros(3), -1, false},
        {"eight matrix numbers", false, zeros(8), zeros(5), 5, false},
        {"a non-number", false, numbers({1, 0, 0, 0, 1, 0, 0, 0, 1}), QJsonArray{0.1, "x", 0.2, 0.3}, -1, false},
        {"not an array", false, QJsonValue("matrix"), zeros(5), 5, false},
        {"missing", false, QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined), -1, false},
    };
    for (const auto &k : cases) {
        LaserDevice device;
        device.settings.insert("cameraIsFisheye", k.fisheye);
        if (!k.matrix.isUndefined())
            device.settings.insert("cameraMatrix", k.matrix);
        if (!k.distortion.isUndefined())
            device.settings.insert("distortionMatrix", k.distortion);
        CameraCalibration c;
        c.cameraMatrix = earlierMatrix;
        c.distortionMatrix = earlierDistortion;
        // Starts out true, so false can only come from this load: matrices kept from earlier do
        // not keep the flag up.
        c.lensValid = true;
        c.fromJson(&device);
        EXPECT_EQ(c.lensValid, k.valid) << k.name;
        EXPECT_EQ(c.cameraIsFisheye, k.fisheye) << k.name;
        // Restates for the rows of this table when the matrix is readable: an array of nine
        // numbers. The "a non-number" row meets it, as only its distortion is bad.
        const bool matrixRead = k.matrix.isArray() && k.matrix.toArray().size() == 9 && k.matrix.toArray()[1].isDouble();
        if (!matrixRead) {
            EXPECT_EQ(c.cameraMatrix.data, earlierMatrix.data) << k.name;
        }
        if (k.distortionCount < 0) {
            EXPECT_EQ(c.distortionMatrix.data, earlierDistortion.data) << k.name;
        } else {
            ASSERT_EQ(c.distortionMatrix.rows, k.distortionCount) << k.name;
            EXPECT_EQ(c.distortionMatrix.cols, 1);
            // The twenty entries cut to fourteen end in 0.01 * 14 = 0.14, so the right last value
            // shows that the surplus was dropped from the end.
            EXPECT_EQ(c.distortionMatrix.at<double>(k.distortionCount - 1), 0.01 * k.distortionCount) << k.name;
        }
    }
}

TEST(CameraCalibration, SizesScaleAndAlignmentFallBack)
{
    LaserDevice device;
    // Truncation goes towards zero, so -5.7 becomes -5 and not -6, and a negative size is not
    // replaced by 0.
    device.settings.insert("cameraSizeX", -5.7);
    // Text is not converted, so this size falls back to 0; likewise the number 1 below is not
    // taken for true.
    device.settings.insert("cameraSizeY", "1080");
    device.settings.insert("cameraIsFisheye", 1);
    CameraCalibration c;
    c.mapScale = 3;
    c.hasPerspective = true;
    c.inversePerspective = cv::Mat::eye(3, 3, CV_64F);
    c.fromJson(&device);
    EXPECT_EQ(c.cameraSizeX, -5);
    EXPECT_EQ(c.cameraSizeY, 0);
    EXPECT_FALSE(c.cameraIsFisheye);
    EXPECT_EQ(c.mapScale, 1.0f);
    EXPECT_FALSE(c.hasPerspective);
    EXPECT_FALSE(c.inversePerspective.empty()); // the matrix itself stays

    device.settings.insert("mapScale", 0.25);
    device.settings.insert("inversePerspective", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    c.fromJson(&device);
    EXPECT_EQ(c.mapScale, 0.25f);
    ASSERT_TRUE(c.hasPerspective);
    EXPECT_EQ(c.inversePerspective.at<double>(0, 1), 4.0);
    EXPECT_EQ(c.inversePerspective.at<double>(1, 0), 2.0);
    EXPECT_EQ(c.inversePerspective.at<double>(2, 2), 9.0);

    // A null device changes nothing.
    c.fromJson(nullptr);
    EXPECT_TRUE(c.hasPerspective);
}

TEST(CameraCalibration, LensWritesOnlyWhatItHas)
{
    LaserDevice device;
    device.settings.insert("cameraSizeX", 640);
    CameraCalibration c;
    // lensValid stays false here: the lens is written because its matrices are present, whatever
    // that flag says.
    c.cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
    c.distortionMatrix = cv::Mat::zeros(4, 1, CV_64F);
    c.cameraIsFisheye = true;
    c.cameraSizeX = 0;
    c.cameraSizeY = 480;
    c.writeLensJson(&device);
    EXPECT_EQ(device.settings.value("cameraSizeX"), QJsonValue(640)); // no size keys without both sizes
    EXPECT_FALSE(device.settings.contains("cameraSizeY"));
    EXPECT_EQ(device.settings.value("cameraIsFisheye"), QJsonValue(true));
    EXPECT_EQ(device.settings.value("distortionMatrix").toArray(), numbers({0, 0, 0, 0}));

    // Out of order: no lens model, or no device.
    LaserDevice untouched;
    CameraCalibration empty;
    empty.modified = true;
    empty.writeLensJson(&untouched);
    empty.writeLensJson(nullptr);
    EXPECT_TRUE(untouched.settings.isEmpty());
    EXPECT_TRUE(empty.modified);
}

TEST(CameraCalibration, AlignmentIsStoredForTheCameraSizeAndScaledBack)
{
    // A homography measured on a 1920 x 1080 picture, half the camera's 3840 x 2160, so the size
    // factor is 0.5.
    const cv::Mat h = (cv::Mat_<double>(3, 3) << 1.1, 0.02, 30, 0.01, 0.9, 40, 1e-4, 2e-4, 1);
    CameraCalibration c;
    c.cameraSizeX = 3840;
    c.cameraSizeY = 2160;
    c.mapScale = 0.5f;
    LaserDevice device;
    c.writeAlignmentJson(&device, h, cv::Size(1920, 1080));
    // Divided by 0.5 in the last column, multiplied in the last row.
    EXPECT_EQ(device.settings.value("inversePerspective").toArray(),
              numbers({1.1, 0.01, 0.5e-4, 0.02, 0.9, 1e-4, 60, 80, 1}));
    EXPECT_EQ(c.inversePerspective.at<double>(0, 2), 60.0);
    EXPECT_FALSE(c.hasPerspective);
    EXPECT_EQ(c.mapScale, 0.5f);
    // The factor 0.5 is a power of two, so 30 / 0.5 * 0.5 gives 30 without rounding and the
    // difference can be compared with exactly 0.
    EXPECT_EQ(cv::norm(c.scaledPerspective(cv::Size(1920, 1080)), h, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(c.scaledPerspective(cv::Size(3840, 2160)), c.inversePerspective, cv::NORM_INF), 0.0);

    // At the camera size, or without one, nothing is rescaled.
    CameraCalibration unsized;
    unsized.writeAlignmentJson(&device, h, cv::Size(1920, 1080));
    EXPECT_EQ(cv::norm(unsized.inversePerspective, h, cv::NORM_INF), 0.0);

    // Out of order: nothing is written over the stored alignment.
    const QJsonValue stored = device.settings.value("inversePerspective");
    // Each call has one bad argument: no device, a 2 x 3 shape, floats instead of doubles, a zero
    // width.
    c.writeAlignmentJson(nullptr, h, cv::Size(1920, 1080));
    c.writeAlignmentJson(&device, cv::Mat::eye(2, 3, CV_64F), cv::Size(1920, 1080));
    c.writeAlignmentJson(&device, cv::Mat::eye(3, 3, CV_32F), cv::Size(1920, 1080));
    c.writeAlignmentJson(&device, h, cv::Size(0, 1080));
    EXPECT_EQ(device.settings.value("inversePerspective"), stored);
    EXPECT_TRUE(c.scaledPerspective(cv::Size(0, 0)).empty());
    EXPECT_TRUE(CameraCalibration().scaledPerspective(cv::Size(1920, 1080)).empty());
}

TEST(CameraCalibration, CommitRevertAndRollbackKeepTheSampleSets)
{
    LogCapture log;
    CameraCalibration c;
    // Nothing was committed yet, so both calls have to cope with an empty commitStack and stay at
    // index 0.
    c.revertSamples();
    c.rollbackSamples(true);
    EXPECT_EQ(log.withPrefix("samples reverted, index:"), QStringList{" 0"});
    EXPECT_EQ(log.withPrefix("samples rollback, index:"), QStringList{" 0"});

    addSets(c, 2);
    // A commit pushes the previous index and takes the current count: the stack becomes [0] and
    // the index 2.
    c.commitSamples();
    EXPECT_EQ(c.committedIndex, 2);
    addSets(c, 2);
    // Drops the sets past committedIndex, from four down to two, and leaves the index itself.
    c.revertSamples();
    EXPECT_EQ(c.imagePoints.size(), 2u);
    EXPECT_EQ(c.objectPoints.size(), 2u);
    EXPECT_EQ(c.committedIndex, 2);

    addSets(c, 3);
    c.commitSamples(); // 5
    addSets(c, 1);
    // Pops 2 from the stack [0, 2] but keeps all six sets; the later call with true also cuts both
    // lists to the popped index.
    c.rollbackSamples(false);
    EXPECT_EQ(c.committedIndex, 2);
    EXPECT_EQ(c.imagePoints.size(), 6u);
    c.commitSamples(); // 6, stack [0, 2]
    c.rollbackSamples(true);
    EXPECT_EQ(c.committedIndex, 2);
    EXPECT_EQ(c.imagePoints.size(), 2u);
    EXPECT_EQ(c.objectPoints.size(), 2u);
    EXPECT_EQ(c.imagePoints[1], set(1));
    EXPECT_EQ(log.withPrefix("samples committed, index:"), (QStringList{" 2", " 5", " 6"}));
}

TEST(CameraCalibration, ResetClearsTheSamplesAndKeepsLensAndAlignment)
{
    CameraCalibration c;
    c.cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
    c.distortionMatrix = cv::Mat::zeros(5, 1, CV_64F);
    c.lensValid = true;
    c.hasPerspective = true;
    c.inversePerspective = cv::Mat::eye(3, 3, CV_64F);
    c.mapScale = 2;
    c.cameraSizeX = 640;
    addSets(c, 3);
    c.commitSamples();
    c.capturedImages = 3;
    c.wizardCounter = 4;
    c.avgReprojectionError = 0.5f;
    c.lastImageError = 0.7f;
    c.mapsDirty = false;
    // Clears what belongs to the captures and raises mapsDirty, although the lens and the
    // alignment stay as they were.
    resetCameraCalibrationState(c);
    EXPECT_TRUE(c.imagePoints.empty());
    EXPECT_TRUE(c.objectPoints.empty());
    EXPECT_TRUE(c.commitStack.isEmpty());
    EXPECT_EQ(c.committedIndex + c.capturedImages + c.wizardCounter, 0);
    EXPECT_EQ(c.avgReprojectionError + c.lastImageError, 0.0f);
    EXPECT_TRUE(c.mapsDirty);
    EXPECT_TRUE(c.lensValid);
    EXPECT_FALSE(c.cameraMatrix.empty());
    EXPECT_TRUE(c.hasPerspective);
    EXPECT_EQ(c.mapScale, 2.0f);
    EXPECT_EQ(c.cameraSizeX, 640);
}
