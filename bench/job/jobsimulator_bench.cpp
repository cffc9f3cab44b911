// The job simulator's time estimate over a plan of 100 000 moves (zigzag
// lines with corners, cut moves and the travel between them), against the
// least any estimate must do: each move's length over its speed, summed.

#include "job/sim/jobsimulator.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kPaths = 5000;
constexpr int kSegments = 19; // per path, plus the travel to it: 20 moves
// 5000 * 20 = 100 000, the count the simulator's segmentCount is checked against.
constexpr int kMoves = kPaths * (kSegments + 1);
constexpr float kCutSpeed = 50.0f;
constexpr float kRapidSpeed = 400.0f; // the simulator's default

// Worked out beforehand, so the baseline's loop has only a length and a division to do per move.
struct Move
{
    Point2 from, to;
    float speed;
};

struct Job
{
    // Builds the paths for the simulator and the matching list of moves for the baseline side by
    // side, so both describe the same job.
    Job()
    {
        layer.subLayers = {CutSubLayer{}};
        layer.subLayer(0).type = CutType_Line;
        layer.subLayer(0).speed = kCutSpeed;
        Point2 at(0.0f, 0.0f);
        for (int k = 0; k < kPaths; ++k) {
            auto p = std::make_unique<PathShape>();
            // Fifty paths to a row, 12 apart, with rows 3 apart: path 51 starts at (12, 4). A path
            // is 19 * 0.5 = 9.5 wide, so neighbours do not touch.
            const float x0 = float(k % 50) * 12.0f;
            const float y0 = 1.0f + float(k / 50) * 3.0f;
            // One vertex more than there are segments; y alternates by 0.8, which puts a corner at
            // each inner vertex.
            for (int i = 0; i <= kSegments; ++i) {
                Vert v(x0 + float(i) * 0.5f, y0 + float(i % 2) * 0.8f);
                v.c0x = v.c1x = 1.0f;
                p->verts.append(v);
            }
            for (int i = 0; i < kSegments; ++i)
                p->prims.append(Prim(Prim::Line, i, i + 1));
            const Point2 start = p->vertexPoint(0);
            // The travel from the end of the previous path, or from the origin for the first one.
            moves.push_back({at, start, kRapidSpeed});
            for (int i = 0; i < kSegments; ++i)
                moves.push_back({p->vertexPoint(i), p->vertexPoint(i + 1), kCutSpeed});
            at = p->vertexPoint(kSegments);
            paths.push_back(std::move(p));
        }
    }
    CutSetting layer;
    std::vector<std::unique_ptr<PathShape>> paths;
    std::vector<Move> moves;
};

const Job &job()
{
    static const Job j;
    return j;
}

void BM_SimulatorTimeReport(benchmark::State &state)
{
    const Job &j = job();
    JobSimulator sim;
    for (const auto &p : j.paths)
        sim.items.append({p.get(), const_cast<CutSetting *>(&j.layer)});
    float total = 0.0f;
    for (auto _ : state) {
        total = sim.timeReport();
        benchmark::DoNotOptimize(total);
    }
    // A different count would mean the two benchmarks time different work, so the run is marked as
    // an error.
    if (sim.segmentCount != kMoves)
        state.SkipWithError("the plan did not give 100 000 moves");
    state.SetItemsProcessed(int64_t(state.iterations()) * kMoves);
    // The estimated length of the job, not the time the benchmark took.
    state.counters["seconds"] = total;
}
BENCHMARK(BM_SimulatorTimeReport)->Unit(benchmark::kMillisecond);

void BM_LengthOverSpeedBaseline(benchmark::State &state)
{
    const Job &j = job();
    float total = 0.0f;
    for (auto _ : state) {
        // Starts over in each iteration, so the counter shows one job's time. The cuts alone come
        // to about 95 000 * 0.943 / 50 = 1792.
        total = 0.0f;
        for (const Move &m : j.moves)
            total += (m.to - m.from).length() / m.speed;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(j.moves.size()));
    state.counters["seconds"] = total;
}
BENCHMARK(BM_LengthOverSpeedBaseline)->Unit(benchmark::kMillisecond);

} // namespace
