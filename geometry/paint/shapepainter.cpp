// Painting shapes into images: outlines, per-layer even-odd fills and image
// shapes' pictures, all built in pixel coordinates.

#include "geometry/paint/shapepainter.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <cmath>

namespace {

const QColor kNoLayerColour(255, 255, 0, 255);

QPointF mapVertex(const QTransform &t, float x, float y)
{
    return t.map(QPointF(x, y));
}

// The shape's outline mapped to pixels; a part that ends where it began is
// closed so its corners join.
QPainterPath pixelPath(const PathShape &path, const QTransform &t)
{
    QPainterPath out;
    const QList<Vert> &v = path.verts;
    const qsizetype n = v.size();
    int previousEnd = -1;
    int partFirst = -1;
    for (const Prim &p : path.prims) {
        if (p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
            continue;
        const Vert &a = v[p.start];
        const Vert &b = v[p.end];
        if (p.start != previousEnd) {
            out.moveTo(mapVertex(t, a.x, a.y));
            partFirst = p.start;
        }
        if (p.isCubic())
            out.cubicTo(mapVertex(t, a.c0x, a.c0y), mapVertex(t, b.c1x, b.c1y), mapVertex(t, b.x, b.y));
        else
            out.lineTo(mapVertex(t, b.x, b.y));
        previousEnd = p.end;
        if (p.end == partFirst)
            out.closeSubpath();
    }
    return out;
}

QColor layerColour(const CutSetting *layer)
{
    return layer->paletteEntry ? layer->paletteEntry->color : QColor(0, 0, 0);
}

QTransform toPixels(const Matrix2 &world, const QTransform &base)
{
    return world.toQTransform() * base;
}

} // namespace

QColor ShapePainter::penColour(const Shape *shape) const
{
    if (!shape->layer)
        return kNoLayerColour;
    return useLayerColours ? layerColour(shape->layer) : fixedColour;
}

void ShapePainter::strokeShape(QPainter &painter, Shape *shape, const Matrix2 &world) const
{
    if (shape->isLayerHidden())
        return;
    PathShape *path = shape->toPath();
    if (!path)
        return;
    QPen pen(penColour(shape));
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pixelPath(*path, toPixels(world, baseTransform)));
}

void ShapePainter::addShapePath(QPainterPath &path, Shape *shape, const Matrix2 &world) const
{
    if (shape->isLayerHidden())
        return;
    PathShape *outline = shape->toPath();
    if (!outline)
        return;
    path.addPath(pixelPath(*outline, toPixels(world, baseTransform)));
}

void ShapePainter::drawPicture(QPainter &painter, BitmapShape *shape, const QTransform &toPixels)
{
    if (shape->isLayerHidden() || !shape->toPath())
        return;
    const double w = 2.0 * double(shape->halfWidth);
    const double h = 2.0 * double(shape->halfHeight);
    if (!(w > 0.0) || !(h > 0.0))
        return;
    // The reduced copies serve pictures drawn far below their own resolution.
    const int sourceWidth = shape->sourceImage ? shape->sourceImage->width() : 0;
    const double drawnWidth = std::hypot(toPixels.m11(), toPixels.m12()) * w;
    const float scale = sourceWidth > 0 ? float(drawnWidth / sourceWidth) : 1.0f;
    const QPixmap pixmap = shape->displayPixmap(scale);
    if (pixmap.isNull())
        return;
    painter.save();
    painter.setWorldTransform(toPixels, true);
    painter.setOpacity(1.0);
    painter.drawPixmap(QRectF(-w / 2.0, -h / 2.0, w, h), pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

void ShapePainter::collectLeaves(const QList<Shape *> &shapes, const Matrix2 &parent,
                                 QList<Entry> &out) const
{
    for (Shape *shape : shapes) {
        if (shape->type() == ShapeType::Group) {
            QList<Shape *> children;
            const auto *group = static_cast<GroupShape *>(shape);
            for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
                children.append(c);
            collectLeaves(children, parent, out);
            continue;
        }
        if (shape->type() == ShapeType::VirtualArray)
            continue;
        out.append({shape, shape->globalTransform() * parent});
    }
}

void ShapePainter::paintOutlines(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent)
{
    QList<Entry> entries;
    collectLeaves(shapes, parent, entries);
    painter.save();
    for (const Entry &e : std::as_const(entries)) {
        if (e.shape->type() == ShapeType::Bitmap)
            drawPicture(painter, static_cast<BitmapShape *>(e.shape), toPixels(e.world, baseTransform));
        else
            strokeShape(painter, e.shape, e.world);
    }
    painter.restore();
}

void ShapePainter::paintFilled(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent)
{
    QList<Entry> entries;
    collectLeaves(shapes, parent, entries);

    // One even-odd fill per layer, so holes inside a layer stay open.
    QList<CutSetting *> layers;
    QHash<CutSetting *, QList<Entry>> byLayer;
    for (const Entry &e : std::as_const(entries)) {
        if (e.shape->isLayerHidden())
            continue;
        if (!byLayer.contains(e.shape->layer))
            layers.append(e.shape->layer);
        byLayer[e.shape->layer].append(e);
    }

    painter.save();
    for (CutSetting *layer : std::as_const(layers)) {
        const QList<Entry> &list = byLayer[layer];
        if (!layer) {
            for (const Entry &e : list) {
                if (e.shape->type() == ShapeType::Bitmap)
                    drawPicture(painter, static_cast<BitmapShape *>(e.shape), toPixels(e.world, baseTransform));
                else
                    strokeShape(painter, e.shape, e.world);
            }
            continue;
        }
        if ((mode == 1 && !layer->isImage()) || layer->hasFill()) {
            QPainterPath fill;
            fill.setFillRule(Qt::OddEvenFill);
            for (const Entry &e : list) {
                if (e.shape->isClosed())
                    addShapePath(fill, e.shape, e.world);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(useLayerColours ? layerColour(layer) : fixedColour));
            painter.drawPath(fill);
            painter.setBrush(Qt::NoBrush);
            if (layer->hasFill()) {
                for (const Entry &e : list)
                    strokeShape(painter, e.shape, e.world);
            }
        }
        if (mode != 1 && layer->hasLine()) {
            for (const Entry &e : list)
                strokeShape(painter, e.shape, e.world);
        }
        if (layer->isImage()) {
            for (const Entry &e : list) {
                if (e.shape->type() == ShapeType::Bitmap)
                    drawPicture(painter, static_cast<BitmapShape *>(e.shape), toPixels(e.world, baseTransform));
            }
        }
    }
    painter.restore();
}
