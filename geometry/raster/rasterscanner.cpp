// The scan-line engine: shapes rotated into a frame where the scan lines are
// horizontal, every line edge intersected with the rows of a half-interval
// grid, crossings paired even-odd into spans and written back as burn lines.

#include "geometry/raster/rasterscanner.h"

#include "app/core/progress.h"
#include "geometry/raster/pitchcount.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/spatialgrid.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Turns shapes into burn lines by scan conversion. scanShapes checks the settings through
// prepareScan and runs runScan inside guarded. runScan moves the shapes into a frame centred on
// their common box and turned so that scan lines are level, lays out the rows, fills them with
// sorted crossings and lets one emitter map them back into output. The steps share rows, rowY,
// toScan and fromScan, so their order is fixed: rows exist before crossings are inserted, and all
// crossings are in before anything is emitted. Refused settings, unusable bounds or an exception
// leave output null.
constexpr int kRampGridCells = 64;

const char *const kLabelRamp = QT_TRANSLATE_NOOP("CutBuilder", "Rasterizing 'ramp mode' output...");

bool isImageLayer(const CutSetting *layer)
{
    // The first sub-layer alone decides; a layer without sub-layers is not an image layer.
    return layer && layer->subLayerCount() > 0 && layer->subLayer(0).type == CutType_Image;
}

bool finiteRect(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height);
}

// qsort order by lower end, then by its x. addShapeCrossings relies on y0 ascending to stop at the
// first edge that starts above the row.
int compareEdges(const void *pa, const void *pb)
{
    const Edge &a = *static_cast<const Edge *>(pa);
    const Edge &b = *static_cast<const Edge *>(pb);
    if (a.y0 < b.y0)
        return -1;
    if (a.y0 > b.y0)
        return 1;
    if (a.x0 < b.x0)
        return -1;
    if (a.x0 > b.x0)
        return 1;
    return 0;
}

// A vertex of scan output: the power in both control x fields.
Vert scanVertex(const Point2 &p, float power, bool rowStart)
{
    Vert v(p.x, p.y);
    v.c0x = power;
    v.c1x = power;
    v.c0y = 0.0f;
    v.c1y = 0.0f;
    v.flag = rowStart ? 1u : 0u;
    return v;
}

// A point is a line primitive whose two ends are the same vertex.
void addPoint(PathShape *out, const Point2 &p, float power, bool rowStart)
{
    const int i = int(out->verts.size());
    out->verts.append(scanVertex(p, power, rowStart));
    out->prims.append(Prim(Prim::Line, i, i));
}

void addLine(PathShape *out, const Point2 &a, const Point2 &b, float power, bool rowStart)
{
    const int i = int(out->verts.size());
    out->verts.append(scanVertex(a, power, rowStart));
    out->verts.append(scanVertex(b, power, false));
    out->prims.append(Prim(Prim::Line, i, i + 1));
}

double segmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double vx = double(b.x) - a.x, vy = double(b.y) - a.y;
    const double wx = double(p.x) - a.x, wy = double(p.y) - a.y;
    const double len2 = vx * vx + vy * vy;
    // Projection of p onto the segment, as a fraction of its length. A zero-length segment keeps t
    // at 0 and gives the distance to a. Beyond an end the clamp measures to that end: p (5,4)
    // against (0,0)-(2,0) has t = 2.5, clamped to 1, and distance 5.
    double t = len2 > 0.0 ? (wx * vx + wy * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

void collectPaths(Shape *shape, QList<Shape *> &out)
{
    if (!shape)
        return;
    if (shape->type() == ShapeType::Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c;
             c = static_cast<Shape *>(c->next))
            collectPaths(c, out);
        return;
    }
    if (shape->type() == ShapeType::Path)
        out.append(shape);
}

} // namespace

RasterScanner::~RasterScanner()
{
    // output belongs to the scanner, so a caller that keeps the path has to set the member to null
    // first.
    delete output;
    qDeleteAll(m_tempParts);
}

