#pragma once

// Paints shapes onto a QPainter that draws into an image: outlines in the
// colour of each shape's layer, or the closed shapes of chosen layers filled.
// Stand-in: layer order, adaptive flattening, the counters and array cells come later.

#include "app/core/matrix2.h"
#include "app/core/rect2.h"

#include <QColor>
#include <QList>
#include <QTransform>

class BitmapShape;
class QPainter;
class QPainterPath;
class Shape;

// Set up by whoever owns the image (resolution, transform, visible area).
class ShapePainter
{
public:
    // Non-zero: each shape takes its layer's colour; zero: fixedColour.
    int useLayerColours = 1;
    // 0 outlines; 1 fill every non-image layer; other values fill the fill
    // layers and stroke the line layers.
    int mode = 0;
    QColor fixedColour = QColor(0, 0, 0);
    QTransform baseTransform; // world millimetres to image pixels
    Rect2 visibleRect;        // the image in pixels
    float flatnessSq = 1.0f;  // squared flattening tolerance, pixels

    // Strokes every shape's outline; groups are walked, images drawn, shapes
    // on hidden layers left out. parent goes after each shape's own world
    // transform.
    void paintOutlines(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent);
    // Fills (even-odd, per layer) the closed shapes of the layers the mode
    // selects and strokes as the mode says.
    void paintFilled(QPainter &painter, const QList<Shape *> &shapes, const Matrix2 &parent);

    // An image shape's display picture placed through toPixels (the
    // shape's world transform, then the image's); nothing on a hidden layer.
    static void drawPicture(QPainter &painter, BitmapShape *shape, const QTransform &toPixels);

private:
    struct Entry
    {
        Shape *shape = nullptr;
        Matrix2 world;
    };
    void collectLeaves(const QList<Shape *> &shapes, const Matrix2 &parent, QList<Entry> &out) const;
    QColor penColour(const Shape *shape) const;
    void strokeShape(QPainter &painter, Shape *shape, const Matrix2 &world) const;
    void addShapePath(QPainterPath &path, Shape *shape, const Matrix2 &world) const;
};
