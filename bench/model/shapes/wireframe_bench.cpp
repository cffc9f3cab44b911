#include "model/shapes/modelshape.h"

#include <benchmark/benchmark.h>

// A grid mesh of n × n quads: every inner edge is shared by two faces, so the
// point and edge lookups see as many hits as misses.
static void BM_WireframeGrid(benchmark::State &state)
{
    const int n = int(state.range(0));
    QList<Point3> verts;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            verts.append(Point3(float(x), float(y), float((x * y) % 7)));
    QList<Face> faces;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int i = y * (n + 1) + x;
            Face f;
            f.indices = {i, i + 1, i + n + 2, i + n + 1};
            faces.append(f);
        }
    for (auto _ : state) {
        Wireframe w = buildWireframe(verts, faces, Matrix3());
        benchmark::DoNotOptimize(w.lines.data());
    }
    state.SetItemsProcessed(state.iterations() * qsizetype(faces.size()));
}
BENCHMARK(BM_WireframeGrid)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
