#pragma once

// The walk over a cut plan that the DSP job encoders share: which items get
// written, where each pass of a resumed job starts, the steps of an overcut
// round a closed path, and small facts about an item the encoders ask.

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/gcode/gcodepathwalk.h"
#include "job/joboptions.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

class LaserDevice;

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

// Power words are 14 bits: a value past full power would wrap round to a
// weak one, so it is held at full power (and a negative one at none).
inline int32_t dspClampPower(int32_t word) { return std::clamp(word, 0, 16383); }

// Any other value carried in a 14-bit word (a speed in tenths of mm/s),
// rounded and held to it.
inline int32_t dspWordOf(double v)
{
    if (!(v > 0.0))
        return 0;
    return int32_t(std::min(std::round(v), 16383.0));
}

// A power percentage as the encoders' 14-bit power word, at least 16.
inline int32_t dspPowerWord(double percent) { return dspClampPower(std::max(dsp::ruidaPower(percent), 16)); }

// A per-vertex power factor (0 to 1) as a power word; NaN gives none.
inline int32_t dspFactorWord(float factor)
{
    if (!std::isfinite(factor))
        return factor > 0.0f ? 16383 : 0;
    return dspClampPower(int32_t(std::lround(double(factor) * 16383.0)));
}

// Room for a plan's job file, so the byte-by-byte writing seldom grows the
// array: a dozen bytes per primitive and some for the rest.
inline qsizetype dspSizeHint(const CutPlan &plan)
{
    qsizetype prims = 0;
    for (const Shape *s : plan.items)
        if (s && s->type() == ShapeType::Path)
            prims += static_cast<const PathShape *>(s)->prims.size();
    return 4096 + 12 * prims;
}

// The origin the TopWisdom and Trocen files count from: the options' origin,
// less the device's process offset while that is enabled.
void dspOffsetOrigin(const JobOptions &options, const LaserDevice *device, double &x, double &y);

// The plan's bounds counted from the origin (mm). An empty plan has no
// bounds of its own: (0, 0, 0, 0), not the last job's.
Rect2 dspJobBounds(const CutPlan &plan, double originX, double originY);

// The plan's shapes the previews are drawn from: every item but the empty
// entries.
QList<Shape *> dspPreviewShapes(const CutPlan &plan);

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

// What the last per-path settings block was written for. A new block is
// due when the layer, its being a tool layer, the fill angle or the
// immediate-power flag changes.
struct DspBlockMemory
{
    const CutSetting *layer = nullptr; // null: no block yet, or forgotten
    bool tool = false;
    float angle = 0.0f;
    bool immediate = false;

    bool due(const DspItem &item) const
    {
        return item.layer != layer || item.layer->isTool() != tool || item.path->scanAngle != angle
               || dspImmediatePower(*item.path) != immediate;
    }
    void remember(const DspItem &item)
    {
        layer = item.layer;
        tool = item.layer->isTool();
        angle = item.path->scanAngle;
        immediate = dspImmediatePower(*item.path);
    }
};

// The walk of one path in the pattern of the TopWisdom and Trocen files:
// every primitive of every pass (resume rules applied), then the overcut of
// a closed path. Points are the path's millimetres times 1000. For each
// primitive, `start(prim, px, py, first, overcut)` is called when its start
// differs from the last point (none at the start of the path; `first` only
// for the path's very first primitive), then `cut(prim, px, py, qx, qy,
// overcut)` with the point to cut to.
template <class Start, class Cut>
void forEachPathStep(const DspItem &item, const JobOptions &options, Start &&start, Cut &&cut)
{
    const PathShape &path = *item.path;
    bool hasLast = false, first = true;
    double lastX = 0.0, lastY = 0.0;
    auto visit = [&](const Prim &prim, double fraction, bool overcut) {
        const Vert &a = path.verts[prim.start];
        const Vert &b = path.verts[prim.end];
        const double px = double(a.x) * 1000.0, py = double(a.y) * 1000.0;
        if (!hasLast || px != lastX || py != lastY)
            start(prim, px, py, first, overcut);
        first = false;
        double qx = double(b.x) * 1000.0, qy = double(b.y) * 1000.0;
        if (fraction < 1.0) {
            qx = px + (qx - px) * fraction;
            qy = py + (qy - py) * fraction;
        }
        cut(prim, px, py, qx, qy, overcut);
        hasLast = true;
        lastX = qx;
        lastY = qy;
    };
    const int n = int(path.prims.size());
    const CutSubLayer &s = *item.sub;
    for (int pass = 0; pass < s.numPasses; ++pass) {
        const int from = dspPassStart(options, item.index, pass);
        if (from < 0)
            continue;
        for (int k = from; k < n; ++k)
            if (validPrim(path, path.prims[k]))
                visit(path.prims[k], 1.0, false);
    }
    if (s.overcut > 0.0f && s.numPasses >= 1 && item.path->isClosed())
        forEachOvercutStep(path, double(s.overcut) * 1000.0,
                           [&](int k, bool, double f) { visit(path.prims[k], f, true); });
}

