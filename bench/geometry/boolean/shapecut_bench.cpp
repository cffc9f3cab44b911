// Cut Shapes on one long line crossing a square cutter 4 000 and 40 000
// times. The ratio of the two times is the figure to watch; the
// peak memory is reported beside it.

#include "bench/support/benchapp.h"
#include "bench/support/peakmemory.h"
#include "geometry/boolean/shapecut.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kSide = 1000.0f; // mm, the cutter's side

std::unique_ptr<PathShape> squareCutter()
{
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(QList<Vert>{Vert(0, 0), Vert(kSide, 0), Vert(kSide, kSide), Vert(0, kSide)});
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2),
                                    Prim(Prim::Line, 2, 3), Prim(Prim::Line, 3, 0)});
    return p;
}

// A line that zigzags over the cutter's top edge, each segment crossing it
// once, as a traced centre line or a hatch running along an edge does: the
// pieces' ends lie a step apart, more than the join gap.
std::unique_ptr<PathShape> zigzag(int crossings)
{
    const float step = kSide / float(crossings + 1);
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(crossings + 1);
    for (int k = 0; k <= crossings; ++k)
        verts.append(Vert(step * float(k) + step / 2.0f, kSide + (k % 2 == 0 ? -10.0f : 10.0f)));
    for (int k = 0; k < crossings; ++k)
        prims.append(Prim(Prim::Line, k, k + 1));
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

void BM_CutShapesLongZigzag(benchmark::State &state)
{
    benchApplication();
    const int crossings = int(state.range(0));
    const std::unique_ptr<PathShape> line = zigzag(crossings);
    const std::unique_ptr<PathShape> cutter = squareCutter();
    qsizetype pieces = 0;
    resetPeakMemory();
    for (auto _ : state) {
        ShapeCut cut;
        cut.setShapes({line.get(), cutter.get()});
        cut.run();
        pieces = cut.insidePieces.size() + cut.outsidePieces.size();
        state.PauseTiming();
        qDeleteAll(cut.insidePieces);
        qDeleteAll(cut.outsidePieces);
        qDeleteAll(cut.insideShapes);
        qDeleteAll(cut.outsideShapes);
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(pieces);
    state.counters["peakMB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_CutShapesLongZigzag)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
