// The merged image engraver: prepared pictures, topmost-wins rows and the
// row output with overscan and bidirectional shifts.

#include "job/raster/imagescanner.h"

#include "app/core/matrix2.h"
#include "app/core/progress.h"
#include "geometry/raster/dithertables.h"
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
#include <limits>
#include <memory>
#include <new>

namespace {

// Lowest bit first, as in Format_MonoLSB: x = 10 is bit 2 of byte 1.
inline bool bitSet(const uchar *row, int x)
{
    return (row[x >> 3] >> (x & 7)) & 1;
}

// Only ever sets bits, so a mask has to be cleared before it is built with this.
inline void setBit(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

// A scan vertex carries its power in c0x and c1x, where a curve would have control points, and
// flag 1 marks the first vertex of a row.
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
    // The index is taken before the append, so it names the vertex about to be added.
    const int i = int(out->verts.size());
    out->verts.append(scanVertex(x, y, 1.0f, rowStart));
    out->prims.append(Prim(Prim::Line, i, i));
}

// Each burn has two vertices of its own, so neighbours can differ in power. On a row run backwards
// from is greater than to, and only the first vertex can carry the row start.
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
    // With both lasers enabled the first one decides; with neither, the answer is false and white
    // inside a picture becomes 254.
    if (sub.enableLaser1)
        return sub.minPower == 0.0f;
    if (sub.enableLaser2)
        return sub.minPower2 == 0.0f;
    return false;
}

// Building and emitting the rows each take half of the span. With base 100 and span 200, row 500
// of 1000 gives 150 in the first half and, with half = 100, 250 in the second. total must not be
// 0.
int progressValue(int base, int span, qint64 done, int total, int half)
{
    // 64-bit: a long scan's row count times the span passes 2^31.
    return base + half + int((qint64(span) * done / 2) / total);
}

} // namespace

// The scanner owns output until a caller takes the pointer and sets the member to null, as
// rasterizeImageGroup does.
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

// Prepares the pictures first, then creates the output path and fills it row by row. Success needs
// two checks by the caller: a null output means the scan broke off, while a picture that could not
// be prepared is listed in failed even though the others still give an output. Pictures with
// nothing to engrave leave an empty path, not a null one.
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
        // Set to null before the new allocation: if that throws, the handler below must not delete
        // the old path a second time.
        delete output;
        output = nullptr;
        auto *out = new PathShape;
        // Stored in the member at once, so that the handlers can free it when buildRows throws.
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
    // A shape without a layer is passed over without being listed in failed.
    if (shape && shape->layer)
        GenerateTargetImage(shape, mmPerDot, *shape->layer);
}

// What a picture's bands are made from: the picture, where it lands on the
// canvas, and the layer's image settings. Each band is painted, reduced by
// the mode and masked as its rows of one whole canvas would be.
class TargetBands
{
public:
    TargetBands(const QImage &picture, const QTransform &toCanvas, const CutSetting &layer, int columns,
                int rows, float cellSize)
        : m_picture(picture), m_toCanvas(toCanvas), m_columns(columns), m_rows(rows),
          m_mode(layer.ditherMode), m_negative(layer.negative), m_smooth(!layer.passThrough),
          m_keep(activeMinimumPowerIsZero(layer) ? 255 : 254)
    {
        // The tables are filled before the reducer is built on them.
        buildDitherTables(m_tables, 1.0f);
        m_reducer = std::make_unique<BandReducer>(m_tables, m_mode, 128, columns, rows, cellSize,
                                                  layer.halftoneAngle);
    }

    // Rows per band for bands of at most bytes of canvas, context included.
    int bandRows(qint64 bytes) const
    {
        // A canvas pixel takes 4 bytes, and context rows are needed above and below. With 1000
        // columns, 4,000,000 bytes and a context of 3, a band has 1000 - 6 = 994 rows. The result
        // is at least one row, even when that row exceeds the budget.
        const qint64 perRow = std::max<qint64>(1, qint64(m_columns) * 4);
        return int(std::clamp<qint64>(bytes / perRow - 2 * m_reducer->context(), 1, std::max(1, m_rows)));
    }

