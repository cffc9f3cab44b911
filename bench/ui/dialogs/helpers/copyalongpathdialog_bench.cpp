// One Copy Along Path rebuild (clear, clone, place and add to the document)
// of 2000 copies of a 500-node path, beside cloning the shape 2000 times
// with the clone set alone.

#include "bench/support/bedscene.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapecloneset.h"
#include "ui/dialogs/helpers/copyalongpathdialog.h"

#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times the dialog's rebuild of its copies against bare cloning of the same star-shaped path. Both
// benchmarks put the source into a BedScene document, and the dialog also gets a guide path to
// follow. Shapes are added before use, then taken out of the document and deleted by the benchmark
// itself.
constexpr int kCopies = 2000;
constexpr int kNodes = 500;

PathShape *starPath(CutSetting *layer)
{
    auto *p = new PathShape;
    // Nodes alternate between radius 5 and 4 around (5, 5): node 0 lies at (10, 5). The modulo in
    // the lines below joins node 499 back to node 0, which closes the outline.
    for (int i = 0; i < kNodes; ++i) {
        const float a = float(i) * 6.2831853f / float(kNodes);
        const float r = i % 2 ? 4.0f : 5.0f;
        p->verts.append(Vert(5.0f + r * std::cos(a), 5.0f + r * std::sin(a)));
    }
    for (int i = 0; i < kNodes; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % kNodes));
    p->layer = layer;
    p->invalidate();
    return p;
}

PathShape *guidePath()
{
    auto *p = new PathShape;
    p->verts.append(Vert(0, 50));
    p->verts.append(Vert(200, 250));
    p->verts.append(Vert(400, 50));
    p->prims.append(Prim(Prim::Line, 0, 1));
    p->prims.append(Prim(Prim::Line, 1, 2));
    return p;
}

void BM_CopyAlongPathRebuild(benchmark::State &state)
{
    BedScene scene;
    PathShape *source = starPath(&scene.layer);
    PathShape *path = guidePath();
    scene.document.addShape(source, false);
    scene.document.addShape(path, false);
    {
        // The block destroys the dialog while source and path still exist, since it was given
        // pointers to both.
        CopyAlongPathDialog dialog(nullptr);
        dialog.setShapes(source, path);
        dialog.sbCopies->setValue(kCopies);
        for (auto _ : state)
            dialog.updatePreview();
        state.counters["copies"] = double(dialog.copies.size());
    }
    scene.document.removeShape(source, false);
    scene.document.removeShape(path, false);
    delete source;
    delete path;
}
BENCHMARK(BM_CopyAlongPathRebuild)->Unit(benchmark::kMillisecond);

void BM_CloneSetAlone(benchmark::State &state)
{
    BedScene scene;
    PathShape *source = starPath(&scene.layer);
    scene.document.addShape(source, false);
    for (auto _ : state) {
        QList<Shape *> made;
        // Counting from 1 makes 1999 clones. Each gets a set of its own, so relinkClones handles
        // one shape at a time.
        for (int k = 1; k < kCopies; ++k) {
            ShapeCloneSet set;
            set.document = &scene.document;
            set.cloneShape(source, 0);
            set.relinkClones();
            made.append(set.clones);
        }
        benchmark::DoNotOptimize(made.size());
        // The clones outlive their sets and belong to this list. Freeing them is part of the
        // measured time.
        qDeleteAll(made);
    }
    scene.document.removeShape(source, false);
    delete source;
}
BENCHMARK(BM_CloneSetAlone)->Unit(benchmark::kMillisecond);

} // namespace
