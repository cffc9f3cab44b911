// One re-run of the Optimize Shapes dialog at a new slider value on 2000
// traced paths, beside ShapeOptimizer::run alone (its undo left out of the
// timing): the ratio is the dialog's undo of the previous run and recount.

#include "bench/support/bedscene.h"
#include "bench/ui/dialogs/properties/tracedpaths.h"
#include "geometry/cleanup/shapeoptimizer.h"
#include "model/undo/undomanager.h"
#include "ui/dialogs/properties/optimizeshapesdialog.h"

#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPaths = 2000;

struct OptimizeScene : BedScene
{
    OptimizeScene()
    {
        shapes = tracedPaths(kPaths, &layer);
        for (Shape *s : shapes)
            document.addShape(s, false);
        selection.shapes = shapes;
    }
    ~OptimizeScene()
    {
        // The history holds the sources while a run stands; undone, they
        // are back in the document.
        appState().undoManager->clear();
        selection.clear();
        for (Shape *s : shapes) {
            document.removeShape(s, false);
            delete s;
        }
    }
    QList<Shape *> shapes;
};

void BM_OptimizeDialogRerun(benchmark::State &state)
{
    OptimizeScene scene;
    {
        OptimizeShapesDialog dialog;
        int value = 10;
        for (auto _ : state) {
            value = value == 10 ? 11 : 10;
            dialog.hsLineFit->setValue(value);
        }
        state.counters["points"] = double(dialog.after.points);
    } // rejected: the last run is undone
}
BENCHMARK(BM_OptimizeDialogRerun)->Unit(benchmark::kMillisecond);

void BM_ShapeOptimizerRunAlone(benchmark::State &state)
{
    OptimizeScene scene;
    ShapeOptimizer optimizer;
    for (Shape *s : scene.shapes)
        optimizer.input.append(static_cast<PathShape *>(s));
    UndoManager &undo = *appState().undoManager;
    int value = 10;
    for (auto _ : state) {
        value = value == 10 ? 11 : 10;
        const bool changed = optimizer.run(0.0f, 0.0f, float(value) * 0.002f);
        state.PauseTiming();
        if (changed)
            undo.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShapeOptimizerRunAlone)->Unit(benchmark::kMillisecond);

} // namespace