    // Rows [top, bottom) into t's processed and mask; throws when memory
    // runs out.
    void make(TargetImage &t, int top, int bottom)
    {
        const bool grey = m_mode == 9 || m_mode == 10;
        // The canvas takes in the context rows as far as the picture has them: with a context of
        // 2, the band from 100 to 200 is painted from 98 to 202.
        const int first = std::max(0, top - m_reducer->context());
        const int last = std::min(m_rows, bottom + m_reducer->context());
        QImage canvas(m_columns, last - first, QImage::Format_ARGB32);
        if (canvas.isNull())
            throw std::bad_alloc();
        // The background is dark for a negative layer because the inversion below turns it light.
        canvas.fill(m_negative ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 0));
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
            // The shift is applied after m_toCanvas and so counts in canvas rows: row first of the
            // picture lands on row 0 of this band.
            painter.setTransform(m_toCanvas * QTransform::fromTranslate(0, -first));
            painter.drawImage(0, 0, m_picture);
        }
        QImage result;
        if (grey) {
            // The context rows are cut off again; the copy is saved when there are none.
            const QImage rows = first == top && last == bottom
                                    ? canvas
                                    : canvas.copy(0, top - first, m_columns, bottom - top);
            result = rows.convertToFormat(QImage::Format_Grayscale8);
        } else {
            result = m_reducer->reduce(canvas, first, top, bottom);
        }
        if (result.isNull())
            throw std::bad_alloc();
        // Inverting comes before the masking below, which writes light pixels outside the picture
        // that must stay light.
        if (m_negative)
            result.invertPixels();

        QImage mask(result.width(), result.height(), QImage::Format_MonoLSB);
        if (mask.isNull())
            throw std::bad_alloc();
        mask.fill(0);
        // HackTone's result is wider than the canvas: its mask stays clear.
        if (m_mode != 12) {
            const int w = std::min(canvas.width(), result.width());
            const int h = std::min(bottom - top, result.height());
            for (int y = 0; y < h; ++y) {
                // Row 0 of the result is row top of the picture, while the canvas starts at first,
                // hence the offset.
                const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y + top - first));
                uchar *dst = result.scanLine(y);
                uchar *m = mask.scanLine(y);
                if (grey) {
                    // White inside the picture still runs at minimum power,
                    // unless that power is 0; outside it nothing runs.
                    for (int x = 0; x < w; ++x) {
                        if (src[x] > 0x7F000000u) {
                            if (dst[x] == 255)
                                dst[x] = m_keep;
                            setBit(m, x);
                        } else {
                            dst[x] = 255;
                        }
                    }
                } else {
                    for (int x = 0; x < w; ++x) {
                        // Alpha is the top byte, so this compares alpha with 128 whatever the
                        // colour. Outside the picture the result gets a set bit, which buildRows
                        // reads as light and does not burn.
                        if (src[x] < 0x80000000u)
                            setBit(dst, x);
                        else
                            setBit(m, x);
                    }
                }
            }
        }
        // The target and m_next change only here, after the last step that can throw.
        t.processed = result;
        t.mask = mask;
        t.bandTop = top;
        m_next = bottom;
    }

    // Brings t's band to the one holding row, making the bands above it
    // in turn: the mode's reduction runs down the picture.
    void reach(TargetImage &t, int row, int rowsPerBand)
    {
        // Runs downwards only. With 100 rows a band, asking for row 250 while holding 0 to 100
        // makes 100 to 200 and then 200 to 300. Past the last row it returns with the band it has,
        // so the caller still checks that the row is in it.
        while (row >= t.bandTop + t.processed.height() || t.processed.isNull()) {
            const int top = m_next;
            if (top >= m_rows)
                return;
            // The band in hand goes before the next is made.
            t.processed = QImage();
            t.mask = QImage();
            make(t, top, std::min(m_rows, top + rowsPerBand));
        }
    }

private:
    QImage m_picture;
    QTransform m_toCanvas;
    int m_columns;
    int m_rows;
    int m_mode;
    bool m_negative;
    bool m_smooth;
    uchar m_keep;
    DitherTables m_tables;
    std::unique_ptr<BandReducer> m_reducer;
    int m_next = 0;
};