void RasterScanner::rotateToScan(Matrix2 &m, float angle) const
{
    if (!horizontal && !vertical) {
        m.rotate(angle);
        return;
    }
    // In float, the cosine of 90 degrees is a tiny non-zero number. Rounding makes quarter turns
    // exact, so that axis-parallel edges stay level or upright and do not pick up a slight slope.
    const float cs = std::round(std::cos(angle));
    const float sn = std::round(std::sin(angle));
    auto turn = [cs, sn](float &x, float &y) {
        const float nx = x * cs + y * sn;
        const float ny = -x * sn + y * cs;
        x = nx;
        y = ny;
    };
    turn(m.a, m.b);
    turn(m.c, m.d);
    turn(m.e, m.f);
}

// Runs the work so that no exception escapes. A half-built output is deleted, and the caller sees
// a null output instead of a partial scan.
void RasterScanner::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::bad_alloc &) {
        delete output;
        output = nullptr;
        qDebug() << "Bad alloc in RasterScanner";
    } catch (...) {
        delete output;
        output = nullptr;
        qDebug() << "Unhandled exception in RasterScanner";
    }
}

void RasterScanner::setProgress(Progress *progress, int base, int span)
{
    progressDialog = progress;
    progressBase = base;
    progressSpan = span;
}

bool RasterScanner::prepareScan(float angle, float step, float over, float runUp)
{
    // Written as !(step > 0) next to the finite test, so zero, negative and NaN intervals all end
    // here, before anything divides by the interval.
    if (!std::isfinite(step) || !(step > 0.0f) || !std::isfinite(angle)) {
        qDebug() << "RasterScanner: no scan at interval" << step << "angle" << angle;
        delete output;
        output = nullptr;
        return false;
    }
    const float a = std::fabs(angle);
    // Compared exactly: 90 takes the rounded quarter turn, 89.9 the general rotation.
    horizontal = a == 0.0f || a == 180.0f;
    vertical = a == 90.0f || a == 270.0f;
    angleRad = angle * 0.017453292f;
    interval = step;
    overscan = over;
    leadIn = runUp;
    minY = 1e23f;
    maxY = -1e23f;
    rowOffset = 0.0f;
    return true;
}

void RasterScanner::scanShapes(const QList<Shape *> &list, float angle, float step, float over,
                               bool bidir, bool flood, float runUp)
{
    refusedImages.clear();
    if (list.isEmpty())
        return;
    Shape *single = list.size() == 1 ? list.first() : nullptr;
    if (single && single->type() == ShapeType::Bitmap && single->layer && single->layer->passThrough) {
        // One scan row on every pixel row: the angle snaps to the picture's axes.
        auto *image = static_cast<BitmapShape *>(single);
        angle = std::round(angle / 90.0f) * 90.0f;
        Matrix2 m = image->globalTransform();
        // Set ahead of prepareScan because rotateToScan reads both flags; prepareScan sets them
        // again from the snapped angle.
        horizontal = std::fabs(angle) == 0.0f || std::fabs(angle) == 180.0f;
        vertical = std::fabs(angle) == 90.0f || std::fabs(angle) == 270.0f;
        rotateToScan(m, angle * 0.017453292f);
        float rotation = 0.0f, skew = 0.0f;
        Point2 move, scale;
        m.decompose(rotation, move, scale, skew);
        Rect2 box;
        bool first = true;
        if (PathShape *outline = image->toPath()) {
            for (const Vert &v : outline->verts) {
                const Point2 p = m.map(Point2(v.x, v.y));
                if (first)
                    box = Rect2(p);
                else
                    box.include(p);
                first = false;
            }
        }
        const QImage picture = image->processedImage();
        // A picture turned by a quarter lies on its side in the scan frame, so its columns, not
        // its rows, are stacked across the scan lines.
        const bool quarter = std::fabs(std::fabs(rotation) - float(M_PI / 2)) < 0.0001f;
        const int pixels = quarter ? picture.width() : picture.height();
        // Height in the scan frame shared among the pixel rows: 25.4 over 254 pixels gives an
        // interval of 0.1. An empty picture gives 0, which prepareScan refuses.
        step = pixels > 0 ? box.height / float(pixels) : 0.0f;
    }
    if (!prepareScan(angle, step, over, runUp))
        return;
    shapes = list;
    qint64 crossingMs = 0;
    qint64 outputMs = 0;
    guarded([&] { runScan(bidir, flood, angle, crossingMs, outputMs); });
    // Reached after an exception too, since guarded swallows it. The list has to be cleared after
    // the deletion, or the destructor would delete the same parts again.
    qDeleteAll(m_tempParts);
    m_tempParts.clear();
    rows.clear();
    rows.squeeze();
    rowY.clear();
    if (crossingMs > 0 || outputMs > 0)
        qDebug() << "Crossing time:" << crossingMs << "Output time:" << outputMs;
}

