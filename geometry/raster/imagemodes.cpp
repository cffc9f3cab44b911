// Image-mode dispatch, the fixed dither noise and the grey band threshold.

#include "geometry/raster/imagemodes.h"

#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"

#include <algorithm>
#include <cstdlib>

// Reduces grey pictures to what an image layer engraves, either whole or in bands of rows. The
// mode number picks the reduction in both routes, so the two switches have to agree for bands to
// add up to the whole picture. BandReducer settles in its constructor what a mode needs between
// bands, error state or neighbouring rows, and reduce then works from that. Mode 7 is the
// exception: only the band route makes its halftone.
QImage processImageForMode(const DitherTables &tables, const QImage &image, int mode, int level)
{
    switch (mode) {
    case 0:
    case 10:
        return thresholdBand(image, level, 255);
    case 1:
        return ditherOrdered(tables, image, level, tables.orderedMatrix);
    case 2:
        return ditherAtkinson(tables, image, level);
    case 3:
        return ditherFloydSteinberg(tables, image, level);
    case 4:
        return ditherStucki(tables, image, level);
    case 5:
        return ditherJarvis(tables, image, level);
    case 6:
        return ditherOrdered(tables, image, level, tables.newsprintMatrix);
    case 8:
        return sketchImage(tables, image, 64);
    case 9:
    case 11:
        return image;
    case 12:
        return hackToneImage(tables, image, 8);
    default:
        // 7: the halftone screen has its own worker.
        return QImage();
    }
}

void makeNoiseTable(int16_t *table, int n)
{
    std::srand(1);
    for (int i = 0; i < n; ++i)
        table[i] = int16_t((std::rand() & 0x1FF) - 255);
}

QImage thresholdBand(const QImage &input, int low, int high)
{
    const QImage image = greySource(input);
    const int w = image.width();
    const int h = image.height();
    QImage out = newMonoImage(w, h);
    if (out.isNull() || w <= 0 || h <= 0)
        return out;
    const int bpp = image.depth() / 8;
    const bool alpha = bpp >= 4; // the fourth byte is alpha
    for (int y = 0; y < h; ++y) {
        const uchar *src = image.constScanLine(y);
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar *p = src + size_t(x) * bpp;
            // Bits fill each byte from the lowest upwards: x = 10 lands in byte 1, bit 2.
            if ((p[0] >= low && p[0] <= high) || (alpha && p[3] < 128))
                dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return out;
}

BandReducer::BandReducer(const DitherTables &tables, int mode, int level, int width, int height,
                         float cellSize, float angle)
    : m_tables(tables), m_mode(mode), m_level(level), m_width(width), m_height(height),
      m_cellSize(cellSize), m_angle(angle)
{
    // Modes 2 to 5 and 12 create m_carried here, and reduce uses it for the same modes without a
    // null check. A mode added to one list must be added to the other.
    switch (mode) {
    case 2:
    case 3:
    case 4:
    case 5:
        m_carried = std::make_unique<CarriedDither>(tables, mode, level, width);
        break;
    case 8:
        // The filter's Gaussian reaches half its block either way.
        m_context = sketchBlock(width, height) / 2 + 1;
        break;
    case 12:
        m_carried = std::make_unique<CarriedDither>(tables, mode, 8, width);
        break;
    default:
        break;
    }
}

// Defined here because the header only forward-declares CarriedDither, and unique_ptr needs the
// full type to delete it.
BandReducer::~BandReducer() = default;

QImage BandReducer::reduce(const QImage &band, int first, int top, int bottom)
{
    // Rows inside the band: first 96, top 100 and bottom 164 give from 4 and to 68.
    const int from = top - first;
    const int to = bottom - first;
    // Refused before m_carried is touched, so a bad call does not advance the diffusion.
    if (band.isNull() || from < 0 || to > band.height() || to <= from)
        return QImage();
    // The rows to reduce alone, for the modes that read no others.
    auto rows = [&] { return from == 0 && to == band.height() ? band : band.copy(0, from, band.width(), to - from); };
    switch (m_mode) {
    case 0:
    case 10:
        return thresholdBand(rows(), m_level, 255);
    case 1:
        return ditherOrdered(m_tables, rows(), m_level, m_tables.orderedMatrix, top);
    case 6:
        return ditherOrdered(m_tables, rows(), m_level, m_tables.newsprintMatrix, top);
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
        return m_carried->next(rows(), top);
    case 7:
        return halftoneImage(rows(), m_cellSize, m_angle, top);
    case 8:
        // Gets the whole band, not rows(), because the filter also reads the context rows.
        return sketchRows(band, 64, sketchBlock(m_width, m_height), from, to);
    case 9:
    case 11:
        return rows();
    default:
        return QImage();
    }
}
