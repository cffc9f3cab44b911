// The selection facts recomputed before every refresh of the main window's
// actions, over 10 000 selected shapes of every common kind, against one
// plain pass that only reads each shape's type and locked flag.
#include "app/core/appstate.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selectionstate.h"
#include "model/shapes/textshape.h"

#include "bench/support/benchapp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kShapes = 10000;

PathShape *square(float x)
{
    auto *p = new PathShape;
    for (const Point2 &q : {Point2(x, 0), Point2(x + 5, 0), Point2(x + 5, 5), Point2(x, 5)})
        p->verts.append(Vert(q.x, q.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    return p;
}

// A group holding a group holding a group of two squares.
GroupShape *nestedGroup(float x)
{
    auto *inner = new GroupShape;
    inner->addChild(square(x), false);
    inner->addChild(square(x + 6), false);
    auto *middle = new GroupShape;
    middle->addChild(inner, false);
    auto *outer = new GroupShape;
    outer->addChild(middle, false);
    return outer;
}

struct Selection10k
{
    explicit Selection10k(bool groupLast)
    {
        for (int i = 0; i < kShapes; ++i) {
            const float x = float(i) * 7.0f;
            Shape *s = nullptr;
            switch (i % 5) {
            case 0: s = square(x); break;
            case 1: {
                auto *r = new RectShape;
                r->halfWidth = r->halfHeight = 3;
                s = r;
                break;
            }
            case 2: {
                auto *t = new TextShape;
                t->useBackupPath = 1;
                t->backupPath.reset(square(x));
                s = t;
                break;
            }
            case 3: s = new BitmapShape; break;
            default: s = nestedGroup(x); break;
            }
            if (i % 7 == 0)
                s->setLocked(true);
            if (i % 3 == 0)
                s->owningArray = &array;
            owned.emplace_back(s);
            list.append(s);
        }
        // The last shape decides the last-shape fields: a path or a group.
        Shape *last = groupLast ? static_cast<Shape *>(nestedGroup(0)) : square(0);
        owned.emplace_back(last);
        list.append(last);
        // Closedness is cached by the shapes themselves, as in the program.
        for (Shape *s : list)
            s->isClosed();
    }

    ArrayShape array;
    std::vector<std::unique_ptr<Shape>> owned;
    QList<Shape *> list;
};

void BM_SelectionState(benchmark::State &state)
{
    benchApplication();
    Selection10k selection(state.range(0) != 0);
    for (auto _ : state) {
        computeSelectionState(selection.list);
        benchmark::DoNotOptimize(appState().selectionState);
    }
    state.SetItemsProcessed(state.iterations() * selection.list.size());
}
BENCHMARK(BM_SelectionState)->Arg(0)->Arg(1)->ArgName("groupLast");

// The baseline: the least walk any answer about the selection needs.
void BM_SelectionTypeAndLockPass(benchmark::State &state)
{
    benchApplication();
    Selection10k selection(state.range(0) != 0);
    for (auto _ : state) {
        int locked = 0;
        int paths = 0;
        for (Shape *s : selection.list) {
            locked += s->isLocked() ? 1 : 0;
            paths += s->type() == ShapeType::Path ? 1 : 0;
        }
        benchmark::DoNotOptimize(locked);
        benchmark::DoNotOptimize(paths);
    }
    state.SetItemsProcessed(state.iterations() * selection.list.size());
}
BENCHMARK(BM_SelectionTypeAndLockPass)->Arg(0)->Arg(1)->ArgName("groupLast");

} // namespace
