// Overlapping lines on two long outlines, one lying a hundredth of a
// millimetre beside the other as a drawing traced twice does: 6 000 and
// 60 000 segments in all. Both forms are timed, the search behind Delete
// Overlapping Lines and the removal of job building; the ratio of the two
// sizes is the figure to watch, and the peak memory is reported beside it.

#include "bench/support/benchapp.h"
#include "bench/support/peakmemory.h"
#include "geometry/overlap/overlapremover.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kTolerance = 0.025f;
constexpr float kStep = 0.2f; // mm along the outline per pair of segments

// A round outline with a square-wave edge: segments alternate along and
// across the rim, as a traced edge of pixels does. offset moves it.
std::unique_ptr<PathShape> outline(int segments, float offset)
{
    const int n = segments;
    const double radius = double(n) * kStep / (4.0 * M_PI);
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(n);
    prims.reserve(n);
    for (int k = 0; k < n; ++k) {
        const double angle = 2.0 * M_PI * double(k / 2) / double(n / 2);
        const double r = radius + ((k / 2 + k % 2) % 2 == 0 ? 0.0 : 0.1);
        verts.append(Vert(float(r * std::cos(angle)) + offset, float(r * std::sin(angle)) + offset));
        prims.append(Prim(Prim::Line, k, (k + 1) % n));
    }
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

void BM_FindOverlappingLines(benchmark::State &state)
{
    benchApplication();
    const int segments = int(state.range(0));
    const std::unique_ptr<PathShape> a = outline(segments / 2, 0.0f);
    const std::unique_ptr<PathShape> b = outline(segments / 2, 0.01f);
    qsizetype found = 0;
    resetPeakMemory();
    for (auto _ : state) {
        OverlapRemover remover;
        remover.shapes = {a.get(), b.get()};
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        found = 0;
        for (const OverlapRecord &r : std::as_const(remover.found))
            found += r.primitives.size();
    }
    state.counters["found"] = double(found);
    state.counters["peakMB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
}

void BM_RemoveOverlappingLines(benchmark::State &state)
{
    benchApplication();
    const int segments = int(state.range(0));
    qsizetype left = 0;
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PathShape> a = outline(segments / 2, 0.0f);
        std::unique_ptr<PathShape> b = outline(segments / 2, 0.01f);
        state.ResumeTiming();
        OverlapRemover remover;
        remover.shapes = {a.get(), b.get()};
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        left = a->prims.size() + b->prims.size();
    }
    state.counters["left"] = double(left);
    state.counters["peakMB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_FindOverlappingLines)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RemoveOverlappingLines)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);
