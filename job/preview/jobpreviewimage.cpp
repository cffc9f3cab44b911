// The job preview picture: drawing, palette reduction, scaling and the
// one-bit form.

#include "job/preview/jobpreviewimage.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "geometry/join/fetchahead.h"
#include "geometry/paint/shapepainter.h"
#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kCurveTolerance = 0.5; // pixels
constexpr uint32_t kQuantMask = 0xF0F0F0u;
constexpr QRgb kQuantWhite = 0xFFF0F0F0u;
// An 8-bit index holds 256 colours; with a limit one of them is white's.
constexpr uint32_t kIndexCount = 256;

QRgb quantized(QRgb c)
{
    return (c & kQuantMask) | 0xFF000000u;
}

// The 4096 quantized colours as a dense key.
int colourKey(QRgb q)
{
    return int(((q >> 12) & 0xF00u) | ((q >> 8) & 0xF0u) | ((q >> 4) & 0xFu));
}

int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

int nearestIndex(const QList<QRgb> &palette, qsizetype count, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (qsizetype i = 0; i < count; ++i) {
        const int d = squaredDistance(palette[i], colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// The pixels as 32-bit values, whatever the image holds now.
QImage readable32(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QColor penColourOf(const Shape *shape)
{
    if (shape->layer && shape->layer->paletteEntry)
        return shape->layer->paletteEntry->color;
    return QColor(0, 0, 0);
}

} // namespace

void JobPreviewImage::setSize(int w, int h)
{
    width = w;
    height = h;
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    fillFactor = 0.99f;
}

void JobPreviewImage::setShapes(const QList<Shape *> &list)
{
    shapes = list;
    if (list.isEmpty())
        return;
    Rect2 box = list.first()->bounds();
    for (qsizetype i = 1; i < list.size(); ++i)
        box.unite(list[i]->bounds());
    bounds = box;
}

void JobPreviewImage::render(bool antialias, bool drawPictures)
{
    const AppPrefs *prefs = appState().prefs;
    renderWith(antialias, drawPictures, prefs && prefs->mirrorX, prefs && prefs->mirrorY);
}

void JobPreviewImage::renderUnmirrored(bool antialias, bool drawPictures)
{
    renderWith(antialias, drawPictures, false, false);
}

void JobPreviewImage::renderWith(bool antialias, bool drawPictures, bool mirrorX, bool mirrorY)
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    centre = Point2(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);

    const float s = std::min(float(width) / bounds.width * fillFactor,
                             float(height) / bounds.height * fillFactor);
    // A point or an empty drawing has no scale to fit it by.
    if (!std::isfinite(s) || !(s > 0.0f))
        return;
    const float sx = mirrorX ? -s : s;
    const float sy = mirrorY ? s : -s;
    transform = QTransform(sx, 0.0, 0.0, sy, width / 2.0 - double(centre.x) * sx,
                           height / 2.0 - double(centre.y) * sy);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    m_penSet = false;
    m_batchLines = !antialias;
    m_lines.clear();
    drawImages = drawPictures;
    // Plans are drawn shape after shape, wherever each lies in memory, and
    // every vertex is read: the lists of the shapes just ahead are fetched
    // whole.
    constexpr qsizetype kWholeListsAhead = 4;
    const qsizetype n = shapes.size();
    for (qsizetype k = 0; k < n; ++k) {
        fetchahead::walk(k, n, [this](qsizetype j) { return shapes.at(j); });
        if (k + kWholeListsAhead < n)
            fetchahead::wholeLists(shapes.at(k + kWholeListsAhead));
        drawShape(painter, shapes.at(k));
    }
    flushLines(painter);
}

void JobPreviewImage::flushLines(QPainter &painter)
{
    if (!m_lines.isEmpty())
        painter.drawLines(m_lines.constData(), int(m_lines.size()));
    m_lines.resize(0);
}

void JobPreviewImage::drawShape(QPainter &painter, Shape *shape)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            drawShape(painter, c);
        return;
    }
    case ShapeType::VirtualArray: {
        // The copies are ours once handed out.
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *copy : copies) {
            drawShape(painter, copy);
            delete copy;
        }
        return;
    }
    case ShapeType::Bitmap:
        if (drawImages) {
            flushLines(painter);
            ShapePainter::drawPicture(painter, static_cast<BitmapShape *>(shape),
                                      shape->globalTransform().toQTransform() * transform);
            m_penSet = false; // the picture may have set its own
            return;
        }
        break;
    default:
        break;
    }
    drawOutline(painter, shape);
}

