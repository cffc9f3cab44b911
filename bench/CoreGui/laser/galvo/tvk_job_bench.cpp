// The TVK job output through the built libkmx2dllx64.so with card 0 on the
// fake USB board: 100 000 connected segments written into list 1, against
// the same number of mark_abs calls through the bound pointer in a bare
// loop. The job thread is stopped so the lists are written, never run.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "sdk/capi/usbboards.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSegments = 100000;

struct TvkRig
{
    TvkRig() : usb(1)
    {
        QDir::setCurrent(work.path()); // the SDK's ./logs/
        Protocol_TVKFiber::setLibraryFolder(QStringLiteral(VT_KMX_LIBRARY_DIR));
        device.width = device.height = 100.0f;
        p = std::make_unique<Protocol_TVKFiber>();
        p->setDevice(&device);
        p->loadDeviceSettings();
        ready = p->init();
        if (p->thread) {
            p->thread->quit = true;
            p->thread->wait();
        }
    }
    ~TvkRig() { p.reset(); }
    QTemporaryDir work;
    UsbBoards usb;
    LaserDevice device;
    std::unique_ptr<Protocol_TVKFiber> p;
    bool ready = false;
};

void BM_TvkJobSegments(benchmark::State &state)
{
    TvkRig rig;
    if (!rig.ready) {
        state.SkipWithError("the SDK library did not connect");
        return;
    }
    CutPlan plan;
    auto *l = new CutSetting;
    plan.layers.append(l);
    auto *path = new PathShape;
    path->layer = l;
    for (int i = 0; i <= kSegments; ++i) {
        Vert v(20.0f + 0.01f * float(i % 5000), 20.0f + 0.05f * float(i / 5000));
        v.c0x = 1.0f;
        path->verts.append(v);
        if (i > 0)
            path->prims.append(Prim(Prim::Line, i - 1, i));
    }
    plan.items.append(path);
    for (auto _ : state) {
        QByteArray out;
        JobOptions options;
        benchmark::DoNotOptimize(rig.p->runGalvoJob(plan, options, out, false, Point2(50, 50)));
        state.PauseTiming();
        rig.p->thread->startRequested = false;
        state.ResumeTiming();
    }
    // The list calls of one job: the frame, the layer and a mark per segment.
    const double calls = double(kSegments) + 3 + 7 + 1 + 4;
    state.counters["sdk_calls/s"] = benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TvkJobSegments)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TvkBareMarks(benchmark::State &state)
{
    TvkRig rig;
    if (!rig.ready) {
        state.SkipWithError("the SDK library did not connect");
        return;
    }
    const KmxBinding &k = rig.p->kmx;
    for (auto _ : state) {
        k.set_start_list(1);
        for (int i = 0; i < kSegments; ++i)
            k.mark_abs(0.01 * (i % 5000) - 30.0, 0.05 * (i / 5000) - 30.0);
        k.set_end_of_list();
    }
    state.counters["sdk_calls/s"] =
        benchmark::Counter(double(kSegments) + 2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TvkBareMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
