// Image rows of the scan engine: a picture rendered into a raster aligned
// with the scan rows, reduced to dots, and every pixel row turned into one
// scan row; also the image ramp, the preview raster and the 3D-slice scan.

#include "geometry/raster/rasterscanner.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "geometry/raster/imagelinesampler.h"
#include "geometry/raster/imagemodes.h"
#include "geometry/raster/pitchcount.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <new>

namespace {

// Turns a placed picture into burn runs, one pixel row per scan row. placeImage fits the picture's
// bounds in the scan frame to a column and row count, paintCanvas draws a raster of that size, and
// its dots or greys become crossings that mergeRow adds to rows. With imageOnly set, the path ends
// early and leaves the raster in scanPreviewImage for renderProcessedImage. The slice scan takes
// another route: a line sampler feeds a handler that writes straight into output.
constexpr qint64 kMaxRasterPixels = RasterScanner::kMaxRasterPixels;
// Grey 0 maps to factor 1, 127 to 0.5 and 254 to 0; 255 lies outside the scale and marks no burn.
constexpr float kGreyFactor = 0.003937008f; // 1 / 254

const char *const kLabelRamp = QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing 'ramp mode' output...");

// A set bit means no burn. Bits count from the low end, so x = 10 is bit 2 of byte 1. The range is
// not checked here; x and y must lie inside the picture.
bool clearBit(const QImage &mono, int x, int y)
{
    return (mono.constScanLine(y)[x >> 3] >> (x & 7)) & 1;
}

// A span per run of equal grey (255 skipped) on scan row y.
void greyRuns(const uchar *line, int width, float pitch, float half, float powerScale,
              QList<Crossing> &out)
{
    // With pitch 0.5, half 1 and scale 1, the greys 255, 0, 0, 127 give a run from -0.5 to 0.5 at
    // power 1 and one from 0.5 to 1 at power 0.5. The crossings come out sorted by x, as mergeRow
    // requires.
    int x = 0;
    while (x < width) {
        const uchar g = line[x];
        int end = x + 1;
        while (end < width && line[end] == g)
            ++end;
        if (g != 255) {
            const float power = float(254 - g) * kGreyFactor * powerScale;
            out.append(Crossing{float(x) * pitch - half, 1, power});
            out.append(Crossing{float(end) * pitch - half, -1, power});
        }
        x = end;
    }
}

// The scan raster: columns x rows with the picture painted through t on the
// background; null when empty, or (logged, and image kept in refused with
// its size) when it would reach 2^29 pixels.
QImage paintCanvas(const QImage &picture, int columns, int rows, const QTransform &t, QRgb background,
                   bool smooth, Shape *image, QHash<Shape *, QSize> &refused)
{
    const qint64 pixels = qint64(columns) * qint64(rows);
    // placeImage passes -1 for a count above 2e9 or not finite; it must stop here, before a QImage
    // is made from it.
    if (columns < 0 || rows < 0 || pixels >= kMaxRasterPixels) {
        if (debugLogFlag)
            qDebug() << "Rotated image exceeds allocation maximum:" << pixels << rows << columns;
        if (pixels >= kMaxRasterPixels)
            refused.insert(image, QSize(columns, rows));
        return QImage();
    }
    // A QImage of zero width or height is null too, so without this test an empty raster would be
    // thrown as out of memory below.
    if (columns == 0 || rows == 0)
        return QImage();
    QImage canvas(columns, rows, QImage::Format_ARGB32);
    if (canvas.isNull())
        throw std::bad_alloc();
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setTransform(t);
    painter.drawImage(0, 0, picture);
    return canvas;
}

// The float angle of a quarter or half turn leaves sines of 1e-7 in the
// matrix; trueMatrix then rounds the picture's bounds outwards and the
// fraction step below moves it by a whole pixel. Exact axes place it exactly.
QTransform snapAxes(const QTransform &t)
{
    auto snap = [](qreal v) {
        for (qreal target : {-1.0, 0.0, 1.0})
            if (std::fabs(v - target) < 1e-6)
                return target;
        return v;
    };
    return QTransform(snap(t.m11()), snap(t.m12()), snap(t.m21()), snap(t.m22()), t.dx(), t.dy());
}

// Dots per metre of a raster of pixels over size mm; 0 for a degenerate size.
int dotsPerMetre(int pixels, float size)
{
    // 254 pixels over 25.4 mm give 10000. A zero size gives infinity or NaN, which must be caught
    // before the cast to int.
    const double v = double(pixels) / double(size) * 1000.0;
    return std::isfinite(v) && v > 0.0 && v < 2e9 ? int(v) : 0;
}

float layerPitch(const CutSetting *layer, float interval)
{
    // Pass-through pixels sit at the scan interval; otherwise 254 dpi gives 0.1 mm, and a dpi that
    // is not positive and finite falls back to the interval.
    if (layer->passThrough)
        return interval;
    return layer->dpi > 0.0f && std::isfinite(layer->dpi) ? 25.4f / layer->dpi : interval;
}

float activeMinimumPower(const CutSubLayer &sub)
{
    if (sub.enableLaser1)
        return sub.minPower;
    if (sub.enableLaser2)
        return sub.minPower2;
    return 1.0f; // neither laser: white still burns at the lowest factor
}

} // namespace

