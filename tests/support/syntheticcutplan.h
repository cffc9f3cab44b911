#pragma once

// The encoders' synthetic plan: short relative steps, long absolute jumps,
// four layers taken in turn, per-vertex power on a third of the paths and
// the raster-outline flag on every sixth. The bench runs it at full size;
// the golden-file test runs a few paths of it.

#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QColor>

namespace synthetic {

constexpr int kPerPath = 20;
constexpr int kLayers = 4;

// paths paths of kPerPath lines each; the layer changes every layerRun paths.
// The plan owns what it is given.
inline void buildCutPlan(CutPlan &plan, int paths, int layerRun)
{
    const QColor colours[kLayers] = {Qt::black, Qt::red, Qt::blue, Qt::green};
    for (int l = 0; l < kLayers; ++l) {
        auto *layer = new CutSetting;
        layer->priority = l;
        layer->paletteEntry->color = colours[l];
        CutSubLayer &s = layer->subLayers[0];
        s.type = CutType_Line;
        s.speed = 50.0f + 25.0f * float(l);
        s.minPower = 10.0f;
        s.maxPower = 40.0f + 10.0f * float(l);
        layer->sourceLayer = layer;
        plan.layers.append(layer);
    }
    for (int i = 0; i < paths; ++i) {
        auto *path = new PathShape;
        path->layer = plan.layers[(i / layerRun) % kLayers];
        // Paths 12 mm apart: the jump to each start is absolute.
        float x = float(i % 70) * 12.0f, y = float(i / 70) * 12.0f;
        const bool powered = i % 3 == 0;
        if (i % 6 == 0)
            path->pathFlags |= PathShape::RasterOutlineFlag;
        for (int k = 0; k <= kPerPath; ++k) {
            Vert v(x, y);
            v.c0x = powered ? float((k * 7 + i) % 10) / 10.0f + 0.05f : 1.0f;
            path->verts.append(v);
            // Mostly short zigzag steps, every tenth one long.
            const float step = k % 10 == 9 ? 9.0f : 0.3f + 0.1f * float(k % 5);
            x += (k % 2) ? step : 0.2f;
            y += (k % 2) ? 0.15f : step * 0.5f;
        }
        for (int k = 0; k < kPerPath; ++k)
            path->prims.append(Prim(Prim::Line, k, k + 1));
        plan.items.append(path);
    }
}

} // namespace synthetic
