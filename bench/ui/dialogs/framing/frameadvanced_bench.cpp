// Opening the live-framing dialog on a design of 10 000 and 50 000 paths
// (setShapes: the seven outlines) and one scale key on it (a full
// recomputation), beside the world paths and the containment tree of the
// same shapes alone.

#include "app/core/appstate.h"
#include "bench/support/benchapp.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "ui/dialogs/framing/frameadvanced.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Squares and open zigzags on a grid, every tenth pair in a group.
struct Design
{
    explicit Design(int count)
    {
        const int side = 400;
        GroupShape *group = nullptr;
        for (int i = 0; i < count; ++i) {
            const float x = float(i % side) * 1.5f, y = float(i / side) * 1.5f;
            auto *p = new PathShape;
            if (i % 3) {
                p->verts.append(Vert(x, y));
                p->verts.append(Vert(x + 1, y));
                p->verts.append(Vert(x + 1, y + 1));
                p->verts.append(Vert(x, y + 1));
                for (int k = 0; k < 4; ++k)
                    p->prims.append(Prim(Prim::Line, k, (k + 1) % 4));
            } else {
                for (int k = 0; k < 4; ++k)
                    p->verts.append(Vert(x + 0.3f * float(k), y + float(k % 2)));
                for (int k = 0; k < 3; ++k)
                    p->prims.append(Prim(Prim::Line, k, k + 1));
            }
            p->invalidate();
            if (i % 20 == 0) {
                group = new GroupShape;
                roots.emplace_back(group);
            }
            if (i % 20 < 2) {
                group->addChild(p, true);
            } else {
                roots.emplace_back(p);
            }
            shapes << p;
        }
    }
    std::vector<std::unique_ptr<Shape>> roots;
    QList<Shape *> shapes;
};

void BM_FrameAdvancedOpen(benchmark::State &state)
{
    benchApplication();
    Design design(int(state.range(0)));
    for (auto _ : state) {
        FrameAdvanced dialog;
        dialog.setShapes(design.shapes, {});
        benchmark::DoNotOptimize(dialog.currentFramePath().size());
    }
}
BENCHMARK(BM_FrameAdvancedOpen)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_FrameAdvancedScaleKey(benchmark::State &state)
{
    benchApplication();
    // Room for the design to grow: a scale is never refused.
    appState().workspace.activeSize = Point2(100000.0f, 100000.0f);
    Design design(int(state.range(0)));
    FrameAdvanced dialog;
    dialog.setShapes(design.shapes, {});
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &key);
        benchmark::DoNotOptimize(dialog.liveScale());
    }
}
BENCHMARK(BM_FrameAdvancedScaleKey)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The baseline: world paths and the containment tree of the same shapes.
void BM_FrameAdvancedBaseline(benchmark::State &state)
{
    benchApplication();
    Design design(int(state.range(0)));
    for (auto _ : state) {
        QList<Shape *> paths;
        for (Shape *s : std::as_const(design.shapes))
            paths << Shape::toWorldPath(s, 0.25f);
        PathTree tree;
        tree.build(paths, false, false, true, nullptr, 0, 1000);
        benchmark::DoNotOptimize(tree.nodes.size());
        qDeleteAll(paths);
    }
}
BENCHMARK(BM_FrameAdvancedBaseline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace
