// The merged image engraver: prepared pictures, topmost-wins rows and the
// row output with overscan and bidirectional shifts.

#include "job/raster/imagescanner.h"

#include "app/core/matrix2.h"
#include "app/core/progress.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"
#include "geometry/raster/imagemodes.h"
#include "geometry/raster/pitchcount.h"
#include "geometry/raster/spanlist.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

// Larger pictures would overflow the painter's and the rows' int pixel
// coordinates.
constexpr float kMaxTargetPixels = 32767.0f;

inline bool bitSet(const uchar *row, int x)
{
    return (row[x >> 3] >> (x & 7)) & 1;
}

inline void setBit(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

Vert scanVertex(float x, float y, float power, bool rowStart)
{
    Vert v(x, y);
    v.c0x = power;
    v.c1x = power;
    v.c0y = 0.0f;
    v.c1y = 0.0f;
    v.flag = rowStart ? 1u : 0u;
    return v;
}

// Lead-in, lead-out and corner points: a primitive from the vertex to itself.
void addPoint(PathShape *out, float x, float y, bool rowStart)
{
    const int i = int(out->verts.size());
    out->verts.append(scanVertex(x, y, 1.0f, rowStart));
    out->prims.append(Prim(Prim::Line, i, i));
}

void addBurn(PathShape *out, float from, float to, float y, float power, bool rowStart)
{
    const int i = int(out->verts.size());
    out->verts.append(scanVertex(from, y, power, rowStart));
    out->verts.append(scanVertex(to, y, power, false));
    out->prims.append(Prim(Prim::Line, i, i + 1));
}

// The minimum power of the laser the layer fires.
bool activeMinimumPowerIsZero(const CutSetting &layer)
{
    if (layer.subLayerCount() <= 0)
        return false;
    const CutSubLayer &sub = layer.subLayer(0);
    if (sub.enableLaser1)
        return sub.minPower == 0.0f;
    if (sub.enableLaser2)
        return sub.minPower2 == 0.0f;
    return false;
}

int progressValue(int base, int span, qint64 done, int total, int half)
{
    // 64-bit: a long scan's row count times the span passes 2^31.
    return base + half + int((qint64(span) * done / 2) / total);
}

} // namespace

ImageScanner::~ImageScanner()
{
    delete output;
}

void ImageScanner::setProgress(Progress *progress, int base, int span)
{
    progressDialog = progress;
    progressBase = base;
    progressSpan = span;
}

void ImageScanner::Scan(const QList<Shape *> &shapes, float angle, bool mirrorY, float mmPerDot,
                        float overscan, bool bidirectional)
{
    if (shapes.isEmpty())
        return;
    try {
        for (Shape *shape : shapes)
            GenerateTargetImage(shape, mmPerDot);
        if (scanFaultHook)
            scanFaultHook();
        delete output;
        output = nullptr;
        auto *out = new PathShape;
        output = out;
        out->layer = shapes.first() ? shapes.first()->layer : nullptr;
        out->pathFlags |= PathShape::RasterOutlineFlag;
        out->scanAngle = angle;
        out->powerScale = 1.0f;
        buildRows(shapes, angle, mirrorY, mmPerDot, bidirectional, overscan);
    } catch (const std::bad_alloc &) {
        delete output;
        output = nullptr;
        qDebug() << "Bad alloc in ImageScanner::Scan";
    } catch (...) {
        delete output;
        output = nullptr;
        qDebug() << "Unhandled exception in ImageScanner::Scan";
    }
}

void ImageScanner::GenerateTargetImage(Shape *shape, float mmPerDot)
{
    if (shape && shape->layer)
        GenerateTargetImage(shape, mmPerDot, *shape->layer);
}