bool RasterScanner::buildRows()
{
    // Row numbers count intervals from the centre of the shapes, and pitchesIn keeps a quotient a
    // hair off a whole number from adding or losing a row.
    const double fr = std::floor(pitchesIn(minY, interval));
    const double lr = std::ceil(pitchesIn(maxY, interval));
    // Tested while still double: converting a NaN or a huge value to int is undefined, and the
    // limit keeps a tiny interval from asking for an enormous table.
    if (!std::isfinite(fr) || !std::isfinite(lr) || lr - fr + 1.0 > double(kMaxRows)) {
        qDebug() << "RasterScanner: row table too large:" << (lr - fr + 1.0) << "rows";
        return false;
    }
    firstRow = int(fr);
    lastRow = int(lr);
    rowCount = lastRow - firstRow + 1;
    rows.clear();
    rows.resize(rowCount);
    rowY.resize(rowCount);
    for (int i = 0; i < rowCount; ++i)
        rowY[i] = float(fr * interval + interval * 0.5 + double(i) * interval);
    return true;
}

void RasterScanner::runScan(bool bidir, bool flood, float angleDeg, qint64 &crossingMs, qint64 &outputMs)
{
    Rect2 box;
    bool have = false;
    for (Shape *s : std::as_const(shapes)) {
        if (!s)
            continue;
        const Rect2 b = s->bounds();
        if (!have)
            box = b;
        else
            box.unite(b);
        have = true;
    }
    if (!have || !finiteRect(box)) {
        qDebug() << "RasterScanner: shapes without usable bounds";
        delete output;
        output = nullptr;
        return;
    }
    // Scan coordinates are measured from the centre of the common box. toWorld needs the same
    // centre to undo this, so it must stay unchanged until the last line is written.
    centre = Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    toScan = Matrix2::fromTranslation(-centre);
    rotateToScan(toScan, angleRad);
    Point2 corners[4];
    box.corners(corners);
    // The turned box is bounded again from its four corners; at a slant this is larger than the
    // shapes need, and the surplus rows just stay empty.
    scanBounds = Rect2(toScan.map(corners[0]));
    for (int i = 1; i < 4; ++i)
        scanBounds.include(toScan.map(corners[i]));
    minY = scanBounds.y;
    maxY = scanBounds.y + scanBounds.height + interval;
    if (!buildRows()) {
        delete output;
        output = nullptr;
        return;
    }

    QElapsedTimer timer;
    timer.start();
    // All shapes put their crossings into the same rows, so overlaps cancel even-odd across
    // shapes: one from 0 to 10 and another from 4 to 6 burn 0 to 4 and 6 to 10.
    for (Shape *s : std::as_const(shapes))
        addShapeCrossings(s);
    // Runs inside guarded, so an exception thrown by the hook takes the same path as one from the
    // scan itself.
    if (scanFaultHook)
        scanFaultHook();
    // Stops before output is replaced; the crossings gathered so far are dropped by scanShapes.
    if (imageOnly)
        return;
    crossingMs = timer.restart();

    Shape *first = shapes.first();
    CutSetting *layer = first ? first->layer : nullptr;
    const bool imageLayer = isImageLayer(layer);
    if (imageLayer) {
        // Built from the opposite turn and the centre rather than by inverting toScan; at quarter
        // turns rotateToScan rounds here as well.
        fromScan = Matrix2();
        rotateToScan(fromScan, -angleRad);
        fromScan.translate(centre);
    } else {
        fromScan = toScan.inverted();
    }
    delete output;
    output = nullptr;
    auto *out = new PathShape;
    // Stored in the member before it is filled, so that guarded can delete it if an emitter
    // throws.
    output = out;
    out->layer = layer;
    out->pathFlags |= PathShape::RasterOutlineFlag;
    out->scanAngle = angleDeg;
    out->powerScale = 1.0f;
    Shape *owner = first ? first->ownerGroup : nullptr;
    // The result joins a group only if every shape has that same owner; one null or differing
    // entry clears it.
    for (Shape *s : std::as_const(shapes))
        if (!s || s->ownerGroup != owner)
            owner = nullptr;
    out->ownerGroup = owner;
    qsizetype crossings = 0;
    for (const QList<Crossing> &r : std::as_const(rows))
        crossings += r.size();
    out->verts.reserve(crossings + 2);
    out->prims.reserve((crossings + 2) / 2);

    float rampLength = 0.0f;
    bool ramp = false;
    std::unique_ptr<SpatialQuery> grid;
    float offset = 0.0f;
    if (imageLayer) {
        offset = -rowOffset;
    } else {
        rampLength = layer && layer->subLayerCount() > 0 ? layer->subLayer(0).rampLength : 0.0f;
        ramp = std::isfinite(rampLength) && rampLength > 0.0f;
    }
    if (ramp) {
        if (progressDialog)
            progressDialog->setLabelText(QCoreApplication::translate("CutBuilder", kLabelRamp));
        QList<Shape *> paths;
        for (Shape *s : std::as_const(shapes))
            collectPaths(s, paths);
        QList<Shape *> outlines;
        if (layer->subLayer(0).rampOuter) {
            outlines = paths;
        } else {
            // Only inner contours ramp: parts that something else encloses.
            QList<Shape *> parts;
            for (Shape *s : std::as_const(paths)) {
                auto *p = static_cast<PathShape *>(s);
                if (p->isMultiPart()) {
                    const qsizetype before = m_tempParts.size();
                    // The pieces are new shapes owned by m_tempParts. The tree and the grid only
                    // point at them, so they must outlive the emitters; scanShapes deletes them
                    // afterwards.
                    p->breakApart(m_tempParts);
                    for (qsizetype i = before; i < m_tempParts.size(); ++i)
                        parts.append(m_tempParts.at(i));
                } else {
                    parts.append(p);
                }
            }
            PathTree tree;
            tree.logTiming = false;
            tree.markShapes = false;
            tree.build(parts, false, false, true, nullptr, 0, 0);
            for (PathTreeNode *node : std::as_const(tree.nodes))
                if (node->shape && node->depth > 0)
                    outlines.append(node->shape);
        }
        grid = std::make_unique<SpatialQuery>(kRampGridCells);
        grid->logBuild = false;
        grid->build(outlines, Segments);
    }

    // Here a crossing is a dot of its own, not one end of a span, so these rows must skip the
    // pairwise clean-up below.
    if (shapes.size() == 1 && first && first->type() == ShapeType::Bitmap && imageLayer
        && layer->ditherMode == 11) {
        emitDots(out, offset, bidir);
    } else {
        for (QList<Crossing> &r : rows) {
            // Walks from the last pair to the first, so a removal does not move the pairs still to
            // be checked. Crossings at 10.000 and 10.005 go as a pair, which keeps the others
            // matched. Halving the size leaves an odd last crossing out.
            for (qsizetype k = r.size() / 2 - 1; k >= 0; --k) {
                if (r.at(2 * k + 1).x - r.at(2 * k).x < 0.01f)
                    r.remove(2 * k, 2);
            }
        }
        if (!flood)
            emitLines(out, offset, bidir, ramp, rampLength, grid.get());
        else if (galvo)
            emitSnakeGalvo(offset, true);
        else
            emitSnake(offset, bidir, ramp, rampLength, grid.get());
    }
    outputMs = timer.elapsed();
}

