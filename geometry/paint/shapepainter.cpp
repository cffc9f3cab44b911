// Painting shapes into images: layers in order, per-layer fills, strokes as
// whole polylines and pictures, with curves flattened adaptively in pixels.

#include "geometry/paint/shapepainter.h"

#include "app/core/bezier.h"
#include "geometry/paint/paintorder.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>

// One pair for the whole program, so painters working at the same time add to the same totals;
// being atomic, no increment is lost.
std::atomic<int64_t> ShapePainter::pointCounter{0};
std::atomic<int64_t> ShapePainter::shapeCounter{0};

namespace {

const QColor kNoLayerColour(255, 255, 0, 255);

// A layer without a palette entry comes out black. The layer itself must not be null; callers test
// for that first.
QColor layerColour(const CutSetting *layer)
{
    return layer->paletteEntry ? layer->paletteEntry->color : QColor(0, 0, 0);
}

// The cast is unchecked, so the caller must already have seen ShapeType::Group. Only direct
// children are listed, in sibling order; a nested group stays one item.
QList<Shape *> childrenOf(const Shape *shape)
{
    QList<Shape *> children;
    const auto *group = static_cast<const GroupShape *>(shape);
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
        children.append(c);
    return children;
}

// Guards the indexing in walkOutline: a primitive that names a vertex outside the list is skipped
// instead of read.
bool validPrim(const Prim &p, qsizetype vertexCount)
{
    return p.start >= 0 && p.start < vertexCount && p.end >= 0 && p.end < vertexCount;
}

QPointF mapped(const QTransform &t, float x, float y)
{
    return t.map(QPointF(x, y));
}

// The four mapped points of a cubic: start, its outgoing handle, the end's
// incoming handle, end.
void cubicPoints(const QTransform &t, const Vert &a, const Vert &b, QPointF out[4])
{
    out[0] = mapped(t, a.x, a.y);
    out[1] = mapped(t, a.c0x, a.c0y);
    out[2] = mapped(t, b.c1x, b.c1y);
    out[3] = mapped(t, b.x, b.y);
}

// The picture is centred on the shape's origin: the shift by half its size comes before t, so with
// w = 40 and h = 20 it spans -20..20 by -10..10 in shape units. With combine false t replaces the
// painter's world transform, with true it is applied ahead of it.
void drawPixmapAt(QPainter &painter, const QPixmap &pixmap, double w, double h, const QTransform &t,
                  bool combine)
{
    const QTransform saved = painter.worldTransform();
    const qreal opacity = painter.opacity();
    painter.setWorldTransform(QTransform::fromTranslate(-w / 2.0, -h / 2.0) * t, combine);
    // Pictures are drawn fully opaque whatever opacity the caller has set; the old value is put
    // back afterwards.
    painter.setOpacity(1.0);
    painter.drawPixmap(QRectF(0.0, 0.0, w, h), pixmap, QRectF(pixmap.rect()));
    painter.setOpacity(opacity);
    painter.setWorldTransform(saved);
}

} // namespace

void ShapePainter::resetCounters()
{
    pointCounter = 0;
    shapeCounter = 0;
}

// A shape without a layer keeps the no-layer colour even when fixedColour is in force.
QColor ShapePainter::layerPenColour(const Shape *shape) const
{
    if (!shape->layer)
        return kNoLayerColour;
    return useLayerColours ? layerColour(shape->layer) : fixedColour;
}

// ---- collecting ----

void ShapePainter::addEntry(Shape *shape, const Matrix2 &world, int depth)
{
    CutSetting *layer = shape->layer;
    auto found = entriesByLayer.find(layer);
    // The first shape of a layer registers it. Layer and colour are appended together, so index i
    // means the same layer in both ordinal lists; paintFilled depends on that.
    if (found == entriesByLayer.end()) {
        const int ordinal = layer ? shape->layerOrdinal() : NoLayerOrdinal;
        appendLayerInOrder(layerByOrdinal, layer, ordinal);
        colourByOrdinal[ordinal].append(layer ? layerColour(layer) : kNoLayerColour);
        found = entriesByLayer.insert(layer, {});
    }
    found->append({shape, world, uint8_t(depth > 0 ? InsideGroup : 0)});
}

