/*
 * Checks the conversion of raw camera planes to a QImage or to a cv::Mat of luma. The tests lay
 * out bytes, describe them as planes, add a format code and a size, and pass that input to
 * RT_frameToImage or RT_frameToMat. Packed 4:2:2 and NV12 are computed into a new ARGB32 image,
 * while L8 and BGRA images only view the plane's memory, which must then outlive them. Planes that
 * do not fit their format and size give a null image, and an unknown code gives a filled grey one.
 */
#include "vision/rtcapture/rtpixelformats.h"

#include "fakes/http/fakehttpcamera.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The plane points into bytes without owning them, so the vector must outlive it and must not be
// resized. The length comes from the vector, not from h × bpl, which lets a test describe a plane
// larger than its memory.
VisionPlane planeOf(std::vector<uint8_t> &bytes, uint32_t w, uint32_t h, uint32_t bpl)
{
    return VisionPlane{w, h, bytes.data(), bpl, uint32_t(bytes.size())};
}

// keepAlive stays empty, so the caller's buffers have to outlive an image or matrix that views
// them.
RTConverterInput input(uint32_t code, VisionPlaneList planes, QSize size)
{
    RTConverterInput in;
    in.code = code;
    in.planes = std::move(planes);
    in.size = size;
    return in;
}

// A packed 4:2:2 frame of one repeated group.
std::vector<uint8_t> packed(int w, int h, int bpl, std::array<uint8_t, 4> group)
{
    // Padding keeps the value 0xEE. An odd width still takes a whole last group, so bpl must be at
    // least 4 × ((w + 1) / 2), which is 8 for a width of 3.
    std::vector<uint8_t> bytes(size_t(bpl) * size_t(h), 0xEE);
    for (int r = 0; r < h; ++r)
        for (int g = 0; g < (w + 1) / 2; ++g)
            std::memcpy(&bytes[size_t(r) * bpl + 4 * g], group.data(), 4);
    return bytes;
}

// The fixed seed makes a failure repeatable. Both bounds are inclusive.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed, int low = 0, int high = 255)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(low, high);
    std::vector<uint8_t> out(n);
    for (auto &b : out)
        b = uint8_t(d(gen));
    return out;
}