void ImageScanner::GenerateTargetImage(Shape *shape, float mmPerDot, const CutSetting &layer)
{
    try {
        if (!shape || shape->type() != ShapeType::Bitmap || !shape->layer)
            return;
        auto *bitmap = static_cast<BitmapShape *>(shape);
        if (targetFaultHook)
            targetFaultHook();

        const Matrix2 world = shape->globalTransform();
        PathShape *outline = shape->toPath();
        if (!outline || outline->verts.isEmpty())
            return;
        Rect2 bounds;
        bool first = true;
        for (const Vert &v : std::as_const(outline->verts)) {
            const Point2 p = world.map(Point2(v.x, v.y));
            if (first)
                bounds = Rect2(p);
            else
                bounds.include(p);
            first = false;
        }

        const float width = float(pitchesIn(bounds.width, mmPerDot));
        const float height = float(pitchesIn(bounds.height, mmPerDot));
        // Written so that a NaN size is refused too.
        if (!(width <= kMaxTargetPixels) || !(height <= kMaxTargetPixels))
            return;

        const QImage picture = bitmap->processedImage();
        if (picture.isNull())
            return;

        QImage canvas(int(width), int(height), QImage::Format_ARGB32);
        if (canvas.isNull())
            return;
        canvas.fill(layer.negative ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 0));
        {
            const QTransform w = world.toQTransform();
            const QRectF r = w.mapRect(QRectF(0, 0, picture.width(), picture.height()));
            const QTransform s = QTransform::fromScale(width / r.width(), height / r.height());
            QTransform t = QImage::trueMatrix(w * s, picture.width(), picture.height());
            // The fraction comes off on the canvas: taken off in the
            // picture's coordinates it would move a mirrored, turned or
            // scaled picture the wrong way or by the wrong amount, and a
            // mirrored one would lose its edge row to the canvas border.
            t *= QTransform::fromTranslate(-(t.dx() - std::trunc(t.dx())), -(t.dy() - std::trunc(t.dy())));
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !layer.passThrough);
            painter.setTransform(t);
            painter.drawImage(0, 0, picture);
        }

        DitherTables tables;
        buildDitherTables(tables, 1.0f);
        const int mode = layer.ditherMode;
        const bool grey = mode == 9 || mode == 10;
        QImage result;
        if (mode == 7) {
            const float cell = float(canvas.width()) / bounds.width * 25.4f / layer.cellsPerInch;
            result = halftoneImage(canvas, cell, layer.halftoneAngle);
        } else if (grey) {
            result = canvas.convertToFormat(QImage::Format_Grayscale8);
        } else {
            result = processImageForMode(tables, canvas, mode, 128);
        }
        if (layer.negative)
            result.invertPixels();

        QImage mask(result.width(), result.height(), QImage::Format_MonoLSB);
        if (mask.isNull())
            return;
        mask.fill(0);

        // HackTone's result is wider than the canvas: its mask stays clear.
        if (mode != 12) {
            const int w = std::min(canvas.width(), result.width());
            const int h = std::min(canvas.height(), result.height());
            const uchar keep = activeMinimumPowerIsZero(layer) ? 255 : 254;
            for (int y = 0; y < h; ++y) {
                const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                uchar *dst = result.scanLine(y);
                uchar *m = mask.scanLine(y);
                if (grey) {
                    // White inside the picture still runs at minimum power,
                    // unless that power is 0; outside it nothing runs.
                    for (int x = 0; x < w; ++x) {
                        if (src[x] > 0x7F000000u) {
                            if (dst[x] == 255)
                                dst[x] = keep;
                            setBit(m, x);
                        } else {
                            dst[x] = 255;
                        }
                    }
                } else {
                    for (int x = 0; x < w; ++x) {
                        if (src[x] < 0x80000000u)
                            setBit(dst, x);
                        else
                            setBit(m, x);
                    }
                }
            }
        }
        targets[shape] = TargetImage{shape, result, mask, bounds};
    } catch (const std::bad_alloc &) {
        targets.erase(shape);
        qDebug() << "Bad alloc in ImageScanner::GenerateTargetImage";
    } catch (...) {
        targets.erase(shape);
        qDebug() << "Unhandled exception in ImageScanner::GenerateTargetImage";
    }
}

