#pragma once

// Cut Shapes' splitting: every shape of a selection divided by one closed
// cutter into what lies inside it and what lies outside, as new shapes the
// command adds in place of the old ones.

#include <QList>
#include <QPair>

#include <memory>

class BitmapShape;
class PathShape;
class Shape;

// A bitmap copy and the shape that is to become its crop mask.
using MaskedBitmap = QPair<BitmapShape *, Shape *>;

// Built on the caller's stack. The result lists hold new shapes that the
// caller takes over; the record frees only its cutter.
class ShapeCut
{
public:
    // Pieces whose ends lie this close are joined again, and a joined piece
    // closes when its own ends lie within the closing distance.
    static constexpr float kJoinGap = 0.005f;
    static constexpr float kJoinClose = 0.0025f;
    // Mask paths go on the first tool layer (T1).
    static constexpr int kMaskLayer = 30;

    ShapeCut();
    ~ShapeCut();
    ShapeCut(const ShapeCut &) = delete;
    ShapeCut &operator=(const ShapeCut &) = delete;

    // The last shape is the cutter, the others are cut. The caller's list is
    // not changed.
    void setShapes(const QList<Shape *> &shapes);
    // Cuts every input shape, then clips the fill-layer shapes layer by layer.
    void run();

    QList<Shape *> insideShapes;  // whole copies
    QList<Shape *> outsideShapes;
    QList<Shape *> insidePieces;  // split paths and clipping results
    QList<Shape *> outsidePieces;
    QList<MaskedBitmap> insideBitmaps;
    QList<MaskedBitmap> outsideBitmaps;
    QList<Shape *> inputShapes;
    // Inputs that cannot be cut without losing something (a bitmap that has
    // a mask already, a shape without an outline): they stay as they are,
    // and the command leaves them in the document.
    QList<Shape *> keptShapes;
    std::unique_ptr<PathShape> cutter; // world coordinates, lines only
    bool cutterIsConvex = false;
    QList<Shape *> fillShapes; // closed copies on fill layers, until clipped

    // Joins pieces whose ends meet, until no pair joins; the joined inputs
    // are deleted.
    static void joinPieces(QList<PathShape *> &pieces);

private:
    void process(Shape *shape);
    void cutShape(Shape *shape);
    void cutBitmap(BitmapShape *bitmap);
    void clipFillShapes();
    // Inside the cutter by the cheap convex test or by containment.
    bool liesInside(PathShape *path);
};
