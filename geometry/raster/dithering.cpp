// Dithering routines. Errors are 16-bit and wrap like the original integer
// code; every share is a product divided with truncation, and the named
// shifts are arithmetic shifts, so each mode's bits are exactly reproducible.

#include "geometry/raster/dithering.h"

#include "geometry/raster/dithertables.h"
#include "geometry/raster/imagemodes.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// The rows of one diffusion over a picture, carried from band to band: the
// error rows and the noise that seeds them at the top of the picture.
class CarriedDitherState
{
public:
    // Virtual because the states are owned and deleted through a pointer to this base.
    virtual ~CarriedDitherState() = default;
    // The next rows of the picture, as many as image has.
    virtual QImage next(const QImage &image, int y) = 0;
};

namespace {

// Two, because the widest kernels write from x - 2 to x + 2. At either end of a row those shares
// land in the padding and not in the neighbouring row's cells.
constexpr int kPad = 2; // error cells on each side of a row that kernels may write

// Keeps the low 16 bits: 40000 becomes -25536.
inline int16_t wrap(int v)
{
    return int16_t(v);
}

inline void add(int16_t *row, int x, int share)
{
    row[x] = wrap(row[x] + share);
}

// Up to three error rows of width + 2 * kPad cells; they rotate after each
// image row, so the next row becomes the current one.
class ErrorRows
{
public:
    ErrorRows(int width, int count) : m_stride(width + 2 * kPad), m_count(count), m_cells(size_t(m_stride) * count, 0)
    {
        // Each pointer skips the left padding, so index 0 is the first pixel. For width 100 the
        // stride is 104 and row 1 starts at cell 106.
        for (int i = 0; i < count; ++i)
            m_rows[i] = m_cells.data() + size_t(i) * m_stride + kPad;
    }
    int16_t *row(int i) const { return m_rows[i]; }
    // After a rotation the farthest row still holds the errors of the image row just finished. It
    // has to be emptied, padding included, before new shares are added.
    void clearFarthest() { std::fill_n(m_rows[m_count - 1] - kPad, m_stride, int16_t(0)); }
    // Only the pointers move, not the cells: rows A, B, C become B, C, A.
    void rotate()
    {
        int16_t *first = m_rows[0];
        for (int i = 0; i + 1 < m_count; ++i)
            m_rows[i] = m_rows[i + 1];
        m_rows[m_count - 1] = first;
    }

private:
    // Must stay declared ahead of m_cells, whose size is computed from it in the constructor.
    int m_stride;
    int m_count;
    std::vector<int16_t> m_cells;
    // These point into m_cells, so an object must not be copied: the copy's rows would still lead
    // to the first object's cells.
    int16_t *m_rows[3] = {nullptr, nullptr, nullptr};
};

// Meaningful from 8 bits per pixel up; a 1-bit image would give 0, which is why callers pass the
// image through greySource first.
int bytesPerPixel(const QImage &image)
{
    return image.depth() / 8;
}

struct Atkinson
{
    static constexpr int rows = 3;
    // How many error rows KernelDiffusion fills with noise at the top of the picture; this kernel
    // starts from zeros.
    static constexpr int seeded = 0;
    static void spread(int e, int16_t *cur, int16_t *next, int16_t *next2, int x)
    {
        // The same eighth goes to six places: a quarter of the error is dropped.
        const int q = e / 8;
        add(cur, x + 1, q);
        add(cur, x + 2, q);
        add(next, x - 1, q);
        add(next, x, q);
        add(next, x + 1, q);
        add(next2, x, q);
    }
};

struct FloydSteinberg
{
    static constexpr int rows = 2;
    static constexpr int seeded = 1;
    static void spread(int e, int16_t *cur, int16_t *next, int16_t *, int x)
    {
        // Each share truncates toward zero by itself. An error of 100 gives 43, 18, 31 and 6, so
        // 98 is passed on and 2 is lost.
        add(cur, x + 1, (7 * e) / 16);
        add(next, x - 1, (3 * e) / 16);
        add(next, x, (5 * e) / 16);
        add(next, x + 1, e / 16);
    }
};

// A free function because HackToneDiffusion uses the same kernel. Only q is a division; the other
// shares are shifts of it. An error of 420 gives q = 80 and shares of 80, 40, 20 and 10 that add
// up to 420 again. For negative q a shift rounds down, so -5 >> 1 is -3 where -5 / 2 would be -2.
void stuckiSpread(int e, int16_t *cur, int16_t *next, int16_t *next2, int x)
{
    const int16_t q = wrap((8 * e) / 42);
    add(cur, x + 1, q);
    add(cur, x + 2, q >> 1);
    add(next, x - 2, q >> 2);
    add(next, x - 1, q >> 1);
    add(next, x, q);
    add(next, x + 1, q >> 1);
    add(next, x + 2, q >> 2);
    add(next2, x - 2, q >> 3);
    add(next2, x - 1, q >> 2);
    add(next2, x, q >> 1);
    add(next2, x + 1, q >> 2);
    add(next2, x + 2, q >> 3);
}

struct Stucki
{
    static constexpr int rows = 3;
    static constexpr int seeded = 2;
    static void spread(int e, int16_t *cur, int16_t *next, int16_t *next2, int x)
    {
        stuckiSpread(e, cur, next, next2, x);
    }
};

struct Jarvis
{
    static constexpr int rows = 3;
    static constexpr int seeded = 2;
    static void spread(int e, int16_t *cur, int16_t *next, int16_t *next2, int x)
    {
        // The twelve weights add up to 48, so apart from truncation the whole error is passed on.
        // Each share is computed from e itself, not from an earlier share.
        add(cur, x + 1, (7 * e) / 48);
        add(cur, x + 2, (5 * e) / 48);
        add(next, x - 2, (3 * e) / 48);
        add(next, x - 1, (5 * e) / 48);
        add(next, x, (7 * e) / 48);
        add(next, x + 1, (5 * e) / 48);
        add(next, x + 2, (3 * e) / 48);
        add(next2, x - 2, e / 48);
        add(next2, x - 1, (3 * e) / 48);
        add(next2, x, (5 * e) / 48);
        add(next2, x + 1, (3 * e) / 48);
        add(next2, x + 2, e / 48);
    }
};

template <class Kernel>
class KernelDiffusion : public CarriedDitherState
{
public:
    // The threshold stretches the level onto the tone scale: 128 gives 1024 + 4 = 1028, and 255
    // gives 2040 + 7 = 2047, the amount a set dot takes away.
    KernelDiffusion(const DitherTables &tables, int level, int width)
        : m_tables(tables), m_threshold(level * 8 + level / 32), m_width(width), m_rows(width, Kernel::rows)
    {
        // Each kernel seeds fewer rows than it has, so the clearing of the farthest row at the
        // first image row does not wipe out the noise.
        for (int i = 0; i < Kernel::seeded; ++i)
            makeNoiseTable(m_rows.row(i), width);
    }

