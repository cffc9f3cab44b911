// The G-code of an image raster plan of 1 000 000 burn segments of 0.1 mm
// on GRBL, with and without clustering, against the cost of writing the
// same number of "G1 X…S…" lines' numbers alone.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <string>

namespace {

// Times Protocol_GRBL::generateJob over one shared plan, with clustering off and on, beside a loop
// that does nothing but format short lines with std::to_chars. The plan is built once, on the
// first call to plan(), before the timed loop starts, and both job runs read the same shapes. All
// three report their output size as "bytes" and their rate per segment, so they can be compared
// line for line.
constexpr int kRows = 1000;
constexpr int kPerRow = 1000;
constexpr int kSegments = kRows * kPerRow;

struct RasterPlan
{
    RasterPlan()
    {
        layer.name = QStringLiteral("Photo");
        CutSubLayer &s = layer.subLayers[0];
        s.type = CutType_Image;
        s.speed = 100.0f;
        s.maxPower = 80.0f;
        path.layer = &layer;
        for (int r = 0; r < kRows; ++r) {
            const float y = float(r) * 0.1f;
            const int first = int(path.verts.size());
            // A row of 1000 segments needs 1001 vertices, hence the <=. Row 2 starts at vertex
            // 2002 and its first prim joins 2002 to 2003; no prim links one row to the next.
            for (int i = 0; i <= kPerRow; ++i) {
                Vert v(float(i) * 0.1f, y);
                // Steps through the tenths from 0.0 to 1.0 so that neighbours always differ: row 0
                // begins 0.0, 0.7, 0.3, 1.0.
                v.c0x = float((i * 7 + r) % 11) / 10.0f;
                path.verts.append(v);
            }
            for (int i = 0; i < kPerRow; ++i)
                path.prims.append(Prim(Prim::Line, first + i, first + i + 1));
        }
        items.append(&path);
    }

    // path points to layer and items to path, so a copied plan would still refer to the original's
    // members.
    CutSetting layer;
    PathShape path;
    QList<Shape *> items;
};

RasterPlan &plan()
{
    static RasterPlan p;
    return p;
}

void writeJob(benchmark::State &state, bool clustering)
{
    RasterPlan &p = plan();
    Protocol_GRBL grbl;
    grbl.clustering = clustering;
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray out;
        grbl.generateJob(p.items, options, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_GCodeRasterGrbl(benchmark::State &state) { writeJob(state, false); }
void BM_GCodeRasterGrblClustered(benchmark::State &state) { writeJob(state, true); }

// The numbers alone: one "G1 X0.1S…" line per segment through to_chars.
void BM_GCodeBaselineToChars(benchmark::State &state)
{
    std::string out;
    for (auto _ : state) {
        out.clear();
        // The longest line, "G1 X0.1S800.0" with its newline, is 14 bytes, so 16 per segment rules
        // out regrowth while appending.
        out.reserve(size_t(kSegments) * 16);
        char buf[32];
        for (int i = 0; i < kSegments; ++i) {
            out += "G1 X";
            auto r = std::to_chars(buf, buf + sizeof buf, 0.1f, std::chars_format::fixed, 1);
            out.append(buf, r.ptr);
            out += 'S';
            const float s = float((i * 7) % 11) * 80.0f;
            r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 1);
            out.append(buf, r.ptr);
            out += '\n';
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.SetItemsProcessed(state.iterations() * kSegments);
}

BENCHMARK(BM_GCodeBaselineToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GCodeRasterGrbl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GCodeRasterGrblClustered)->Unit(benchmark::kMillisecond);

} // namespace
