// One offset of 10 000 closed shapes by -0.5 mm on a fresh offsetter, all of
// its work counted, against the engine's Execute alone on the same polygons.

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/pathshape.h"

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 100 x 100 squares of 4 mm at a 6 mm pitch.
constexpr int kSide = 100;
// A 6 mm pitch leaves 2 mm between the 4 mm squares, so they neither touch nor overlap.
constexpr float kPitch = 6.0f;
constexpr float kSize = 4.0f;
// Negative means inwards: each side moves in by 0.5 mm and a 4 mm square shrinks to 3 mm, so none
// of them vanishes.
constexpr float kDistance = -0.5f;

// Keeps each square both as a shape and as a scaled integer polygon, built together so that the
// two benchmarks offset the same outlines.
struct Squares
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
    ClipperLib::Paths polygons;

    Squares()
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float x0 = x * kPitch, y0 = y * kPitch;
                auto p = std::make_unique<PathShape>();
                p->verts = VertList(QList<Vert>{Vert(x0, y0), Vert(x0 + kSize, y0),
                                                Vert(x0 + kSize, y0 + kSize), Vert(x0, y0 + kSize)});
                p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2),
                                                Prim(Prim::Line, 2, 3), Prim(Prim::Line, 3, 0)});
                ClipperLib::Path poly;
                for (const Vert &v : std::as_const(p->verts))
                    poly.emplace_back(ClipperLib::cInt(std::llround(v.x * ShapeOffsetter::kScale)),
                                      ClipperLib::cInt(std::llround(v.y * ShapeOffsetter::kScale)));
                polygons.push_back(std::move(poly));
                // The plain pointer has to be taken before the move below, which leaves p null.
                shapes.append(p.get());
                owned.push_back(std::move(p));
            }
    }
};

const Squares &squares()
{
    // Built on the first call, which both benchmarks make before their timed loops.
    static const Squares s;
    return s;
}

void BM_Offset_ShapeOffsetter(benchmark::State &state)
{
    const Squares &s = squares();
    for (auto _ : state) {
        // A fresh offsetter each round, so no result of an earlier round can be reused and its
        // whole preparation is timed.
        ShapeOffsetter offsetter;
        offsetter.shapes = s.shapes;
        offsetter.distance = kDistance;
        offsetter.compute(false, 0);
        benchmark::DoNotOptimize(offsetter.result.get());
    }
    state.SetItemsProcessed(state.iterations() * s.shapes.size());
}
BENCHMARK(BM_Offset_ShapeOffsetter)->Unit(benchmark::kMillisecond);

// The same engine settings as the offsetter's compute.
void BM_Offset_ClipperExecute(benchmark::State &state)
{
    const Squares &s = squares();
    // The arguments are the miter limit and the arc tolerance. With round joins the miter limit
    // has no effect; the tolerance is in the polygons' scaled units, not in millimetres.
    ClipperLib::ClipperOffset engine(10.0, 0.8);
    // Added once, outside the loop, so Execute alone is timed. Execute leaves the added paths in
    // place and can be run on them again.
    engine.AddPaths(s.polygons, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    for (auto _ : state) {
        ClipperLib::Paths out;
        // The distance must be scaled like the coordinates, or the offset would be kScale times
        // too small.
        engine.Execute(out, double(kDistance) * ShapeOffsetter::kScale);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * s.polygons.size());
}
BENCHMARK(BM_Offset_ClipperExecute)->Unit(benchmark::kMillisecond);

} // namespace
