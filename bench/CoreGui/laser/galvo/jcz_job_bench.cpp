// The JCZ job output, the wait between Start and the first mark while the
// GUI thread is blocked: a million short connected segments, and a dot image
// of a million vertices, queued for a board thread that does not drain,
// against the same number of 12-byte frames appended to one byte array.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QMutexLocker>

#include <benchmark/benchmark.h>

namespace {

using JT = Protocol_JCZFiber_Thread;

struct JobRig
{
    JobRig()
    {
        p.thread = std::make_unique<JT>(&p);
        p.thread->linkState = JT::kIdle;
        p.loadDeviceSettings();
    }
    // Runs the job; the queued list stays until the next reset.
    void run(CutPlan &plan)
    {
        p.thread->request = JT::kNoRequest;
        QByteArray out;
        JobOptions options;
        p.runGalvoJob(plan, options, out, false, Point2(50, 50));
    }
    qint64 queuedBytes()
    {
        QMutexLocker lock(&p.thread->listMutex);
        return qint64(p.thread->packetQueue.size()) * JT::kPacketBytes + p.thread->pendingList.size();
    }
    Protocol_JCZFiber p;
};

// 10 µm steps in a zig-zag across the field.
void segments(CutPlan &plan, int n)
{
    auto *l = new CutSetting;
    plan.layers.append(l);
    auto *path = new PathShape;
    path->layer = l;
    path->verts.reserve(n + 1);
    path->prims.reserve(n);
    for (int i = 0; i <= n; ++i) {
        const int row = i / 5000, col = i % 5000;
        Vert v(10.0f + 0.01f * float(row % 2 ? 4999 - col : col), 10.0f + 0.04f * float(row));
        v.c0x = 1.0f;
        path->verts.append(v);
        if (i > 0)
            path->prims.append(Prim(Prim::Line, i - 1, i));
    }
    plan.items.append(path);
}

void dotImage(CutPlan &plan, int side)
{
    auto *l = new CutSetting;
    l->subLayers[0].type = CutType_Image;
    l->ditherMode = 11;
    plan.layers.append(l);
    auto *path = new PathShape;
    path->layer = l;
    path->verts.reserve(side * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Vert v(10.0f + 0.08f * float(x), 10.0f + 0.08f * float(y));
            v.c0x = float((x * 7 + y * 3) % 11) / 10.0f;
            v.flag = x == 0 ? 1 : 0;
            path->verts.append(v);
        }
    }
    path->prims.append(Prim(Prim::Line, 0, 1));
    plan.items.append(path);
}

void report(benchmark::State &state, JobRig &rig)
{
    const double commands = double(rig.p.thread->packetsQueued) * JT::kPacketCommands;
    state.counters["commands"] = commands;
    state.counters["commands/s"] = benchmark::Counter(commands, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["queue_MB"] = double(rig.queuedBytes()) / (1024.0 * 1024.0);
}

// Writes the plan's job once per iteration; the list is emptied untimed.
void runJobs(benchmark::State &state, CutPlan &plan)
{
    JobRig rig;
    for (auto _ : state) {
        rig.run(plan);
        state.PauseTiming();
        report(state, rig);
        rig.p.thread->resetList();
        state.ResumeTiming();
    }
}

void BM_JczJobSegments(benchmark::State &state)
{
    CutPlan plan;
    segments(plan, 1000000);
    runJobs(state, plan);
}
BENCHMARK(BM_JczJobSegments)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_JczJobDotImage(benchmark::State &state)
{
    CutPlan plan;
    dotImage(plan, 1000);
    runJobs(state, plan);
}
BENCHMARK(BM_JczJobDotImage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the frames of a job as large as the segments' appended bare.
void BM_JczFramesAppended(benchmark::State &state)
{
    const int64_t n = state.range(0);
    for (auto _ : state) {
        QByteArray list;
        for (int64_t i = 0; i < n; ++i)
            JT::encodeCommand(list, 0x8005, uint16_t(i), uint16_t(i >> 16), 0, 12, 0);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["commands/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JczFramesAppended)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
