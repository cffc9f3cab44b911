// The job preview over a large job, about 200 000 motion segments: a
// 300 x 200 mm raster at 0.1 mm (2000 scan lines and their steps, one
// zigzag path) and 10 000 vector paths of 19 lines each, with a rapid to
// every path. Measured: setPlan (the whole simulation and the first
// picture), the picture completed paint by paint (the longest single paint
// as a counter), a one-tick backward scrub (restart and first slice), and
// renderToFile of the whole job. Baseline: the simulator's timeReport over
// the same items alone.

#include "bench/support/benchapp.h"
#include "job/plan/cutplan.h"
#include "job/sim/jobsimulator.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "ui/dialogs/preview/previewdialog.h"
#include "ui/dialogs/preview/simulationwidget.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Times the preview dialog and its drawing on one large job, and the bare simulator on the same
// items. LargeJob is built once and shared by all the benchmarks, each of which sets up the
// application first. The dialogs are never shown: makePreview sizes them by hand and grab() forces
// each paint at once, so a paint can be timed like a plain call. Drawing may take several paints,
// and drawingComplete tells when the picture is finished.
struct LargeJob
{
    LargeJob()
    {
        auto *raster = new CutSetting;
        raster->subLayers[0].type = CutType_Line;
        raster->subLayers[0].speed = 300.0f;
        auto *vector = new CutSetting;
        vector->subLayers[0].type = CutType_Line;
        vector->subLayers[0].speed = 40.0f;
        plan.layers << raster << vector;

        auto *scan = new PathShape;
        scan->layer = raster;
        for (int line = 0; line < 2000; ++line) {
            const float y = float(line) * 0.1f;
            const bool forward = line % 2 == 0;
            Vert a(forward ? 0.0f : 300.0f, y), b(forward ? 300.0f : 0.0f, y);
            a.c0x = b.c0x = float(line % 10) / 10.0f + 0.05f;
            scan->verts << a << b;
        }
        for (int i = 0; i + 1 < scan->verts.size(); ++i)
            scan->prims.append(Prim(Prim::Line, i, i + 1));
        plan.items.append(scan);

        for (int p = 0; p < 10000; ++p) {
            auto *path = new PathShape;
            path->layer = vector;
            // A grid of 100 columns and 100 rows above the raster, which ends at y = 199.9. Path
            // 101 starts at (3, 202). A path is 1.5 wide and 1.52 high in a cell of 3 by 2, so
            // neighbours never touch and every path needs a rapid move.
            const float x = float(p % 100) * 3.0f, y = 200.0f + float(p / 100) * 2.0f;
            for (int k = 0; k < 20; ++k)
                path->verts.append(Vert(x + float(k % 2) * 1.5f, y + float(k) * 0.08f));
            for (int k = 0; k < 19; ++k)
                path->prims.append(Prim(Prim::Line, k, k + 1));
            plan.items.append(path);
        }
    }
    CutPlan plan;
};

LargeJob &largeJob()
{
    static LargeJob job;
    return job;
}

std::unique_ptr<PreviewDialog> makePreview(CutPlan *plan)
{
    auto dialog = std::make_unique<PreviewDialog>(nullptr, plan, Point2());
    dialog->resize(744, 558);
    // Without a show event nothing has laid out the dialog yet, so this gives the child widgets
    // their sizes for 744 x 558.
    dialog->layout()->activate();
    return dialog;
}

void BM_PreviewSetPlan(benchmark::State &state)
{
    benchApplication();
    LargeJob &job = largeJob();
    // Starts without a plan, so that the first simulation of the job falls inside the loop.
    auto dialog = makePreview(nullptr);
    for (auto _ : state) {
        dialog->setPlan(&job.plan, Point2());
        dialog->widget->grab();
    }
    state.counters["segments"] = double(dialog->widget->simulator.segmentCount);
}
BENCHMARK(BM_PreviewSetPlan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewPaintsUntilComplete(benchmark::State &state)
{
    benchApplication();
    auto dialog = makePreview(&largeJob().plan);
    SimulationWidget &view = *dialog->widget;
    qint64 longest = 0;
    for (auto _ : state) {
        view.restartDrawing();
        // The limit on paints ends the loop even if the picture never completes.
        for (int paints = 0; paints < 100000 && !view.drawingComplete; ++paints) {
            QElapsedTimer one;
            one.start();
            view.grab();
            // elapsed() counts whole milliseconds, so a paint shorter than one adds 0.
            longest = std::max(longest, one.elapsed());
        }
    }
    state.counters["longest_paint_ms"] = double(longest);
}
BENCHMARK(BM_PreviewPaintsUntilComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewScrubBackOneTick(benchmark::State &state)
{
    benchApplication();
    auto dialog = makePreview(&largeJob().plan);
    const int total = dialog->hsProgress->maximum();
    for (auto _ : state) {
        state.PauseTiming();
        // Each round must start from the finished picture at the end of the job. The slider was
        // left at total - 1 by the round before, so this move and the one below both change its
        // value and emit valueChanged.
        dialog->hsProgress->setValue(total);
        while (!dialog->widget->drawingComplete)
            dialog->widget->grab();
        state.ResumeTiming();
        dialog->hsProgress->setValue(total - 1);
        // A single grab, so only the restart and the first slice are timed, not the whole redraw.
        dialog->widget->grab();
    }
}
BENCHMARK(BM_PreviewScrubBackOneTick)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewRenderToFile(benchmark::State &state)
{
    benchApplication();
    auto dialog = makePreview(&largeJob().plan);
    // Gets a first paint out of the way before the timing starts.
    dialog->widget->grab();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.png"));
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->widget->renderToFile(path, false));
}
BENCHMARK(BM_PreviewRenderToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewBaselineTimeReport(benchmark::State &state)
{
    benchApplication();
    LargeJob &job = largeJob();
    JobSimulator simulator;
    // The cast to PathShape holds because LargeJob puts nothing else into the plan. A new kind of
    // item there would need a check here.
    for (Shape *item : std::as_const(job.plan.items))
        simulator.items.append({static_cast<PathShape *>(item), item->layer});
    simulator.loadDeviceSettings(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(simulator.timeReport());
    // Read after the loop, once timeReport has run, to be compared with the counter of the same
    // name in BM_PreviewSetPlan.
    state.counters["segments"] = double(simulator.segmentCount);
}
BENCHMARK(BM_PreviewBaselineTimeReport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
