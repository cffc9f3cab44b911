// Joining loose segments and finding copies, at two sizes ten times apart:
// the ratio of the two times is the figure to watch.

#include "geometry/join/duplicatefinder.h"
#include "geometry/join/shapejoiner.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

PathShape *segment(float x0, float y0, float x1, float y1)
{
    auto *p = new PathShape;
    p->verts.append(Vert(x0, y0));
    p->verts.append(Vert(x1, y1));
    p->prims.append(Prim(Prim::Line, 0, 1));
    return p;
}

PathShape *square(float x, float y, float size)
{
    auto *p = new PathShape;
    for (const Point2 &q : {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)})
        p->verts.append(Vert(q.x, q.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    return p;
}

// The sides of squares on a 10 mm pitch as separate lines, in random order,
// as a DXF import of a parts sheet delivers them.
QList<Shape *> looseSquareSides(int segments)
{
    const int squares = segments / 4;
    const int perRow = int(std::ceil(std::sqrt(double(squares))));
    QList<Shape *> out;
    out.reserve(segments);
    for (int k = 0; k < squares; ++k) {
        const float x = float(k % perRow) * 10.0f;
        const float y = float(k / perRow) * 10.0f;
        out.append(segment(x, y, x + 5, y));
        out.append(segment(x + 5, y, x + 5, y + 5));
        out.append(segment(x + 5, y + 5, x, y + 5));
        out.append(segment(x, y + 5, x, y));
    }
    std::mt19937 random(7);
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

// As the Auto-Join command runs it: the sides in the open document, the
// join one undo step that keeps the merged sides for undo. Only the join is
// timed; the document and the undo history are put away between rounds.
void BM_JoinLooseSegments(benchmark::State &state)
{
    const int count = int(state.range(0));
    AppPrefs prefs;
    Selection selection;
    UndoManager ownHistory;
    UndoManager *const history = appState().undoManager;
    if (!history)
        appState().undoManager = &ownHistory;
    appState().prefs = &prefs;
    setUndoSelection(&selection);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<ProjectDocument>();
        appState().document = document.get();
        const QList<Shape *> shapes = looseSquareSides(count);
        for (Shape *s : shapes)
            document->addShape(s, false);
        ShapeJoiner joiner;
        joiner.showProgress = false;
        joiner.setShapes(shapes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(joiner.joinShapes());
        state.PauseTiming();
        if (document->shapeCount() != count / 4)
            state.SkipWithError("squares not joined");
        appState().undoManager->clear();
        selection.clear();
        appState().document = nullptr;
        document.reset();
        state.ResumeTiming();
    }
    setUndoSelection(nullptr);
    appState().prefs = nullptr;
    appState().undoManager = history;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JoinLooseSegments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Half the shapes are copies of the other half, all spread over a bed that
// grows with their number (second argument 1) or over the bed of 5 000
// shapes whatever their number (0), where they crowd ten times as dense.
void BM_FindDuplicates(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int originals = count / 2;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> size(2.0f, 8.0f);
    const float side = 10.0f * std::sqrt(float(state.range(1) ? originals : 2500));
    std::uniform_real_distribution<float> place(0.0f, side);
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
    for (int k = 0; k < originals; ++k) {
        const float x = place(random), y = place(random), s = size(random);
        owned.emplace_back(square(x, y, s));
        owned.emplace_back(square(x, y, s));
    }
    for (const auto &p : owned)
        shapes.append(p.get());
    std::shuffle(shapes.begin(), shapes.end(), random);

    for (auto _ : state) {
        DuplicateFinder finder;
        finder.inputShapes = shapes;
        finder.find(0.025f);
        if (finder.duplicates.size() != originals)
            state.SkipWithError("copies not found");
        benchmark::DoNotOptimize(finder.duplicates.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindDuplicates)
    ->Args({5000, 1})
    ->Args({50000, 1})
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