// Runs of neighbouring pixels share their boundary x: they are merged in
// order (never through insertCrossing, which would put an equal x first)
// so every run keeps its own start and end paired.
void RasterScanner::mergeRow(int y, QList<Crossing> &runs)
{
    QList<Crossing> &row = rows[y];
    if (row.isEmpty()) {
        // Callers reserve for many runs; the spare capacity is given back before the row is kept.
        runs.squeeze();
        row = std::move(runs);
        return;
    }
    QList<Crossing> merged;
    merged.reserve(row.size() + runs.size());
    // std::merge is stable, so at an equal x the crossings already in the row come first: 0 and 5
    // merged with 5 and 8 keep the old end ahead of the new start.
    std::merge(row.cbegin(), row.cend(), runs.cbegin(), runs.cend(), std::back_inserter(merged),
               [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
    row = std::move(merged);
}

// Also sets the member rowOffset for this image. False means there is no outline to measure; true
// can still come with zero or negative counts and an untouched painterTransform, so callers must
// check the canvas they paint as well.
bool RasterScanner::placeImage(BitmapShape *image, Matrix2 &m, Rect2 &r, int &columns,
                               int &pixelRows, QTransform &painterTransform, bool pictureCounts)
{
    const Matrix2 world = image->globalTransform();
    m = world;
    rotateToScan(m, angleRad);
    PathShape *outline = image->toPath();
    if (!outline || outline->verts.isEmpty())
        return false;
    bool first = true;
    for (const Vert &v : std::as_const(outline->verts)) {
        const Point2 p = m.map(Point2(v.x, v.y));
        if (first)
            r = Rect2(p);
        else
            r.include(p);
        first = false;
    }
    // An image 20 mm high in scan bounds of 30 mm gives -5. Each image placed overwrites the
    // value.
    rowOffset = (r.height - scanBounds.height) * 0.5f;
    const double c = pitchesIn(r.width, interval);
    const double h = pitchesIn(r.height, interval);
    // Counts and product are tested as doubles, because an out-of-range cast to int is undefined.
    // 30000 by 20000 makes 6e8, above the limit of 536870912, yet both counts pass on intact so
    // that paintCanvas can record the refused size.
    if (!std::isfinite(c) || !std::isfinite(h) || c < 0.0 || h < 0.0 || c * h >= double(kMaxRasterPixels)) {
        columns = c > 2e9 || !std::isfinite(c) ? -1 : int(c);
        pixelRows = h > 2e9 || !std::isfinite(h) ? -1 : int(h);
    } else {
        columns = int(c);
        pixelRows = int(h);
    }
    const QImage picture = image->processedImage();
    if (pictureCounts && !picture.isNull()) {
        // Sent at the picture's own pitch: its own pixel counts, turned with it.
        columns = picture.width();
        pixelRows = picture.height();
        // At a quarter-turn scan the picture's columns run across the rows, so 800 by 600 becomes
        // 600 by 800.
        if (std::fabs(std::fabs(angleRad) - float(M_PI / 2)) < 0.001f)
            std::swap(columns, pixelRows);
    }
    if (picture.isNull() || columns <= 0 || pixelRows <= 0)
        return true;
    QTransform t = snapAxes(world.toQTransform() * QTransform().rotateRadians(-angleRad));
    t = QImage::trueMatrix(t, picture.width(), picture.height());
    // Stretches the mapped bounds to the exact raster size: bounds 400 wide and 1000 columns scale
    // x by 2.5. Scaling also moves the offsets, hence the second trueMatrix after it.
    const QRectF rb = t.mapRect(QRectF(0, 0, picture.width(), picture.height()));
    if (rb.width() > 0 && rb.height() > 0)
        t = t * QTransform::fromScale(columns / rb.width(), pixelRows / rb.height());
    t = QImage::trueMatrix(t, picture.width(), picture.height());
    // Drops the fraction of both offsets, towards zero: 12.75 becomes 12 and -3.4 becomes -3, so
    // the picture is not shifted by part of a raster pixel.
    t = t * QTransform::fromTranslate(-(t.dx() - std::trunc(t.dx())), -(t.dy() - std::trunc(t.dy())));
    painterTransform = t;
    return true;
}

void RasterScanner::addBitmapRows(BitmapShape *image)
{
    CutSetting *layer = image->layer;
    const QImage picture = image->processedImage();
    if (!layer || picture.isNull())
        return;
    Matrix2 m;
    Rect2 r;
    int columns = 0, pixelRows = 0;
    QTransform t;
    if (!placeImage(image, m, r, columns, pixelRows, t, false))
        return;
    const bool pass = layer->passThrough;
    float rotation = 0.0f, skew = 0.0f;
    Point2 move, scale;
    m.decompose(rotation, move, scale, skew);
    const float deg = std::fabs(rotation) * 57.29578f;
    const bool axisTurn = std::fabs(deg) < 0.0001f || std::fabs(deg - 90.0f) < 0.0001f
                          || std::fabs(deg - 180.0f) < 0.0001f;
    QImage canvas;
    // No pixel is resampled on this path, and the canvas keeps the picture's own counts instead of
    // columns and pixelRows. The loops below therefore go by the sizes of canvas and mono.
    if (pass && axisTurn && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) < 0.0002f
        && std::fabs(skew) < 0.0001f) {
        // Already on the scan grid: turn and mirror the picture itself.
        const QImage mirrored = picture.mirrored(scale.x < 0.0f, scale.y < 0.0f);
        // The scan frame turns the design's way (Matrix2); QTransform turns
        // the other way in picture coordinates, rows running down.
        const float turn = std::round(rotation * 57.29578f);
        canvas = (turn == 0.0f ? mirrored : mirrored.transformed(QTransform().rotate(-turn)))
                     .convertToFormat(QImage::Format_ARGB32);
    } else {
        // The background has to end up unburnt: black on a negative layer, whose dots are inverted
        // later, white otherwise. Smoothing is off for pass-through.
        canvas = paintCanvas(picture, columns, pixelRows, t,
                             layer->negative ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255), !pass, image,
                             refusedImages);
        if (canvas.isNull())
            return;
    }

    DitherTables tables;
    buildDitherTables(tables, 1.0f);
    const int mode = layer->ditherMode;
    QImage mono;
    if (pass) {
        mono = processImageForMode(tables, canvas, 0, 128);
    } else if (mode == 7) {
        const float cell = (float(picture.width()) / r.width * 25.4f) / layer->cellsPerInch;
        mono = halftoneImage(canvas, cell, layer->halftoneAngle);
    } else {
        mono = processImageForMode(tables, canvas, mode, threshold);
    }
    // clearBit and the mask below address bits from the low end, so another format would be read
    // in the wrong order; such an image adds no rows.
    if (mono.isNull() || mono.format() != QImage::Format_MonoLSB)
        return;
    if (layer->negative)
        mono.invertPixels();
    // Mode 12 counts eight dot columns to one pitch. Its columns do not match the canvas one to
    // one, so the transparency mask below runs for sub 1 alone.
    const int sub = mode == 12 && !pass ? 8 : 1;
    if (sub == 1) {
        // Transparent canvas pixels never burn.
        for (int y = 0; y < canvas.height() && y < mono.height(); ++y) {
            // Alpha is the top byte, so comparing the whole word tests for alpha below 128. The
            // mask must follow the inversion, which would turn its bits into burns on a negative
            // layer.
            const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
            uchar *dst = mono.scanLine(y);
            for (int x = 0; x < canvas.width() && x < mono.width(); ++x)
                if (src[x] < 0x80000000u)
                    dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    if (imageOnly) {
        mono.setDotsPerMeterX(dotsPerMetre(mono.width(), r.width));
        mono.setDotsPerMeterY(dotsPerMetre(mono.height(), r.height));
        scanPreviewImage = mono;
        return;
    }
    const float pitch = layerPitch(layer, interval);
    const CutSubLayer &subLayer = layer->subLayer(0);
    if (subLayer.rampLength > 0.0f && mode == 0 && !pass) {
        if (progressDialog)
            progressDialog->setLabelText(QCoreApplication::translate("CutBuilder", kLabelRamp));
        // No clear pixel lies farther than the raster's larger side.
        const double rampPixels = pitchesIn(subLayer.rampLength, pitch);
        const int limit = std::max(mono.width(), mono.height()) + 1;
        // Compared as double, so that a very long ramp is capped before the cast to int; a 300 by
        // 200 raster caps it at 301.
        addRampImageRows(mono, image, rampPixels < limit ? int(rampPixels) : limit);
        return;
    }
    const float p = pitch / float(sub);
    const float half = float(mono.width() / sub + 1) * pitch * 0.5f;
    const float power = image->powerScale;
    const int w = mono.width();
    for (int y = 0; y < mono.height(); ++y) {
        // Pixel row y goes to scan row y, and mergeRow indexes rows without a check, so a raster
        // taller than the row table loses its surplus rows here.
        if (y >= rowCount) {
            qDebug() << "boom";
            break;
        }
        QList<Crossing> runs;
        runs.reserve(2 * qsizetype(w / sub + 1));
        int x = 0;
        // With 9 columns, pitch 0.1 and sub 1, half is 0.5; burning pixels 3 to 5 give a start at
        // -0.2 and an end at 0.1. b is exclusive, so a single pixel is still one dot column wide.
        while (x < w) {
            if (clearBit(mono, x, y)) {
                ++x;
                continue;
            }
            int b = x + 1;
            while (b < w && !clearBit(mono, b, y))
                ++b;
            runs.append(Crossing{float(x) * p - half, 1, power});
            runs.append(Crossing{float(b) * p - half, -1, power});
            x = b;
        }
        mergeRow(y, runs);
    }
}

// Follows addBitmapRows up to the canvas, then keeps the greys so that each run carries its own
// power. Pass-through asks placeImage for the picture's own pixel counts.
void RasterScanner::addGrayscaleRows(BitmapShape *image)
{
    CutSetting *layer = image->layer;
    const QImage picture = image->processedImage();
    if (!layer || picture.isNull())
        return;
    Matrix2 m;
    Rect2 r;
    int columns = 0, pixelRows = 0;
    QTransform t;
    if (!placeImage(image, m, r, columns, pixelRows, t, layer->passThrough))
        return;
    const bool pass = layer->passThrough;
    // The background keeps alpha 0, so that the transparent parts of the
    // picture are still transparent below and never burn (an opaque
    // background would burn them at the lowest power).
    const QImage canvas = paintCanvas(picture, columns, pixelRows, t,
                                      layer->negative ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 0), !pass, image,
                                      refusedImages);
    if (canvas.isNull())
        return;
    QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    if (layer->negative)
        grey.invertPixels();
    const CutSubLayer &sub = layer->subLayer(0);
    // With a minimum power of 0, white becomes 255 and is skipped; otherwise it becomes 254 and
    // still makes a run, with factor 0.
    const uchar white = activeMinimumPower(sub) == 0.0f ? 255 : 254;
    for (int y = 0; y < pixelRows; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        uchar *g = grey.scanLine(y);
        for (int x = 0; x < columns; ++x) {
            // Transparency is tested first, so a transparent white pixel gets 255 and not 254.
            // Both tests follow the inversion, which would turn the 255 mark into 0, full power.
            if (src[x] <= 0x7F000000u)
                g[x] = 255;
            else if (g[x] == 255)
                g[x] = white;
        }
    }
    if (imageOnly) {
        grey.setDotsPerMeterX(dotsPerMetre(grey.width(), r.width));
        grey.setDotsPerMeterY(dotsPerMetre(grey.height(), r.height));
        scanPreviewImage = grey;
        return;
    }
    const float pitch = layerPitch(layer, interval);
    const float half = float(columns) * pitch * 0.5f;
    const float power = image->powerScale;
    const bool dots = layer->ditherMode == 11;
    for (int y = 0; y < pixelRows; ++y) {
        if (y >= rowCount) {
            qDebug() << "boom";
            break;
        }
        const uchar *line = grey.constScanLine(y);
        QList<Crossing> runs;
        if (dots) {
            // Mode 11 adds a single crossing at each pixel's left edge, with no end crossing, so
            // these rows cannot be read as start and end pairs.
            for (int x = 0; x < columns; ++x)
                if (line[x] != 255)
                    runs.append(Crossing{float(x) * pitch - half, 1, float(254 - line[x]) * kGreyFactor * power});
        } else {
            runs.reserve(2 * qsizetype(columns));
            greyRuns(line, columns, pitch, half, power, runs);
        }
        mergeRow(y, runs);
    }
}

int nearestClearPixelDistance(const QImage &mono, int x, int y, int radius)
{
    if (radius <= 0)
        return radius;
    const int w = mono.width();
    const int h = mono.height();
    qint64 best = qint64(radius) * radius;
    bool found = false;
    auto test = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h || !clearBit(mono, px, py))
            return;
        const qint64 d = qint64(px - x) * (px - x) + qint64(py - y) * (py - y);
        if (d < best) {
            best = d;
            found = true;
        }
    };
    // Ring r holds no pixel nearer than r, so the search ends once r * r exceeds the best. After a
    // corner hit at (3, 3), which gives 18, ring 4 is still searched, since (4, 0) gives 16.
    for (int r = 1; r < radius && qint64(r) * r <= best; ++r) {
        for (int i = -r; i <= r; ++i) {
            test(x + i, y - r);
            test(x + i, y + r);
        }
        for (int i = -r + 1; i <= r - 1; ++i) {
            test(x - r, y + i);
            test(x + r, y + i);
        }
    }
    // The 0.45 rounds up from a fraction of about 0.55: 13 gives 3.61 and returns 4, 2 gives 1.41
    // and returns 1. A hit can round up to radius itself, which the ramp treats as none.
    return found ? int(std::sqrt(double(best)) + 0.45) : radius;
}

