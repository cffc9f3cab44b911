// One 100 000-move plan (cut paths with two passes, a raster image) written
// by the custom flavour on the "grbl" profile and by the fixed GRBL writer,
// to keep the block engine's cost in view.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

namespace {

// Times two writer types on one shared plan that mixes open cut paths with an image raster. The
// plan is built on the first call to plan(), outside the timed loop, and lives until the program
// ends. One template runs both writers with the same shapes and options, so a difference in time
// or in the "bytes" counter comes from the writer type alone.
constexpr int kCutPaths = 500;
constexpr int kCutPoints = 50;   // 49 moves + 1 rapid, two passes: 50 000 moves
constexpr int kRasterRows = 50;
constexpr int kRasterSegments = 1000; // 50 000 moves

struct MixedPlan
{
    MixedPlan()
    {
        cut.name = QStringLiteral("Cut");
        cut.subLayers[0].type = CutType_Line;
        cut.subLayers[0].speed = 20.0f;
        cut.subLayers[0].maxPower = 70.0f;
        cut.subLayers[0].numPasses = 2;
        image.name = QStringLiteral("Photo");
        image.subLayers[0].type = CutType_Image;
        image.subLayers[0].speed = 100.0f;
        image.subLayers[0].maxPower = 50.0f;
        for (int k = 0; k < kCutPaths; ++k) {
            auto *p = new PathShape;
            for (int i = 0; i < kCutPoints; ++i) {
                // Lays the paths out in 20 columns, 10 mm by 8 mm a cell. Path 47 falls in column
                // 7, row 2, and starts at (70, 16); its points swing up to 6 mm in x and climb 4.9
                // mm in y, so it stays in its cell. The last row ends at 196.9 mm, below the
                // raster at 250.
                Vert v(float(k % 20) * 10.0f + float(i % 7), float(k / 20) * 8.0f + float(i) * 0.1f);
                v.c0x = 1.0f;
                p->verts.append(v);
            }
            for (int i = 0; i + 1 < kCutPoints; ++i)
                p->prims.append(Prim(Prim::Line, i, i + 1));
            p->layer = &cut;
            items.append(p);
        }
        auto *r = new PathShape;
        for (int row = 0; row < kRasterRows; ++row) {
            const int first = int(r->verts.size());
            for (int i = 0; i <= kRasterSegments; ++i) {
                Vert v(float(i) * 0.1f, 250.0f + float(row) * 0.1f);
                v.c0x = float((i * 7 + row) % 11) / 10.0f;
                r->verts.append(v);
            }
            for (int i = 0; i < kRasterSegments; ++i)
                r->prims.append(Prim(Prim::Line, first + i, first + i + 1));
        }
        r->layer = &image;
        items.append(r);
    }
    // The plan owns the shapes made with new. This body runs before the members are destroyed, so
    // the layers the shapes point to still exist while they are deleted. A copy of the plan would
    // delete the same shapes again.
    ~MixedPlan() { qDeleteAll(items); }

    CutSetting cut;
    CutSetting image;
    QList<Shape *> items;
};

MixedPlan &plan()
{
    static MixedPlan p;
    return p;
}

template <typename P>
void writeJob(benchmark::State &state)
{
    MixedPlan &p = plan();
    // Made once per run, outside the loop, so constructing the writer is not timed.
    P protocol;
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray out;
        protocol.generateJob(p.items, options, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
}

void BM_GCodeMixedFixedGrbl(benchmark::State &state) { writeJob<Protocol_GRBL>(state); }
void BM_GCodeMixedCustomGrbl(benchmark::State &state) { writeJob<Protocol_GCode_Custom>(state); }

BENCHMARK(BM_GCodeMixedFixedGrbl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GCodeMixedCustomGrbl)->Unit(benchmark::kMillisecond);

} // namespace
