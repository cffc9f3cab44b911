// One preview render of the convert-to-bitmap dialog for a 100 x 100 mm
// selection of 2000 shapes at 254 DPI and at its maximum of 2000, beside
// renderShapesToBitmap alone with the same renderer; the peak memory of a
// render is a counter.

#include "bench/support/bedscene.h"
#include "bench/support/peakmemory.h"
#include "job/preview/shapebitmaprenderer.h"
#include "model/shapes/pathshape.h"
#include "ui/dialogs/shapes/convertbitmapdialog.h"

#include <QSlider>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 2000 small squares spread over exactly 100 x 100 mm, in a 50 x 40 grid.
struct TwoThousandSquares
{
    explicit TwoThousandSquares(CutSetting *layer)
    {
        for (int i = 0; i < 2000; ++i) {
            const float x = float(i % 50) * (98.5f / 49.0f);
            const float y = float(i / 50) * (98.0f / 39.0f);
            auto *p = new PathShape;
            for (const Point2 &c : {Point2(x, y), Point2(x + 1.5f, y), Point2(x + 1.5f, y + 2.0f),
                                    Point2(x, y + 2.0f)})
                p->verts.append(Vert(c.x, c.y));
            for (int k = 0; k < 4; ++k)
                p->prims.append(Prim(Prim::Line, k, (k + 1) % 4));
            p->layer = layer;
            p->invalidate();
            owned.emplace_back(p);
            list.append(p);
        }
    }
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> list;
};

void BM_ConvertToBitmapPreview(benchmark::State &state)
{
    BedScene scene;
    TwoThousandSquares shapes(&scene.layer);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    renderer.drawMode = 1;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, shapes.list);
    const int dpi = int(state.range(0));
    resetPeakMemory();
    for (auto _ : state) {
        // Away and back: the timed change renders once at the asked value.
        state.PauseTiming();
        dialog.sliderDPI->setValue(10);
        state.ResumeTiming();
        dialog.sliderDPI->setValue(dpi);
    }
    state.counters["peak_MB"] = double(peakResidentBytes()) / 1048576.0;
    state.counters["dpi"] = renderer.dpi;
}
BENCHMARK(BM_ConvertToBitmapPreview)->Arg(254)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RenderShapesToBitmapAlone(benchmark::State &state)
{
    BedScene scene;
    TwoThousandSquares shapes(&scene.layer);
    ShapeBitmapRenderer renderer;
    renderer.dpi = int(state.range(0));
    renderer.drawMode = 1;
    resetPeakMemory();
    for (auto _ : state) {
        QImage image = renderShapesToBitmap(renderer, shapes.list);
        benchmark::DoNotOptimize(image);
    }
    state.counters["peak_MB"] = double(peakResidentBytes()) / 1048576.0;
}
BENCHMARK(BM_RenderShapesToBitmapAlone)->Arg(254)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
