#pragma once

// Small cut plans for the DSP job encoder tests, and byte helpers for the
// expected files the tests spell out.

#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>

#include <initializer_list>

// Bytes from hex text; blanks and line breaks are ignored.
inline QByteArray hexBytes(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

inline QByteArray zeros(int n) { return QByteArray(n, '\0'); }

inline int countOf(const QByteArray &haystack, const QByteArray &needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

struct DspPlan
{
    CutPlan plan;
    JobOptions options;

    // A Line layer at 100 mm/s, 20-60 % on laser 1, 20-20 % on laser 2,
    // owned by the plan.
    CutSetting *addLayer(int number, QColor colour = QColor(255, 0, 0), int type = CutType_Line)
    {
        auto *layer = new CutSetting;
        layer->priority = number;
        layer->paletteEntry->color = colour;
        CutSubLayer &s = layer->subLayers[0];
        s.type = type;
        s.speed = 100.0f;
        s.minPower = 20.0f;
        s.maxPower = 60.0f;
        s.minPower2 = 20.0f;
        s.maxPower2 = 20.0f;
        s.defaultPower1 = s.defaultPower2 = s.defaultSpeed = false;
        s.enableLaser1 = true;
        s.enableLaser2 = false;
        s.runBlower = true;
        s.autoBlower = false;
        s.numPasses = 1;
        s.overcut = 0.0f;
        s.startDelay = s.endDelay = 0.0f;
        s.enableCutThroughStart = s.enableCutThroughEnd = false;
        s.throughPower = 0.0f;
        s.dotMode = false;
        s.zOffset = s.uOffset = s.zPerPass = 0.0f;
        s.bidir = true;
        s.angle = 0.0f;
        s.enablePPI = false;
        layer->sourceLayer = layer;
        plan.layers.append(layer);
        return layer;
    }

    // A path through the points, one line per step, closed back to the first
    // point when `close`; every vertex carries the power factor 1.
    PathShape *addPath(CutSetting *layer, std::initializer_list<QPointF> points, bool close)
    {
        auto *path = new PathShape;
        path->layer = layer;
        for (const QPointF &p : points) {
            Vert v(float(p.x()), float(p.y()));
            v.c0x = 1.0f;
            path->verts.append(v);
        }
        const int n = int(path->verts.size());
        for (int i = 0; i + 1 < n; ++i)
            path->prims.append(Prim(Prim::Line, i, i + 1));
        if (close)
            path->prims.append(Prim(Prim::Line, n - 1, 0));
        plan.items.append(path);
        return path;
    }

    PathShape *addSquare(CutSetting *layer, double x, double y, double side)
    {
        return addPath(layer, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
    }
};
