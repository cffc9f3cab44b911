// The xTool job writer against the G-code family's writer (GRBL flavour) on
// one plan of 100 000 moves: 50 000 cut segments in closed outlines and
// 50 000 raster burn segments of an image. The xTool text is written one
// relative line per move with laser words around each run of cuts; it should
// stay within twice the family writer's time.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/xtool/protocol_xtool.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times two job writers on one shared plan of closed outlines followed by an image raster. The
// plan is built on the first call to plan(), before timing begins, and owns its shapes for the
// rest of the program. The template gives each writer type the same items and the same start mode,
// then reports bytes written and moves per second.
constexpr int kOutlines = 500;
constexpr int kOutlineSides = 100;
constexpr int kRows = 100;
constexpr int kPerRow = 500;
// 500 outlines of 100 sides plus 100 rows of 500 segments make 100 000, the item count behind the
// reported rate. It counts burn segments, not the travel between them.
constexpr int kMoves = kOutlines * kOutlineSides + kRows * kPerRow;

struct MixedPlan
{
    MixedPlan()
    {
        cut.name = QStringLiteral("Cut");
        CutSubLayer &c = cut.subLayers[0];
        c.type = CutType_Line;
        c.speed = 20.0f;
        c.maxPower = 60.0f;
        image.name = QStringLiteral("Photo");
        CutSubLayer &s = image.subLayers[0];
        s.type = CutType_Image;
        s.speed = 100.0f;
        s.maxPower = 80.0f;

        for (int o = 0; o < kOutlines; ++o) {
            auto path = std::make_unique<PathShape>();
            // Centres lie 12 mm apart in 25 columns, so circles of 5 mm radius keep a 2 mm gap.
            // Outline 30 is in column 5, row 1, centred on (70, 22). The last row reaches up to
            // 243 mm, clear of the raster that starts at 300.
            const float cx = float(o % 25) * 12.0f + 10.0f;
            const float cy = float(o / 25) * 12.0f + 10.0f;
            for (int i = 0; i < kOutlineSides; ++i) {
                const double a = 2.0 * M_PI * double(i) / kOutlineSides;
                Vert v(cx + 5.0f * float(std::cos(a)), cy + 5.0f * float(std::sin(a)));
                v.c0x = 1.0f;
                path->verts.append(v);
            }
            // The modulo closes the outline: side 99 joins vertex 99 back to vertex 0, so 100
            // vertices carry 100 sides. An open raster row needs one vertex more than it has
            // segments.
            for (int i = 0; i < kOutlineSides; ++i)
                path->prims.append(Prim(Prim::Line, i, (i + 1) % kOutlineSides));
            path->layer = &cut;
            shapes.push_back(std::move(path));
        }
        auto raster = std::make_unique<PathShape>();
        for (int r = 0; r < kRows; ++r) {
            const float y = 300.0f + float(r) * 0.1f;
            const int first = int(raster->verts.size());
            for (int i = 0; i <= kPerRow; ++i) {
                Vert v(float(i) * 0.1f, y);
                v.c0x = float((i * 7 + r) % 11) / 10.0f;
                raster->verts.append(v);
            }
            for (int i = 0; i < kPerRow; ++i)
                raster->prims.append(Prim(Prim::Line, first + i, first + i + 1));
        }
        raster->layer = &image;
        shapes.push_back(std::move(raster));
        // items holds plain pointers to what shapes owns. The outlines come first and the raster
        // last, in the order they were stored.
        for (const auto &s : shapes)
            items.append(s.get());
    }

    CutSetting cut;
    CutSetting image;
    // Declared after the layers, so the paths are destroyed before the cut and image settings they
    // point to.
    std::vector<std::unique_ptr<PathShape>> shapes;
    QList<Shape *> items;
};

MixedPlan &plan()
{
    static MixedPlan p;
    return p;
}

template <typename Writer>
void writeJob(benchmark::State &state)
{
    MixedPlan &p = plan();
    // One writer serves all rounds of a run, and its construction is not timed.
    Writer writer;
    JobOptions options;
    options.startFromMode = StartFromMode::CurrentPosition;
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray out;
        writer.generateJob(p.items, options, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_JobWriterFamilyGrbl(benchmark::State &state) { writeJob<Protocol_GRBL>(state); }
void BM_JobWriterXTool(benchmark::State &state) { writeJob<Protocol_XTool>(state); }

BENCHMARK(BM_JobWriterFamilyGrbl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobWriterXTool)->Unit(benchmark::kMillisecond);

} // namespace