void ImageScanner::buildRows(const QList<Shape *> &shapes, float angle, bool mirrorY, float mmPerDot,
                             bool bidirectional, float overscan)
{
    const float step = mmPerDot;
    // Topmost first: the shape drawn last wins.
    QList<const TargetImage *> order;
    for (auto it = shapes.crbegin(); it != shapes.crend(); ++it) {
        const auto found = targets.find(*it);
        if (found != targets.end())
            order.append(&found->second);
    }
    if (order.isEmpty())
        return;
    Rect2 u = order.first()->bounds;
    for (const TargetImage *t : std::as_const(order))
        u.unite(t->bounds);

    const float firstRow = float(std::floor(pitchesIn(u.y, step)));
    const float lastRow = float(std::ceil(pitchesIn(u.height + u.y + step, step)));
    // Pictures far apart: no row table of that size could be allocated.
    if (!(std::fabs(firstRow) < 1e9f) || !(std::fabs(lastRow) < 1e9f))
        throw std::bad_alloc();
    const qint64 count = qint64(lastRow) - qint64(firstRow) + 1;
    if (count >= (qint64(1) << 30))
        throw std::bad_alloc();
    const int rowCount = int(count);
    if (rowCount <= 0)
        return;
    const int rowBase = rows.size();
    rows.resize(rowBase + rowCount);
    rowY.reserve(rowBase + rowCount);
    for (int i = 0; i < rowCount; ++i)
        rowY.append(firstRow * step + float(i) * step - 1.0f / 1024.0f);

    SpanList covered;
    SpanList uncovered;
    for (int i = 0; i < rowCount; ++i) {
        const float y = rowY.at(rowBase + i);
        QList<ScanSegment> &row = rows[rowBase + i];
        covered.clear();
        for (const TargetImage *t : std::as_const(order)) {
            const float top = t->bounds.y;
            if (!(top <= y && y < top + t->bounds.height))
                continue;
            const int r = int(pitchesIn(y - top, step));
            if (r < 0 || r >= t->processed.height() || r >= t->mask.height())
                continue;
            const uchar *maskRow = t->mask.constScanLine(r);
            const uchar *bits = t->processed.constScanLine(r);
            const int width = t->mask.width();
            // The processed row is read no further than its own pixels.
            const float pixelEnd = float(std::min(width, t->processed.width()));
            const float left = t->bounds.x;
            const float power = t->shape->powerScale;
            int a = 0;
            while (a < width) {
                const uchar byte = maskRow[a >> 3];
                if ((a & 7) == 0 && byte == 0x00) {
                    a += 8;
                    continue;
                }
                if (!bitSet(maskRow, a)) {
                    ++a;
                    continue;
                }
                int b = a + 1;
                while (b < width) {
                    if ((b & 7) == 0 && b + 8 <= width && maskRow[b >> 3] == 0xFF) {
                        b += 8;
                        continue;
                    }
                    if (!bitSet(maskRow, b))
                        break;
                    ++b;
                }
                const float runStart = float(a) * step + left;
                const float runEnd = float(b) * step + left;
                uncovered.clear();
                subtractSpans(covered, {runStart, runEnd}, uncovered);
                for (const FloatSpan &part : uncovered) {
                    const float limit = std::min(float(pitchesIn(part.end - left, step)), pixelEnd);
                    int s = int(pitchesIn(part.start - left, step));
                    while (true) {
                        while (float(s) < limit && bitSet(bits, s))
                            ++s;
                        if (!(float(s) < limit))
                            break;
                        int e = s + 1;
                        while (float(e) < limit && !bitSet(bits, e))
                            ++e;
                        if (float(e) > limit)
                            e = int(limit);
                        if (s < e)
                            row.append(ScanSegment{float(s) * step + left, float(e) * step + left, power});
                        s = e + 1;
                    }
                }
                addSpan(covered, runStart, runEnd);
                a = b;
            }
        }
        row.squeeze();
        if ((i & 127) == 127 && progressDialog)
            progressDialog->setValue(progressValue(progressBase, progressSpan, i, rowCount, 0));
    }

    for (int i = 0; i < rowCount; ++i) {
        QList<ScanSegment> &row = rows[rowBase + i];
        std::stable_sort(row.begin(), row.end(),
                         [](const ScanSegment &p, const ScanSegment &q) { return p.x0 < q.x0; });
    }

    if ((std::fabs(angle - 180.0f) < 0.001f) != mirrorY) {
        for (int i = 0; i < rowCount / 2; ++i) {
            rows.swapItemsAt(rowBase + i, rowBase + rowCount - 1 - i);
            rowY.swapItemsAt(rowBase + i, rowBase + rowCount - 1 - i);
        }
    }

    try {
        emitRows(rowCount, 0.0f, bidirectional, overscan);
    } catch (const std::exception &e) {
        const QString text = QString::fromLocal8Bit(e.what());
        qDebug().noquote() << (text.isEmpty() ? QStringLiteral("Unknown exception") : text)
                                  + QStringLiteral(": ran out of memory allocating output data");
    } catch (...) {
        qDebug().noquote() << "Unknown exception: ran out of memory allocating output data";
    }
}