void ShapePainter::collectShape(Shape *shape, const Matrix2 &world, int depth, const QList<Shape *> &list)
{
    switch (shape->type()) {
    case ShapeType::Group:
        // The deeper level makes paintTransform take each child's own transform. world already
        // holds the group's, and the child's global transform would bring it in a second time.
        collectByLayer(childrenOf(shape), world, depth + 1);
        return;
    case ShapeType::VirtualArray: {
        // Only the copies are filed here. The sources are members of list too and are collected on
        // their own turn.
        forEachArrayCopy(static_cast<ArrayShape *>(shape), list, world, depth,
                    [&](Shape *source, const Matrix2 &copyWorld) {
                        if (source->type() == ShapeType::Group)
                            collectByLayer(childrenOf(source), copyWorld, depth + 1);
                        else
                            addEntry(source, copyWorld, depth + 1);
                    });
        return;
    }
    default:
        addEntry(shape, world, depth);
        return;
    }
}

// Products read left to right: the shape's own transform acts first, then the parent's.
void ShapePainter::collectByLayer(const QList<Shape *> &shapes, const Matrix2 &parent, int depth)
{
    for (Shape *shape : shapes)
        collectShape(shape, paintTransform(shape, depth) * parent, depth, shapes);
}

// ---- painting ----

void ShapePainter::paintFilled(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent)
{
    // The three collections must be empty at this point, since collecting only appends to them.
    collectByLayer(shapes, parent, 0);
    painter.save();
    for (auto it = layerByOrdinal.cbegin(); it != layerByOrdinal.cend(); ++it) {
        const QList<QColor> &colours = colourByOrdinal[it.key()];
        for (qsizetype i = 0; i < it->size(); ++i) {
            CutSetting *layer = it->at(i);
            const QList<Entry> &entries = entriesByLayer[layer];
            // strokeShape, addShapePath and drawImageShape all read the member shapeTransform, so
            // place has to run for an entry before any of them is called on it.
            auto place = [&](const Entry &e) { shapeTransform = e.world.toQTransform() * baseTransform; };
            if (!layer) {
                // Nothing says how to fill them: outlines in the no-layer colour.
                for (const Entry &e : entries) {
                    place(e);
                    if (!drawImageShape(painter, e.shape))
                        strokeShape(painter, e.shape);
                }
                continue;
            }
            // Mode 1 fills every layer that is not an image layer; hasFill() is enough by itself
            // in any mode.
            if ((mode == 1 && !layer->isImage()) || layer->hasFill()) {
                // All closed shapes of the layer share one path, and its default odd-even rule
                // turns nesting into holes: a circle inside a square stays unpainted. A path for
                // each shape would fill both solid.
                QPainterPath fill;
                for (const Entry &e : entries) {
                    if (e.shape->isClosed()) {
                        place(e);
                        addShapePath(fill, e.shape);
                    }
                }
                painter.setPen(Qt::NoPen);
                painter.setBrush(QBrush(useLayerColours ? colours.value(i) : fixedColour));
                painter.drawPath(fill);
                painter.setBrush(Qt::NoBrush);
                // Fill layers get their outlines as well, which is also how their open shapes,
                // left out of the fill, become visible.
                if (layer->hasFill()) {
                    for (const Entry &e : entries) {
                        place(e);
                        strokeShape(painter, e.shape);
                    }
                }
            }
            if (mode != 1 && layer->hasLine()) {
                for (const Entry &e : entries) {
                    place(e);
                    strokeShape(painter, e.shape);
                }
            }
            // Pictures come after the layer's own fill and strokes and so cover them.
            if (layer->isImage()) {
                for (const Entry &e : entries) {
                    place(e);
                    drawImageShape(painter, e.shape);
                }
            }
        }
    }
    painter.restore();
    // Entries hold bare shape pointers. Left in place, they would be painted again by the next
    // call, perhaps after the shapes are gone.
    entriesByLayer.clear();
    layerByOrdinal.clear();
    colourByOrdinal.clear();
}

