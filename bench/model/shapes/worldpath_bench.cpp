/*
 * Times three operations on synthetic geometry: fitting arcs to a polyline of 100 000 segments,
 * collecting the world paths of a two-level group tree into a list, and turning the same tree into
 * a single world-space shape. The builders return raw pointers that the calling benchmark deletes.
 * Inputs are built or cloned off the clock and results are freed with the timer paused, so the
 * figures cover the operation itself.
 */
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// An open wave of half circles (radius 5), 20 lines each, alternating sides:
// what an imported, finely flattened outline looks like.
PathShape *wavePolyline(int segments)
{
    auto *p = new PathShape;
    p->verts.reserve(segments + 1);
    p->prims.reserve(segments);
    constexpr int perHalf = 20;
    for (int i = 0; i <= segments; ++i) {
        // Point 20 has half 1 and t 0, so its centre is 15 and its x is 10, just where the first
        // half circle ends; neighbouring halves share that vertex instead of doubling it.
        const int half = i / perHalf;
        const float t = float(i % perHalf) / perHalf;
        const float a = 3.1415927f * t;
        const float cx = 10.0f * float(half) + 5.0f;
        const float side = (half & 1) ? -1.0f : 1.0f;
        p->verts.append(Vert(cx - 5.0f * std::cos(a), side * 5.0f * std::sin(a)));
    }
    for (int i = 0; i < segments; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    return p;
}

void BM_FitArcs100kSegments(benchmark::State &state)
{
    PathShape *source = wavePolyline(100000);
    for (auto _ : state) {
        // Each iteration fits a fresh clone, so one fit cannot change the input of the next.
        state.PauseTiming();
        PathShape *p = source->clone();
        state.ResumeTiming();
        benchmark::DoNotOptimize(p->fitArcs(0.05f));
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
    delete source;
}
BENCHMARK(BM_FitArcs100kSegments)->Unit(benchmark::kMillisecond);

// 100 groups of 100 shapes: rounded rectangles (cubic corners) and small
// paths with a curve, each group moved and each shape turned.
GroupShape *groupedDesign()
{
    auto *design = new GroupShape;
    for (int g = 0; g < 100; ++g) {
        auto *group = new GroupShape;
        // Integer division gives the row: group 37 goes to (840, 360). Shapes inside a group sit
        // at most 99 from its origin, within the 120 between groups.
        group->transform = Matrix2::fromTranslation(Point2(float(g % 10) * 120, float(g / 10) * 120));
        for (int k = 0; k < 100; ++k) {
            Shape *s = nullptr;
            if (k & 1) {
                auto *r = new RectShape;
                r->halfWidth = 4;
                r->halfHeight = 3;
                r->cornerRadius = 1;
                s = r;
            } else {
                auto *p = new PathShape;
                p->verts.append(Vert(0, 0));
                // The cubic from vertex 1 to vertex 2 takes its handles from this vertex's c0 and
                // the next one's c1.
                Vert b(8, 0);
                b.c0x = 10;
                b.c0y = 4;
                p->verts.append(b);
                Vert c(4, 8);
                c.c1x = 8;
                c.c1y = 8;
                p->verts.append(c);
                p->prims.append(Prim(Prim::Line, 0, 1));
                p->prims.append(Prim(Prim::Cubic, 1, 2));
                p->prims.append(Prim(Prim::Line, 2, 0));
                s = p;
            }
            s->transform.setRotation(float(k) * 0.1f);
            s->transform.translate(Point2(float(k % 10) * 11, float(k / 10) * 11));
            group->addChild(s, false);
        }
        design->addChild(group, false);
    }
    return design;
}

void BM_WorldPaths10kShapes(benchmark::State &state)
{
    GroupShape *design = groupedDesign();
    QList<Shape *> paths;
    for (auto _ : state) {
        Shape::collectWorldPaths(design, paths, 0.05f);
        benchmark::DoNotOptimize(paths.size());
        state.PauseTiming();
        // The list must be cleared as well as its shapes deleted, or the next pass would delete
        // the same pointers again.
        qDeleteAll(paths);
        paths.clear();
        state.ResumeTiming();
    }
    delete design;
}
BENCHMARK(BM_WorldPaths10kShapes)->Unit(benchmark::kMillisecond);

void BM_WorldTree10kShapes(benchmark::State &state)
{
    GroupShape *design = groupedDesign();
    for (auto _ : state) {
        Shape *tree = Shape::toWorldPath(design, 0.05f);
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    delete design;
}
BENCHMARK(BM_WorldTree10kShapes)->Unit(benchmark::kMillisecond);

} // namespace
