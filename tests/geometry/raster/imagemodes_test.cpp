// Image modes against an independent whole-field reference of every routine.

#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/imagemodes.h"
#include "tests/geometry/raster/rastertestsupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// The tables are built on the first call and then kept, with the built flag guarding against a
// second build. The references below and the calls under test read the same instance, so a
// difference between their pictures comes from the routines and not from the tables.
const DitherTables &tables()
{
    static DitherTables t;
    if (!t.built)
        buildDitherTables(t, 1.0f);
    return t;
}

// Plain 2-D reference: whole error field, bounds-checked writes, sums
// wrapped at 16 bits; seeds from makeNoiseTable.
struct Share { int dx, dy, num, den; };

using Grid = std::vector<std::vector<int>>;

// Reading one channel is enough because the pictures compared here are grey. pixelColor resolves
// the pixel format, so this reader does not depend on row padding or pixel size.
int grey(const QImage &img, int x, int y)
{
    return img.pixelColor(x, y).blue();
}

// Rows at and below seededRows start at zero. makeNoiseTable is called afresh for each seeded row
// and returns the same values each time, so two seeded rows hold identical noise. The two rows
// beyond the picture take what the last rows push down.
Grid errorField(int w, int h, int seededRows)
{
    Grid err(h + 2, std::vector<int>(w, 0));
    std::vector<int16_t> noise(w);
    for (int r = 0; r < seededRows && r < h + 2; ++r) {
        makeNoiseTable(noise.data(), w);
        for (int x = 0; x < w; ++x)
            err[r][x] = noise[x];
    }
    return err;
}

// Shares that fall outside the left, right or bottom edge are dropped, not moved to another pixel.
// A negative y is not tested because the callers only pass offsets of zero or more rows.
void addShare(Grid &err, int x, int y, int share)
{
    if (y < int(err.size()) && x >= 0 && x < int(err[0].size()))
        err[y][x] = int16_t(err[y][x] + share);
}

// mode: 2 Atkinson, 3 Floyd-Steinberg, 4 Stucki, 5 Jarvis.
QImage referenceDiffusion(const QImage &img, int mode, int level)
{
    const int w = img.width(), h = img.height();
    // Floyd-Steinberg starts with one row of noise, Atkinson with none, and the other two with two
    // rows. Seeding a different number changes the dots from the top row on.
    const int seeded = mode == 3 ? 1 : (mode == 2 ? 0 : 2);
    Grid err = errorField(w, h, seeded);
    QImage out(w, h, QImage::Format_MonoLSB);
    out.fill(0);
    // Stretches 0..255 onto the 0..2047 scale of the error arithmetic: level 128 gives 1024 + 4 =
    // 1028, and 255 gives 2040 + 7 = 2047.
    const int T = level * 8 + level / 32;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int16_t v = int16_t(tables().toneCurve[grey(img, x, y)] + err[y][x]);
            if (v >= T) {
                out.scanLine(y)[x >> 3] |= uchar(1 << (x & 7));
                // A set dot uses up full scale, so the remainder is usually negative: v = 1500
                // leaves -547 to spread over the neighbours.
                v = int16_t(v - 2047);
            }
            const int e = v;
            if (mode == 2) {
                // Six neighbours get an eighth each, so a quarter of the error is dropped on
                // purpose. The division truncates towards zero: -547 gives -68 per neighbour.
                for (auto [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}})
                    addShare(err, x + dx, y + dy, e / 8);
            } else if (mode == 3) {
                // Multiplying before dividing keeps the precision, and the order matters for a
                // bit-exact match. For e = -547 the shares are -239, -102, -170 and -34; the
                // missing 2 is lost to truncation.
                for (Share s : {Share{1, 0, 7, 16}, {-1, 1, 3, 16}, {0, 1, 5, 16}, {1, 1, 1, 16}})
                    addShare(err, x + s.dx, y + s.dy, s.num * e / s.den);
            } else if (mode == 4) {
                // q is the largest share, 8/42 of the error; the shares of 4, 2 and 1 come from
                // shifting it right. For e = -547, q is -104 and the shifts give -52, -26 and -13.
                // Shifting a negative value rounds down, unlike a division, so the two cannot be
                // swapped.
                const int16_t q = int16_t(8 * e / 42);
                // Entries are shift counts, with the current pixel at row 0, index 2. Here -1
                // means no share, because 0 is a real shift that passes on all of q.
                const int shifts[3][5] = {{-1, -1, -1, 0, 1}, {2, 1, 0, 1, 2}, {3, 2, 1, 2, 3}};
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (shifts[dy][dx + 2] >= 0)
                            addShare(err, x + dx, y + dy, q >> shifts[dy][dx + 2]);
            } else {
                // The weights add up to 48, the divisor below. Zero marks the current pixel and
                // those to its left, which are already decided.
                const int k[3][5] = {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}};
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (k[dy][dx + 2])
                            addShare(err, x + dx, y + dy, k[dy][dx + 2] * e / 48);
            }
        }
    }
    return out;
}