void RasterScanner::addShapeCrossings(Shape *shape)
{
    QList<Edge> edges;
    collectEdges(shape, edges);
    if (edges.isEmpty() || rowY.isEmpty())
        return;
    std::qsort(edges.data(), size_t(edges.size()), sizeof(Edge), compareEdges);
    // The sort says nothing about upper ends, so the highest one is searched for; rows above it
    // can be skipped altogether.
    float top = edges.first().y1;
    for (const Edge &e : std::as_const(edges))
        top = std::max(top, e.y1);
    const qsizetype n = edges.size();
    // Rows at or below the lowest edge start cross nothing.
    const int r0 = int(std::upper_bound(rowY.cbegin(), rowY.cend(), edges.first().y0) - rowY.cbegin());
    qsizetype start = 0;
    for (int r = r0; r < rowCount; ++r) {
        const float y = rowY.at(r);
        if (y > top)
            break;
        // Only a leading run of finished edges is skipped for good. Finished edges behind a longer
        // one stay in the range and are rejected by the test on y1.
        while (start < n && edges.at(start).y1 < y)
            ++start;
        for (qsizetype i = start; i < n; ++i) {
            const Edge &e = edges.at(i);
            if (e.y0 > y)
                break;
            // An edge owns its upper end but not its lower one. Where one edge ends at 0.25 and
            // the next goes on upwards, a row at 0.25 is crossed once, not twice. At a lowest
            // point neither edge counts and at a highest point both do, so the pairing stays even.
            if (e.y0 < y && y <= e.y1 && double(y) - e.y0 >= 1e-10) {
                const double t = (double(y) - e.y0) / (double(e.y1) - e.y0);
                if (t >= 0.0 && t <= 1.0)
                    insertCrossing(float(e.x0 + t * (double(e.x1) - e.x0)), e.winding, e.power, r);
            }
        }
    }
}