// Returns false both for a missing outline and for a size over the limit. bounds is filled in the
// second case, so the caller can report the size that was refused.
bool ImageScanner::targetSize(Shape *shape, float mmPerDot, int &columns, int &rows, Rect2 &bounds)
{
    columns = rows = 0;
    PathShape *outline = shape ? shape->toPath() : nullptr;
    if (!outline || outline->verts.isEmpty())
        return false;
    const Matrix2 world = shape->globalTransform();
    bool first = true;
    for (const Vert &v : std::as_const(outline->verts)) {
        const Point2 p = world.map(Point2(v.x, v.y));
        // The first point starts the box; including it in the box passed in would keep whatever
        // that held.
        if (first)
            bounds = Rect2(p);
        else
            bounds.include(p);
        first = false;
    }
    const float width = float(pitchesIn(bounds.width, mmPerDot));
    const float height = float(pitchesIn(bounds.height, mmPerDot));
    // Written so that a NaN size is refused too.
    if (!(width <= float(kMaxTargetPixels)) || !(height <= float(kMaxTargetPixels)))
        return false;
    // The cast drops a partial last pitch: 10.7 pitches make 10 columns.
    columns = int(width);
    rows = int(height);
    return true;
}

// Leaves a shape in one of three states: stored in targets, listed in failed, or neither. Neither
// means there is nothing to do, as for a shape that is no bitmap or has no outline, or for a
// picture smaller than one pixel. Exceptions end here, so one picture that fails does not stop the
// others from being prepared.
void ImageScanner::GenerateTargetImage(Shape *shape, float mmPerDot, const CutSetting &layer)
{
    try {
        if (!shape || shape->type() != ShapeType::Bitmap || !shape->layer)
            return;
        auto *bitmap = static_cast<BitmapShape *>(shape);
        if (targetFaultHook)
            targetFaultHook();

        int columns = 0;
        int rows = 0;
        Rect2 bounds;
        PathShape *outline = shape->toPath();
        if (!outline || outline->verts.isEmpty())
            return;
        if (!targetSize(shape, mmPerDot, columns, rows, bounds)) {
            // Listed in both places: failed stops the job, and tooLarge lets the message give the
            // size in pixels.
            failed.append(shape);
            tooLarge.insert(shape, QSizeF(pitchesIn(bounds.width, mmPerDot), pitchesIn(bounds.height, mmPerDot)));
            return;
        }
        const Matrix2 world = shape->globalTransform();
        // These keep the fraction that columns and rows lost, so the picture is scaled to its true
        // size, say 10.7 pixels, and the canvas border cuts the rest off instead of squeezing it.
        const float width = float(pitchesIn(bounds.width, mmPerDot));
        const float height = float(pitchesIn(bounds.height, mmPerDot));

        const QImage picture = bitmap->processedImage();
        if (picture.isNull()) {
            failed.append(shape);
            return;
        }
        // A picture of no pixels at this pitch has nothing to engrave.
        if (columns <= 0 || rows <= 0)
            return;

        const QTransform w = world.toQTransform();
        const QRectF r = w.mapRect(QRectF(0, 0, picture.width(), picture.height()));
        const QTransform scale = QTransform::fromScale(width / r.width(), height / r.height());
        // trueMatrix removes the world offset, so the picture starts at the canvas origin; its
        // place comes back from bounds when the rows are built.
        QTransform t = QImage::trueMatrix(w * scale, picture.width(), picture.height());
        // The fraction comes off on the canvas: taken off in the picture's
        // coordinates it would move a mirrored, turned or scaled picture the
        // wrong way or by the wrong amount, and a mirrored one would lose
        // its edge row to the canvas border.
        t *= QTransform::fromTranslate(-(t.dx() - std::trunc(t.dx())), -(t.dy() - std::trunc(t.dy())));
        // Pixels per halftone cell: 100 columns over 10 mm are 254 pixels per inch, and at 25.4
        // cells per inch a cell is 10 pixels wide.
        const float cell = float(columns) / bounds.width * 25.4f / layer.cellsPerInch;
        // Shared, because target is copied into the map and both copies have to go on with the
        // same reducer and the same next row.
        auto bands = std::make_shared<TargetBands>(picture, t, layer, columns, rows, cell);

        TargetImage target{shape, QImage(), QImage(), bounds, columns, rows, 0, nullptr};
        // A canvas within the budget is made in one piece, and the band maker is dropped on
        // return.
        if (qint64(columns) * rows * 4 <= bandBytes) {
            bands->make(target, 0, rows);
        } else {
            // Made band by band as the rows reach it; the first one now, so
            // that what cannot be made at all is known before the rows.
            target.bands = bands;
            bands->reach(target, 0, bands->bandRows(bandBytes));
        }
        targets[shape] = target;
    } catch (const std::bad_alloc &) {
        // An entry left from an earlier call must not be engraved in place of the picture that
        // failed.
        targets.erase(shape);
        failed.append(shape);
        qDebug() << "Bad alloc in ImageScanner::GenerateTargetImage";
    } catch (...) {
        targets.erase(shape);
        failed.append(shape);
        qDebug() << "Unhandled exception in ImageScanner::GenerateTargetImage";
    }
}

