// Masked image rendering: the mask's leaves gathered, their curves flattened
// to the preferred tolerance in pixels, and the image painted through them.

#include "model/shapes/imagemask.h"

#include "app/core/debuglog.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Cuts an image to the outline of a mask: the result keeps the picture's pixels where the mask's
// closed outlines cover them and is transparent elsewhere. Rendering fixes one transform from
// world to pixels, gathers the mask's leaves, turns their outlines into straight pieces in pixel
// coordinates and fills them as one path with the image as brush. MaskRender carries the state
// between these steps: shapeToPixel must be set for a shape before its outline is built, and
// points collects vertices until flushPolyline moves them to the path.
int maskPointCount = 0;

constexpr int MaxSubdivisionDepth = 16;

namespace {

float squaredLength(const QPointF &p)
{
    return float(p.x() * p.x() + p.y() * p.y());
}

QPointF mapVertex(const MaskRender &r, const Vert &v)
{
    return r.shapeToPixel.map(QPointF(v.x, v.y));
}

} // namespace

QImage renderImageWithMask(MaskRender &r, bool crop)
{
    maskPointCount = 0;
    r.width = float(r.image.width());
    r.height = float(r.image.height());
    // The pixel grid follows the image's own horizontal resolution, 10000 dots per metre giving
    // 10; r.dpi only labels the result.
    const float pixelsPerMm = float(r.image.dotsPerMeterX()) / 1000.0f;
    Matrix2 m = r.owner->globalTransform().inverted();
    m.scale(pixelsPerMm);
    m.translate(Point2(r.width * 0.5f, r.height * 0.5f));
    r.worldToPixel = m.toQTransform();
    r.imageRect = Rect2(0.0f, 0.0f, r.width, r.height);
    const float tolerance = BitmapShape::prefs().curveTolerance;
    r.toleranceSquared = tolerance * tolerance;

    QImage out(int(r.width), int(r.height), QImage::Format_ARGB32);
    if (out.isNull()) {
        if (debugLogFlag.load())
            qDebug() << "Unable to create bitmap buffer";
        return QImage();
    }
    // A new QImage holds uninitialised memory. White at zero alpha stays white for a reader that
    // drops the alpha.
    out.fill(QColor(255, 255, 255, 0));
    // The default 254 dpi gives 10000.0003, cut to 10000.
    const int dpm = int(std::trunc(double(r.dpi) * 39.37008));
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    {
        // The inner block ends the painter before out is copied or returned.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QList<Shape *> list;
        if (r.mask && r.mask->type() == ShapeType::Group) {
            for (MinNode *n = static_cast<GroupShape *>(r.mask)->children.head; n; n = n->next)
                list.append(static_cast<Shape *>(n));
        } else if (r.mask) {
            list.append(r.mask);
        }
        paintMaskedImage(r, painter, list);
    }
    if (!crop || !r.mask)
        return out;
    const Rect2 b = r.mask->bounds();
    // All four corners are mapped because the owner may be turned against the world axes, where
    // two opposite corners would not bound the mask. Where the box passes the image's edge, copy
    // fills with transparent pixels.
    const QRectF box = r.worldToPixel.map(QPolygonF({QPointF(b.x, b.y), QPointF(b.right(), b.y),
                                                     QPointF(b.right(), b.top()), QPointF(b.x, b.top())}))
                           .boundingRect();
    return out.copy(int(box.x()), int(box.y()), int(box.width()), int(box.height()));
}

void collectMaskShapes(MaskRender &r, const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        if (s->type() == ShapeType::Group) {
            QList<Shape *> children;
            for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next)
                children.append(static_cast<Shape *>(n));
            collectMaskShapes(r, children);
        } else {
            r.entries.append({s, s->globalTransform()});
        }
    }
}

void paintMaskedImage(MaskRender &r, QPainter &painter, const QList<Shape *> &shapes)
{
    collectMaskShapes(r, shapes);
    QPainterPath path; // odd-even fill: a shape inside another is left out
    for (const auto &[shape, world] : r.entries) {
        r.shapeToPixel = world.toQTransform() * r.worldToPixel;
        if (shape->isClosed())
            appendShapeOutline(r, path, shape);
    }
    painter.setPen(Qt::NoPen);
    // The brush's texture starts at the painter's origin and out has the image's size, so each
    // pixel lands on its own place.
    painter.setBrush(QBrush(r.image));
    painter.drawPath(path);
    // Collecting only appends, so leftover entries would be painted again with the next list.
    r.entries.clear();
}

