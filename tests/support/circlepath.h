#pragma once

// A circle as four cubics, for tests and benchmarks that need round
// outlines to cross.

#include "model/shapes/pathshape.h"

#include <cmath>

// A counter-clockwise circle of four cubics, not in any document.
inline PathShape *makeCircle(float cx, float cy, float r)
{
    constexpr float kappa = 0.5522847f;
    auto *p = new PathShape;
    for (int i = 0; i < 4; ++i) {
        const float a = float(i) * 1.5707963f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        Vert v(cx + r * c, cy + r * s);
        v.c0x = v.x - kappa * r * s;
        v.c0y = v.y + kappa * r * c;
        v.c1x = v.x + kappa * r * s;
        v.c1y = v.y - kappa * r * c;
        p->verts.append(v);
    }
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Cubic, i, (i + 1) % 4));
    p->invalidate();
    return p;
}
