/*
 * Tests the steps that lead from a loaded picture to what is shown. The source goes through a tone
 * table made from brightness, contrast and gamma, giving adjustedImage; sharpening then turns that
 * into finalImage, from which a full, a quarter and an eighth size pixmap are made. Expected
 * pixels are worked out here independently and mostly compared exactly, so rounding and truncation
 * are part of the contract. Settings are plain fields: after changing them a test calls
 * updateDisplayImage, or sets toneDirty and asks for processedImage.
 */
#include "model/shapes/bitmapshape.h"

#include "bitmaptestsupport.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The tone table worked out step by step, as the adjustment dialog's
// documentation gives it.
int expectedLevel(int i, float b, float c, float g)
{
    // The casts to integer truncate, and the order of operations matters for an exact match. A
    // contrast of 0.5 becomes 127, not 128.
    const int contrast255 = static_cast<int16_t>(c * 255.0f);
    const float factor = float((contrast255 + 255) * 259) / float((259 - contrast255) * 255);
    // The factor in fixed point, where 256 stands for 1. Contrast 0 gives 255 * 259 / (259 * 255)
    // = 1, so 256; contrast 1 gives 510 * 259 / (4 * 255) = 129.5, so 33152.
    const int F = static_cast<int>(factor * 256.0f);
    // Contrast and brightness work on a 12-bit scale encoded with an exponent of 1/2.2, with 2048
    // as the midpoint. The 2.2 further down undoes the encoding before gamma is applied.
    const float encoded = std::pow(float(i) * 0.003921569f, 0.45454544f) * 4095.0f;
    const int e = static_cast<int16_t>(encoded);
    const int product = (e - 2048) * F;
    // A right shift would round down: -1 / 256 is 0, whereas -1 >> 8 is -1. Levels below the
    // midpoint could then differ by one.
    const int d = product / 256; // C++ division rounds toward zero
    int v = static_cast<int16_t>(b * 4095.0f) + 2048 + d;
    v = v < 0 ? 0 : (v > 4095 ? 4095 : v);
    float out = std::pow(std::pow(float(v) / 4095.0f, 2.2f), g) * 255.0f;
    out = out < 0.0f ? 0.0f : (out > 255.0f ? 255.0f : out);
    return static_cast<int>(out);
}

// Column x holds level x, so a processed line can be read as the whole tone table.
QImage allLevels()
{
    QImage img(256, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            img.scanLine(y)[x] = uchar(x);
    return img;
}

// Unsharp masking on a grey picture against OpenCV's own blur.
QImage expectedSharpened(const QImage &src, int radius, float amount, int threshold)
{
    // Wraps the image's memory without copying it. The stride is needed because QImage pads its
    // lines to four bytes: 41 pixels take 44. The const_cast is only for the constructor, as the
    // blur writes to another matrix.
    cv::Mat in(src.height(), src.width(), CV_8UC1, const_cast<uchar *>(src.constBits()),
               size_t(src.bytesPerLine()));
    cv::Mat blurred;
    // The kernel must have an odd size: radius 2 gives 3 x 3 and radius 6 gives 11 x 11. A sigma
    // of 0 lets OpenCV derive it from that size.
    cv::GaussianBlur(in, blurred, cv::Size(2 * radius - 1, 2 * radius - 1), 0);
    QImage out = src.copy();
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const int o = src.constScanLine(y)[x];
            const int delta = o - blurred.at<uchar>(y, x);
            // With a pixel of 100, a blurred value of 90 and an amount of 1.5 the result is 10 *
            // 1.5 + 100 = 115. Sums outside 0 to 255 are clamped before the cast to a byte, which
            // would wrap.
            long s = std::lround(double(float(delta) * amount + float(o)));
            s = std::max(0L, std::min(255L, s));
            // The difference must exceed the threshold: at 6, a difference of 6 keeps the original
            // pixel, which is already there because the output starts as a copy.
            if (threshold < 1 || std::abs(delta) > threshold)
                out.scanLine(y)[x] = uchar(s);
        }
    }
    return out;
}

} // namespace

class BitmapProcessTest : public BitmapTest
{
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        prefs.useImageCache = false; // each shape keeps its own picture
    }
};

