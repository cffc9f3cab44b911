#pragma once

// The warp map: shapes distorted by moving the four corners of their
// bounding rectangle, every point placed by bilinear interpolation between
// the moved corners. Path vertices and handles are mapped directly; images
// are resampled on four threads.

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "geometry/deform/resample.h"

#include <QImage>
#include <QList>
#include <QThread>

#include <array>

class BitmapShape;
class Shape;

// Owned by its tool (the warp tool, the galvo correction tools).
class WarpPathSet
{
public:
    // Clears the results (handing them to the caller without deleting them)
    // and warps every source. An area without positive finite size builds
    // nothing.
    void rebuild(bool warpImages);
    // A new shape the caller owns, or null (live arrays, shapes without an
    // outline, images that cannot be resampled, results that would not be
    // finite).
    Shape *addShape(Shape *shape);
    // A new bitmap, or null when the corners collapse the image or the new
    // image would be too large.
    BitmapShape *warpImage(BitmapShape *image);
    // Where a world point goes.
    Point2 map(const Point2 &p) const;

    Rect2 area;
    // A, B, C, D: where the area's normalised (0, 0), (0, 1), (1, 0) and
    // (1, 1) go.
    std::array<Point2, 4> corners{};
    QList<Shape *> sources; // not owned
    QList<Shape *> results; // the caller takes them over after rebuild
    bool warpImages = false;
};

// Renders every stride-th destination row, starting at firstRow. Worker 0
// runs on the calling thread.
class WarpMap_Worker : public QThread
{
public:
    void run() override;

    const QImage *source = nullptr; // 32-bit ARGB, read only
    resample::PixelTarget destination;
    int firstRow = 0;
    int rowStride = 4;
    // Destination pixels of source pixel (0, 0), the end of the first source
    // row, the far corner and the start of the last source row.
    std::array<Point2, 4> corners{};
};
