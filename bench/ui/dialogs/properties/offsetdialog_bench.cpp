// The offset preview after one keystroke in the distance field, on 5000
// traced paths, beside ShapeOffsetter::compute alone on the same input: the
// ratio is the dialog's share (removing the old preview, adding the result,
// the repaint event).

#include "bench/support/bedscene.h"
#include "bench/ui/dialogs/properties/tracedpaths.h"
#include "geometry/offset/shapeoffsetter.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/widgets/qnumentry.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPaths = 5000;

struct OffsetScene : BedScene
{
    OffsetScene()
    {
        shapes = tracedPaths(kPaths, &layer);
        for (Shape *s : shapes)
            document.addShape(s, false);
        selection.shapes = shapes;
    }
    ~OffsetScene()
    {
        selection.clear();
        for (Shape *s : shapes) {
            document.removeShape(s, false);
            delete s;
        }
    }
    QList<Shape *> shapes;
};

void BM_OffsetDialogKeystroke(benchmark::State &state)
{
    OffsetScene scene;
    OffsetDialog dialog;
    dialog.Preview(); // the first preview prepares the input
    float distance = 2.0f;
    for (auto _ : state) {
        distance = distance == 2.0f ? 2.5f : 2.0f;
        // What a typed digit does: the text changes and the preview follows.
        dialog.sbDistance->setDisplayValue(distance);
    }
    state.counters["previews"] = double(dialog.previewCount);
}
BENCHMARK(BM_OffsetDialogKeystroke)->Unit(benchmark::kMillisecond);

void BM_ShapeOffsetterComputeAlone(benchmark::State &state)
{
    OffsetScene scene;
    ShapeOffsetter offsetter;
    offsetter.shapes = scene.shapes;
    offsetter.distance = 5.0f;
    offsetter.compute(true, 0);
    offsetter.result.reset();
    float distance = 2.0f;
    for (auto _ : state) {
        distance = distance == 2.0f ? 2.5f : 2.0f;
        offsetter.distance = distance;
        offsetter.compute(true, 0);
        benchmark::DoNotOptimize(offsetter.result.get());
        offsetter.result.reset();
    }
}
BENCHMARK(BM_ShapeOffsetterComputeAlone)->Unit(benchmark::kMillisecond);

} // namespace