// No error is carried, so each dot depends only on its own grey and its place in the 8 x 8 tile,
// counted from the top-left corner. The limit lacks the level / 32 term of the diffusion modes:
// level 128 means 1024 here, not 1028.
QImage referenceOrdered(const QImage &img, const int16_t *m, int level)
{
    QImage out(img.width(), img.height(), QImage::Format_MonoLSB);
    out.fill(0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (int16_t(m[(y % 8) * 8 + x % 8] + tables().toneCurve[grey(img, x, y)]) >= level * 8)
                out.scanLine(y)[x >> 3] |= uchar(1 << (x & 7));
    return out;
}

// Takes no level: a pixel is set when it is brighter than the Gaussian mean of its surroundings
// less 16.
QImage referenceSketch(const QImage &img)
{
    const int w = img.width(), h = img.height();
    cv::Mat src(h, w, CV_8UC1), dst;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.at<uchar>(y, x) = uchar(grey(img, x, y));
    // OpenCV accepts only odd block sizes above 1. Setting the lowest bit makes the size odd (a
    // shorter side of 200 gives 6, then 7), and a side under 64 that yields 1 is raised to 3.
    int block = (std::min(w, h) / 32) | 1;
    if (block == 1)
        block = 3;
    cv::adaptiveThreshold(src, dst, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, block, 16.0);
    QImage out(w, h, QImage::Format_MonoLSB);
    out.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dst.at<uchar>(y, x) >= 128)
                out.scanLine(y)[x >> 3] |= uchar(1 << (x & 7));
    return out;
}

// Each source pixel becomes n dots in the same row, so the result is n times as wide but no
// taller. Grey shows as the length of a run of set dots, and what the run cannot express is
// diffused with the Stucki weights.
QImage referenceHackTone(const QImage &img, int n)
{
    const int w = img.width(), h = img.height(), ow = w * n;
    Grid err = errorField(w, h, 2);
    // The value of one dot, 2047 / n rounded to nearest: for n = 8 this is 2051 / 8 = 256.
    const int step = (n / 2 + 2047) / n;
    QImage out(ow, h, QImage::Format_MonoLSB);
    out.fill(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int16_t v = int16_t(tables().toneCurve[grey(img, x, y)] + err[y][x]);
            int count = v / step;
            // Runs shorter than half a cell are suppressed and their whole value stays in the
            // error. With n = 8, v = 1000 gives 3 dots, which becomes 0 and passes on 1000; v =
            // 1024 gives 4 and is kept. Negative values end up at 0 too.
            if (count < n / 2)
                count = 0;
            // The start moves right by one dot per row and repeats after n rows, so a run can
            // reach into the next pixel's cell. In the last column it is cut at the edge: with 12
            // pixels and n = 8, a run of 7 from dot 91 keeps only 91 to 95.
            for (int b = x * n + y % n; b < x * n + y % n + count && b < ow; ++b)
                out.scanLine(y)[b >> 3] |= uchar(1 << (b & 7));
            // The remainder is taken from the full count, so dots cut off at the right edge still
            // count as placed.
            const int16_t q = int16_t(8 * int16_t(v - count * step) / 42);
            const int shifts[3][5] = {{-1, -1, -1, 0, 1}, {2, 1, 0, 1, 2}, {3, 2, 1, 2, 3}};
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (shifts[dy][dx + 2] >= 0)
                        addShare(err, x + dx, y + dy, q >> shifts[dy][dx + 2]);
        }
    }
    return out;
}

