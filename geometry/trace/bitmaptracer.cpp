// Bitmap tracing over potrace: preparing the grey picture, packing the mask
// into potrace's words and turning its curves into paths.

#include "geometry/trace/bitmaptracer.h"

#include "app/core/debuglog.h"
#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/imagemodes.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

static_assert(BitmapTracer::BitsPerWord % 8 == 0, "a mask byte must not straddle two words");

// Mask bytes hold their first column in bit 0, potrace words in the top bit.
constexpr uint8_t reverseBits(uint8_t b)
{
    // Swaps the nibbles, then the bit pairs, then single bits: 0x01 becomes 0x10, 0x40 and finally
    // 0x80.
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct ReversedBytes
{
    uint8_t table[256];
    constexpr ReversedBytes() : table()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = reverseBits(uint8_t(i));
    }
};
constexpr ReversedBytes kReversed;

// A crop edge rounded to the nearest pixel and held inside 0..limit.
int cropEdge(float v, int limit)
{
    // NaN or an infinity would survive or upset the rounding, so such an edge falls back to 0.
    if (!std::isfinite(v))
        return 0;
    // Clamped before rounding so that the result fits an int; the extra pixel on each side is
    // removed by the second clamp. With limit 100, an edge of 1e9 becomes 101 and then 100.
    const double clamped = std::clamp(double(v), -1.0, double(limit) + 1.0);
    return std::clamp(int(std::lround(clamped)), 0, limit);
}

Vert vertexAt(const potrace_dpoint_t &p)
{
    return Vert(float(p.x), float(p.y));
}

// One potrace curve as a closed path: the first vertex is the end of the
// last segment, and the last segment closes on it.
std::unique_ptr<PathShape> pathFromCurve(const potrace_curve_t &curve, CutSetting *layer)
{
    auto path = std::make_unique<PathShape>();
    path->layer = layer;
    const int n = curve.n;
    // An empty curve gives a path without primitives, which trace counts and discards.
    if (n <= 0)
        return path;
    // potrace stores only the end of each segment, so the start of the first one is the end of the
    // last.
    path->verts.append(vertexAt(curve.c[n - 1][2]));
    int current = 0;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        const potrace_dpoint_t *c = curve.c[i];
        // A curve segment holds two control points and an end. The first goes to the start vertex
        // as c0, the second to the end vertex as c1.
        if (curve.tag[i] == POTRACE_CURVETO) {
            // This reference must not be used after the append below, which may move the vertices
            // in memory.
            Vert &from = path->verts[current];
            from.c0x = float(c[0].x);
            from.c0y = float(c[0].y);
            // The last segment returns to vertex 0 rather than adding a duplicate of it, so four
            // curve segments give four vertices and four cubics.
            if (last) {
                Vert &first = path->verts[0];
                first.c1x = float(c[1].x);
                first.c1y = float(c[1].y);
                path->prims.append(Prim(Prim::Cubic, current, 0));
            } else {
                Vert to = vertexAt(c[2]);
                to.c1x = float(c[1].x);
                to.c1y = float(c[1].y);
                path->verts.append(to);
                const int next = int(path->verts.size()) - 1;
                path->prims.append(Prim(Prim::Cubic, current, next));
                current = next;
            }
        } else {
            // A corner segment is two lines meeting at c[1], c[0] being unused, so it adds one
            // vertex and one primitive more than a curve does.
            path->verts.append(vertexAt(c[1]));
            const int corner = int(path->verts.size()) - 1;
            path->prims.append(Prim(Prim::Line, current, corner));
            if (last) {
                path->prims.append(Prim(Prim::Line, corner, 0));
            } else {
                path->verts.append(vertexAt(c[2]));
                const int next = int(path->verts.size()) - 1;
                path->prims.append(Prim(Prim::Line, corner, next));
                current = next;
            }
        }
    }
    return path;
}

} // namespace

