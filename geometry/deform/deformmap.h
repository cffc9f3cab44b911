#pragma once

// The deform map: shapes bent through a bicubic Bézier patch of 4 × 4
// control points laid over their bounding rectangle. Paths become chains of
// short cubics that follow the bend; images are resampled on four threads.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "geometry/deform/resample.h"

#include <QImage>
#include <QList>
#include <QThread>

#include <array>
#include <cstdint>

class BitmapShape;
class PathShape;
class Shape;

// Owned by the deform tool, which copies its control points in on every
// change and turns the results into its undo step.
class DeformMap
{
public:
    // Clears the results (handing them to the caller without deleting them)
    // and deforms every source. An area without positive finite size builds
    // nothing.
    void build(bool deformImages);
    // A new shape the caller owns, or null (live arrays, shapes without an
    // outline, images that cannot be resampled, results that would not be
    // finite).
    Shape *deformShape(Shape *shape);
    // A new world-coordinate path of pieces no longer than tolerance, before
    // its vertices are moved through the patch.
    PathShape *deformPath(PathShape *path, float tolerance);
    // A new bitmap, or null when the patch collapses the image or the new
    // image would be too large.
    BitmapShape *deformImage(BitmapShape *image);
    // The patch at normalised coordinates (0..1 over the area; outside it
    // the same polynomials extrapolate).
    Point2 evaluate(float u, float v) const;

    Rect2 area;
    // Point (i, j) is element 4·i + j, i along x, j along y.
    std::array<Point2, 16> points{};
    QList<Shape *> sources; // not owned
    QList<Shape *> results; // the caller takes them over after build
    bool deformImages = false;

    // Time spent subdividing paths and moving their vertices, nanoseconds;
    // build resets both. Calling thread only.
    static qint64 buildTimeNs;
    static qint64 deformTimeNs;

private:
    Point2 evaluateWorld(const Point2 &p) const;
    PathShape *subdivide(PathShape *path, float tolerance, const Matrix2 &world);
    void moveVertices(PathShape *path) const;
};

// Renders every stride-th row of grid cells, starting at firstRow, from the
// source into the destination. Worker 0 runs on the calling thread.
class DeformMap_Worker : public QThread
{
public:
    static constexpr int GridSize = 33; // points per side: 32 × 32 cells

    void run() override;

    const QImage *source = nullptr; // 32-bit ARGB, read only
    resample::PixelTarget destination;
    int firstRow = 0;
    int rowStride = 4;
    // Destination pixel positions, element c·33 + r.
    QList<Point2> grid;
};