QImage reference(const QImage &img, int mode)
{
    // The level is fixed at 128 in every branch, so the result may only be compared with calls
    // that use 128. Modes without a case fall through to diffusion, where anything but 2, 3 and 4
    // is treated as Jarvis.
    switch (mode) {
    case 0:
    case 10: {
        QImage out(img.width(), img.height(), QImage::Format_MonoLSB);
        out.fill(0);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (grey(img, x, y) >= 128)
                    out.scanLine(y)[x >> 3] |= uchar(1 << (x & 7));
        return out;
    }
    case 1: return referenceOrdered(img, tables().orderedMatrix, 128);
    case 6: return referenceOrdered(img, tables().newsprintMatrix, 128);
    case 8: return referenceSketch(img);
    case 12: return referenceHackTone(img, 8);
    default: return referenceDiffusion(img, mode, 128);
    }
}

struct Fixture { const char *name; QImage image; };

// Most widths are not multiples of 8, so rows end inside a byte. The 1 and 2 pixel wide pictures
// are narrower than the two-column reach of the diffusion kernels, which makes shares fall off
// both sides.
std::vector<Fixture> fixtures()
{
    return {
        {"ramp 13x9", greyImage(13, 9, [](int x, int y) { return (x * 19 + y * 7) % 256; })},
        {"grey 128", greyImage(16, 16, [](int, int) { return 128; })},
        {"step edge", greyImage(20, 11, [](int x, int) { return x < 9 ? 40 : 215; })},
        {"2 wide", greyImage(2, 7, [](int x, int y) { return 60 + 50 * x + 20 * y; })},
        {"1 wide", greyImage(1, 5, [](int, int y) { return 100 + 30 * y; })},
    };
}

} // namespace

TEST(ImageModes, EveryModeMatchesTheReferenceOn8And32BitPixels)
{
    for (const Fixture &f : fixtures()) {
        for (int mode : {0, 1, 2, 3, 4, 5, 6, 8, 10, 12}) {
            const QImage expected = reference(f.image, mode);
            // One expected picture serves both depths, so the 8-bit and 32-bit paths are also held
            // equal to each other.
            for (const QImage &in : {f.image, as32(f.image)}) {
                const QImage got = processImageForMode(tables(), in, mode, 128);
                EXPECT_EQ(got.format(), QImage::Format_MonoLSB);
                EXPECT_TRUE(sameBits(got, expected)) << f.name << " mode " << mode << " depth " << in.depth();
                // A second run must give the same bits, which fails if error rows or noise carry
                // over between calls.
                EXPECT_TRUE(sameBits(processImageForMode(tables(), in, mode, 128), got)) << "repeat";
            }
        }
    }
}

TEST(ImageModes, PassThroughAndUnknownModes)
{
    const QImage img = greyImage(5, 4, [](int x, int) { return x * 50; });
    EXPECT_EQ(processImageForMode(tables(), img, 9, 128), img);
    EXPECT_EQ(processImageForMode(tables(), img, 11, 128), img);
    // 7 lies between valid numbers but is no mode, so a plain range check would not be enough.
    for (int mode : {7, 13, -1, 1000})
        EXPECT_TRUE(processImageForMode(tables(), img, mode, 128).isNull()) << mode;
    EXPECT_TRUE(processImageForMode(tables(), QImage(), 4, 128).isNull());
}

