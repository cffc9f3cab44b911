/*
 * Times bounds, the closed and continuous tests, and vertex list sharing on a closed path of 100
 * 000 vertices. Each benchmark builds its own path before the loop and deletes it afterwards, so
 * neither step is timed. The two query benchmarks call invalidate() ahead of the queries in every
 * pass.
 */
#include "model/shapes/pathshape.h"
#include "model/shapes/sharedlistpool.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A closed star-like outline of n vertices, every third segment a cubic.
PathShape *bigPath(int n)
{
    auto *p = new PathShape;
    p->verts.reserve(n);
    p->prims.reserve(n);
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 6.2831853f / float(n);
        // Odd vertices lie at radius 105 and even ones at 95, which gives the zigzag outline.
        const float r = 100.0f + ((i & 1) ? 5.0f : -5.0f);
        Vert v(r * std::cos(a), r * std::sin(a));
        v.c0x = v.x * 1.05f;
        v.c0y = v.y * 1.05f;
        v.c1x = v.x * 0.95f;
        v.c1y = v.y * 0.95f;
        p->verts.append(v);
        // The remainder closes the path: with n = 100000 the last segment runs from vertex 99999
        // back to 0.
        p->prims.append(Prim(i % 3 == 0 ? Prim::Cubic : Prim::Line, i, (i + 1) % n));
    }
    return p;
}

void BM_PathBounds100k(benchmark::State &state)
{
    PathShape *p = bigPath(100000);
    for (auto _ : state) {
        p->invalidate();
        benchmark::DoNotOptimize(p->bounds());
    }
    delete p;
}
BENCHMARK(BM_PathBounds100k)->Unit(benchmark::kMillisecond);

void BM_PathIsClosed100k(benchmark::State &state)
{
    PathShape *p = bigPath(100000);
    for (auto _ : state) {
        p->invalidate();
        benchmark::DoNotOptimize(p->isClosed());
        benchmark::DoNotOptimize(p->isContinuous());
    }
    delete p;
}
BENCHMARK(BM_PathIsClosed100k)->Unit(benchmark::kMillisecond);

void BM_ShareVertList100k(benchmark::State &state)
{
    PathShape *p = bigPath(100000);
    for (auto _ : state) {
        // A new pool per pass means the list never meets an entry left by an earlier one.
        VertListPool pool;
        VertList list = p->verts;
        benchmark::DoNotOptimize(shareVertList(pool, list, -1));
        list.release();
    }
    delete p;
}
BENCHMARK(BM_ShareVertList100k)->Unit(benchmark::kMillisecond);

} // namespace
