#pragma once

// The walk over a cut plan that the DSP job encoders share: which items get
// written, where each pass of a resumed job starts, the steps of an overcut
// round a closed path, and small facts about an item the encoders ask.

#include "CoreGui/laser/gcode/gcodepathwalk.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <cmath>
#include <cstdint>

// One written item: its place in the plan's list, its path and layer.
struct DspItem
{
    int index = 0;
    PathShape *path = nullptr;
    CutSetting *layer = nullptr;
    const CutSubLayer *sub = nullptr; // the layer's first sub-layer
    bool last = false;                // the last entry of the plan's list
};

// Logs the line the encoders write for an item that is no path.
void logNonPathItem();

// Calls fn(const DspItem &) for each item to write, in job order. Items
// before the resume item of a resumed job are skipped; so are items that are
// no path (with the debug line), paths without primitives or vertices, and
// paths whose layer has no sub-layer.
template <class F>
void forEachDspItem(const CutPlan &plan, const JobOptions &options, F &&fn)
{
    const int count = int(plan.items.size());
    for (int i = 0; i < count; ++i) {
        if (options.startFromHere && i < options.resumeItem)
            continue;
        Shape *shape = plan.items[i];
        if (!shape || shape->type() != ShapeType::Path) {
            logNonPathItem();
            continue;
        }
        auto *path = static_cast<PathShape *>(shape);
        if (path->prims.isEmpty() || path->verts.isEmpty() || !path->layer
            || path->layer->subLayers.isEmpty())
            continue;
        DspItem item;
        item.index = i;
        item.path = path;
        item.layer = path->layer;
        item.sub = &path->layer->subLayers.first();
        item.last = i == count - 1;
        fn(std::as_const(item));
    }
}

// The primitive pass `pass` of item `index` starts at, or -1 when a resumed
// job skips the pass.
int dspPassStart(const JobOptions &options, int index, int pass);

// Some vertex carries a power factor other than exactly 1.0 (NaN counts).
bool dspHasVertexPower(const PathShape &path);

// A vertex's power factor, kept in its first control point's x.
inline float dspVertexPower(const PathShape &path, int v) { return path.verts[v].c0x; }

// Bit 0 of the path's flag byte: per-vertex power goes out as immediate
// power.
inline bool dspImmediatePower(const PathShape &path)
{
    return (path.pathFlags & PathShape::RasterOutlineFlag) != 0;
}

// An angle brought into (-180, 180].
double dspNormalisedAngle(double degrees);

// The scan direction code of a fill item's per-path block: 1 (bidir) or 2
// along X, 3 (bidir) or 4 along Y, 0 otherwise and for layers that are no
// fill (a Line sub-layer or an Offset first sub-layer).
int dspFillDirection(const CutSetting &layer, const CutSubLayer &sub, float fillAngle);

// Where a layer record sits in the plan's list, -1 when it is not there.
int dspLayerPosition(const CutPlan &plan, const CutSetting *layer);

// The overcut of a closed path: starting at primitive 0 and wrapping round,
// calls step(k, first, fraction) for each primitive k cut, fraction 1 for a
// whole primitive and below 1 for the last, shortened one. `distanceUm` is
// the overcut length in micrometres; lengths are measured in the path's
// millimetres times 1000. Bounded for paths of no length.
template <class F>
void forEachOvercutStep(const PathShape &path, double distanceUm, F &&step)
{
    const int n = int(path.prims.size());
    if (n == 0 || !(distanceUm > 0.0))
        return;
    const int limit = overcutStepLimit(path, float(distanceUm / 1000.0));
    double remaining = distanceUm;
    for (int s = 0; s < limit; ++s) {
        const int k = s % n;
        const Prim &prim = path.prims[k];
        if (!validPrim(path, prim))
            continue;
        const Vert &a = path.verts[prim.start];
        const Vert &b = path.verts[prim.end];
        const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y) * 1000.0;
        if (length <= remaining) {
            step(k, s == 0, 1.0);
            remaining -= length;
            if (remaining <= 0.0)
                return;
        } else {
            step(k, s == 0, remaining / length);
            return;
        }
    }
}
