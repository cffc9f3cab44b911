#pragma once

// Hand-made cut plans for the galvo job writers: layers with one sub-layer,
// paths of straight primitives with a power fraction per vertex. The plan
// owns what it lists.

#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "tests/support/linepath.h"

#include <vector>

namespace galvotest {

struct Plan
{
    // A "Cut" layer (type 0) unless the type says otherwise.
    CutSetting *layer(float speed = 100.0f, float maxPower = 50.0f, int passes = 1, int type = CutType_Line)
    {
        auto *l = new CutSetting;
        CutSubLayer &s = l->subLayers[0];
        s.type = type;
        s.speed = speed;
        s.minPower = 0.0f;
        s.maxPower = maxPower;
        s.numPasses = passes;
        s.startDelay = s.endDelay = 0.0f;
        plan.layers.append(l);
        return l;
    }
    CutSubLayer &sub(CutSetting *l) { return l->subLayers[0]; }

    // Consecutive lines through the points; closed adds the line back to the
    // first one. Every vertex carries the fraction (the plan's power scale).
    PathShape *path(CutSetting *l, const std::vector<Point2> &pts, bool closed = false, float fraction = 1.0f)
    {
        std::vector<float> fractions(pts.size(), fraction);
        return path(l, pts, fractions, closed);
    }
    PathShape *path(CutSetting *l, const std::vector<Point2> &pts, const std::vector<float> &fractions,
                    bool closed = false)
    {
        PathShape *p = linePath(l, pts, closed, fractions);
        plan.items.append(p);
        return p;
    }

    CutPlan plan;
};

} // namespace galvotest