TEST_F(BitmapProcessTest, ToneTableMatchesByteForByte)
{
    struct Case
    {
        float b, c, g;
    };
    // Reaches both ends of brightness and contrast, and gamma on either side of 1, so the clamping
    // at 0 and 4095 is exercised too.
    const Case cases[] = {{0.2f, 0.0f, 1.0f},  {0.0f, 0.5f, 1.0f},  {0.0f, 0.0f, 0.5f},
                          {-0.3f, -0.4f, 1.8f}, {0.0f, 1.0f, 1.0f},  {0.1f, -1.0f, 1.0f},
                          {1.0f, 0.0f, 1.0f},   {-1.0f, 0.3f, 2.5f}, {0.05f, 0.05f, 0.95f}};
    for (const Case &c : cases) {
        BitmapShape shape;
        ASSERT_TRUE(shape.setImage(allLevels(), false, false, false));
        shape.brightness = c.b;
        shape.contrast = c.c;
        shape.gamma = c.g;
        shape.updateDisplayImage();
        const QImage out = shape.finalImage;
        ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
        // Reads the second line, so a table applied to the first line alone would fail.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out.constScanLine(1)[i], expectedLevel(i, c.b, c.c, c.g))
                << "level " << i << " b " << c.b << " c " << c.c << " g " << c.g;
    }
    // Contrast -1 leaves only the brightness level.
    BitmapShape flat;
    ASSERT_TRUE(flat.setImage(allLevels(), false, false, false));
    flat.contrast = -1.0f;
    flat.updateDisplayImage();
    // Contrast -1 makes the factor 0, so each level lands on the midpoint 2048. That is about 0.5
    // on the encoded scale, 0.218 after the exponent and 55 as a byte.
    const int only = int(std::pow(std::pow(2048.0f / 4095.0f, 2.2f), 1.0f) * 255.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(flat.finalImage.constScanLine(0)[i], only);
}

// At contrast 1 the divisor is 259 - 255 = 4. Unclamped, 4.0 would make it 259 - 1020, which is
// negative and turns the factor's sign. The result has to equal that of 1.0 exactly.
TEST_F(BitmapProcessTest, ContrastFromAFileIsClampedToTheEditorRange)
{
    BitmapShape wild;
    BitmapShape one;
    ASSERT_TRUE(wild.setImage(allLevels(), false, false, false));
    ASSERT_TRUE(one.setImage(allLevels(), false, false, false));
    wild.contrast = 4.0f; // 259 - C would reach zero and below
    one.contrast = 1.0f;
    wild.updateDisplayImage();
    one.updateDisplayImage();
    EXPECT_EQ(wild.finalImage, one.finalImage);
}

TEST_F(BitmapProcessTest, ArgbToneUsesBlueAndKeepsAlpha)
{
    QImage src(256, 1, QImage::Format_ARGB32);
    // The alpha runs against the grey level, so a tone table applied to alpha by mistake would be
    // noticed at nearly every pixel.
    for (int x = 0; x < 256; ++x)
        src.setPixel(x, 0, qRgba(x, x, x, 255 - x));
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(src, false, true, false)); // as is
    shape.brightness = 0.1f;
    shape.gamma = 1.3f;
    shape.updateDisplayImage();
    for (int x = 0; x < 256; ++x) {
        const QRgb px = shape.finalImage.pixel(x, 0);
        const int level = expectedLevel(x, 0.1f, 0.0f, 1.3f);
        ASSERT_EQ(qBlue(px), level);
        ASSERT_EQ(qRed(px), level);
        ASSERT_EQ(qAlpha(px), 255 - x);
    }
}

TEST_F(BitmapProcessTest, NeutralSettingsLeaveTheImageBitIdentical)
{
    const QImage src = noiseImage(33, 17);
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(src, false, false, false));
    const QImage out = shape.processedImage();
    EXPECT_EQ(out, *shape.sourceImage);
    EXPECT_EQ(out.format(), shape.sourceImage->format());
    // Equal addresses show that the result shares the source's pixels. constBits is used because
    // bits would detach the image and make a copy.
    EXPECT_EQ(out.constBits(), shape.sourceImage->constBits()) << "the source itself, not a copy";

    shape.enhanceRadius = 1; // a 1 x 1 kernel: no blur, nothing to sharpen
    shape.enhanceAmount = 3.0f;
    shape.updateDisplayImage();
    EXPECT_EQ(shape.finalImage, *shape.sourceImage);
}

TEST_F(BitmapProcessTest, UnsharpMaskMatchesAnIndependentComputation)
{
    struct Case
    {
        int radius;
        float amount;
        int threshold;
    };
    // Includes a negative amount, which moves pixels towards the blur and so softens the picture,
    // and two thresholds above zero that leave small differences alone.
    const Case cases[] = {{2, 1.0f, 0}, {3, 1.5f, 0}, {4, 0.7f, 6}, {3, -0.5f, 0}, {6, 2.25f, 1}};
    const QImage src = noiseImage(41, 29);
    for (const Case &c : cases) {
        BitmapShape shape;
        ASSERT_TRUE(shape.setImage(src, false, false, false));
        shape.enhanceRadius = c.radius;
        shape.enhanceAmount = c.amount;
        shape.enhanceDenoise = c.threshold;
        shape.updateDisplayImage();
        EXPECT_EQ(shape.finalImage, expectedSharpened(*shape.sourceImage, c.radius, c.amount, c.threshold))
            << "radius " << c.radius << " amount " << c.amount << " threshold " << c.threshold;
    }
}

