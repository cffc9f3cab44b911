// A measure read-out refresh for one segment of a 100 000-node traced path
// while its whole-shape values are kept, beside the same refresh with them
// reset (the first hover over the shape).

#include "bench/support/benchapp.h"
#include "app/core/appstate.h"
#include "model/shapes/pathshape.h"
#include "ui/dialogs/properties/measuretooldialog.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kNodes = 100000;

std::unique_ptr<PathShape> tracedPath()
{
    auto p = std::make_unique<PathShape>();
    for (int i = 0; i < kNodes; ++i) {
        const float a = float(i) * 6.2831853f / float(kNodes);
        const float r = 100.0f + 0.5f * float(i % 7);
        p->verts.append(Vert(150.0f + r * std::cos(a), 150.0f + r * std::sin(a)));
    }
    for (int i = 0; i < kNodes; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % kNodes));
    p->invalidate();
    return p;
}

// arg: 1 keeps the whole-shape values, 0 resets them before each refresh
void BM_MeasureSegmentRefresh(benchmark::State &state)
{
    benchApplication();
    std::unique_ptr<PathShape> path = tracedPath();
    MeasureToolDialog dialog;
    dialog.setSegment(path.get(), 0);
    const bool cached = state.range(0) != 0;
    int segment = 0;
    for (auto _ : state) {
        segment = (segment + 1) % kNodes;
        if (!cached)
            dialog.lastShape = nullptr;
        dialog.setSegment(path.get(), segment);
    }
}
BENCHMARK(BM_MeasureSegmentRefresh)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
