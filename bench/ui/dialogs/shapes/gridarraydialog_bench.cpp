// One live rebuild of the grid array dialog (clear, rebuild, add to the
// document, bounds, label) for 20 x 20 and 200 x 200 copies of a text of 20
// letters and of a path of 1000 nodes, beside the generator alone on the
// same record.

#include "bench/support/bedscene.h"
#include "bench/support/benchfont.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "ui/dialogs/shapes/gridarraydialog.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times a live rebuild of the grid array dialog against ArrayBuilder::rebuild on a record filled
// in directly. Both benchmarks take a source from makeSource, put it in the scene's document and
// change the column spacing once per iteration. The benchmark owns the source as a raw pointer, so
// the dialog or record using it sits in an inner block that ends before the source is removed and
// deleted.
Shape *makeSource(bool text, CutSetting *layer)
{
    if (text) {
        const QString family = benchFontFamily();
        auto *t = new TextShape;
        t->font.family = family;
        t->font.font = QFont(family);
        t->height = 5.0f;
        t->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        t->layer = layer;
        return t;
    }
    auto *p = new PathShape;
    for (int i = 0; i < 1000; ++i) {
        const float a = float(i) * 6.2831853f / 1000.0f;
        // Alternating radii give a star around (5, 5): node 0 lies at (10, 5), node 1 only 4 from
        // the centre.
        const float r = i % 2 ? 4.0f : 5.0f;
        p->verts.append(Vert(5.0f + r * std::cos(a), 5.0f + r * std::sin(a)));
    }
    // The modulo joins node 999 back to node 0, closing the outline.
    for (int i = 0; i < 1000; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 1000));
    p->layer = layer;
    p->invalidate();
    return p;
}

// args: count per side, 1 text / 0 path
void BM_GridArrayDialogUpdate(benchmark::State &state)
{
    BedScene scene;
    Shape *source = makeSource(state.range(1) != 0, &scene.layer);
    scene.document.addShape(source, false);
    scene.selection.shapes = {source};
    {
        GridArrayDialog dialog(nullptr, true, nullptr);
        dialog.show();
        const int n = int(state.range(0));
        dialog.sbCols->setValue(n);
        dialog.sbRows->setValue(n);
        double spacing = 5.0;
        for (auto _ : state) {
            // Switching between 5.0 and 5.5 makes each call a real change, since a spin box emits
            // no valueChanged for the value it already holds. Both numbers are exact in binary, so
            // == works here.
            spacing = spacing == 5.0 ? 5.5 : 5.0;
            dialog.sbColSpacing->setValue(spacing); // one rebuild
        }
        state.counters["copies"] = double(dialog.settings.copies.size());
    }
    scene.document.removeShape(source, false);
    delete source;
}
BENCHMARK(BM_GridArrayDialogUpdate)->Args({20, 1})->Args({20, 0})->Args({200, 1})->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

void BM_GridArrayBuilderAlone(benchmark::State &state)
{
    BedScene scene;
    Shape *source = makeSource(state.range(1) != 0, &scene.layer);
    scene.document.addShape(source, false);
    {
        GridArraySettings settings;
        // 200 per side makes a grid of 40 000 cells.
        settings.numCols = settings.numRows = int(state.range(0));
        settings.generatorSources = {source};
        for (auto _ : state) {
            settings.colSpace = settings.colSpace == 5.0f ? 5.5f : 5.0f;
            ArrayBuilder::rebuild(settings, false);
        }
        state.counters["copies"] = double(settings.copies.size());
        ArrayBuilder::clearCopies(settings);
    }
    scene.document.removeShape(source, false);
    delete source;
}
BENCHMARK(BM_GridArrayBuilderAlone)->Args({20, 1})->Args({20, 0})->Args({200, 1})->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
