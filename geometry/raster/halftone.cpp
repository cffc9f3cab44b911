// Halftone screen: two bands on threads of their own, the third on the
// caller's thread; the caller waits for both before the result is used.

#include "geometry/raster/halftone.h"

#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"

#include <QDebug>

#include <cmath>

// Turns a grey picture into a one-bit screen of round dots. halftoneImage() builds one
// rotate-and-scale matrix and hands it to three HT_Worker objects sharing source and output. Each
// run() maps the pixels of its own rows into screen cells, derives a threshold from the distance
// to the cell centre and sets the bits of brighter pixels. Bands never share a row, so no lock is
// needed, but both images must outlive the workers, which keep bare pointers into them.
HT_Worker::HT_Worker(const QImage *src, QImage *out, const float screen[6], int index, int count,
                     int offset)
    : source(src), output(out), m11(screen[0]), m12(screen[1]), m21(screen[2]), m22(screen[3]),
      dx(screen[4]), dy(screen[5]), bandIndex(index), bandCount(count), rowOffset(offset)
{
    m_sourceBits = source->constBits();
    m_sourceStride = source->bytesPerLine();
    m_sourceBytesPerPixel = qMax(1, source->depth() / 8);
    m_outputBits = output->bits();
    m_outputStride = output->bytesPerLine();
}

HT_Worker::~HT_Worker() = default;

void HT_Worker::run()
{
    if (bandCount <= 0 || !m_sourceBits || !m_outputBits)
        return;
    const int w = source->width();
    const qint64 h = source->height();
    // Neighbouring bands use the same boundary formula, so no row is skipped or done twice: 100
    // rows in 3 bands give 0-33, 33-66 and 66-100, ends excluded.
    const int y0 = int(bandIndex * h / bandCount);
    const int y1 = int((bandIndex + 1) * h / bandCount);
    const std::array<float, 1024> &levels = halftoneLevel();
    const float toIndex = 1.0f / std::sqrt(2.0f) * 1023.0f;
    for (int y = y0; y < y1; ++y) {
        const uchar *src = m_sourceBits + y * m_sourceStride;
        uchar *dst = m_outputBits + y * m_outputStride;
        const float row = float(y + rowOffset);
        for (int x = 0; x < w; ++x) {
            const float u = m11 * float(x) + m21 * row + dx;
            const float v = m12 * float(x) + m22 * row + dy;
            // t - trunc(t) is fmod(t, 1) exactly (Sterbenz), at a fraction of its cost.
            const float tu = std::trunc(u);
            const float tv = std::trunc(v);
            // Truncation goes towards zero, so negative coordinates need a cell added: u = -0.25
            // gives -0.5, then 1.5, then 0.5, right of the centre of cell -1.
            float su = 2.0f * (u - tu);
            float sv = 2.0f * (v - tv);
            if (u < 0.0f)
                su += 2.0f;
            if (v < 0.0f)
                sv += 2.0f;
            su -= 1.0f;
            sv -= 1.0f;
            const float d = std::sqrt(su * su + sv * sv);
            // d reaches the half-diagonal exactly on cell corners.
            const int index = qBound(0, int(d * toIndex), 1023);
            const int level = int(levels[index]);
            int cu = int(tu);
            int cv = int(tv);
            if (u < 0.0f)
                --cu;
            if (v < 0.0f)
                --cv;
            const bool odd = ((cu + cv) & 1) != 0;
            // Odd cells grow a white dot in dark tones, even cells shrink a black one in light
            // tones. Grey 64 is white over about half of each odd cell and nowhere in even cells,
            // whose threshold stays at 127 or more: a quarter white overall.
            const int threshold = odd ? level : 254 - level;
            if (src[size_t(x) * m_sourceBytesPerPixel] > threshold)
                dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
}

QImage halftoneImage(const QImage &input, float cellSize, float angle, int rowOffset)
{
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f) || !std::isfinite(angle)) {
        qDebug() << "Halftone refused: cell size" << cellSize << "angle" << angle;
        return QImage();
    }
    const QImage source = greySource(input);
    QImage output = newMonoImage(source.width(), source.height());
    if (output.isNull())
        return output;
    const float a = angle * 0.017453292f;
    const float cs = std::cos(a);
    const float sn = std::sin(a);
    const float k = 1.0f / cellSize;
    const float screen[6] = {cs * k, -sn * k, sn * k, cs * k, 0.0f, 0.0f};
    HT_Worker w0(&source, &output, screen, 0, 3, rowOffset);
    HT_Worker w1(&source, &output, screen, 1, 3, rowOffset);
    HT_Worker w2(&source, &output, screen, 2, 3, rowOffset);
    w0.start();
    w1.start();
    // The third band runs as a plain call, so only w0 and w1 need waiting for, and that must
    // happen before they and the images go out of scope.
    w2.run();
    w0.wait();
    w1.wait();
    return output;
}