void ImageScanner::emitRows(int rowCount, float yOffset, bool bidirectional, float overscan)
{
    PathShape *out = output;
    if (!out)
        return;
    if (outputFaultHook)
        outputFaultHook();
    // The last rowCount rows are this scan's.
    rowCount = std::max(0, int(std::min<qsizetype>({qsizetype(rowCount), rows.size(), rowY.size()})));
    const bool over = overscan > 0.0f;
    const int first = int(rows.size()) - rowCount;
    const int firstY = int(rowY.size()) - rowCount;
    float s = 1.0f;
    bool reversed = false;
    for (int r = 0; r < rowCount; ++r) {
        const QList<ScanSegment> &row = rows.at(first + r);
        if (row.isEmpty())
            continue;
        const float y = yOffset + rowY.at(firstY + r);
        const float shift = startAdjust + s * lineShift;
        bool rowStart = true;
        auto leadIn = [&](float x) {
            if (rowChangeAlongLineFirst && !out->verts.isEmpty())
                addPoint(out, x, out->verts.last().y, false);
            addPoint(out, x, y, true);
            rowStart = false;
        };
        if (!bidirectional || !reversed) {
            if (over)
                leadIn(shift + row.first().x0 - overscan);
            for (const ScanSegment &g : row) {
                const float a = shift + g.x0 + dotHalfWidth;
                const float b = shift + g.x1 - dotHalfWidth;
                if (a >= b)
                    continue;
                addBurn(out, a, b, y, g.power, rowStart);
                rowStart = false;
            }
            if (over)
                addPoint(out, shift + row.last().x1 + overscan, y, false);
        } else {
            if (over)
                leadIn(shift + row.last().x1 + overscan);
            for (qsizetype k = row.size() - 1; k >= 0; --k) {
                const ScanSegment &g = row.at(k);
                const float a = shift + g.x0 + dotHalfWidth;
                const float b = shift + g.x1 - dotHalfWidth;
                if (a >= b)
                    continue;
                addBurn(out, b, a, y, g.power, rowStart);
                rowStart = false;
            }
            if (over)
                addPoint(out, shift + row.first().x0 - overscan, y, false);
        }
        if (bidirectional) {
            reversed = !reversed;
            s = -s;
        }
        if ((r & 127) == 127 && progressDialog)
            progressDialog->setValue(progressValue(progressBase, progressSpan, r, rowCount, progressSpan / 2));
    }
}