BitmapTracer::BitmapTracer()
{
    // May be null when memory runs out; trace and the destructor both test for it.
    params = potrace_param_default();
    if (debugLogFlag.load())
        qDebug().noquote() << potrace_version();
}

BitmapTracer::~BitmapTracer()
{
    freeBitmap();
    if (params)
        potrace_param_free(params);
    clearResults();
}

void BitmapTracer::setImage(const QImage &image)
{
    sourceImage = image;
    prepareImage();
}

void BitmapTracer::clearResults()
{
    // Deletes every path still listed. A caller that takes paths over must remove them from
    // results before the next trace or the tracer's destruction.
    qDeleteAll(results);
    results.clear();
}

void BitmapTracer::prepareImage()
{
    // Remembers which setting the grey picture was made with, so trace can tell when it is out of
    // date.
    preparedTransparency = traceTransparency;
    if (sourceImage.isNull()) {
        preparedImage = QImage();
        return;
    }
    // Without an alpha channel traceTransparency has no effect, and the grey values are traced
    // either way.
    if (!sourceImage.hasAlphaChannel()) {
        preparedImage = sourceImage.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    if (traceTransparency) {
        // Opaque parts become dark, so they are what the band traces.
        const QImage argb = sourceImage.convertToFormat(QImage::Format_ARGB32);
        QImage grey(argb.size(), QImage::Format_Grayscale8);
        if (argb.isNull() || grey.isNull()) {
            preparedImage = QImage();
            return;
        }
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            uchar *dst = grey.scanLine(y);
            // Alpha 255 becomes 0 and alpha 0 becomes 255. With the default band of 0 to 128,
            // pixels of alpha 127 and above are traced.
            for (int x = 0; x < argb.width(); ++x)
                dst[x] = uchar(255 - qAlpha(src[x]));
        }
        preparedImage = grey;
        return;
    }
    // Transparent pixels are laid over white, so clear areas turn light instead of showing
    // whatever colour they store.
    QImage white(sourceImage.size(), QImage::Format_ARGB32_Premultiplied);
    if (white.isNull()) {
        preparedImage = QImage();
        return;
    }
    white.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is converted.
        QPainter painter(&white);
        painter.drawImage(0, 0, sourceImage);
    }
    preparedImage = white.convertToFormat(QImage::Format_Grayscale8);
}

void BitmapTracer::freeBitmap()
{
    // Assigning a new vector gives the memory back; the bitmap is reset with it because its map
    // pointed into those words.
    m_words = std::vector<potrace_word>();
    bitmap = {0, 0, 0, nullptr};
}

