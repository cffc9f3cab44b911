// Inner/outer classification: the containment tree against Clipper's own
// even-odd union into a PolyTree, which yields the same nesting.

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 5 000 nests of four concentric squares, 100 x 50 over a 1000 x 500 mm bed.
constexpr int kNestsX = 100;
constexpr int kNestsY = 50;
constexpr float kPitch = 10.0f;
// Listed from the outside in. The largest square is 2 mm smaller than the pitch, so neighbouring
// nests do not touch, and inside a nest 1 mm separates each outline from the next.
constexpr float kSizes[] = {8.0f, 6.0f, 4.0f, 2.0f};

std::unique_ptr<PathShape> square(float cx, float cy, float size)
{
    const float h = size / 2.0f;
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(QList<Vert>{Vert(cx - h, cy - h), Vert(cx + h, cy - h),
                                    Vert(cx + h, cy + h), Vert(cx - h, cy + h)});
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2),
                                    Prim(Prim::Line, 2, 3), Prim(Prim::Line, 3, 0)});
    return p;
}

// Holds the same 20 000 squares in two forms, shapes for PathTree and integer polygons for
// Clipper, so both benchmarks classify the same geometry. The conversion is done here and is not
// part of either time.
struct Nests
{
    std::vector<std::unique_ptr<PathShape>> owned;
    // Borrowed pointers; owned keeps the shapes alive. They stay valid when the vector grows,
    // because only the unique_ptrs move.
    QList<Shape *> shapes;
    ClipperLib::Paths polygons;

    Nests()
    {
        for (int y = 0; y < kNestsY; ++y)
            for (int x = 0; x < kNestsX; ++x)
                for (float size : kSizes) {
                    // Half a pitch centres the nest in its cell: x = 3 gives a centre of 35 mm,
                    // and the 8 mm square spans 31 to 39.
                    owned.push_back(square((x + 0.5f) * kPitch, (y + 0.5f) * kPitch, size));
                    PathShape *p = owned.back().get();
                    shapes.append(p);
                    // Clipper works on integers, so coordinates are scaled by kScale first and
                    // then rounded to the nearest unit rather than cut off.
                    ClipperLib::Path poly;
                    for (const Vert &v : std::as_const(p->verts))
                        poly.emplace_back(ClipperLib::cInt(std::llround(v.x * ShapeOffsetter::kScale)),
                                          ClipperLib::cInt(std::llround(v.y * ShapeOffsetter::kScale)));
                    polygons.push_back(std::move(poly));
                }
    }
};

const Nests &nests()
{
    static const Nests n;
    return n;
}

// The job builder's settings, without its log line.
void BM_InnerOuter_PathTree(benchmark::State &state)
{
    const Nests &n = nests();
    for (auto _ : state) {
        PathTree tree;
        tree.logTiming = false;
        tree.build(n.shapes, false, true, false, nullptr, 0, 0);
        benchmark::DoNotOptimize(tree.nodes.size());
    }
    state.SetItemsProcessed(state.iterations() * n.shapes.size());
}
BENCHMARK(BM_InnerOuter_PathTree)->Unit(benchmark::kMillisecond);

void BM_InnerOuter_ClipperPolyTree(benchmark::State &state)
{
    const Nests &n = nests();
    for (auto _ : state) {
        // A new Clipper each round, so adding the paths is timed along with the union, as the
        // tree's whole build is above.
        ClipperLib::Clipper clipper;
        clipper.AddPaths(n.polygons, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        // Under even-odd filling each further square flips inside and outside, so the 8 mm outline
        // is an outer, the 6 mm one a hole, the 4 mm one an outer again and the 2 mm one a hole.
        // All four remain as nodes of the tree.
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(tree.Total());
    }
    state.SetItemsProcessed(state.iterations() * n.polygons.size());
}
BENCHMARK(BM_InnerOuter_ClipperPolyTree)->Unit(benchmark::kMillisecond);

} // namespace