TEST_F(BitmapProcessTest, SharpeningFollowsLaterRadiusAndToneChanges)
{
    const QImage src = noiseImage(30, 20);
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(src, false, false, false));
    // Runs the steps once without sharpening, so the later calls start from existing results and
    // would expose a stale or missing blur.
    shape.processedImage(); // radius 0: no blur yet
    shape.enhanceRadius = 2;
    shape.enhanceAmount = 1.0f;
    shape.toneDirty = 1;
    EXPECT_EQ(shape.processedImage(), expectedSharpened(src, 2, 1.0f, 0)) << "radius 0 then 2";

    // Only the radius changes; a blur kept from radius 2 would give the wrong picture here.
    shape.enhanceRadius = 5;
    shape.toneDirty = 1;
    EXPECT_EQ(shape.processedImage(), expectedSharpened(src, 5, 1.0f, 0)) << "a new radius, a new blur";

    shape.brightness = 0.2f;
    shape.toneDirty = 1;
    BitmapShape reference;
    ASSERT_TRUE(reference.setImage(src, false, false, false));
    reference.brightness = 0.2f;
    reference.processedImage();
    // The reference has radius 0, so this is the toned picture before any sharpening, which is
    // what the blur must now be made from.
    const QImage toned = reference.adjustedImage;
    EXPECT_EQ(shape.processedImage(), expectedSharpened(toned, 5, 1.0f, 0)) << "blurred from the new tone";
}

TEST_F(BitmapProcessTest, PixmapSizesAndScaleThresholds)
{
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(noiseImage(64, 32), false, false, false));
    // The limits belong to the larger picture: from 0.25 up the full size is used, from 0.125 up
    // to 0.25 the quarter, and below that the eighth.
    EXPECT_EQ(shape.displayPixmap(1.0f).size(), QSize(64, 32));
    EXPECT_EQ(shape.displayPixmap(0.25f).size(), QSize(64, 32));
    EXPECT_EQ(shape.displayPixmap(0.2f).size(), QSize(16, 8));
    EXPECT_EQ(shape.displayPixmap(0.125f).size(), QSize(16, 8));
    EXPECT_EQ(shape.displayPixmap(0.1f).size(), QSize(8, 4));

    BitmapShape narrow;
    ASSERT_TRUE(narrow.setImage(noiseImage(6, 40), false, false, false));
    // 6 / 4 is 1, but 6 / 8 is 0, and a pixmap without width could not be drawn.
    EXPECT_EQ(narrow.pixmapQuarter.width(), 1);
    EXPECT_EQ(narrow.pixmapEighth.size(), narrow.pixmapQuarter.size()) << "width 0 takes the quarter";

    BitmapShape tiny;
    ASSERT_TRUE(tiny.setImage(noiseImage(1, 1), false, false, false));
    EXPECT_EQ(tiny.pixmapQuarter.size(), QSize(1, 1));
    EXPECT_EQ(tiny.pixmapEighth.size(), QSize(1, 1));

    BitmapShape fast;
    ASSERT_TRUE(fast.setImage(noiseImage(64, 32), false, false, true));
    // With the last argument set, even the eighth keeps the full 64 x 32.
    EXPECT_EQ(fast.pixmapEighth.size(), QSize(64, 32));
}

TEST_F(BitmapProcessTest, ContentHullMaskMarksTheRowAndColumnHull)
{
    // An L of dark pixels: column 1 rows 1..3 and row 3 columns 1..3.
    const QImage src = BitmapTest::greyImage(5, 5, [](int x, int y) {
        return ((x == 1 && y >= 1 && y <= 3) || (y == 3 && x >= 1 && x <= 3)) ? 0 : 250;
    });
    BitmapShape shape;
    ASSERT_TRUE(shape.setImage(src, false, false, false));
    QImage mask;
    // The dark pixels are 0 and the others 250, one on each side of the limit of 224. The mask is
    // 0 for content and 255 outside it.
    shape.contentHullMask(mask, 224, false);
    ASSERT_EQ(mask.size(), QSize(5, 5));
    // Pixel (2, 2) stays white although it lies on the diagonal between the ends of the L, so this
    // is not a convex hull.
    const char *expected[] = {"WWWWW", "WBWWW", "WBWWW", "WBBBW", "WWWWW"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(mask.constScanLine(y)[x], expected[y][x] == 'W' ? 255 : 0) << x << "," << y;

    // Inverted, the light pixels are the content.
    QImage inverted;
    shape.contentHullMask(inverted, 224, true);
    EXPECT_EQ(inverted.constScanLine(0)[0], 0);
}

TEST_F(BitmapProcessTest, RadiusFromAFileIsHeldToThePropertyRange)
{
    const QImage src = noiseImage(9, 7);
    QImage atLimit;
    // The limit has to come first, since its result is what the larger values are compared with.
    // For the largest int, 2 * radius - 1 would overflow if the radius were not clamped
    // beforehand.
    for (int radius : {100, 101, 100000, std::numeric_limits<int>::max()}) {
        BitmapShape shape;
        ASSERT_TRUE(shape.setImage(src, false, false, false));
        shape.enhanceRadius = radius;
        // Without an amount the blur would not show in the result, and all radii would look alike.
        shape.enhanceAmount = 1.0f;
        shape.updateDisplayImage();
        if (radius == 100)
            atLimit = shape.finalImage;
        EXPECT_EQ(shape.finalImage, atLimit) << radius;
    }
}