// world already includes the shape's own transform. The recursion carries it down through groups,
// and each drawn shape sets shapeTransform from it just before drawing.
void ShapePainter::outlineShape(QPainter &painter, Shape *shape, const Matrix2 &world, int depth,
                                const QList<Shape *> &list)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const QList<Shape *> children = childrenOf(shape);
        // The children go along as the list, because an array inside the group copies only those
        // sources it finds there.
        for (Shape *c : children)
            outlineShape(painter, c, c->transform * world, depth + 1, children);
        return;
    }
    case ShapeType::Bitmap:
        shapeTransform = world.toQTransform() * baseTransform;
        drawImageShape(painter, shape);
        return;
    case ShapeType::VirtualArray: {
        // Each copy is drawn once; an array among the sources is not expanded again.
        forEachArrayCopy(static_cast<ArrayShape *>(shape), list, world, depth,
                    [&](Shape *source, const Matrix2 &copyWorld) {
                        // The empty list does no harm: only an array reads it, and arrays are
                        // excluded here, while a group passes its own children on.
                        if (source->type() != ShapeType::VirtualArray)
                            outlineShape(painter, source, copyWorld, depth + 1, {});
                    });
        return;
    }
    default:
        shapeTransform = world.toQTransform() * baseTransform;
        // Pictures are counted inside drawImageShape, so only strokes are counted here.
        if (strokeShape(painter, shape))
            ++shapeCounter;
        return;
    }
}

// Shapes are drawn in list order, later ones over earlier ones; layers give the colour but not the
// order.
void ShapePainter::paintOutlines(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent)
{
    painter.save();
    for (Shape *shape : shapes)
        outlineShape(painter, shape, paintTransform(shape, 0) * parent, 0, shapes);
    painter.restore();
}

// ---- geometry ----

bool ShapePainter::curveVisible(const QPointF pts[4]) const
{
    // A cubic stays inside the hull of its four points, so if their bounding box misses the image
    // the curve cannot be seen. The reverse does not hold: a curve may pass the test and still
    // miss the image. Touching the edge counts as visible.
    double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
    for (int i = 0; i < 4; ++i) {
        // Comparisons with NaN would give a meaningless box, so such a curve counts as off the
        // image and is not flattened.
        if (!std::isfinite(pts[i].x()) || !std::isfinite(pts[i].y()))
            return false;
        minX = std::min(minX, pts[i].x());
        maxX = std::max(maxX, pts[i].x());
        minY = std::min(minY, pts[i].y());
        maxY = std::max(maxY, pts[i].y());
    }
    return maxX >= visibleRect.x && minX <= visibleRect.right() && maxY >= visibleRect.y
           && minY <= visibleRect.top();
}

template <class NewRun, class OffImage>
void ShapePainter::walkOutline(PathShape &outline, NewRun newRun, OffImage offImage)
{
    const QList<Vert> &v = outline.verts;
    // No valid index equals -1, so the first valid primitive opens a run. Primitives 0-1, 1-2 and
    // 5-6 give one run from vertex 0 through 1 and 2, and another from vertex 5 to 6.
    int previousEnd = -1;
    for (const Prim &p : outline.prims) {
        if (!validPrim(p, v.size()))
            continue;
        const Vert &a = v[p.start];
        const Vert &b = v[p.end];
        if (p.start != previousEnd)
            newRun(mapped(shapeTransform, a.x, a.y));
        if (p.isCubic()) {
            QPointF c[4];
            cubicPoints(shapeTransform, a, b, c);
            if (curveVisible(c)) {
                // The start usually repeats the point already reached, which adds no more than a
                // zero-length segment.
                points.append(c[0]);
                flattenCubic(c[0], c[1], c[2], c[3], points, true);
            } else {
                offImage();
            }
            // The end is appended whether or not the curve was flattened, so that the next
            // primitive has a point to continue from.
            points.append(c[3]);
        } else {
            points.append(mapped(shapeTransform, b.x, b.y));
        }
        previousEnd = p.end;
    }
}

void ShapePainter::addShapePath(QPainterPath &path, Shape *shape)
{
    PathShape *outline = shape->toPath();
    if (!outline || shape->isLayerHidden())
        return;
    points.clear();
    auto flush = [&] {
        for (const QPointF &p : std::as_const(points))
            path.lineTo(p);
        pointCounter += points.size();
        points.clear();
    };
    // Off the image the chord stands in, so the fill stays closed.
    walkOutline(
        *outline,
        [&](const QPointF &start) {
            // The pending points belong to the previous subpath and must reach the path before
            // moveTo opens a new one.
            flush();
            path.moveTo(start);
        },
        [] {});
    flush();
}

