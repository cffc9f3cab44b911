/*
 * Times signed area and point containment on a ring of 100 000 vertices, then two path-in-path
 * tests on 10 000 small rings within a larger one. wavyRing builds every path ahead of the timed
 * loops, and the containment benchmarks also call bounds() there. The path-in-path pair uses the
 * same geometry and reports how many rings were found inside, so both times and answers can be
 * compared.
 */
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A closed star-like polygon with n vertices around (cx, cy): concave, so
// the tests cannot shortcut on convexity.
std::unique_ptr<PathShape> wavyRing(float cx, float cy, float r, int n, float wobble,
                                    bool cubics = false)
{
    auto p = std::make_unique<PathShape>();
    QList<Vert> verts;
    QList<Prim> prims;
    verts.reserve(n);
    prims.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        // The radius alternates around r: with r = 1000 and wobble 0.005, even vertices lie at 995
        // and odd ones at 1005.
        const double rr = r * (1.0 + wobble * ((i & 1) ? 1.0 : -1.0));
        Vert v(float(cx + rr * std::cos(a)), float(cy + rr * std::sin(a)));
        // Every third segment bulges a little when curves are asked for.
        v.c0x = float(cx + (v.x - cx) * 1.01);
        v.c0y = float(cy + (v.y - cy) * 1.01);
        v.c1x = float(cx + (v.x - cx) * 0.99);
        v.c1y = float(cy + (v.y - cy) * 0.99);
        verts.append(v);
        // Control points are set on every vertex in either case, so the straight and curved
        // variants differ only in the segment types.
        prims.append(Prim(cubics && i % 3 == 0 ? Prim::Cubic : Prim::Line, i, (i + 1) % n));
    }
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

constexpr int kBigPath = 100000;

// state.range(0): 1 when every third segment is a cubic.
void BM_SignedArea100k(benchmark::State &state)
{
    auto p = wavyRing(0, 0, 500, kBigPath, 0.01f, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(p->signedArea(nullptr));
}
BENCHMARK(BM_SignedArea100k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ContainsPoint100k(benchmark::State &state)
{
    auto p = wavyRing(0, 0, 500, kBigPath, 0.01f, state.range(0) != 0);
    p->bounds();
    int k = 0;
    for (auto _ : state) {
        // x steps through -350 to 349 while y moves by 7, so k = 101 gives (-249, -343). Both stay
        // well within the ring's bounds, whose inner vertices lie at radius 495, so the bounds
        // alone cannot rule a point out.
        const Point2 q(float(k % 700) - 350.0f, float((k * 7) % 700) - 350.0f);
        benchmark::DoNotOptimize(p->containsPoint(q, nullptr));
        ++k;
    }
}
BENCHMARK(BM_ContainsPoint100k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 10 000 small closed paths (16 vertices each) on a grid inside one large
// 4096-vertex outline; one iteration tests them all.
void BM_Contain10kSmallInLarge(benchmark::State &state)
{
    auto big = wavyRing(0, 0, 1000, 4096, 0.005f);
    std::vector<std::unique_ptr<PathShape>> smalls;
    smalls.reserve(10000);
    // Centres run from -600 to 588 in steps of 12, and each ring is at most 9.6 wide, so
    // neighbours do not touch. The farthest centre is about 849 from the origin, and with its
    // radius of 4.8 that ring still lies inside the large outline's 995.
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j)
            smalls.push_back(wavyRing(-600.0f + 12.0f * i, -600.0f + 12.0f * j, 4.0f, 16, 0.2f));
    }
    big->bounds();
    for (auto &s : smalls)
        s->bounds();
    int inside = 0;
    for (auto _ : state) {
        // Cleared in every pass so that the counter shows one pass's count, not a running sum.
        inside = 0;
        for (auto &s : smalls)
            inside += big->containsPath(s.get()) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
}
BENCHMARK(BM_Contain10kSmallInLarge)->Unit(benchmark::kMillisecond);

void BM_ContainPolygon10kSmallInLarge(benchmark::State &state)
{
    // Sizes, grid and wobble match the containsPath benchmark; only the test called differs.
    auto big = wavyRing(0, 0, 1000, 4096, 0.005f);
    std::vector<std::unique_ptr<PathShape>> smalls;
    smalls.reserve(10000);
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j)
            smalls.push_back(wavyRing(-600.0f + 12.0f * i, -600.0f + 12.0f * j, 4.0f, 16, 0.2f));
    }
    big->bounds();
    for (auto &s : smalls)
        s->bounds();
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (auto &s : smalls)
            inside += big->containsPathPolygon(s.get(), false) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
}
BENCHMARK(BM_ContainPolygon10kSmallInLarge)->Unit(benchmark::kMillisecond);

} // namespace