void RasterScanner::collectEdges(Shape *shape, QList<Edge> &edges)
{
    if (!shape)
        return;
    switch (shape->type()) {
    case ShapeType::Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c;
             c = static_cast<Shape *>(c->next))
            collectEdges(c, edges);
        return;
    case ShapeType::Bitmap: {
        auto *image = static_cast<BitmapShape *>(shape);
        const int mode = shape->layer ? shape->layer->ditherMode : 0;
        // Pictures go through their own row functions and add no edges, so for a lone picture
        // addShapeCrossings returns early.
        if (mode == 9 || mode == 11)
            addGrayscaleRows(image);
        else
            addBitmapRows(image);
        return;
    }
    case ShapeType::Path:
        break;
    default:
        return;
    }
    auto *path = static_cast<PathShape *>(shape);
    // A single primitive cannot enclose anything.
    if (path->prims.size() < 2)
        return;
    edges.reserve(edges.size() + path->prims.size());
    for (const Prim &p : std::as_const(path->prims)) {
        // Only straight primitives give edges; others are passed over and leave a gap in the
        // outline.
        if (!p.isLine())
            continue;
        const Vert &va = path->verts.at(p.start);
        const Vert &vb = path->verts.at(p.end);
        const Point2 a = toScan.map(Point2(va.x, va.y));
        const Point2 b = toScan.map(Point2(vb.x, vb.y));
        // Level edges lie along the rows and would divide by zero in the crossing formula. The
        // negated test drops NaN as well.
        if (!(std::fabs(double(b.y) - a.y) >= 1e-10))
            continue; // level, or not a number
        Edge e;
        // Taken from the primitive's own start vertex, before the ends are swapped to make y0 the
        // lower one; winding remembers the original direction.
        e.power = va.c0x;
        if (a.y < b.y) {
            e.x0 = a.x, e.y0 = a.y, e.x1 = b.x, e.y1 = b.y;
            e.winding = 1;
        } else {
            e.x0 = b.x, e.y0 = b.y, e.x1 = a.x, e.y1 = a.y;
            e.winding = -1;
        }
        edges.append(e);
    }
}