    QImage next(const QImage &input, int) override
    {
        const QImage image = greySource(input);
        // The error rows were sized for m_width. Columns of a wider image beyond that stay unset
        // in the output.
        const int w = std::min(image.width(), m_width);
        const int h = image.height();
        QImage out = newMonoImage(image.width(), h);
        if (out.isNull() || w <= 0 || h <= 0)
            return out;
        const int bpp = bytesPerPixel(image);
        const uint16_t *tone = m_tables.toneCurve;
        for (int y = 0; y < h; ++y) {
            m_rows.clearFarthest();
            int16_t *cur = m_rows.row(0);
            int16_t *next = m_rows.row(1);
            int16_t *next2 = Kernel::rows > 2 ? m_rows.row(2) : nullptr;
            const uchar *src = image.constScanLine(y);
            uchar *dst = out.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // Only the first byte of each pixel is read, so in a picture with several channels
                // that one stands for the grey tone.
                int16_t v = wrap(tone[src[size_t(x) * bpp]] + cur[x]);
                if (v >= m_threshold) {
                    // Bits run from the lowest up, as Format_MonoLSB wants: x = 10 sets bit 2 of
                    // byte 1.
                    dst[x >> 3] |= uchar(1u << (x & 7));
                    // A dot uses up 2047, and the remainder may be negative: 1500 leaves -547,
                    // which darkens the neighbours.
                    v = wrap(v - 2047);
                }
                // Shares in the current row go only to the right, to pixels not yet read, so the
                // loop has to run from left to right.
                Kernel::spread(v, cur, next, next2, x);
            }
            // Done after the last row of a band as well, so the next call picks up the errors
            // where this one stopped.
            m_rows.rotate();
        }
        return out;
    }

private:
    // Held by reference, so the tables must outlive this object.
    const DitherTables &m_tables;
    int m_threshold;
    int m_width;
    ErrorRows m_rows;
};

