// Rotary slice planning, which blocks the runner's Start: a 300 mm long
// design of 10 000 small closed paths (a grid of octagons 0.8 mm across)
// planned with a 1 mm split and a 0.1 mm overlap, once by bands and once by
// whole shapes, against clipShapesToBand alone over the same shapes for the
// same bands. copies_MB is the heap the slices' clipped copies hold when
// planning ends (the peak: nothing is released before).

#include "job/finish/bandclip.h"
#include "job/plan/cutplan.h"
#include "model/shapes/pathshape.h"
#include "ui/galvo/rotary/rotaryplan.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <utility>

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 40;
constexpr float kLength = 300.0f;
constexpr float kPitchY = 1.25f;
constexpr float kRadius = 0.4f;

PathShape *octagon(float cx, float cy)
{
    auto *p = new PathShape;
    QList<Vert> verts;
    QList<Prim> prims;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.78539816f;
        verts.append(Vert(cx + kRadius * std::cos(a), cy + kRadius * std::sin(a)));
        prims.append(Prim(Prim::Line, i, (i + 1) % 8));
    }
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

// The design as a built plan's output, in row order.
void fillPlan(CutPlan &plan)
{
    const float pitchX = kLength / kColumns;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            plan.items.append(octagon(pitchX * (float(c) + 0.5f), kPitchY * (float(r) + 0.5f)));
}

void configure(RotaryPlanner &planner, bool wholeShapes)
{
    planner.halfField = 50.0f;
    planner.config.splitSize = 1.0f;
    planner.config.splitOverlap = 0.1f;
    planner.config.splitByShape = wholeShapes;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void report(benchmark::State &state, size_t heap, qsizetype slices, qsizetype copies)
{
    state.counters["copies_MB"] = double(heap) / (1024.0 * 1024.0);
    state.counters["slices"] = double(slices);
    state.counters["copies"] = double(copies);
}

void planRotary(benchmark::State &state, bool wholeShapes)
{
    CutPlan plan;
    fillPlan(plan);
    RotaryPlanner planner;
    configure(planner, wholeShapes);
    size_t heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        planner.discardSlices();
        const size_t before = heapInUse();
        state.ResumeTiming();
        planner.planSlices(plan);
        state.PauseTiming();
        heap = heapInUse() - before;
        state.ResumeTiming();
    }
    qsizetype copies = 0;
    for (const RotarySlice &s : planner.slices)
        copies += s.ownedShapes.size();
    report(state, heap, planner.slices.size(), copies);
}

void BM_RotaryPlanBands(benchmark::State &state)
{
    planRotary(state, false);
}
BENCHMARK(BM_RotaryPlanBands)->Unit(benchmark::kMillisecond);

void BM_RotaryPlanWholeShapes(benchmark::State &state)
{
    planRotary(state, true);
}
BENCHMARK(BM_RotaryPlanWholeShapes)->Unit(benchmark::kMillisecond);

// The baseline: the planner's bands (with their rotation shift) clipped
// straight, the copies kept as long as a plan keeps them.
void BM_RotaryPlanClipOnly(benchmark::State &state)
{
    CutPlan plan;
    fillPlan(plan);
    QList<std::pair<float, float>> bands;
    {
        RotaryPlanner planner;
        configure(planner, false);
        planner.updateSplit();
        planner.measureDesign(plan.items);
        const int count = int(std::ceil(planner.designLength / planner.effectiveSplit));
        for (int k = 0; k < count; ++k) {
            RotarySlice s;
            s.start = planner.designStart - planner.halfField + float(k) * planner.effectiveSplit;
            s.end = s.start + planner.effectiveSplit + planner.config.splitOverlap;
            planner.setSliceTarget(s);
            bands.append({s.start + planner.halfField + s.error, s.end + planner.halfField + s.error});
        }
    }
    QList<QList<Shape *>> out(bands.size());
    size_t heap = 0;
    qsizetype copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copies = 0;
        for (QList<Shape *> &list : out) {
            qDeleteAll(list);
            list.clear();
        }
        const size_t before = heapInUse();
        state.ResumeTiming();
        for (qsizetype k = 0; k < bands.size(); ++k)
            clipShapesToBand(plan.items, bands.at(k).first, bands.at(k).second, true, out[k]);
        state.PauseTiming();
        heap = heapInUse() - before;
        for (const QList<Shape *> &list : out)
            copies += list.size();
        state.ResumeTiming();
    }
    for (QList<Shape *> &list : out)
        qDeleteAll(list);
    report(state, heap, bands.size(), copies);
}
BENCHMARK(BM_RotaryPlanClipOnly)->Unit(benchmark::kMillisecond);

} // namespace