// Burning pixels start at grey 0, full power, and those near a clear pixel are lightened by their
// distance to it. The raster's border does not count as clear, so a burn that reaches it gets no
// ramp there.
void RasterScanner::addRampImageRows(const QImage &mono, BitmapShape *image, int rampPixels)
{
    const int w = mono.width();
    const int h = mono.height();
    QImage grey(w, h, QImage::Format_Grayscale8);
    if (grey.isNull())
        throw std::bad_alloc();
    grey.fill(0);
    const int bw = (w + 7) / 8;
    const int bh = (h + 7) / 8;
    // One flag per 8 by 8 block that holds a clear pixel, so that large solid areas are passed
    // over without a ring search.
    QList<uchar> blocks(qsizetype(bw) * bh, 0);
    for (int y = 0; y < h; ++y) {
        uchar *g = grey.scanLine(y);
        for (int x = 0; x < w; ++x)
            if (clearBit(mono, x, y)) {
                g[x] = 255;
                blocks[qsizetype(y / 8) * bw + x / 8] = 1;
            }
    }
    const int R = rampPixels;
    auto nearClear = [&](int x, int y) {
        if (R <= 0)
            return false;
        // With R = 10, x = 20 looks at blocks 1 to 3. A flagged block is a hint, as its clear
        // pixel may lie beyond R; the ring search decides.
        const int bx0 = std::max(0, (x - R) / 8), bx1 = std::min(bw - 1, (x + R) / 8);
        const int by0 = std::max(0, (y - R) / 8), by1 = std::min(bh - 1, (y + R) / 8);
        for (int by = by0; by <= by1; ++by)
            for (int bx = bx0; bx <= bx1; ++bx)
                if (blocks[qsizetype(by) * bw + bx])
                    return true;
        return false;
    };
    for (int y = 0; y < h; ++y) {
        uchar *g = grey.scanLine(y);
        for (int x = 0; x < w;) {
            if (!nearClear(x, y)) {
                x = (x / 8 + 1) * 8; // the whole block has no clear neighbour
                continue;
            }
            const int blockEnd = std::min(w, (x / 8 + 1) * 8);
            for (; x < blockEnd; ++x) {
                if (clearBit(mono, x, y))
                    continue;
                const int d = nearestClearPixelDistance(mono, x, y, R);
                // With R = 10, distance 1 gives grey 229 and about 0.1 of the power, distance 9
                // gives 25 and about 0.9. The cap of 254 keeps a ramp pixel from becoming a gap.
                if (d != R)
                    g[x] = uchar(std::clamp(int(std::lround(float(R - d) / float(R) * 254.0f)), 0, 254));
            }
        }
        if (progressDialog && y % 64 == 63 && h > 0)
            progressDialog->setValue(progressBase + int(qint64(y) * progressSpan / h));
    }
    const float pitch = layerPitch(image->layer, interval);
    const float half = float(w) * pitch * 0.5f;
    for (int y = 0; y < h; ++y) {
        if (y >= rowCount) {
            qDebug() << "boom";
            break;
        }
        QList<Crossing> runs;
        greyRuns(grey.constScanLine(y), w, pitch, half, image->powerScale, runs);
        mergeRow(y, runs);
    }
}