bool ShapePainter::strokeShape(QPainter &painter, Shape *shape)
{
    PathShape *outline = shape->toPath();
    if (!outline || shape->isLayerHidden())
        return false;
    QPen pen(layerPenColour(shape));
    // The points are already in pixels; a cosmetic pen also keeps its width constant under any
    // transform the painter carries.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    points.clear();
    auto drawRun = [&] {
        // A single point, such as the end of an off-image curve that closes the outline, makes no
        // line and is not counted.
        if (points.size() >= 2) {
            painter.drawPolyline(points.constData(), int(points.size()));
            pointCounter += points.size();
        }
        points.clear();
    };
    // An off-image curve is not drawn at all: the run breaks before its end.
    walkOutline(
        *outline,
        [&](const QPointF &start) {
            drawRun();
            points.append(start);
        },
        drawRun);
    // No further start follows the last run, so it has to be drawn here.
    drawRun();
    // True says that the shape has an outline on a shown layer, even if no run was long enough to
    // draw.
    return true;
}

void ShapePainter::flattenCubic(const QPointF &p0, const QPointF &c1, const QPointF &c2,
                                const QPointF &p3, QList<QPointF> &out, bool first) const
{
    flattenStep(p0, c1, c2, p3, out, first, 0);
}

void ShapePainter::flattenStep(const QPointF &p0, const QPointF &c1, const QPointF &c2,
                               const QPointF &p3, QList<QPointF> &out, bool first, int depth) const
{
    const QPointF curve[4] = {p0, c1, c2, p3};
    QPointF a[4], b[4];
    bezierSplitHalfD(curve, a, b);
    const QPointF m = a[3];
    // Flatness is the gap between the curve's midpoint and the chord's. For (0,0), (0,8), (8,8),
    // (8,0) the curve's is (4,6) and the chord's (4,0), so dist2 is 36 and a tolerance of 1 splits
    // again.
    const QPointF d = m - (p0 + p3) * 0.5;
    const double dist2 = d.x() * d.x() + d.y() * d.y();
    // Stops the recursion without adding a point when the coordinates have overflowed or are NaN.
    if (!std::isfinite(dist2))
        return;
    const QPointF chord = p3 - p0;
    // With flatnessSq 1, a chord 2 pixels long (chord2 = 4) is split at least once, while one of 1
    // pixel may pass as flat at once.
    const double chord2 = chord.x() * chord.x() + chord.y() * chord.y();
    // The first split is forced on a long chord: an S-curve's midpoint lies
    // on its chord however far the curve strays from it.
    const bool flat = dist2 <= double(flatnessSq) && !(first && chord2 > 2.0 * double(flatnessSq));
    if (flat || depth >= MaxFlattenDepth) {
        out.append(m);
        return;
    }
    // Left half, midpoint, right half: this order keeps the output in curve direction.
    flattenStep(a[0], a[1], a[2], a[3], out, false, depth + 1);
    out.append(m);
    flattenStep(b[0], b[1], b[2], b[3], out, false, depth + 1);
}

// ---- pictures ----

bool ShapePainter::drawImageShape(QPainter &painter, Shape *shape)
{
    if (shape->type() != ShapeType::Bitmap || !shape->toPath() || shape->isLayerHidden())
        return false;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    const double w = 2.0 * double(bitmap->halfWidth);
    const double h = 2.0 * double(bitmap->halfHeight);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    const QPixmap pixmap = bitmap->displayPixmap(1.0f);
    if (pixmap.isNull())
        return false;
    // shapeTransform leads all the way to image pixels, so it replaces the painter's transform
    // instead of joining it.
    drawPixmapAt(painter, pixmap, w, h, shapeTransform, false);
    ++shapeCounter;
    return true;
}

void ShapePainter::drawPicture(QPainter &painter, BitmapShape *shape, const QTransform &toPixels)
{
    if (shape->isLayerHidden() || !shape->toPath())
        return;
    const double w = 2.0 * double(shape->halfWidth);
    const double h = 2.0 * double(shape->halfHeight);
    if (!(w > 0.0) || !(h > 0.0))
        return;
    const int sourceWidth = shape->sourceImage ? shape->sourceImage->width() : 0;
    // The length of the mapped x axis, so rotation does not matter. At 4 pixels per unit and w =
    // 50 the picture is 200 pixels wide; from a source of 800 pixels that asks for scale 0.25.
    const double drawnWidth = std::hypot(toPixels.m11(), toPixels.m12()) * w;
    const float scale = sourceWidth > 0 ? float(drawnWidth / sourceWidth) : 1.0f;
    const QPixmap pixmap = shape->displayPixmap(scale);
    if (pixmap.isNull())
        return;
    drawPixmapAt(painter, pixmap, w, h, toPixels, true);
}
