#pragma once

// Small helpers the G-code body writers share when they walk a job path.

#include "app/core/point2.h"
#include "model/shapes/pathshape.h"

#include <cmath>

inline Point2 vertexPoint(const PathShape &p, int v) { return {p.verts[v].x, p.verts[v].y}; }

// One chain: every primitive starts on the vertex the previous one ended on,
// and the last ends where the first begins.
inline bool isClosedChain(const PathShape &path)
{
    const int n = int(path.prims.size());
    if (n == 0)
        return false;
    for (int k = 0; k < n; ++k) {
        const Prim &cur = path.prims[k];
        const Prim &next = path.prims[(k + 1) % n];
        if (!(path.verts[cur.end] == path.verts[next.start]))
            return false;
    }
    return true;
}

inline bool validPrim(const PathShape &path, const Prim &p)
{
    const int nv = int(path.verts.size());
    return p.start >= 0 && p.start < nv && p.end >= 0 && p.end < nv;
}

// How many primitive steps an overcut may take: a full turn for every path
// length it spans, plus one (a bound); 0 for a path without length.
inline int overcutStepLimit(const PathShape &path, float overcut)
{
    double total = 0.0;
    for (const Prim &p : path.prims)
        if (validPrim(path, p))
            total += std::hypot(double(path.verts[p.end].x - path.verts[p.start].x),
                                double(path.verts[p.end].y - path.verts[p.start].y));
    if (total <= 0.0)
        return 0;
    return int(path.prims.size()) * (int(std::ceil(overcut / total)) + 1);
}
