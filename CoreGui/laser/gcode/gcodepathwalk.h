#pragma once

// Small helpers the G-code body writers share when they walk a job path.

#include "CoreGui/laser/powerpercent.h"
#include "app/core/point2.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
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

// The point a share t of the way from a to b.
inline Point2 pointAlong(const Point2 &a, const Point2 &b, float t)
{
    return Point2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// An overcut's walk: round the path from its first primitive on until
// `overcut` of length is spent. visit(prim, a, b, t, last) is called for each
// sound primitive with its ends and the share of it cut: 1, but for the
// last step, which is cut short where the length runs out.
template <class Visit>
void walkOvercut(const PathShape &path, float overcut, Visit visit)
{
    const int n = int(path.prims.size());
    const int limit = overcutStepLimit(path, overcut);
    float remaining = overcut;
    for (int step = 0; step < limit && remaining > 0.0f; ++step) {
        const Prim &prim = path.prims[step % n];
        if (!validPrim(path, prim))
            continue;
        const Point2 a = vertexPoint(path, prim.start);
        const Point2 b = vertexPoint(path, prim.end);
        const float len = float(std::hypot(double(b.x - a.x), double(b.y - a.y)));
        if (len >= remaining) {
            visit(prim, a, b, len > 0.0f ? remaining / len : 1.0f, true);
            return;
        }
        visit(prim, a, b, 1.0f, false);
        remaining -= len;
    }
}

// The layer a job item is cut with, or null (logged) for an item a body
// cannot write: no layer, or a layer without settings.
inline CutSetting *jobItemLayer(Shape *shape)
{
    CutSetting *layer = shape ? shape->layer : nullptr;
    if (!layer || layer->subLayers.isEmpty()) {
        qDebug() << "Hit a non-PathShape entry in the group??";
        return nullptr;
    }
    return layer;
}

// The item as a path a body can walk (its first primitive sound), or null
// (logged).
inline PathShape *jobItemPath(Shape *shape)
{
    PathShape *path = shape->type() == ShapeType::Path ? static_cast<PathShape *>(shape) : nullptr;
    if (!path || path->prims.isEmpty() || !validPrim(*path, path->prims.first())) {
        qDebug() << "Hit a non-PathShape entry in the group??";
        return nullptr;
    }
    return path;
}

// An item's power range and delays: a grayscale image's power rises from
// its minimum, every other layer's from zero; only line layers wait at the
// start and end of a cut.
struct JobItemPower
{
    float base = 0.0f;
    float span = 0.0f;
    float startDelay = 0.0f;
    float endDelay = 0.0f;
};

// Both are held within 0-100 %: a layer power that is no number would make
// every power of the item none, and its S word would never go out.
inline JobItemPower jobItemPower(const CutSetting &layer, const CutSubLayer &sub)
{
    constexpr int kGrayscaleImageMode = 9;
    JobItemPower power;
    power.base = layer.isImage() && layer.ditherMode == kGrayscaleImageMode ? heldPowerPercent(sub.minPower) : 0.0f;
    power.span = heldPowerPercent(sub.maxPower) - power.base;
    if (layer.hasLine()) {
        power.startDelay = sub.startDelay;
        power.endDelay = sub.endDelay;
    }
    return power;
}

// The first primitive of a pass in a resumed job: the passes before the
// resumed one are skipped (-1), the resumed one starts at its primitive,
// and later passes and other items start at 0.
inline int resumedFirstPrim(bool resumedItem, int pass, int resumePass, int resumePrimitive)
{
    if (!resumedItem)
        return 0;
    if (pass < resumePass)
        return -1;
    return pass == resumePass ? std::max(resumePrimitive, 0) : 0;
}