// Runs the normal scan at angle 0 with imageOnly set, then restores the flag because the scanner
// is reused. out stays null without a layer or sublayer, or when the scan leaves no raster.
void RasterScanner::renderProcessedImage(Shape *shape, QImage &out)
{
    out = QImage();
    if (!shape || !shape->layer || shape->layer->subLayerCount() == 0)
        return;
    const bool wasImageOnly = imageOnly;
    imageOnly = true;
    scanShapes({shape}, 0.0f, shape->layer->subLayer(0).interval, 0.0f, true, false, 0.0f);
    imageOnly = wasImageOnly;
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    out = scanPreviewImage.isNull() ? QImage() : scanPreviewImage.mirrored(mirrorX, !mirrorY);
    // Cleared so that a later preview whose scan yields nothing cannot pick up this raster.
    scanPreviewImage = QImage();
}

void RasterScanner::scanSlice(BitmapShape *image, float angleDeg, float step, bool bidir)
{
    refusedImages.clear();
    if (!image || !prepareScan(angleDeg, step, 0.0f, 0.0f))
        return;
    delete output;
    output = nullptr;
    guarded([&] {
        auto *out = new PathShape;
        // Handed to the member at once, so that guarded can discard the path if a later step
        // throws.
        output = out;
        out->layer = image->layer;
        out->pathFlags |= PathShape::RasterOutlineFlag;
        out->scanAngle = angleDeg;
        out->powerScale = 1.0f;
        out->ownerGroup = image->ownerGroup;
        SLH_Threshold_ToPath handler;
        // Clamped before the narrowing, where 300 would wrap to 44.
        handler.threshold = uint8_t(std::clamp(threshold, 0, 255));
        handler.invert = image->layer && image->layer->negative;
        handler.bidirectional = bidir;
        handler.reversed = false;
        handler.output = out;
        ImageLineSampler sampler(image->processedImage());
        sampler.worldSize[0] = image->fullWidth;
        sampler.worldSize[1] = image->fullHeight;
        const Matrix2 w = image->globalTransform();
        const double m[6] = {w.a, w.b, w.c, w.d, w.e, w.f};
        std::copy(m, m + 6, sampler.transform);
        sampler.angle = angleRad;
        sampler.step = interval;
        if (scanFaultHook)
            scanFaultHook();
        sampler.run(&handler, 0);
    });
}