// Widens each pixel to m_dots output columns and sets a run of them whose length follows the tone;
// what the run does not account for is spread with the Stucki kernel.
class HackToneDiffusion : public CarriedDitherState
{
public:
    HackToneDiffusion(const DitherTables &tables, int dots, int width)
        : m_tables(tables), m_dots(dots), m_width(width), m_rows(width, 3)
    {
        makeNoiseTable(m_rows.row(0), width);
        makeNoiseTable(m_rows.row(1), width);
    }

    QImage next(const QImage &input, int row) override
    {
        // The dot loop steps four bytes per pixel: give it a 32-bit copy of
        // anything else instead of reading past the rows.
        const QImage image = input.depth() == 32 ? input : input.convertToFormat(QImage::Format_ARGB32);
        const int w = std::min(image.width(), m_width);
        const int h = image.height();
        const qint64 outWidth64 = qint64(image.width()) * m_dots;
        // The product is formed in 64 bits, so a width too large for int is seen here and answered
        // with a null image.
        if (outWidth64 > std::numeric_limits<int>::max() / 2)
            return QImage();
        const int outWidth = int(outWidth64);
        QImage out = newMonoImage(outWidth, h);
        if (out.isNull() || w <= 0 || h <= 0)
            return out;
        const int dots = m_dots;
        // The tone worth of one dot, rounded to nearest: 4 dots give 2049 / 4 = 512.
        const int step = (dots / 2 + 2047) / dots;
        for (int y = 0; y < h; ++y) {
            m_rows.clearFarthest();
            int16_t *cur = m_rows.row(0);
            int16_t *next = m_rows.row(1);
            int16_t *next2 = m_rows.row(2);
            const uchar *src = image.constScanLine(y);
            uchar *dst = out.scanLine(y);
            // Runs start one column further right on each row and begin again after dots rows.
            // Counting from the picture's row, not the band's, keeps the slant unbroken across
            // bands.
            const int shift = (row + y) % dots;
            for (int x = 0; x < w; ++x) {
                const int16_t v = wrap(m_tables.toneCurve[src[size_t(x) * 4]] + cur[x]);
                int count = v / step;
                // Runs shorter than half a cell are dropped and their tone carried on. With 8 dots
                // step is 256: a value of 900 gives 3, so nothing is set and all 900 is spread;
                // 1100 gives 4 dots and spreads 76. Negative values end at 0 here too.
                if (count < dots / 2)
                    count = 0;
                const qint64 begin = qint64(x) * dots + shift;
                // The shift, or a run longer than its cell, can pass the right edge, so the run is
                // cut at the row's end.
                const qint64 stop = std::min<qint64>(begin + count, outWidth);
                for (qint64 b = begin; b < stop; ++b)
                    dst[b >> 3] |= uchar(1u << (b & 7));
                stuckiSpread(wrap(v - count * step), cur, next, next2, x);
            }
            m_rows.rotate();
        }
        return out;
    }

private:
    const DitherTables &m_tables;
    int m_dots;
    int m_width;
    ErrorRows m_rows;
};

// For mode 12 level is the number of dots per pixel, not a threshold. Modes without a diffusion
// give null.
std::unique_ptr<CarriedDitherState> makeDiffusion(const DitherTables &tables, int mode, int level, int width)
{
    switch (mode) {
    case 2:
        return std::make_unique<KernelDiffusion<Atkinson>>(tables, level, width);
    case 3:
        return std::make_unique<KernelDiffusion<FloydSteinberg>>(tables, level, width);
    case 4:
        return std::make_unique<KernelDiffusion<Stucki>>(tables, level, width);
    case 5:
        return std::make_unique<KernelDiffusion<Jarvis>>(tables, level, width);
    case 12:
        return std::make_unique<HackToneDiffusion>(tables, level, width);
    default:
        return nullptr;
    }
}

QImage diffuseWhole(const DitherTables &tables, const QImage &image, int mode, int level)
{
    // The result is used without a null test, so mode must be one makeDiffusion knows; the callers
    // here pass 2, 3, 4, 5 and 12.
    const std::unique_ptr<CarriedDitherState> d = makeDiffusion(tables, mode, level, std::max(image.width(), 0));
    return d->next(image, 0);
}

} // namespace

QImage newMonoImage(int width, int height)
{
    QImage out(width, height, QImage::Format_MonoLSB);
    if (out.isNull())
        return out;
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // The dithering loops only switch bits on, so every bit has to start at 0.
    out.fill(0);
    return out;
}

