/*
 * Checks lens undistortion, image and matrix conversion and two homography helpers against values
 * worked out independently of the code under test. Undistorted frames are compared byte for byte
 * with OpenCV's own maps and remap, built in the helpers below from the same lens, so a change in
 * interpolation, border or map type shows up as a failure. Frames come from seeded noise or a
 * small computed image, which makes every run repeat the same pixels. The calibration record
 * carries state from call to call (maps, map size, dirty flag, result buffer), so the order of
 * calls inside a test is part of what it checks.
 */
#include "vision/calibration/undistort.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "vision/calibration/cameracalibration.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A lens model valid for frames of `size` (the camera size left unset, so
// the matrix applies as it stands).
CameraCalibration lens(bool fisheye, cv::Size size)
{
    CameraCalibration c;
    c.cameraIsFisheye = fisheye;
    // For a 320 x 240 frame this gives 288 for the plain model and 144 for the fisheye.
    const double f = fisheye ? 0.45 * size.width : 0.9 * size.width;
    // The centre is moved off the middle by (+3, -2) and the vertical focal length is 1% longer,
    // so mixing up the axes changes the result. For 320 x 240 the centre is (163, 118).
    c.cameraMatrix = (cv::Mat_<double>(3, 3) << f, 0, size.width / 2.0 + 3, 0, f * 1.01, size.height / 2.0 - 2, 0, 0, 1);
    c.distortionMatrix = fisheye ? cv::Mat((cv::Mat_<double>(4, 1) << 0.05, -0.02, 0.004, -0.001))
                                 : cv::Mat((cv::Mat_<double>(5, 1) << -0.2, 0.08, 0.002, -0.001, 0));
    c.lensValid = true;
    return c;
}

