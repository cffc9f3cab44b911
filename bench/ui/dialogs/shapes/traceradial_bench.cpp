// The trace and circular-array dialogs on big input: one threshold step of
// the trace dialog on a 4000 x 4000 picture, from the queued call to the
// preview's new list, beside the tracer alone on the same bitmap; one copies
// step of the circular array at 720 copies of a 5000-node path beside
// building the copies alone.

#include "bench/support/bedscene.h"
#include "model/document/radialarraysettings.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/dialogs/shapes/traceimagedialog.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Dark discs and bars on white: many outlines of curved and straight edges.
QImage tracePicture()
{
    QImage img(4000, 4000, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 20; ++k)
            p.drawEllipse(QPointF(100 + i * 200, 100 + k * 200), 40 + (i * 7 + k * 3) % 50, 30 + (i + k) % 40);
    for (int i = 0; i < 40; ++i)
        p.drawRect(i * 100, (i * 37) % 3900, 30, 100);
    return img;
}

struct TraceScene
{
    TraceScene()
    {
        bitmap = std::make_unique<BitmapShape>();
        bitmap->setImage(tracePicture(), true, false, false);
    }
    BedScene bed;
    std::unique_ptr<BitmapShape> bitmap;
};

void BM_TraceDialogThresholdStep(benchmark::State &state)
{
    TraceScene scene;
    TraceImageDialog dialog(nullptr, scene.bitmap.get());
    dialog.show();
    QCoreApplication::processEvents(); // the first trace
    int threshold = dialog.sbThreshold->value();
    for (auto _ : state) {
        threshold = threshold == 128 ? 129 : 128;
        dialog.sbThreshold->setValue(threshold);
        QCoreApplication::processEvents(); // runs the queued trace
    }
    state.counters["paths"] = double(dialog.tracer.results.size());
}
BENCHMARK(BM_TraceDialogThresholdStep)->Unit(benchmark::kMillisecond);

void BM_BitmapTracerAlone(benchmark::State &state)
{
    TraceScene scene;
    BitmapTracer tracer;
    tracer.setImage(tracePicture());
    tracer.threshold = 128;
    for (auto _ : state) {
        tracer.threshold = tracer.threshold == 128 ? 129 : 128;
        benchmark::DoNotOptimize(tracer.trace());
    }
    state.counters["paths"] = double(tracer.results.size());
}
BENCHMARK(BM_BitmapTracerAlone)->Unit(benchmark::kMillisecond);

// A star of 5000 nodes, 10 mm across, 30 mm right of the centre.
PathShape *starPath(CutSetting *layer)
{
    auto *p = new PathShape;
    constexpr int kNodes = 5000;
    for (int i = 0; i < kNodes; ++i) {
        const float a = float(i) * 6.2831853f / float(kNodes);
        const float r = i % 2 ? 4.0f : 5.0f;
        p->verts.append(Vert(30.0f + r * std::cos(a), r * std::sin(a)));
    }
    for (int i = 0; i < kNodes; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % kNodes));
    p->layer = layer;
    p->invalidate();
    return p;
}

void BM_RadialArrayCopiesStep(benchmark::State &state)
{
    BedScene scene;
    Shape *source = starPath(&scene.layer);
    scene.document.addShape(source, false);
    scene.selection.shapes = {source};
    {
        RadialArrayDialog dialog;
        dialog.show();
        dialog.sbCopies->setValue(720);
        int copies = 720;
        for (auto _ : state) {
            copies = copies == 720 ? 719 : 720;
            dialog.sbCopies->setValue(copies); // one rebuild
        }
        state.counters["copies"] = double(dialog.results().size());
        dialog.clearPreview();
    }
    scene.selection.clear();
    scene.document.removeShape(source, false);
    delete source;
}
BENCHMARK(BM_RadialArrayCopiesStep)->Unit(benchmark::kMillisecond);

void BM_RadialArrayBuildCopiesAlone(benchmark::State &state)
{
    BedScene scene;
    Shape *source = starPath(&scene.layer);
    scene.document.addShape(source, false);
    RadialArraySettings settings;
    settings.shapes = {source};
    int copies = 720;
    for (auto _ : state) {
        copies = copies == 720 ? 719 : 720;
        settings.count = copies;
        settings.buildCopies();
        state.PauseTiming();
        settings.clearResults();
        state.ResumeTiming();
    }
    scene.document.removeShape(source, false);
    delete source;
}
BENCHMARK(BM_RadialArrayBuildCopiesAlone)->Unit(benchmark::kMillisecond);

} // namespace
