// The DSP job encoders (Ruida on RDC644XG, the RDC644XG-LY-1Gb previews
// apart, TopWisdom, Trocen) against the G-code job writer (GRBL) on one
// synthetic plan of 100 000 moves: short relative steps, long absolute
// jumps, four layers, per-vertex power on a third of the paths.

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "job/plan/cutplan.h"
#include "tests/support/syntheticcutplan.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPaths = 5000;
constexpr int kMoves = kPaths * synthetic::kPerPath;

struct SyntheticPlan
{
    SyntheticPlan() { synthetic::buildCutPlan(plan, kPaths, 250); }

    CutPlan plan;
};

SyntheticPlan &sharedPlan()
{
    static SyntheticPlan p;
    return p;
}

void run(benchmark::State &state, Protocol &encoder)
{
    SyntheticPlan &p = sharedPlan();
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
