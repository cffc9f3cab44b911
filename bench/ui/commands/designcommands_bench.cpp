// Selecting among 10 000 shapes and grouping 10 000 nested outlines, each
// against the one step it cannot do without: pushing the same selection
// precomputed, and building the containment tree alone.

#include "bench/support/bedscene.h"
#include "bench/support/benchfont.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/commands/autogroup.h"
#include "tests/ui/commands/stubcommandhost.h"
#include "ui/commands/selectioncommands.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kShapes = 10000;

class BenchCommandHost : public StubCommandHost
{
public:
    explicit BenchCommandHost(Selection &s) : shapes(s) {}
    Selection &selection() override { return shapes; }
    Selection &shapes;
};

PathShape *squarePath(float x, float y, float size, CutSetting *layer)
{
    auto *p = new PathShape;
    for (const Point2 &c : {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)})
        p->verts.append(Vert(c.x, c.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    p->layer = layer;
    p->invalidate();
    return p;
}

// 10 000 paths and texts on a grid: every 20th a text, every 10th group of
// three shapes grouped, every 7th shape locked.
void fillMixedDesign(BedScene &scene)
{
    const QString family = benchFontFamily();
    GroupShape *group = nullptr;
    for (int i = 0; i < kShapes; ++i) {
        const float x = float(i % 100) * 4.0f;
        const float y = float(i / 100) * 3.0f;
        Shape *s = nullptr;
        if (i % 20 == 0) {
            auto *t = new TextShape;
            t->font.family = family;
            t->font.font = QFont(family);
            t->height = 2.0f;
            t->setText(QStringLiteral("A"));
            t->layer = &scene.layer;
            t->setTransform(Matrix2::fromTranslation({x, y}));
            s = t;
        } else {
            s = squarePath(x, y, 1.0f + float(i % 5) * 0.2f, &scene.layer);
        }
        if (i % 7 == 0)
            s->setLocked(true);
        if (i % 30 < 3) {
            if (i % 30 == 0) {
                group = new GroupShape;
                scene.document.addShape(group, false);
            }
            group->addChild(s, true);
        } else {
            scene.document.addShape(s, false);
        }
        s->bounds(); // outlines made before timing
    }
}

void resetSelection(BedScene &scene)
{
    appState().undoManager->clear();
    scene.selection.clear();
}

// One command over the mixed design, the selection emptied between rounds.
void runOnMixedDesign(benchmark::State &state, void (*command)(CommandHost &))
{
    BedScene scene;
    fillMixedDesign(scene);
    BenchCommandHost host(scene.selection);
    for (auto _ : state) {
        command(host);
        state.PauseTiming();
        resetSelection(scene);
        state.ResumeTiming();
    }
}

void BM_SelectAllOf10000(benchmark::State &state)
{
    runOnMixedDesign(state, selectAllShapes);
}
BENCHMARK(BM_SelectAllOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// With nothing selected, every top-level shape becomes selected.
void BM_InvertSelectionOf10000(benchmark::State &state)
{
    runOnMixedDesign(state, invertSelection);
}
BENCHMARK(BM_InvertSelectionOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectSmallerThanOf10000(benchmark::State &state)
{
    BedScene scene;
    fillMixedDesign(scene);
    BenchCommandHost host(scene.selection);
    // A shape as large as any: every unlocked shape is taken, also in groups.
    PathShape *reference = squarePath(0, 0, 2.0f, &scene.layer);
    scene.document.addShape(reference, false);
    for (auto _ : state) {
        state.PauseTiming();
        resetSelection(scene);
        scene.selection.setShapes({reference});
        state.ResumeTiming();
        selectSmallerShapes(host);
        state.PauseTiming();
        // Put the lifted members back into their groups for the next round.
        appState().undoManager->undo();
        state.ResumeTiming();
    }
    resetSelection(scene);
}
BENCHMARK(BM_SelectSmallerThanOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The baseline of the three: one selection change of the same top-level
// shapes, precomputed.
void BM_PushPrecomputedSelectionOf10000(benchmark::State &state)
{
    BedScene scene;
    fillMixedDesign(scene);
    const QList<Shape *> all = topLevelShapes();
    for (auto _ : state) {
        appState().undoManager->push(new UndoChangeSelection(all));
        state.PauseTiming();
        resetSelection(scene);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushPrecomputedSelectionOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

// 10 000 closed paths as 3 334 frames, each holding a square that holds a
// smaller one.
void fillNestedDesign(BedScene &scene)
{
    for (int i = 0; i * 3 < kShapes; ++i) {
        const float x = float(i % 60) * 6.0f;
        const float y = float(i / 60) * 5.0f;
        scene.document.addShape(squarePath(x, y, 4.0f, &scene.layer), false);
        scene.document.addShape(squarePath(x + 1.0f, y + 1.0f, 2.0f, &scene.layer), false);
        scene.document.addShape(squarePath(x + 1.5f, y + 1.5f, 1.0f, &scene.layer), false);
    }
}

void BM_AutoGroupOf10000Nested(benchmark::State &state)
{
    BedScene scene;
    fillNestedDesign(scene);
    BenchCommandHost host(scene.selection);
    for (auto _ : state) {
        autoGroupShapes(host);
        state.PauseTiming();
        appState().undoManager->undo();
        resetSelection(scene);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoGroupOf10000Nested)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathTreeOf10000Nested(benchmark::State &state)
{
    BedScene scene;
    fillNestedDesign(scene);
    const QList<Shape *> shapes = topLevelShapes();
    for (auto _ : state) {
        PathTree tree;
        tree.build(shapes, false, false, true, nullptr, 0, 1000);
        benchmark::DoNotOptimize(tree.nodes.size());
    }
}
BENCHMARK(BM_PathTreeOf10000Nested)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
