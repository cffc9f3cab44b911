// Finite-coordinate checks for paths on their way to Clipper.

#include "geometry/boolean/finitepath.h"

#include "app/core/debuglog.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <cmath>

// Tests both coordinates of each vertex's position and two control points, and deletes the paths
// that fail. The shape is deleted inside the removeIf predicate, so no other pointer to it may be
// used afterwards. Shapes without a path stay listed, and an empty path passes.
bool hasFiniteCoordinates(const PathShape &path)
{
    for (const Vert &v : path.verts) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.c0x)
            || !std::isfinite(v.c0y) || !std::isfinite(v.c1x) || !std::isfinite(v.c1y))
            return false;
    }
    return true;
}

void dropNonFinitePaths(QList<Shape *> &paths, const char *who)
{
    paths.removeIf([who](Shape *s) {
        PathShape *p = s->toPath();
        if (!p || hasFiniteCoordinates(*p))
            return false;
        if (debugLogFlag.load())
            qDebug().noquote() << who << QStringLiteral(": contour with a coordinate that is not finite dropped");
        delete s;
        return true;
    });
}