// The same size, type and seed give the same matrix again, so tests call this twice instead of
// keeping a frame. The upper bound 256 is exclusive: bytes run from 0 to 255.
cv::Mat pattern(cv::Size size, int type, uint64_t seed)
{
    cv::Mat m(size, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// OpenCV's own undistortion with the same lens: the reference.
cv::Mat reference(const CameraCalibration &c, const cv::Mat &in, const cv::Mat &k)
{
    // `k` is passed apart from `c` so that a caller can supply a matrix already scaled to the
    // frame. The fisheye branch estimates a new projection matrix, while the other one projects
    // with `k` itself.
    const cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
    cv::Mat m1, m2, out;
    if (c.cameraIsFisheye) {
        cv::Mat p;
        cv::fisheye::estimateNewCameraMatrixForUndistortRectify(k, c.distortionMatrix, in.size(), r, p, 1.0,
                                                                cv::Size(), 1.0);
        cv::fisheye::initUndistortRectifyMap(k, c.distortionMatrix, r, p, in.size(), CV_16SC2, m1, m2);
    } else {
        cv::initUndistortRectifyMap(k, c.distortionMatrix, r, k, in.size(), CV_16SC2, m1, m2);
    }
    // Output pixels that map outside the source become zero in every channel, alpha included.
    cv::remap(in, out, m1, m2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    return out;
}

bool sameBytes(const cv::Mat &a, const cv::Mat &b)
{
    // Size and type must be tested first, because cv::norm throws on matrices that differ in them.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

bool sameBytes(const QImage &img, const cv::Mat &m)
{
    if (img.width() != m.cols || img.height() != m.rows)
        return false;
    // QImage pads its lines to four bytes, so a 5-pixel grey line takes 8. Comparing just the
    // pixel bytes keeps the padding out of it; the image format is not compared here.
    const size_t row = size_t(m.cols) * m.elemSize();
    for (int y = 0; y < m.rows; ++y)
        if (std::memcmp(img.constScanLine(y), m.ptr(y), row) != 0)
            return false;
    return true;
}

QImage colourImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // Red follows x and green follows y, so a turned or mirrored copy differs. At the largest size
    // used, 5 x 3, the channels reach 160, 120 and 106 and stay below 256. Alpha 17 reveals
    // whether a conversion keeps or replaces it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 40, y * 60, 100 + x + y, 17));
    return img;
}

} // namespace

TEST(Undistort, MatchesOpenCvByteForByteForBothLensModels)
{
    const cv::Size size(320, 240);
    for (const bool fisheye : {false, true}) {
        for (const int type : {CV_8UC1, CV_8UC4}) {
            CameraCalibration c = lens(fisheye, size);
            const cv::Mat in = pattern(size, type, 7);
            const cv::Mat expected = reference(c, in, c.cameraMatrix);
            cv::Mat out;
            c.UndistortImage(in, out);
            EXPECT_TRUE(sameBytes(out, expected)) << fisheye << " " << type;
            EXPECT_FALSE(c.mapsDirty);
            EXPECT_EQ(c.mapSize, size);
            EXPECT_EQ(c.undistortMap1.type(), CV_16SC2);
            EXPECT_EQ(out.data, c.undistorted.data); // the record's buffer

            // The next frame of the same size lands in the same buffer.
            const uchar *buffer = c.undistorted.data;
            QImage image;
            // Seed 8 makes a different picture, so a result left over from the first frame would
            // fail the comparison below.
            c.UndistortImage(pattern(size, type, 8), &image, type == CV_8UC4);
            EXPECT_EQ(c.undistorted.data, buffer);
            EXPECT_EQ(image.format(), type == CV_8UC4 ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
            EXPECT_TRUE(sameBytes(image, reference(c, pattern(size, type, 8), c.cameraMatrix)));
        }
    }
}

TEST(Undistort, TheCameraMatrixIsScaledToTheFrameForTheMaps)
{
    CameraCalibration c;
    // The matrix belongs to 3840 x 2160 and the frame is half that, so each entry of the first two
    // rows is halved: 2000 to 1000, 1900 to 950, 2010 to 1005, 1070 to 535. The last row stays.
    c.cameraMatrix = (cv::Mat_<double>(3, 3) << 2000, 0, 1900, 0, 2010, 1070, 0, 0, 1);
    c.distortionMatrix = (cv::Mat_<double>(5, 1) << -0.1, 0.02, 0, 0, 0);
    c.cameraSizeX = 3840;
    c.cameraSizeY = 2160;
    c.lensValid = true;
    // A clone is needed, since a plain cv::Mat copy shares its pixels and would change along with
    // the original.
    const cv::Mat before = c.cameraMatrix.clone();
    const cv::Mat frame = pattern(cv::Size(1920, 1080), CV_8UC1, 3);
    cv::Mat out;
    c.UndistortImage(frame, out);
    const cv::Mat halved = (cv::Mat_<double>(3, 3) << 1000, 0, 950, 0, 1005, 535, 0, 0, 1);
    EXPECT_TRUE(sameBytes(out, reference(c, frame, halved)));
    EXPECT_TRUE(sameBytes(c.cameraMatrix, before));
    EXPECT_TRUE(sameBytes(c.scaledCameraMatrix(cv::Size(1920, 1080)), halved));
    EXPECT_TRUE(sameBytes(c.scaledCameraMatrix(cv::Size(3840, 2160)), before));
    c.imageSize = cv::Size(11, 12);
    // Called for its side effect: mapSize takes the value of imageSize, not the size passed in,
    // hence 11 x 12 and not 1920 x 1080.
    c.scaledCameraMatrix(cv::Size(1920, 1080));
    EXPECT_EQ(c.mapSize, cv::Size(11, 12));
}

// A change of mode or of the 90° turn changes the frame size: the maps follow.
TEST(Undistort, FramesOfANewSizeGetNewMaps)
{
    CameraCalibration c = lens(false, cv::Size(320, 240));
    cv::Mat out;
    c.UndistortImage(pattern(cv::Size(320, 240), CV_8UC1, 1), out);
    const cv::Mat turned = pattern(cv::Size(240, 320), CV_8UC1, 2);
    c.UndistortImage(turned, out);
    EXPECT_EQ(out.size(), cv::Size(240, 320));
    EXPECT_EQ(c.mapSize, cv::Size(240, 320));
    // With no camera size set, the same unscaled matrix serves the turned frame too.
    EXPECT_TRUE(sameBytes(out, reference(c, turned, c.cameraMatrix)));
}

TEST(Undistort, WithoutALensEachFormFallsBackAsItSays)
{
    CameraCalibration c;
    const QImage colour = colourImage(5, 3);
    const cv::Mat grey = pattern(cv::Size(5, 3), CV_8UC1, 4);

    cv::Mat same;
    c.UndistortImage(grey, same);
    // Equal data pointers mean the frame is shared, not copied.
    EXPECT_EQ(same.data, grey.data);

    QImage out;
    c.UndistortImage(grey, &out, false);
    EXPECT_EQ(out.format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(sameBytes(out, grey));
    // The map size follows the frame even though no lens is applied.
    EXPECT_EQ(c.mapSize, cv::Size(5, 3));
    cv::Mat bgra;
    qImageToMat(colour, bgra, nullptr, true, false);
    c.UndistortImage(bgra, &out, true);
    EXPECT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(sameBytes(out, bgra));

    // Form 3: a plain copy, not turned even when asked.
    c.UndistortImage(colour, &out, true, true);
    EXPECT_EQ(out, colour);
    // Equal pixels in a separate buffer.
    EXPECT_NE(out.constBits(), colour.constBits());

    // Form 4: converted, and turned when asked.
    cv::Mat converted;
    c.UndistortImage(colour, converted, false, true);
    // The 5 x 3 image becomes 3 x 5, and imageSize records the size after the turn.
    EXPECT_EQ(converted.size(), cv::Size(3, 5));
    EXPECT_EQ(converted.type(), CV_8UC1);
    EXPECT_EQ(c.imageSize, cv::Size(3, 5));
    EXPECT_TRUE(c.mapsDirty); // no maps were made
}

TEST(Undistort, AFailedRemapInFormFourGivesTheConvertedFrame)
{
    // Six coefficients: the Part keeps them, OpenCV makes no maps of them.
    CameraCalibration c = lens(false, cv::Size(5, 3));
    c.distortionMatrix = cv::Mat::zeros(6, 1, CV_64F);
    const QImage colour = colourImage(5, 3);
    LogCapture log;
    cv::Mat out;
    c.UndistortImage(colour, out, true, true);
    EXPECT_TRUE(log.has("ComputeUndistortMaps exception "));
    EXPECT_TRUE(log.has("UndistortImage.3 cv::remap Exception OpenCV"));
    // The dirty flag is cleared even though making the maps threw.
    EXPECT_FALSE(c.mapsDirty);
    cv::Mat expected;
    // The expected frame is turned as well, so the fallback must keep the turn that was asked for.
    qImageToMat(colour, expected, nullptr, true, true);
    EXPECT_TRUE(sameBytes(out, expected));

    QImage image;
    c.UndistortImage(pattern(cv::Size(5, 3), CV_8UC1, 5), &image, false);
    EXPECT_TRUE(log.has("UndistortImage.2 cv::remap Exception "));
    EXPECT_EQ(image.size(), QSize(5, 3));
    cv::Mat m;
    c.UndistortImage(pattern(cv::Size(5, 3), CV_8UC1, 5), m);
    EXPECT_TRUE(log.has("UndistortImage.1 cv::remap Exception "));
}

// The record's buffer never writes into a frame it was handed back as.
TEST(Undistort, AFrameKeptAsTheLastResultIsNeverWrittenInto)
{
    CameraCalibration c = lens(false, cv::Size(8, 6));
    c.lensValid = false;
    const cv::Mat frame = pattern(cv::Size(8, 6), CV_8UC1, 6);
    // cv::remap writes into an output of matching size and type without reallocating, so a shared
    // result would be overwritten by the next frame. The clone keeps the original bytes for
    // comparison.
    const cv::Mat kept = frame.clone();
    QImage out;
    c.UndistortImage(frame, &out, false);
    c.lensValid = true;
    c.UndistortImage(pattern(cv::Size(8, 6), CV_8UC1, 9), &out, false);
    EXPECT_TRUE(sameBytes(frame, kept));
}

TEST(Undistort, ImagesBecomeMatricesAndBack)
{
    // 3 × 2 ARGB32 with alpha 17, turned by +90°: the top row becomes the
    // right column.
    const QImage colour = colourImage(3, 2);
    cv::Mat m;
    cv::Size size;
    qImageToMat(colour, m, &size, true, true);
    ASSERT_EQ(size, cv::Size(2, 3));
    ASSERT_EQ(m.type(), CV_8UC4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Traced: (y 0, x 1) reads source pixel (0, 0), so the top left corner lands at the
            // top right; (y 2, x 1) reads (2, 0).
            const QRgb src = colour.pixel(y, 1 - x);
            // The colour bits survive while alpha 17 becomes 255.
            EXPECT_EQ(m.at<uint32_t>(y, x), (src & 0x00FFFFFFu) | 0xFF000000u) << x << "," << y;
        }

    qImageToMat(colour, m, &size, false, false);
    EXPECT_EQ(m.type(), CV_8UC1);
    EXPECT_EQ(m.at<uchar>(1, 2), colour.convertToFormat(QImage::Format_Grayscale8).constScanLine(1)[2]);
    // A null image must also overwrite the size left by the previous call.
    qImageToMat(QImage(), m, &size, true, false);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(size, cv::Size(0, 0));

    QImage back;
    const cv::Mat grey = pattern(cv::Size(7, 4), CV_8UC1, 1);
    matToQImage(grey, &back, false);
    EXPECT_TRUE(sameBytes(back, grey));
    // A matrix of another kind than asked gives no image (no read past it).
    matToQImage(grey, &back, true);
    EXPECT_TRUE(back.isNull());
    // Three channels match neither the grey nor the colour form.
    matToQImage(pattern(cv::Size(7, 4), CV_8UC3, 1), &back, false);
    EXPECT_TRUE(back.isNull());
}

TEST(Undistort, TranslatedHomographyIsTheTranslationTimesTheMatrix)
{
    const cv::Mat h = (cv::Mat_<double>(3, 3) << 1.5, 0.1, 20, -0.2, 0.8, 30, 0.001, 0.002, 1.1);
    EXPECT_TRUE(sameBytes(translatedHomography(h, 0, 0), h));
    // The offsets 12.5 and -4 are exact in binary, so the identity case can be compared byte for
    // byte.
    const cv::Mat t = (cv::Mat_<double>(3, 3) << 1, 0, 12.5, 0, 1, -4, 0, 0, 1);
    EXPECT_TRUE(sameBytes(translatedHomography(cv::Mat::eye(3, 3, CV_64F), 12.5f, -4.0f), t));
    // Multiplying by `t` adds 12.5 times the last row to the first: 1.5 becomes 1.5125 and 20
    // becomes 33.75. The tolerance allows for rounding in a different order.
    EXPECT_LT(cv::norm(translatedHomography(h, 12.5f, -4.0f), cv::Mat(t * h), cv::NORM_INF), 1e-12);
    // A matrix that is not 3 x 3 comes back unchanged.
    EXPECT_TRUE(sameBytes(translatedHomography(cv::Mat::eye(2, 2, CV_64F), 1, 1), cv::Mat::eye(2, 2, CV_64F)));
}

TEST(Undistort, ClipToWorkspace)
{
    const Rect2 ws(0, 0, 200, 100);
    const auto translation = [](double tx, double ty) {
        return cv::Mat((cv::Mat_<double>(3, 3) << 1, 0, tx, 0, 1, ty, 0, 0, 1));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *name;
        cv::Mat h;
        cv::Size frame;
        // "clipped" spans 150 to 250 by 70 to 170 and keeps 50 x 30 inside 200 x 100. Touching the
        // right edge keeps a zero-width rectangle at 200, whereas touching the left one gives all
        // zeros. In "folded" the divisor 1 - 0.015x falls to -0.5 at x = 100, so it changes sign
        // within the frame; that and the other unusable matrices yield the whole workspace.
        Rect2 expected;
    } cases[] = {
        {"inside", translation(10, 20), {50, 40}, {10, 20, 50, 40}},
        {"clipped", translation(150, 70), {100, 100}, {150, 70, 50, 30}},
        {"touching x1 from outside", translation(200, 10), {50, 40}, {200, 10, 0, 40}},
        {"touching x0 from outside", translation(-50, 10), {50, 40}, {0, 0, 0, 0}},
        {"wholly outside", translation(500, 500), {50, 40}, {0, 0, 0, 0}},
        {"folded", cv::Mat((cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, -0.015, 0, 1)), {100, 100}, ws},
        {"collapsed", cv::Mat((cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 0, 0, 0, 0, 1)), {100, 100}, ws},
        {"not finite", cv::Mat((cv::Mat_<double>(3, 3) << nan, 0, 0, 0, 1, 0, 0, 0, 1)), {100, 100}, ws},
        {"not 3 x 3", cv::Mat::eye(2, 3, CV_64F), {100, 100}, ws},
    };
    for (const auto &k : cases) {
        const Rect2 r = clipImageToWorkspace(k.h, k.frame, ws);
        EXPECT_FLOAT_EQ(r.x, k.expected.x) << k.name;
        EXPECT_FLOAT_EQ(r.y, k.expected.y) << k.name;
        EXPECT_FLOAT_EQ(r.width, k.expected.width) << k.name;
        EXPECT_FLOAT_EQ(r.height, k.expected.height) << k.name;
    }
}
