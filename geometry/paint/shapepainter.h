#pragma once

// Paints shapes onto a QPainter that draws into an image, layer by layer in
// layer order: outlines in each layer's colour, or the closed shapes of the
// chosen layers filled. Curves are flattened here, finely only where they
// can be seen.

#include "app/core/matrix2.h"
#include "app/core/rect2.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QTransform>

#include <atomic>
#include <cstdint>

class BitmapShape;
class PathShape;
class CutSetting;
class QPainter;
class QPainterPath;
class Shape;

// Set up by whoever owns the image (resolution, transform, visible area).
class ShapePainter
{
public:
    // A shape to paint with its world transform; flags InsideGroup when it
    // lies inside a group or is an array's copy.
    struct Entry
    {
        Shape *shape = nullptr;
        Matrix2 world;
        uint8_t flags = 0;
    };
    static constexpr uint8_t InsideGroup = 0x02;
    // Where shapes without a layer sort: before every layer.
    static constexpr int NoLayerOrdinal = -2147483647 - 1;
    // Recursion limit of flattenCubic: 65 536 pieces per curve at most, so a
    // curve whose points are not finite cannot exhaust the stack.
    static constexpr int MaxFlattenDepth = 16;

    // Non-zero: each shape takes its layer's colour; zero: fixedColour.
    int useLayerColours = 1;
    // 0 outlines; 1 fill every non-image layer; other values fill the fill
    // layers and stroke the line layers.
    int mode = 0;
    QColor fixedColour = QColor(0, 0, 0);
    QTransform baseTransform;  // world millimetres to image pixels
    QTransform shapeTransform; // the shape being drawn: its world, then baseTransform
    Rect2 visibleRect;         // the image in pixels
    float flatnessSq = 1.0f;   // squared flattening tolerance, pixels

    // Filled by collectByLayer. Layers sharing an ordinal keep the order in
    // which they were met; colourByOrdinal runs beside layerByOrdinal.
    QHash<CutSetting *, QList<Entry>> entriesByLayer;
    QMap<int, QList<CutSetting *>> layerByOrdinal;
    QMap<int, QList<QColor>> colourByOrdinal;
    QList<QPointF> points; // the pending run or subpath

    // Program-wide: points handed to the painter and shapes painted. The
    // renderer resets both before it paints.
    static std::atomic<int64_t> pointCounter;
    static std::atomic<int64_t> shapeCounter;
    static void resetCounters();

    // Any non-zero mode. parent goes after each shape's own world transform.
    void paintFilled(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent);
    // Mode 0: every shape stroked, every image drawn.
    void paintOutlines(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent);
    // Groups and virtual arrays expanded into entries of their layers.
    void collectByLayer(const QList<Shape *> &shapes, const Matrix2 &parent, int depth);

    // The closed geometry of the shape through shapeTransform; nothing on a
    // hidden layer.
    void addShapePath(QPainterPath &path, Shape *shape);
    // The outline through shapeTransform as polylines; false when nothing was
    // drawn (no outline, hidden layer).
    bool strokeShape(QPainter &painter, Shape *shape);
    // An image shape's full picture through shapeTransform; false when
    // nothing was drawn.
    bool drawImageShape(QPainter &painter, Shape *shape);
    // Appends the curve's inner points (not p0 or p3).
    void flattenCubic(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                      QList<QPointF> &out, bool first) const;

    // An image shape's display picture placed through toPixels (the
    // shape's world transform, then the image's), combined with the
    // painter's transform; the reduced copies serve small drawings. Nothing
    // on a hidden layer.
    static void drawPicture(QPainter &painter, BitmapShape *shape, const QTransform &toPixels);

private:
    void collectShape(Shape *shape, const Matrix2 &world, int depth, const QList<Shape *> &list);
    void addEntry(Shape *shape, const Matrix2 &world, int depth);
    void outlineShape(QPainter &painter, Shape *shape, const Matrix2 &world, int depth,
                      const QList<Shape *> &list);
    void flattenStep(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                     QList<QPointF> &out, bool first, int depth) const;
    bool curveVisible(const QPointF pts[4]) const;
    // The outline's valid primitives as points: newRun(start) where one does
    // not continue the last, offImage() before an off-image curve's end.
    template <class NewRun, class OffImage>
    void walkOutline(PathShape &outline, NewRun newRun, OffImage offImage);
    QColor layerPenColour(const Shape *shape) const;
};
