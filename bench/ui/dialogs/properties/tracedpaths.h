#pragma once

// Closed outlines as a trace of a scanned drawing gives them: rounded blobs
// of 48 short, slightly jagged segments, laid out in rows on the bed.

#include "model/shapes/pathshape.h"

#include <QList>

#include <cmath>

inline QList<Shape *> tracedPaths(int count, CutSetting *layer)
{
    QList<Shape *> out;
    constexpr int kPoints = 48;
    for (int n = 0; n < count; ++n) {
        auto *p = new PathShape;
        const float cx = 4.0f + float(n % 100) * 8.0f;
        const float cy = 4.0f + float(n / 100) * 8.0f;
        for (int i = 0; i < kPoints; ++i) {
            const float a = float(i) * 6.2831853f / kPoints;
            const float r = 3.0f + 0.15f * float((i * 7 + n) % 5) / 4.0f;
            p->verts.append(Vert(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        for (int i = 0; i < kPoints; ++i)
            p->prims.append(Prim(Prim::Line, i, (i + 1) % kPoints));
        p->layer = layer;
        p->invalidate();
        out.append(p);
    }
    return out;
}