// Cuts the prepared pictures into rows of segments in world units, sorts them, puts the rows into
// engraving order and hands them to emitRows. Where pictures overlap, each stretch of a row
// belongs to the topmost one whose mask covers it.
void ImageScanner::buildRows(const QList<Shape *> &shapes, float angle, bool mirrorY, float mmPerDot,
                             bool bidirectional, float overscan)
{
    const float step = mmPerDot;
    // Topmost first: the shape drawn last wins.
    QList<TargetImage *> order;
    for (auto it = shapes.crbegin(); it != shapes.crend(); ++it) {
        const auto found = targets.find(*it);
        // The pointers stay valid because nothing is added to or erased from targets while the
        // rows are built.
        if (found != targets.end())
            order.append(&found->second);
    }
    if (order.isEmpty())
        return;
    Rect2 u = order.first()->bounds;
    for (const TargetImage *t : std::as_const(order))
        u.unite(t->bounds);

    // Rows lie on multiples of step, not on a picture's edge. With step 0.1, a picture from y =
    // 5.03 with height 1 takes rows 50 to 62. Rows that miss every picture stay empty and are
    // skipped when emitted.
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
    // Rows are appended to those already held, so this scan's own start at rowBase.
    const int rowBase = rows.size();
    rows.resize(rowBase + rowCount);
    rowY.reserve(rowBase + rowCount);
    // Each row lies 1/1024 below its grid line, so an edge on a grid line is not left to rounding.
    // With step 0.1 and a picture from y = 5.0, the row at 4.999 misses it and the one at 5.099
    // reads its canvas row 0.
    for (int i = 0; i < rowCount; ++i)
        rowY.append(firstRow * step + float(i) * step - 1.0f / 1024.0f);

    SpanList covered;
    SpanList uncovered;
    // y has to rise here, since bands are made downwards only and are released once passed. Any
    // reversal of the rows therefore waits until this loop is done.
    for (int i = 0; i < rowCount; ++i) {
        const float y = rowY.at(rowBase + i);
        QList<ScanSegment> &row = rows[rowBase + i];
        covered.clear();
        for (TargetImage *t : std::as_const(order)) {
            const float top = t->bounds.y;
            // The lower bound belongs to the picture and the upper does not, so a row on the line
            // between two adjoining pictures falls to one of them.
            if (!(top <= y && y < top + t->bounds.height)) {
                // A banded picture the rows have left keeps no band.
                if (t->bands && y >= top + t->bounds.height) {
                    t->processed = QImage();
                    t->mask = QImage();
                    t->bands.reset();
                }
                continue;
            }
            const int r = int(pitchesIn(y - top, step));
            if (r < 0 || r >= t->rows)
                continue;
            if (t->bands) {
                try {
                    t->bands->reach(*t, r, t->bands->bandRows(bandBytes));
                } catch (...) {
                    // Names the picture that failed before the exception goes on to Scan, which
                    // drops the whole output.
                    failed.append(t->shape);
                    throw;
                }
            }
            const int b = r - t->bandTop;
            if (b < 0 || b >= t->processed.height() || b >= t->mask.height())
                continue;
            const uchar *maskRow = t->mask.constScanLine(b);
            const uchar *bits = t->processed.constScanLine(b);
            const int width = t->mask.width();
            // The processed row is read no further than its own pixels.
            const float pixelEnd = float(std::min(width, t->processed.width()));
            const float left = t->bounds.x;
            const float power = t->shape->powerScale;
            int a = 0;
            while (a < width) {
                const uchar byte = maskRow[a >> 3];
                // Eight clear pixels are skipped at once. Overshooting width does no harm, as that
                // only ends the loop.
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
                    // The whole-byte step must stay within width here, because b becomes the end
                    // of the run.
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
                // Keeps only what no higher picture has covered: with 0 to 10 covered, a run from
                // 5 to 20 leaves 10 to 20.
                subtractSpans(covered, {runStart, runEnd}, uncovered);
                for (const FloatSpan &part : uncovered) {
                    const float limit = std::min(float(pitchesIn(part.end - left, step)), pixelEnd);
                    int s = int(pitchesIn(part.start - left, step));
                    while (true) {
                        // A set bit is light and is passed over; clear bits are burned. For the
                        // bits 1 1 0 0 0 1 and a limit of 6, s stops at 2 and e at 5, which gives
                        // one segment over pixels 2 to 5.
                        while (float(s) < limit && bitSet(bits, s))
                            ++s;
                        if (!(float(s) < limit))
                            break;
                        int e = s + 1;
                        while (float(e) < limit && !bitSet(bits, e))
                            ++e;
                        // limit can have a fraction, and e then steps past it: with 7.5 it reaches
                        // 8 and is cut to 7. A stretch starting at 7 becomes empty and is dropped
                        // by the test below.
                        if (float(e) > limit)
                            e = int(limit);
                        if (s < e)
                            row.append(ScanSegment{float(s) * step + left, float(e) * step + left, power});
                        // Pixel e is either light or at the limit, so it need not be looked at
                        // again.
                        s = e + 1;
                    }
                }
                // The whole run counts as covered, its light pixels too, so white in an upper
                // picture hides what lies under it. Added before the subtraction, the run would
                // hide itself.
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
        // Segments were appended picture by picture. emitRows takes the row's ends from the first
        // and last segment, so they must be in order of x.
        std::stable_sort(row.begin(), row.end(),
                         [](const ScanSegment &p, const ScanSegment &q) { return p.x0 < q.x0; });
    }

    // Half a turn and a mirrored y each reverse the order of the rows, and together they cancel.
    // Each row moves with its y, so only the order of engraving changes, not the place.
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
        // Handled here and not passed on to Scan, so that every prepared picture is listed as
        // failed.
        failRows(shapes);
    } catch (...) {
        qDebug().noquote() << "Unknown exception: ran out of memory allocating output data";
        failRows(shapes);
    }
}

void ImageScanner::failRows(const QList<Shape *> &shapes)
{
    // Part of the rows would engrave part of the pictures: none of them goes.
    delete output;
    output = nullptr;
    // Only shapes that had a target are added, and none twice.
    for (Shape *s : shapes)
        if (targets.count(s) && !failed.contains(s))
            failed.append(s);
}

// Turns the rows into path primitives: an optional lead-in, the burns and an optional lead-out.
// With bidirectional set, every second row that holds segments runs from right to left.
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
        // Skipped before the direction is flipped, so a gap of empty rows does not upset the
        // alternation.
        if (row.isEmpty())
            continue;
        const float y = yOffset + rowY.at(firstY + r);
        // s changes sign with the direction: startAdjust 0.10 and lineShift 0.02 give 0.12 on one
        // row and 0.08 on the next.
        const float shift = startAdjust + s * lineShift;
        bool rowStart = true;
        auto leadIn = [&](float x) {
            // Moves along x at the previous row's y first, then to the new row; the very first row
            // has no previous y. The last point takes the row-start mark, so the first burn does
            // not carry it as well.
            if (rowChangeAlongLineFirst && !out->verts.isEmpty())
                addPoint(out, x, out->verts.last().y, false);
            addPoint(out, x, y, true);
            rowStart = false;
        };
        if (!bidirectional || !reversed) {
            if (over)
                leadIn(shift + row.first().x0 - overscan);
            for (const ScanSegment &g : row) {
                // Each end is pulled in by half a dot: 10 to 11 with 0.1 burns 10.1 to 10.9. A
                // segment no longer than a whole dot vanishes, while the overscan points still use
                // the untrimmed ends.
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
            // Both the order of the segments and the ends of each burn are reversed, so the head
            // keeps moving left.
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