// A job file on disk of the XOR families: every byte from `begin` XORed
// with the value (XOR undoes itself, so the unscrambler serves).
inline void dspXorFile(uint8_t value, QByteArray &out, qsizetype begin)
{
    QByteArray file = out.mid(begin);
    dsp::xorUnscramble(value, file);
    out.replace(begin, file.size(), file);
}

// The byte side the encoders share: opcodes, 7-bit numbers and the
// relative-or-absolute choice of a step.
class DspByteWriter
{
public:
    DspByteWriter(QByteArray &bytes, uint8_t valueMask) : out(bytes), mask(valueMask) {}

    // Steps shorter than this on both axes may go out relative (µm).
    static constexpr int64_t kRelativeLimit = 8000;

    // The opcodes of one kind of step: absolute, relative in X and Y, X
    // only, Y only.
    struct StepCodes
    {
        uint8_t absolute, both, xOnly, yOnly;
    };
    enum class Step { None, Relative, Absolute };

    void op(std::initializer_list<uint8_t> bytes)
    {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(bytes.size()));
        std::memcpy(out.data() + at, bytes.begin(), bytes.size());
    }
    void value(int32_t v) { dsp::append35(out, v, mask); }
    void word(int32_t v) { dsp::append14(out, v); }
    void zeros(int n) { out.append(n, '\0'); }
    // An opcode and one word, grown once: the per-vertex power records.
    void opWord(uint8_t code, int32_t v)
    {
        char *d = grow(3);
        d[0] = char(code);
        dsp::put14(d + 1, v);
    }
    // Room for n more bytes at the end; the caller fills them.
    char *grow(qsizetype n)
    {
        const qsizetype at = out.size();
        out.resize(at + n);
        return out.data() + at;
    }

    // Writes the step from (lastX, lastY) to (x, y) and makes it the last
    // position; nothing when they are the same.
    Step step(int32_t x, int32_t y, int32_t &lastX, int32_t &lastY, bool relativeAllowed,
              const StepCodes &codes)
    {
        const int64_t dx = int64_t(x) - lastX, dy = int64_t(y) - lastY;
        if (dx == 0 && dy == 0)
            return Step::None;
        Step kind = Step::Absolute;
        if (relativeAllowed && std::llabs(dx) < kRelativeLimit && std::llabs(dy) < kRelativeLimit) {
            kind = Step::Relative;
            // One record grown once: plans run to millions of steps.
            if (dx == 0) {
                opWord(codes.yOnly, int32_t(dy));
            } else if (dy == 0) {
                opWord(codes.xOnly, int32_t(dx));
            } else {
                char *d = grow(5);
                d[0] = char(codes.both);
                dsp::put14(dsp::put14(d + 1, int32_t(dx)), int32_t(dy));
            }
        } else {
            char *d = grow(11);
            d[0] = char(codes.absolute);
            dsp::put35(dsp::put35(d + 1, x, mask), y, mask);
        }
        lastStepX = std::llabs(dx);
        lastStepY = std::llabs(dy);
        lastX = x;
        lastY = y;
        return kind;
    }

    QByteArray &out;
    const uint8_t mask;
    // The lengths of the last step written, for the distance sums.
    int64_t lastStepX = 0, lastStepY = 0;
};
