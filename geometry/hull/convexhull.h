#pragma once

// The convex outline of a set of shapes or vertices (Andrew's monotone
// chain), for the rubber-band outline and frame and the framing dialogs.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "model/shapes/pathlist.h"

#include <QList>

class Shape;

// A plain record owned by the caller: add points or shapes, compute, read
// hull. Points on a hull edge are dropped, so hull holds corners only.
class ConvexHull
{
public:
    ConvexHull() = default;

    // Vertex positions only; control points do not count.
    void addPoints(const QList<Vert> &verts);
    // The shape as a world path with curves flattened within tolerance (mm).
    void addShape(Shape *shape, float tolerance);
    // A path's vertices, a group's children, a virtual array's copies; other
    // types add nothing and say so in the debug log.
    void addPath(Shape *shape);
    // May be called again after more points were added; sorts points.
    void compute();

    Matrix2 transform; // applied to every hull point after computing
    // Closed (first point repeated), counter-clockwise with Y upward,
    // starting at the point of largest x (largest y among those).
    QList<Point2> hull;
    QList<Point2> points;
};