void appendShapeOutline(MaskRender &r, QPainterPath &path, Shape *shape)
{
    PathShape *p = shape->toPath();
    if (!p)
        return;
    int last = -1;
    for (const Prim &prim : p->prims) {
        if (prim.start < 0 || prim.end < 0 || prim.start >= p->verts.size() || prim.end >= p->verts.size())
            continue;
        // Primitives 0-1, 1-2, 5-6 give two subpaths: the third does not start at vertex 2.
        // Pending points are flushed before moveTo, or they would join the new subpath.
        if (prim.start != last) {
            flushPolyline(r, path);
            path.moveTo(mapVertex(r, p->verts[prim.start]));
        }
        if (prim.isCubic())
            flattenCubic(r, p, prim);
        else
            r.points.append(mapVertex(r, p->verts[prim.end]));
        last = prim.end;
    }
    flushPolyline(r, path);
}

void flattenCubic(MaskRender &r, PathShape *path, const Prim &prim)
{
    const Vert &s = path->verts[prim.start];
    const Vert &e = path->verts[prim.end];
    const QPointF p0 = r.shapeToPixel.map(QPointF(s.x, s.y));
    const QPointF p1 = r.shapeToPixel.map(QPointF(s.c0x, s.c0y));
    const QPointF p2 = r.shapeToPixel.map(QPointF(e.c1x, e.c1y));
    const QPointF p3 = r.shapeToPixel.map(QPointF(e.x, e.y));
    // A cubic stays within the hull of its four points. If their box misses the image, the
    // straight line to p3 changes no visible pixel.
    const QRectF box = QPolygonF({p0, p1, p2, p3}).boundingRect();
    // Inclusive overlap: a straight curve has an empty box yet may cross.
    const bool overlaps = box.left() <= r.imageRect.right() && box.right() >= r.imageRect.x
                          && box.top() <= r.imageRect.top() && box.bottom() >= r.imageRect.y;
    if (overlaps) {
        r.points.append(p0);
        subdivideCubic(r, p0, p1, p2, p3, true);
    }
    r.points.append(p3);
}

void subdivideCubic(MaskRender &r, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                    const QPointF &p3, bool first, int depth)
{
    const QPointF m01 = (p0 + p1) / 2.0;
    const QPointF m12 = (p1 + p2) / 2.0;
    const QPointF m23 = (p2 + p3) / 2.0;
    const QPointF m012 = (m01 + m12) / 2.0;
    const QPointF m123 = (m12 + m23) / 2.0;
    const QPointF mid = (m012 + m123) / 2.0;
    // The midpoint alone misses a symmetric S: (0,0), (10,30), (20,-30), (30,0) has both mid and c
    // at (15,0). The first level therefore also demands a short chord; after one split the left
    // half lies about 8.4 off its chord.
    const QPointF c = (p0 + p3) / 2.0;
    // The depth bound keeps a zero tolerance or a huge curve from recursing
    // without end; 2^16 pieces are far below a pixel for any image.
    const bool flat = squaredLength(mid - c) <= r.toleranceSquared
                      && !(first && squaredLength(p0 - p3) > 2.0f * r.toleranceSquared);
    if (flat || depth >= MaxSubdivisionDepth) {
        // Only the midpoint is added; the ends come from the calling level or flattenCubic, which
        // keeps the points in curve order without repeats.
        r.points.append(mid);
        return;
    }
    subdivideCubic(r, p0, m01, m012, mid, false, depth + 1);
    r.points.append(mid);
    subdivideCubic(r, mid, m123, m23, p3, false, depth + 1);
}

void flushPolyline(MaskRender &r, QPainterPath &path)
{
    for (const QPointF &p : std::as_const(r.points))
        path.lineTo(p);
    maskPointCount += int(r.points.size());
    r.points.clear();
}

// Adds to out without clearing it, so leaves of several groups can be gathered in one set; the
// groups themselves are not entered.
void collectLeafShapes(GroupShape *group, QSet<Shape *> &out)
{
    for (MinNode *n = group->children.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        if (s->type() == ShapeType::Group)
            collectLeafShapes(static_cast<GroupShape *>(s), out);
        else
            out.insert(s);
    }
}
