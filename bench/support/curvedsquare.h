#pragma once

// A square of side size at the origin whose right and bottom sides bulge as
// cubics: a small design shape with both kinds of primitive, for benchmarks
// that draw or map many of them.

#include "model/shapes/pathshape.h"

inline PathShape *newCurvedSquare(float size)
{
    auto *path = new PathShape;
    Vert a(0, 0), b(size, 0), c(size, size), d(0, size);
    b.c0x = size * 1.3f;
    b.c0y = size * 0.3f;
    c.c1x = size * 1.3f;
    c.c1y = size * 0.7f;
    d.c0x = size * 0.6f;
    d.c0y = size * 1.4f;
    a.c1x = -size * 0.3f;
    a.c1y = size * 0.5f;
    path->verts = QList<Vert>{a, b, c, d};
    path->prims = QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2), Prim(Prim::Line, 2, 3),
                              Prim(Prim::Cubic, 3, 0)};
    return path;
}