// Largest channel difference between our ARGB32 image and OpenCV's BGRA
// (the same byte order in memory).
int largestDifference(const QImage &ours, const cv::Mat &bgra)
{
    // Goes through each image's own row pointers and compares four bytes a pixel, alpha included,
    // so row padding never counts.
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const uint8_t *a = ours.constScanLine(y);
        const uint8_t *b = bgra.ptr<uint8_t>(y);
        for (int i = 0; i < 4 * ours.width(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

} // namespace

TEST(RTPixelFormats, SubtypeCodes)
{
    // The match is exact: lower case, an added digit and a trailing space each give 0, the code
    // for an unknown subtype.
    const struct
    {
        const char *subtype;
        uint32_t code;
    } cases[] = {{"JPEG", 0x6A706567}, {"MJPG", 0x6A706567}, {"NV12", 0x34323076}, {"UYVY", 0x32767579},
                 {"YUYV", 0x79757673}, {"YUY2", 0x79757673}, {"L8", 0x4C382020},   {"BGRA", 0x42475241},
                 {"BGRA8", 0},         {"nv12", 0},          {"", 0},             {"L8 ", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RT_formatCodeForSubtype(c.subtype), c.code) << c.subtype;
}

TEST(RTPixelFormats, ColoursFollowTheLimitedRangeFormula)
{
    // (Y, U, V) -> R, G, B worked by hand from the integer formula.
    const struct
    {
        // For (81, 90, 240), C is 65, D is -38 and E is 112. R is (298 × 65 + 409 × 112 + 128) >>
        // 8 = 255, and B comes to -110 >> 8 = -1, which is clamped to 0.
        uint8_t y, u, v;
        QRgb rgb;
    } cases[] = {{16, 128, 128, qRgb(0, 0, 0)},
                 {235, 128, 128, qRgb(255, 255, 255)},
                 {81, 90, 240, qRgb(255, 0, 0)},
                 {126, 128, 128, qRgb(128, 128, 128)}, // (298*110+128)>>8 = 128
                 {0, 255, 0, qRgb(0, 36, 237)}};       // C -16, D 127, E -128: G 9284>>8, B 60892>>8
    for (const auto &c : cases) {
        for (uint32_t code : {RTFormat::UYVY, RTFormat::YUYV}) {
            // The layouts differ in whether chroma or luma comes first. One U and one V serve both
            // pixels of a group, so with equal lumas both pixels must have the same colour.
            std::vector<uint8_t> bytes = code == RTFormat::UYVY ? packed(2, 1, 4, {c.u, c.y, c.v, c.y})
                                                                 : packed(2, 1, 4, {c.y, c.u, c.y, c.v});
            const QImage image = RT_frameToImage(input(code, {planeOf(bytes, 2, 1, 4)}, QSize(2, 1)));
            ASSERT_EQ(image.format(), QImage::Format_ARGB32);
            EXPECT_EQ(image.pixel(0, 0), c.rgb | 0xFF000000u) << int(c.y) << " " << int(c.u) << " " << int(c.v);
            EXPECT_EQ(image.pixel(1, 0), c.rgb | 0xFF000000u);
        }
        // The parentheses make luma four copies of one byte, the braces make chroma two bytes, U
        // then V. That one pair covers the whole 2 × 2 block, so the far corner must get its
        // colour too.
        std::vector<uint8_t> luma(4, c.y), chroma{c.u, c.v};
        const QImage nv12 = RT_frameToImage(
            input(RTFormat::NV12, {planeOf(luma, 2, 2, 2), planeOf(chroma, 1, 1, 2)}, QSize(2, 2)));
        ASSERT_FALSE(nv12.isNull());
        EXPECT_EQ(nv12.pixel(1, 1), c.rgb | 0xFF000000u);
    }
}

TEST(RTPixelFormats, PackedPlanesConvertAlikeWithAndWithoutPadding)
{
    const int w = 6, h = 3;
    std::vector<uint8_t> tight = randomBytes(size_t(2 * w * h), 7);
    // The same 12-byte rows with 8 bytes of padding, 20 in all. A converter that steps by width
    // instead of bytes per line would take the 0xAB padding for pixels from the second row on.
    std::vector<uint8_t> padded(size_t(2 * w + 8) * h, 0xAB);
    for (int r = 0; r < h; ++r)
        std::memcpy(&padded[size_t(r) * (2 * w + 8)], &tight[size_t(r) * 2 * w], size_t(2 * w));
    for (const char *subtype : {"UYVY", "YUYV", "YUY2"}) {
        const uint32_t code = RT_formatCodeForSubtype(subtype);
        const QImage a = RT_frameToImage(input(code, {planeOf(tight, w, h, 2 * w)}, QSize(w, h)));
        const QImage b = RT_frameToImage(input(code, {planeOf(padded, w, h, 2 * w + 8)}, QSize(w, h)));
        ASSERT_FALSE(a.isNull()) << subtype;
        EXPECT_EQ(a, b) << subtype;
    }
    // YUY2 is YUYV by another name.
    EXPECT_EQ(RT_frameToImage(input(RT_formatCodeForSubtype("YUY2"), {planeOf(tight, w, h, 2 * w)}, QSize(w, h))),
              RT_frameToImage(input(RT_formatCodeForSubtype("YUYV"), {planeOf(tight, w, h, 2 * w)}, QSize(w, h))));
}

TEST(RTPixelFormats, ConvertersAgreeWithOpenCv)
{
    // Values in the legal range: OpenCV takes a luma below 16 as 16, the
    // formula here does not.
    const int w = 16, h = 8;
    std::vector<uint8_t> yuyv = randomBytes(size_t(2 * w * h), 11, 16, 235);
    // The matrix uses the vector's memory in place, with two channels for the two bytes of each
    // pixel.
    cv::Mat cvYuyv(h, w, CV_8UC2, yuyv.data());
    cv::Mat reference;
    cv::cvtColor(cvYuyv, reference, cv::COLOR_YUV2BGRA_YUY2);
    const QImage ours = RT_frameToImage(input(RTFormat::YUYV, {planeOf(yuyv, w, h, 2 * w)}, QSize(w, h)));
    // Implementations may round differently, so a channel may be off by up to 3 of 255.
    EXPECT_LE(largestDifference(ours, reference), 3);

    std::vector<uint8_t> nv12 = randomBytes(size_t(w * h * 3 / 2), 13, 16, 235);
    std::vector<uint8_t> luma(nv12.begin(), nv12.begin() + w * h), chroma(nv12.begin() + w * h, nv12.end());
    // OpenCV takes NV12 as one single-channel matrix of 8 × 3 / 2 = 12 rows, 8 of luma and 4 of
    // chroma. The converter here takes two planes, hence the split copies above.
    cv::Mat cvNv12(h * 3 / 2, w, CV_8UC1, nv12.data());
    cv::cvtColor(cvNv12, reference, cv::COLOR_YUV2BGRA_NV12);
    const QImage ours12 = RT_frameToImage(
        input(RTFormat::NV12, {planeOf(luma, w, h, w), planeOf(chroma, w / 2, h / 2, w)}, QSize(w, h)));
    EXPECT_LE(largestDifference(ours12, reference), 3);
}

TEST(RTPixelFormats, OddSizesStayInsideTheImageAndThePlanes)
{
    // Exactly as many plane bytes as the conversion reads, so a read past
    // them shows under the sanitizer; guard pixels after the image catch a
    // write past it.
    for (int w : {1, 3, 5}) {
        for (int h : {1, 2, 3}) {
            // A width of 3 needs two groups, and 2 × 3 + 2 is exactly their 8 bytes.
            const int bpl = 2 * w + 2; // each row holds its last, half-filled group
            std::vector<uint8_t> bytes = randomBytes(size_t(bpl) * (h - 1) + size_t(2 * w + 2), unsigned(w * h));
            const VisionPlaneList planes{planeOf(bytes, w, h, bpl)};
            std::vector<uint32_t> dest(size_t(w * h) + 4, 0x12345678u);
            convertYUYVToARGB(QSize(w, h), planes, dest.data());
            for (size_t i = size_t(w * h); i < dest.size(); ++i)
                EXPECT_EQ(dest[i], 0x12345678u) << w << "x" << h;
            EXPECT_FALSE(RT_frameToImage(input(RTFormat::UYVY, planes, QSize(w, h))).isNull());

            std::vector<uint8_t> luma = randomBytes(size_t(w * h), 3);
            // Chroma rounds up both ways: 5 × 3 pixels need 3 pairs in 2 rows, 12 bytes.
            const int pairs = (w + 1) / 2;
            std::vector<uint8_t> chroma = randomBytes(size_t(2 * pairs * ((h + 1) / 2)), 5);
            // Filled again so that pixels left by the first conversion cannot pass for written
            // ones; the filler's top byte, 0x12, differs from the 0xFF checked below.
            std::fill(dest.begin(), dest.end(), 0x12345678u);
            // U and V are interleaved, so V starts one byte after U and both advance by 2 bytes
            // per sample.
            convertYUV420ToARGB(luma.data(), w, chroma.data(), 2 * pairs, chroma.data() + 1, 2 * pairs, 2,
                                dest.data(), w, h);
            for (size_t i = size_t(w * h); i < dest.size(); ++i)
                EXPECT_EQ(dest[i], 0x12345678u) << w << "x" << h;
            for (size_t i = 0; i < size_t(w * h); ++i)
                EXPECT_EQ(dest[i] >> 24, 0xFFu) << "every pixel written, " << w << "x" << h;
        }
    }
}

TEST(RTPixelFormats, PlanesThatDoNotFitGiveNothing)
{
    std::vector<uint8_t> bytes(64, 0x80), small(10, 0x80);
    // The frame size, not the plane's own height, decides how much memory is needed. Chroma for 4
    // × 6 takes 3 rows of 4 = 12 bytes, and small has 10. The narrow YUYV rows have enough bytes
    // in total, but 4 pixels need 8 bytes a row and get 6.
    const struct
    {
        const char *name;
        uint32_t code;
        VisionPlaneList planes;
        QSize size;
        bool lumaFits = false; // the matrix reads only the luma
    } cases[] = {
        {"NV12 with one plane", RTFormat::NV12, {planeOf(bytes, 4, 4, 4)}, QSize(4, 4)},
        {"NV12 luma short", RTFormat::NV12, {planeOf(small, 4, 4, 4), planeOf(bytes, 2, 2, 4)}, QSize(4, 4)},
        {"NV12 chroma short", RTFormat::NV12, {planeOf(bytes, 4, 4, 4), planeOf(small, 2, 2, 4)}, QSize(4, 6), true},
        {"YUYV short", RTFormat::YUYV, {planeOf(small, 4, 4, 8)}, QSize(4, 4)},
        {"YUYV narrow rows", RTFormat::YUYV, {planeOf(bytes, 4, 4, 6)}, QSize(4, 4)},
        {"UYVY two planes", RTFormat::UYVY, {planeOf(bytes, 2, 2, 4), planeOf(bytes, 2, 2, 4)}, QSize(2, 2)},
        {"L8 short", RTFormat::L8, {planeOf(small, 4, 4, 4)}, QSize(4, 4)},
        {"L8 no planes", RTFormat::L8, {}, QSize(4, 4)},
        {"BGRA short", RTFormat::BGRA, {planeOf(bytes, 4, 8, 16)}, QSize(4, 8)},
        {"YUYV empty size", RTFormat::YUYV, {planeOf(bytes, 0, 0, 0)}, QSize(0, 0)},
    };
    for (const auto &c : cases) {
        RTConverterInput in = input(c.code, c.planes, c.size);
        EXPECT_TRUE(RT_frameToImage(in).isNull()) << c.name;
        // The NV12 frame with short chroma gives no image but still a matrix, because its luma is
        // complete.
        EXPECT_EQ(RT_frameToMat(in).empty(), !c.lumaFits) << c.name;
    }
}

TEST(RTPixelFormats, JpegFramesDecodeByTheirBytes)
{
    const QByteArray jpeg = fakeCameraJpeg(QSize(12, 6));
    std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    for (const char *subtype : {"MJPG", "JPEG"}) {
        // Compressed data has no rows, so bytes per line is 0 and the plane's length alone bounds
        // it.
        RTConverterInput in = input(RT_formatCodeForSubtype(subtype), {planeOf(bytes, 12, 6, 0)}, QSize(12, 6));
        EXPECT_EQ(RT_frameToImage(in).size(), QSize(12, 6)) << subtype;
        EXPECT_TRUE(RT_frameToMat(in).empty()) << subtype;
    }
    // Cut after 20 bytes, the data cannot be decoded and must give a null image.
    std::vector<uint8_t> broken(bytes.begin(), bytes.begin() + 20);
    EXPECT_TRUE(RT_frameToImage(input(RTFormat::Jpeg, {planeOf(broken, 12, 6, 0)}, QSize(12, 6))).isNull());
}

TEST(RTPixelFormats, UnknownSubtypesGiveABlueFilledGreyImage)
{
    std::vector<uint8_t> bytes(64);
    const QImage image =
        RT_frameToImage(input(RT_formatCodeForSubtype("BGRA8"), {planeOf(bytes, 4, 4, 16)}, QSize(5, 3)));
    ASSERT_EQ(image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(image.size(), QSize(5, 3));
    // One grey channel holds the blue fill as 255 × 5 / 32 = 39. The size is the frame's 5 × 3 and
    // not the plane's 4 × 4, and the plane's zero bytes do not show.
    EXPECT_EQ(qGray(image.pixel(4, 2)), qGray(0, 0, 255));
    EXPECT_TRUE(RT_frameToMat(input(0, {planeOf(bytes, 4, 4, 16)}, QSize(5, 3))).empty());
}

TEST(RTPixelFormats, ViewsShareThePlaneAndHoldItsMemory)
{
    std::vector<uint8_t> bytes(8 * 4 * 4, 0x40);
    auto alive = std::make_shared<int>(1);
    // A weak pointer shows when the last owner is gone without being an owner itself.
    std::weak_ptr<int> watch = alive;
    {
        RTConverterInput in = input(RTFormat::L8, {planeOf(bytes, 6, 4, 8)}, QSize(6, 4));
        in.keepAlive = std::move(alive);
        const QImage grey = RT_frameToImage(in);
        // After the move above and this reset, the image is the one owner left, so the memory's
        // lifetime now hangs on it.
        in.keepAlive.reset();
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.size(), QSize(6, 4));
        EXPECT_EQ(grey.bytesPerLine(), 8);
        // Equal addresses prove that nothing was copied; bits would detach the image and spoil the
        // check.
        EXPECT_EQ(grey.constBits(), bytes.data());
        EXPECT_FALSE(watch.expired()); // the view holds it
        const cv::Mat m = RT_frameToMat(input(RTFormat::L8, {planeOf(bytes, 6, 4, 8)}, QSize(6, 4)));
        EXPECT_EQ(m.data, bytes.data());
        EXPECT_EQ(m.step[0], 8u);
    }
    EXPECT_TRUE(watch.expired());

    const QImage bgra = RT_frameToImage(input(RTFormat::BGRA, {planeOf(bytes, 8, 4, 32)}, QSize(8, 4)));
    ASSERT_EQ(bgra.format(), QImage::Format_ARGB32);
    EXPECT_EQ(bgra.constBits(), bytes.data());

    // 4:2:2 luma is a new matrix: channel 1 of UYVY, channel 0 of YUYV.
    std::vector<uint8_t> uyvy = packed(4, 2, 8, {10, 20, 30, 40});
    const cv::Mat y1 = RT_frameToMat(input(RTFormat::UYVY, {planeOf(uyvy, 4, 2, 8)}, QSize(4, 2)));
    ASSERT_EQ(y1.type(), CV_8UC1);
    EXPECT_NE(y1.data, uyvy.data());
    EXPECT_EQ(int(y1.at<uint8_t>(1, 0)), 20);
    EXPECT_EQ(int(y1.at<uint8_t>(1, 1)), 40);
    const cv::Mat y0 = RT_frameToMat(input(RTFormat::YUYV, {planeOf(uyvy, 4, 2, 8)}, QSize(4, 2)));
    EXPECT_EQ(int(y0.at<uint8_t>(0, 0)), 10);
    EXPECT_EQ(int(y0.at<uint8_t>(0, 1)), 30);

    std::vector<uint8_t> luma(16, 9), chroma(8, 128);
    const cv::Mat nv = RT_frameToMat(input(RTFormat::NV12, {planeOf(luma, 4, 4, 4), planeOf(chroma, 2, 2, 4)}, QSize(4, 4)));
    // NV12 keeps its luma in a plane of its own, so the matrix can point straight at it.
    EXPECT_EQ(nv.data, luma.data());
}