void BitmapTracer::buildBitmap()
{
    DitherTables tables;
    buildDitherTables(tables, 1.0f);
    QImage mask;
    if (sketchMode) {
        // The filter marks white; its dark lines are what is traced.
        mask = sketchImage(tables, preparedImage, threshold);
        mask.invertPixels();
    } else {
        mask = thresholdBand(preparedImage, lowThreshold, threshold);
    }

    const int w = mask.width();
    const int h = mask.height();
    // A mask of the same size reuses the words. They are cleared first, because the copy below
    // only ORs bits in and would keep those of the last trace.
    if (w != bitmap.w || h != bitmap.h) {
        freeBitmap();
        if (w > 0 && h > 0) {
            // Words per row, rounded up: with 64-bit words, a width of 100 needs 2.
            const int dy = (w + BitsPerWord - 1) / BitsPerWord;
            m_words.assign(size_t(dy) * size_t(h), 0);
            bitmap = {w, h, dy, m_words.data()};
        }
    } else {
        std::fill(m_words.begin(), m_words.end(), potrace_word(0));
    }
    if (m_words.empty())
        return;

    int x0 = 0, x1 = w, y0 = 0, y1 = h;
    // The crop limits which pixels are copied, not the size of the bitmap, so traced points stay
    // in coordinates of the whole picture.
    if (useCrop) {
        x0 = cropEdge(cropRect.x, w);
        x1 = cropEdge(cropRect.x + cropRect.width, w);
        y0 = cropEdge(cropRect.y, h);
        y1 = cropEdge(cropRect.y + cropRect.height, h);
    }
    // An empty crop leaves a blank bitmap of full size, which is still handed to potrace and is
    // not treated as a failure here.
    if (x1 <= x0 || y1 <= y0)
        return;

    // Whole mask bytes at a time; the first and last byte of the copied
    // columns are trimmed, which also drops the padding bits past the width.
    const int firstByte = x0 >> 3;
    const int lastByte = (x1 - 1) >> 3;
    const unsigned firstKeep = 0xFFu << (x0 & 7);
    const unsigned lastKeep = 0xFFu >> (7 - ((x1 - 1) & 7));
    const int dy = bitmap.dy;
    for (int y = y0; y < y1; ++y) {
        const uchar *src = mask.constScanLine(y);
        potrace_word *row = m_words.data() + size_t(y) * size_t(dy);
        for (int j = firstByte; j <= lastByte; ++j) {
            unsigned b = src[j];
            if (!b)
                continue;
            // Two separate tests, because a narrow crop can have its first and last column in the
            // same byte and then needs both trims.
            if (j == firstByte)
                b &= firstKeep;
            if (j == lastByte)
                b &= lastKeep;
            if (!b)
                continue;
            const int column = j * 8;
            // Places the byte counted from the top of the word. With 64-bit words, column 8 gives
            // shift 48; once reversed, its first column lands in bit 55, which is 63 - 8.
            const int shift = BitsPerWord - 8 - column % BitsPerWord;
            row[column / BitsPerWord] |= potrace_word(kReversed.table[b]) << shift;
        }
    }
}

bool BitmapTracer::trace()
{
    clearResults();
    // The flag is a public field and may have changed since setImage, which prepares the picture
    // at once.
    if (traceTransparency != preparedTransparency)
        prepareImage();
    if (preparedImage.isNull() || preparedImage.width() == 0 || preparedImage.height() == 0)
        return false;
    // Running out of memory while the bitmap is built ends as a false result instead of an
    // exception for the caller.
    try {
        buildBitmap();
    } catch (...) {
        if (debugLogFlag.load())
            qDebug() << "ImageToPotrace threw exception";
        return false;
    }
    if (m_words.empty() || !params)
        return false;

    // The settings go into a local copy, so the defaults in params stay as potrace supplied them.
    potrace_param_t p = *params;
    p.turdsize = ignoreSize;
    p.alphamax = smoothness;
    p.opticurve = optimize > 0.0f ? 1 : 0;
    p.opttolerance = optimize;
    potrace_state_t *state = potrace_trace(&p, &bitmap);
    // potrace may return null or a state marked incomplete; only the latter has anything to free.
    if (!state || state->status != POTRACE_STATUS_OK) {
        if (debugLogFlag.load())
            qDebug() << "Error tracing bitmap";
        if (state)
            potrace_state_free(state);
        return false;
    }

    try {
        int discarded = 0;
        // Following next visits every contour in one flat list, so a hole becomes a path of its
        // own beside the outline around it.
        for (const potrace_path_t *path = state->plist; path; path = path->next) {
            std::unique_ptr<PathShape> shape = pathFromCurve(path->curve, layer);
            if (shape->prims.isEmpty()) {
                ++discarded;
                continue;
            }
            // Appended before release: if append throws, the unique_ptr still owns the path and
            // deletes it.
            results.append(shape.get());
            shape.release();
        }
        if (discarded > 0 && debugLogFlag.load())
            qDebug() << "Discarded" << discarded << "shapes";
    } catch (...) {
        if (debugLogFlag.load())
            qDebug() << "DoTrace threw exception";
        // The state is freed on this way out too. Paths already appended stay in results until
        // clearResults.
        potrace_state_free(state);
        return false;
    }
    // The paths hold their own copies of the coordinates, so nothing refers to the state any more.
    potrace_state_free(state);
    return true;
}