TEST(ImageModes, ThresholdSetsBandAndTransparentPixels)
{
    QImage img(4, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(127, 127, 127, 255));
    img.setPixel(1, 0, qRgba(128, 128, 128, 255));
    img.setPixel(2, 0, qRgba(255, 255, 255, 255));
    // Black but mostly transparent: it comes out set like white, although its grey is below the
    // level.
    img.setPixel(3, 0, qRgba(0, 0, 0, 127));
    const QImage out = processImageForMode(tables(), img, 0, 128);
    EXPECT_FALSE(monoBit(out, 0, 0));
    EXPECT_TRUE(monoBit(out, 1, 0));
    EXPECT_TRUE(monoBit(out, 2, 0));
    EXPECT_TRUE(monoBit(out, 3, 0));
    // The greys are 0, 60, 120, 180 and 240, and both limits of the band are inclusive.
    const QImage band = thresholdBand(greyImage(5, 1, [](int x, int) { return x * 60; }), 60, 180);
    EXPECT_EQ(countBits(band), 3); // 60, 120, 180
    EXPECT_FALSE(monoBit(band, 0, 0));
    EXPECT_FALSE(monoBit(band, 4, 0));
}

TEST(ImageModes, WhiteAndBlackPictures)
{
    const QImage white = greyImage(37, 23, [](int, int) { return 255; });
    const QImage black = greyImage(37, 23, [](int, int) { return 0; });
    // Mode 12 is left out of the white check because its output is eight times as wide, so 37 * 23
    // would not be its dot count.
    for (int mode : {2, 3, 4, 5})
        EXPECT_EQ(countBits(processImageForMode(tables(), white, mode, 128)), 37 * 23) << mode;
    // The noise in the seeded error rows must not light a single dot in a black picture.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 12})
        EXPECT_EQ(countBits(processImageForMode(tables(), black, mode, 128)), 0) << mode;
    // Sketch: every pixel of a uniform picture lies above its own mean less the constant.
    EXPECT_EQ(countBits(processImageForMode(tables(), black, 8, 128)), 37 * 23);
    EXPECT_EQ(countBits(processImageForMode(tables(), white, 8, 128)), 37 * 23);
}

TEST(ImageModes, OrderedGrey128SetsHalfOfEveryTile)
{
    const QImage out = processImageForMode(tables(), greyImage(16, 16, [](int, int) { return 128; }), 1, 128);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            // Counting per tile, not over the whole picture, shows that the pattern repeats from
            // one tile to the next.
            int n = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    n += monoBit(out, tx * 8 + x, ty * 8 + y);
            EXPECT_EQ(n, 32);
        }
}

TEST(ImageModes, HackToneDotCountsAndWidth)
{
    const QImage img = greyImage(6, 3, [](int x, int) { return x * 40; });
    // Valid cell sizes run from 2 to 16; 1 and 17 are the nearest values outside, and both ends
    // are tried below.
    for (int n : {1, 17, 0, -3})
        EXPECT_TRUE(hackToneImage(tables(), img, n).isNull()) << n;
    EXPECT_EQ(hackToneImage(tables(), img, 2).width(), 12);
    EXPECT_EQ(hackToneImage(tables(), img, 16).width(), 96);

    // White: runs start at x * 8 + y % 8; away from the right edge no run is
    // shorter than 4 (a single pixel's run can join the next one's).
    const QImage white = hackToneImage(tables(), greyImage(12, 16, [](int, int) { return 255; }), 8);
    for (int y = 0; y < white.height(); ++y) {
        int run = 0;
        // Goes one step past the last dot so that a run touching the right edge is closed as well.
        // Its length is not checked, since the edge may have cut it.
        for (int x = 0; x <= white.width(); ++x) {
            const bool on = x < white.width() && monoBit(white, x, y);
            if (on) {
                ++run;
            } else {
                if (run > 0 && x < white.width()) {
                    EXPECT_GE(run, 4) << "row " << y;
                }
                run = 0;
            }
        }
        // Every pixel gets 7 to 9 dots, so no two neighbouring dots inside
        // the row stay clear (a 7 leaves one gap, 8 and 9 none).
        for (int b = y % 8; b + 1 < 11 * 8 + y % 8; ++b) {
            // b covers the stretch from the start of the first pixel's run to where the last
            // pixel's run begins.
            if (!monoBit(white, b, y)) {
                EXPECT_TRUE(monoBit(white, b + 1, y)) << "row " << y << " bit " << b;
            }
        }
    }
}

