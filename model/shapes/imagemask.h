#pragma once

// Paints an image through a mask shape's closed outlines, flattened to a clip
// path: the masked image shape shows it, Flatten Image Mask bakes it in.

#include "app/core/matrix2.h"
#include "app/core/rect2.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QTransform>

#include <utility>

class BitmapShape;
class GroupShape;
class QPainter;
class QPainterPath;
class Shape;
struct Prim;
class PathShape;

// One rendering of an image through a mask shape. The caller fills the first
// four fields.
struct MaskRender
{
    QImage image;
    Shape *mask = nullptr; // a group counts as all its leaves
    int dpi = 254;
    BitmapShape *owner = nullptr; // its placement defines the pixel grid

    float width = 0.0f;
    float height = 0.0f;
    QTransform worldToPixel;
    QTransform shapeToPixel;
    Rect2 imageRect;
    float toleranceSquared = 1.0f;
    QList<std::pair<Shape *, Matrix2>> entries;
    QList<QPointF> points;
};

// The image painted through the union of the mask's closed outlines into a
// transparent image of the same size (or, with crop, of the mask's bounding
// box); null when no buffer could be made.
QImage renderImageWithMask(MaskRender &r, bool crop);
void collectMaskShapes(MaskRender &r, const QList<Shape *> &shapes);
void paintMaskedImage(MaskRender &r, QPainter &painter, const QList<Shape *> &shapes);
void appendShapeOutline(MaskRender &r, QPainterPath &path, Shape *shape);
void flattenCubic(MaskRender &r, PathShape *path, const Prim &prim);
void subdivideCubic(MaskRender &r, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                    const QPointF &p3, bool first, int depth = 0);
void flushPolyline(MaskRender &r, QPainterPath &path);
void collectLeafShapes(GroupShape *group, QSet<Shape *> &out);

// Points drawn by the last renderings (a diagnostic).
extern int maskPointCount;
