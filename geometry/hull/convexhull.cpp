// The monotone chain over points sorted by falling x, then falling y: the
// upper chain right to left, then the lower chain back.

#include "geometry/hull/convexhull.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// Positive when c lies left of the line from a to b.
float isLeft(const Point2 &a, const Point2 &b, const Point2 &c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

} // namespace

void ConvexHull::addPoints(const QList<Vert> &verts)
{
    // No reserve: an exact one per call copies the whole list each time
    // points come path by path, where growing by doubling does not.
    for (const Vert &v : verts)
        points.append(Point2(v.x, v.y));
}

void ConvexHull::addShape(Shape *shape, float tolerance)
{
    if (!shape)
        return;
    std::unique_ptr<Shape> world(Shape::toWorldPath(shape, tolerance));
    if (world)
        addPath(world.get());
}

void ConvexHull::addPath(Shape *shape)
{
    if (!shape)
        return;
    switch (shape->type()) {
    case ShapeType::Path:
        addPoints(static_cast<PathShape *>(shape)->verts);
        return;
    case ShapeType::Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = GroupShape::nextSibling(c))
            addPath(c);
        return;
    case ShapeType::VirtualArray: {
        // The copies are ours to delete.
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *copy : copies) {
            addPath(copy);
            delete copy;
        }
        return;
    }
    default:
        qDebug() << "Convex hull found a non-group / non-path shape";
        return;
    }
}

void ConvexHull::compute()
{
    hull.clear();
    const qsizetype n = points.size();
    if (n == 0)
        return;
    std::sort(points.begin(), points.end(), [](const Point2 &p, const Point2 &q) {
        return p.x > q.x || (p.x == q.x && p.y > q.y);
    });
    const QList<Point2> &P = points;

    const qsizetype minmin = 0;
    qsizetype minmax = 0;
    while (minmax + 1 < n && P[minmax + 1].x == P[0].x)
        ++minmax;

    if (minmax == n - 1) {
        // All on one vertical line: top, bottom (when apart), top.
        hull.append(P[0]);
        if (P[n - 1].y != P[0].y)
            hull.append(P[n - 1]);
        hull.append(P[0]);
    } else {
        const qsizetype maxmax = n - 1;
        qsizetype maxmin = n - 1;
        while (maxmin > 0 && P[maxmin - 1].x == P[n - 1].x)
            --maxmin;

        hull.append(P[minmin]);
        for (qsizetype i = minmax + 1; i <= maxmin; ++i) {
            if (i < maxmin && isLeft(P[minmin], P[maxmin], P[i]) >= 0.0f)
                continue;
            while (hull.size() >= 2 && isLeft(hull[hull.size() - 2], hull.last(), P[i]) <= 0.0f)
                hull.removeLast();
            hull.append(P[i]);
        }

        if (maxmax != maxmin)
            hull.append(P[maxmax]);
        // The lower chain may pop back to its own first point, never past it.
        const qsizetype bottom = hull.size();
        for (qsizetype i = maxmin - 1; i >= minmax; --i) {
            if (i > minmax && isLeft(P[maxmax], P[minmax], P[i]) >= 0.0f)
                continue;
            while (hull.size() > bottom && isLeft(hull[hull.size() - 2], hull.last(), P[i]) <= 0.0f)
                hull.removeLast();
            hull.append(P[i]);
        }
        if (minmax != minmin)
            hull.append(P[minmin]);
    }

    for (Point2 &p : hull)
        p = transform.map(p);
}