void JobPreviewImage::drawOutline(QPainter &painter, Shape *shape)
{
    if (shape->isLayerHidden())
        return;
    PathShape *path = shape->toPath();
    if (!path)
        return;
    const QTransform t = shape->globalTransform().toQTransform() * transform;
    // Plans hold thousands of paths of a few colours: the pen changes only
    // with the colour.
    const QRgb colour = penColourOf(shape).rgba();
    if (!m_penSet || colour != m_penColour) {
        flushLines(painter);
        QPen pen{QColor::fromRgba(colour)};
        pen.setCosmetic(true);
        painter.setPen(pen);
        m_penColour = colour;
        m_penSet = true;
    }
    const QList<Vert> &v = path->verts;
    const qsizetype n = v.size();
    QList<QPointF> points;
    // Job plans run to hundreds of thousands of lines: the affine case is
    // mapped inline, runs of joined lines that stay within a pixel are drawn
    // as one, and a path's lines go out in one call.
    const bool affine = t.isAffine();
    auto map = [&t, affine](float x, float y) {
        if (!affine)
            return t.map(QPointF(x, y));
        return QPointF(t.m11() * x + t.m21() * y + t.dx(), t.m12() * x + t.m22() * y + t.dy());
    };
    // Runs join only within this shape's own lines; the run being drawn is
    // kept here and listed once it ends.
    bool haveRun = false;
    QLineF run;
    // Joined lines share their vertex: the end just mapped is the next start.
    int mappedEnd = -1;
    QPointF mapped;
    for (const Prim &p : std::as_const(path->prims)) {
        if (p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
            continue;
        const Vert &a = v[p.start];
        const Vert &b = v[p.end];
        if (p.isCubic()) {
            points.clear();
            flattenBezierD(t.map(QPointF(a.x, a.y)), t.map(QPointF(a.c0x, a.c0y)),
                           t.map(QPointF(b.c1x, b.c1y)), t.map(QPointF(b.x, b.y)), kCurveTolerance,
                           points);
            painter.drawPolyline(points.constData(), int(points.size()));
        } else {
            const QPointF from = p.start == mappedEnd ? mapped : map(a.x, a.y);
            const QPointF to = map(b.x, b.y);
            mappedEnd = p.end;
            mapped = to;
            if (haveRun) {
                if (run.p2() == from && std::fabs(to.x() - run.x1()) < 1.0
                    && std::fabs(to.y() - run.y1()) < 1.0) {
                    run.setP2(to);
                    continue;
                }
                m_lines.append(run);
            }
            run = QLineF(from, to);
            haveRun = true;
        }
    }
    if (haveRun)
        m_lines.append(run);
    if (!m_batchLines)
        flushLines(painter);
}

int JobPreviewImage::quantize(uint32_t maxColours)
{
    const bool limited = maxColours != NoColourLimit;
    // Past this many palette colours a new one shares its nearest entry's
    // index, so no index leaves the 8-bit range or meets reserved white.
    const uint32_t capacity = limited ? std::min(maxColours, kIndexCount - 1) : kIndexCount;
    const QImage src = readable32(image);
    const int w = src.width();
    const int h = src.height();

    std::array<int, 4096> indexOf;
    indexOf.fill(-1);
    if (limited)
        indexOf[size_t(colourKey(kQuantWhite))] = int(capacity);
    QList<QRgb> palette;
    int found = 0;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb q = quantized(row[x]);
            int &index = indexOf[size_t(colourKey(q))];
            if (index >= 0)
                continue;
            ++found;
            if (uint32_t(palette.size()) < capacity) {
                index = int(palette.size());
                palette.append(q);
            } else {
                index = nearestIndex(palette, palette.size(), q);
            }
        }
    }
    if (limited) {
        while (uint32_t(palette.size()) < capacity)
            palette.append(kQuantWhite);
        palette.append(kQuantWhite);
    }

    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull() && w > 0 && h > 0)
        return found;
    out.setColorTable(palette);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = uchar(indexOf[size_t(colourKey(quantized(row[x])))]);
    }
    image = out;
    return found;
}

void JobPreviewImage::mapToPalette(const QList<uint32_t> &palette, int whiteIndex)
{
    const QImage src = readable32(image);
    const int w = src.width();
    const int h = src.height();
    // Only the first 256 entries can be named by an 8-bit index.
    const qsizetype usable = std::min<qsizetype>(palette.size(), kIndexCount);

    std::array<int, 4096> indexOf;
    indexOf.fill(-1);
    if (whiteIndex >= 0 && whiteIndex < usable)
        indexOf[size_t(colourKey(kQuantWhite))] = whiteIndex;
    std::array<bool, 4096> looked{};
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb q = quantized(row[x]);
            const size_t key = size_t(colourKey(q));
            if (indexOf[key] >= 0 || looked[key])
                continue;
            looked[key] = true;
            for (qsizetype i = 0; i < usable; ++i) {
                if (palette[i] == q) {
                    indexOf[key] = int(i);
                    break;
                }
            }
        }
    }

    QImage out(w, h, QImage::Format_Indexed8);
    if (out.isNull() && w > 0 && h > 0)
        return;
    out.setColorTable(QList<QRgb>(palette.begin(), palette.begin() + usable));
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = uchar(std::max(indexOf[size_t(colourKey(quantized(row[x])))], 0));
    }
    image = out;
}

void JobPreviewImage::scaleTo(int w, int h)
{
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    width = image.width();
    height = image.height();
}

void JobPreviewImage::toMonochrome()
{
    DitherTables tables;
    buildDitherTables(tables, 1.0f);
    image = ditherStucki(tables, image.convertToFormat(QImage::Format_Grayscale8), 128);
}
