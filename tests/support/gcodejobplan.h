#pragma once

// A hand-made plan for the G-code family's job-text tests: it owns its
// layers and shapes.

#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "tests/support/linepath.h"

#include <QList>

#include <array>
#include <vector>

namespace gcodetest {

struct Plan
{
    ~Plan()
    {
        qDeleteAll(items);
        qDeleteAll(layers);
    }

    CutSetting *layer(const char *name, int type, float speed, float maxPower, int passes,
                      bool air = true)
    {
        auto *l = new CutSetting;
        l->name = QString::fromLatin1(name);
        CutSubLayer &s = l->subLayers[0];
        s.type = type;
        s.speed = speed;
        s.minPower = 0.0f;
        s.maxPower = maxPower;
        s.numPasses = passes;
        s.runBlower = air;
        layers.append(l);
        return l;
    }

    // Consecutive lines through the points; closed joins the last to the
    // first. A vertex without a fraction gets full power.
    PathShape *path(CutSetting *l, const std::vector<Point2> &pts, bool closed,
                    const std::vector<float> &fractions = {})
    {
        PathShape *p = linePath(l, pts, closed, fractions);
        items.append(p);
        return p;
    }

    // Burn spans (from, to, fraction) along one row; from == to is a dot.
    PathShape *raster(CutSetting *l, float y, const std::vector<std::array<float, 3>> &spans)
    {
        auto *p = new PathShape;
        for (const auto &s : spans) {
            Vert a(s[0], y), b(s[1], y);
            a.c0x = 1.0f;
            b.c0x = s[2];
            const int i = int(p->verts.size());
            p->verts.append(a);
            p->verts.append(b);
            p->prims.append(Prim(Prim::Line, i, i + 1));
        }
        p->layer = l;
        items.append(p);
        return p;
    }

    QList<Shape *> items;
    QList<CutSetting *> layers;
};

} // namespace gcodetest