void RasterScanner::insertCrossing(float x, int winding, float power, int row)
{
    if (row < 0 || row >= rowCount || row >= rows.size()) {
        qDebug() << "boom";
        return;
    }
    QList<Crossing> &r = rows[row];
    // Keeps the row sorted by x at every insertion, since the emitters take entries 0 and 1, 2 and
    // 3 and so on as spans: 12 put into 5, 20 gives 5, 12, 20.
    const auto at = std::lower_bound(r.begin(), r.end(), x,
                                     [](const Crossing &c, float v) { return c.x < v; });
    r.insert(at, Crossing{x, winding, power});
}

Point2 RasterScanner::toWorld(float x, float y) const
{
    Point2 p = fromScan.map(Point2(x, y));
    // Axis-parallel rows keep the row's exact coordinate.
    if (horizontal) {
        // The matrix may leave rounding noise in y along a row. Recomputing it from the centre
        // gives both ends of a line the identical value; the sign c covers 180 degrees.
        const double c = std::round(std::cos(double(angleRad)));
        p.y = float(double(centre.y) + c * y);
    } else if (vertical) {
        const double s = std::round(std::sin(double(angleRad)));
        p.x = float(double(centre.x) - s * y);
    }
    return p;
}

void RasterScanner::reportRowProgress(int row)
{
    // Reports once in 128 rows. The product is formed in 64 bits so that it cannot overflow: row
    // 127 of 512 with base 10 and span 80 shows 10 + 19 = 29.
    if (progressDialog && row % 128 == 127 && rowCount > 0)
        progressDialog->setValue(progressBase + int(qint64(row) * progressSpan / rowCount));
}

void RasterScanner::emitLines(PathShape *out, float offset, bool bidir, bool ramp, float rampLength,
                              const SpatialQuery *rampGrid)
{
    if (!out)
        return;
    float s = lineShift;
    bool forward = true;
    const bool over = overscan > 0.0f;
    // World direction of one unit along a scan line; the difference of two mapped points cancels
    // the translation.
    const Point2 along = fromScan.map(Point2(1.0f, 0.0f)) - fromScan.map(Point2(0.0f, 0.0f));
    for (int r = 0; r < rows.size(); ++r) {
        const QList<Crossing> &c = rows.at(r);
        reportRowProgress(r);
        const qsizetype pairs = c.size() / 2;
        if (pairs == 0)
            continue;
        const float y = rowY.at(r) + offset;
        const float shift = startAdjust + s;
        const float firstX = c.at(0).x;
        const float lastX = c.at(2 * pairs - 1).x;
        const qsizetype before = out->prims.size();
        bool rowStart = true;
        auto leadPoint = [&](float x) {
            const Point2 p = toWorld(x, y);
            // Adds a stop at the new x on the old row, so the head moves along the line first and
            // then straight across to the next row.
            if (rowChangeAlongLineFirst && horizontal && !out->verts.isEmpty())
                addPoint(out, Point2(p.x, out->verts.last().y), 1.0f, false);
            addPoint(out, p, 1.0f, true);
            rowStart = false;
        };
        auto span = [&](float a, float b, float power) {
            const Point2 pa = toWorld(a, y);
            const Point2 pb = toWorld(b, y);
            if (ramp) {
                emitRampSpan(pa, pb, along * s, power, rampLength, rampGrid, out);
            } else {
                addLine(out, pa, pb, power, rowStart && !over);
                rowStart = false;
            }
        };
        // With overscan 2, no shift, a half dot of 0.05 and one span from 10 to 30, a forward row
        // gives a point at 8, a line from 10.05 to 29.95 and a point at 32. The backward row gives
        // the same stops in reverse.
        if (forward) {
            if (over)
                leadPoint(shift + firstX - overscan);
            for (qsizetype k = 0; k < pairs; ++k) {
                const float a = shift + c.at(2 * k).x + dotHalfWidth;
                const float b = shift + c.at(2 * k + 1).x - dotHalfWidth;
                // Spans no wider than a dot vanish once both ends are pulled in.
                if (a < b)
                    span(a, b, c.at(2 * k).power);
            }
            if (over)
                addPoint(out, toWorld(shift + lastX + overscan, y), 1.0f, false);
        } else {
            if (over)
                leadPoint(shift + lastX + overscan);
            for (qsizetype k = pairs - 1; k >= 0; --k) {
                const float a = shift + c.at(2 * k).x + dotHalfWidth;
                const float b = shift + c.at(2 * k + 1).x - dotHalfWidth;
                // Ends are swapped for the way back, but the power still comes from the left
                // crossing, so a span burns alike in both directions.
                if (a < b)
                    span(b, a, c.at(2 * k).power);
            }
            if (over)
                addPoint(out, toWorld(shift + firstX - overscan, y), 1.0f, false);
        }
        // Turns round only after a row that wrote something, so blank rows do not upset the
        // alternation. The sign of s flips along with it, which makes lineShift act the opposite
        // way on backward rows.
        if (bidir && out->prims.size() > before) {
            forward = !forward;
            s = -s;
        }
    }
}