TEST(ImageModes, NarrowAnd8BitPicturesMatchTheir32BitCopies)
{
    // 8-bit HackTone used to step four bytes per pixel; narrow 8-bit rows
    // are padded by Qt. Both must read what the 32-bit copy holds.
    for (const QImage &img : {greyImage(2, 9, [](int x, int y) { return 90 + x * 70 + y; }),
                              greyImage(7, 5, [](int x, int y) { return x * 30 + y * 11; })}) {
        for (int mode : {0, 1, 2, 3, 4, 5, 6, 12})
            EXPECT_TRUE(sameBits(processImageForMode(tables(), img, mode, 128),
                                 processImageForMode(tables(), as32(img), mode, 128)))
                << img.width() << " mode " << mode;
    }
}

TEST(ImageModes, NoiseTableIsFixed)
{
    int16_t a[64], b[64];
    makeNoiseTable(a, 64);
    // Moves the global generator to another state between the calls; the table must not depend on
    // it.
    std::srand(99);
    makeNoiseTable(b, 64);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    for (int16_t v : a) {
        EXPECT_GE(v, -255);
        EXPECT_LE(v, 256);
    }
}

TEST(ImageModes, SketchIgnoresTheThresholdAnd3DSliceIsTheThresholdBand)
{
    const QImage img = greyImage(24, 18, [](int x, int y) { return (x * 37 + y * 11) % 256; });
    const QImage sketch = processImageForMode(tables(), img, 8, 128);
    for (int level : {0, 1, 64, 200, 255}) {
        EXPECT_TRUE(sameBits(processImageForMode(tables(), img, 8, level), sketch)) << level;
        const QImage band = thresholdBand(img, level, 255);
        // Modes 0 and 10 are both the band from level to 255. The levels include 0 and 255, the
        // ends of the range.
        EXPECT_TRUE(sameBits(processImageForMode(tables(), img, 0, level), band)) << level;
        EXPECT_TRUE(sameBits(processImageForMode(tables(), img, 10, level), band)) << level;
    }
}

TEST(ImageModes, TheNoiseTableIsTheSameOnEveryCall)
{
    std::vector<int16_t> first(1000), again(1000);
    makeNoiseTable(first.data(), int(first.size()));
    for (int i = 0; i < 50; ++i)
        (void)std::rand(); // whatever else drew from the generator in between
    makeNoiseTable(again.data(), int(again.size()));
    EXPECT_EQ(first, again);
    EXPECT_GE(*std::min_element(first.begin(), first.end()), -255);
    EXPECT_LE(*std::max_element(first.begin(), first.end()), 256);
    // Not one constant: the table is noise.
    EXPECT_GT(std::set<int16_t>(first.begin(), first.end()).size(), 100u);
    // A shorter table is the start of the longer one.
    std::vector<int16_t> shorter(10);
    makeNoiseTable(shorter.data(), int(shorter.size()));
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), first.begin()));
}

TEST(ImageModes, TheBandReadsAlphaOnlyWhereAPixelHasAFourthByte)
{
    // Three-byte pixels: the byte after a pixel is the next pixel's red,
    // never its alpha.
    QImage rgb(3, 1, QImage::Format_RGB888);
    // If the byte after pixel 0 were read as alpha, it would be the 10 of pixel 1, and pixel 0
    // would count as transparent and be set. Its own grey of 200 is outside 0..128, so it has to
    // stay clear.
    rgb.setPixel(0, 0, qRgb(200, 200, 200));
    rgb.setPixel(1, 0, qRgb(10, 10, 10));
    rgb.setPixel(2, 0, qRgb(200, 200, 200));
    const QImage band = thresholdBand(rgb, 0, 128);
    EXPECT_FALSE(monoBit(band, 0, 0));
    EXPECT_TRUE(monoBit(band, 1, 0));
    EXPECT_FALSE(monoBit(band, 2, 0));
    EXPECT_EQ(band.size(), rgb.size());
    EXPECT_TRUE(thresholdBand(QImage(), 0, 255).isNull());
}
