#pragma once

// A path of straight lines through hand-written points, for job-writer tests:
// each vertex carries its power fraction in c0x (full power where none is
// given), and closed adds the line back to the first point.

#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <vector>

inline PathShape *linePath(CutSetting *layer, const std::vector<Point2> &pts, bool closed,
                           const std::vector<float> &fractions = {})
{
    auto *p = new PathShape;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vert v(pts[i].x, pts[i].y);
        v.c0x = i < fractions.size() ? fractions[i] : 1.0f;
        p->verts.append(v);
    }
    const int n = int(pts.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        p->prims.append(Prim(Prim::Line, n - 1, 0));
    p->layer = layer;
    return p;
}