void RasterScanner::emitRampSpan(const Point2 &from, const Point2 &to, const Point2 &shift,
                                 float power, float rampLength, const SpatialQuery *rampGrid,
                                 PathShape *out)
{
    const Point2 d = to - from;
    const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const double steps = std::ceil(pitchesIn(len, interval));
    // Zero-length and NaN spans fail the first test; the second bounds the work and keeps the
    // conversion to int in range.
    if (!(steps >= 1.0) || steps > double(kMaxRows))
        return;
    const int n = int(steps);
    QSet<SpatialEntry> near;
    auto factorAt = [&](int i) {
        // Measured at the middle of each step, with the line shift taken out again.
        const Point2 p = from + d * ((float(i) + 0.5f) / float(n)) - shift;
        double best = rampLength;
        if (rampGrid) {
            rampGrid->query(p, rampLength, near);
            for (const SpatialEntry &e : std::as_const(near)) {
                const Prim &q = e.path->prims.at(e.index);
                best = std::min(best, segmentDistance(p, e.path->vertexPoint(q.start),
                                                      e.path->vertexPoint(q.end)));
            }
        }
        // Power grows linearly with the distance to the nearest outline and is full from
        // rampLength on: 0.5 away with a ramp of 2 gives 0.25, so power 80 burns at 20.
        return float(best / rampLength);
    };
    Point2 runStart = from;
    float runFactor = factorAt(0);
    // Joins neighbouring steps of equal factor into one line. The extra turn at i == n writes the
    // last run and ends it exactly at to, free of rounding.
    for (int i = 1; i <= n; ++i) {
        const float f = i < n ? factorAt(i) : 0.0f;
        if (i < n && std::fabs(f - runFactor) < 0.0001f)
            continue;
        const Point2 runEnd = i < n ? from + d * (float(i) / float(n)) : to;
        addLine(out, runStart, runEnd, power * runFactor, false);
        runStart = runEnd;
        runFactor = f;
    }
}

void RasterScanner::emitDots(PathShape *out, float offset, bool bidir)
{
    if (!out)
        return;
    bool forward = true;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<Crossing> &c = rows.at(r);
        reportRowProgress(r);
        if (c.isEmpty())
            continue;
        const float y = rowY.at(r) + offset;
        const qsizetype n = c.size();
        for (qsizetype k = 0; k < n; ++k) {
            const Crossing &dot = c.at(forward ? k : n - 1 - k);
            // The first dot in travel order carries the row-start flag, whichever end of the row
            // that is.
            addPoint(out, fromScan.map(Point2(dot.x, y)), dot.power, k == 0);
        }
        if (bidir)
            forward = !forward;
    }
}