// Below 8 bits several pixels share a byte and cannot be addressed as the loops do; deeper images
// pass through unchanged.
QImage greySource(const QImage &image)
{
    if (image.isNull() || image.depth() >= 8)
        return image;
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QImage ditherOrdered(const DitherTables &tables, const QImage &input, int level,
                     const int16_t matrix[64], int rowOffset)
{
    const QImage image = greySource(input);
    const int w = image.width();
    const int h = image.height();
    QImage out = newMonoImage(w, h);
    if (out.isNull() || w <= 0 || h <= 0)
        return out;
    const int bpp = bytesPerPixel(image);
    const int threshold = level * 8;
    for (int y = 0; y < h; ++y) {
        const uchar *src = image.constScanLine(y);
        uchar *dst = out.scanLine(y);
        // rowOffset keeps the pattern in step between bands: the first row of a band starting at
        // row 12 uses matrix row 4. It must not be negative, or the remainder could point ahead of
        // the matrix.
        const int16_t *m = matrix + ((y + rowOffset) % 8) * 8;
        for (int x = 0; x < w; ++x) {
            const int16_t v = wrap(m[x % 8] + tables.toneCurve[src[size_t(x) * bpp]]);
            if (v >= threshold)
                dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return out;
}

QImage ditherAtkinson(const DitherTables &tables, const QImage &image, int level)
{
    return diffuseWhole(tables, image, 2, level);
}

QImage ditherFloydSteinberg(const DitherTables &tables, const QImage &image, int level)
{
    return diffuseWhole(tables, image, 3, level);
}

QImage ditherStucki(const DitherTables &tables, const QImage &image, int level)
{
    return diffuseWhole(tables, image, 4, level);
}

QImage ditherJarvis(const DitherTables &tables, const QImage &image, int level)
{
    return diffuseWhole(tables, image, 5, level);
}

CarriedDither::CarriedDither(const DitherTables &tables, int mode, int level, int width)
    : m_state(makeDiffusion(tables, mode, level, width))
{
}

// Defined here, where CarriedDitherState is a complete type and can be destroyed.
CarriedDither::~CarriedDither() = default;

QImage CarriedDither::next(const QImage &image, int row)
{
    // An unknown mode left no state, and each band then comes back as a null image.
    return m_state ? m_state->next(image, row) : QImage();
}

int sketchBlock(int width, int height)
{
    // adaptiveThreshold needs an odd block larger than 1. A shorter side of 480 gives 15, 1024
    // gives 32 | 1 = 33, and anything under 64 gives 1, which is raised to 3.
    const int block = (std::min(width, height) / 32) | 1;
    return block == 1 ? 3 : block;
}

QImage sketchImage(const DitherTables &, const QImage &input, int level)
{
    return sketchRows(input, level, sketchBlock(input.width(), input.height()), 0, input.height());
}

// Thresholds the whole picture and returns only rows from up to, but not including, to. Pixels
// near a band's edge thus see their real neighbours and the bands join without a seam, provided
// block is the same for all of them.
QImage sketchRows(const QImage &input, int level, int block, int from, int to)
{
    const QImage grey = input.format() == QImage::Format_Grayscale8
                            ? input
                            : input.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    from = std::clamp(from, 0, h);
    // Clamped against the already clamped from, so the row count cannot be negative.
    to = std::clamp(to, from, h);
    QImage out = newMonoImage(w, to - from);
    if (out.isNull() || w <= 0 || h <= 0 || to <= from)
        return out;
    cv::Mat mat(h, w, CV_8UC1);
    // Copied row by row because QImage pads its rows to a multiple of four bytes, which the matrix
    // does not.
    for (int y = 0; y < h; ++y)
        std::memcpy(mat.ptr(y), grey.constScanLine(y), size_t(w));
    // The last argument is subtracted from the weighted local mean: level 20 takes off 5, so a
    // pixel is set when it is brighter than its surroundings' mean less 5.
    cv::adaptiveThreshold(mat, mat, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, block,
                          level * 0.25);
    for (int y = from; y < to; ++y) {
        const uchar *src = mat.ptr(y);
        uchar *dst = out.scanLine(y - from);
        for (int x = 0; x < w; ++x) {
            if (src[x] >= 128)
                dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return out;
}

QImage hackToneImage(const DitherTables &tables, const QImage &input, int dots)
{
    // Keeps zero away from the divisions by dots, and bounds how far the output is widened.
    if (dots < 2 || dots > 16)
        return QImage();
    return diffuseWhole(tables, input, 12, dots);
}
