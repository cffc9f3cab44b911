// The DSP job encoders (Ruida on RDC644XG, the RDC644XG-LY-1Gb previews
// apart, TopWisdom, Trocen) against the G-code job writer (GRBL) on one
// synthetic plan of 100 000 moves: short relative steps, long absolute
// jumps, four layers, per-vertex power on a third of the paths.

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <QColor>

namespace {

constexpr int kPaths = 5000;
constexpr int kPerPath = 20;
constexpr int kMoves = kPaths * kPerPath;
constexpr int kLayers = 4;

struct SyntheticPlan
{
    SyntheticPlan()
    {
        const QColor colours[kLayers] = {Qt::black, Qt::red, Qt::blue, Qt::green};
        for (int l = 0; l < kLayers; ++l) {
            auto *layer = new CutSetting;
            layer->priority = l;
            layer->paletteEntry->color = colours[l];
            CutSubLayer &s = layer->subLayers[0];
            s.type = CutType_Line;
            s.speed = 50.0f + 25.0f * float(l);
            s.minPower = 10.0f;
            s.maxPower = 40.0f + 10.0f * float(l);
            layer->sourceLayer = layer;
            plan.layers.append(layer);
        }
        for (int i = 0; i < kPaths; ++i) {
            auto *path = new PathShape;
            path->layer = plan.layers[(i / 250) % kLayers];
            // Paths 12 mm apart: the jump to each start is absolute.
            float x = float(i % 70) * 12.0f, y = float(i / 70) * 12.0f;
            const bool powered = i % 3 == 0;
            if (i % 6 == 0)
                path->pathFlags |= PathShape::RasterOutlineFlag;
            for (int k = 0; k <= kPerPath; ++k) {
                Vert v(x, y);
                v.c0x = powered ? float((k * 7 + i) % 10) / 10.0f + 0.05f : 1.0f;
                path->verts.append(v);
                // Mostly short zigzag steps, every tenth one long.
                const float step = k % 10 == 9 ? 9.0f : 0.3f + 0.1f * float(k % 5);
                x += (k % 2) ? step : 0.2f;
                y += (k % 2) ? 0.15f : step * 0.5f;
            }
            for (int k = 0; k < kPerPath; ++k)
                path->prims.append(Prim(Prim::Line, k, k + 1));
            plan.items.append(path);
        }
    }

    CutPlan plan;
};

SyntheticPlan &synthetic()
{
    static SyntheticPlan p;
    return p;
}

void run(benchmark::State &state, Protocol &encoder)
{
    SyntheticPlan &p = synthetic();
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray out;
        encoder.GenerateCuts(p.plan, options, out, false);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["bytes"] = double(size);
    state.counters["bytes/move"] = double(size) / double(kMoves);
}

void BM_EncodeGCodeGrbl(benchmark::State &state)
{
    Protocol_GRBL grbl;
    run(state, grbl);
}

void BM_EncodeRuidaRdc644xg(benchmark::State &state)
{
    Protocol_Ruida ruida;
    ruida.model = RDC644XG;
    run(state, ruida);
}

// The same job with the two screen previews the 1-Gb model carries.
void BM_EncodeRuidaRdc644xgLy1GbWithPreviews(benchmark::State &state)
{
    Protocol_Ruida ruida;
    ruida.model = RDC644XG_LY_1Gb;
    run(state, ruida);
}

void BM_EncodeTopwisdom(benchmark::State &state)
{
    Protocol_Topwisdom tw;
    run(state, tw);
}

void BM_EncodeTrocen(benchmark::State &state)
{
    Protocol_Trocen trocen;
    run(state, trocen);
}

BENCHMARK(BM_EncodeGCodeGrbl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRuidaRdc644xg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRuidaRdc644xgLy1GbWithPreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTopwisdom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTrocen)->Unit(benchmark::kMillisecond);

} // namespace
