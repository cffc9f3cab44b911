// Dragging a warp corner and a deform point over 1 000 curved paths: the
// time per pointer move through the tool's refresh (undo of the last
// preview, the mapping, the new preview group) against the mapping alone.

#include "bench/support/bedscene.h"
#include "bench/support/curvedsquare.h"
#include "geometry/deform/deformmap.h"
#include "geometry/deform/warppathset.h"
#include "model/shapes/pathshape.h"
#include "ui/tools/transform/controlgridtool.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPaths = 1000;

// 1 000 paths of two lines and two curves over a 400 x 300 mm bed, all
// selected, on a canvas fitted to the bed.
struct Scene : BedScene
{
    Scene()
    {
        QRandomGenerator random(141);
        for (int i = 0; i < kPaths; ++i) {
            const float size = 2.0f + float(random.bounded(10.0));
            auto *path = newCurvedSquare(size);
            path->layer = &layer;
            path->transform = Matrix2::fromTranslation(
                Point2(20.0f + float(random.bounded(360.0)), 20.0f + float(random.bounded(260.0))));
            path->invalidate();
            document.addShape(path, false);
            shapes.append(path);
        }
        selection.setShapes(shapes);
        fitCanvas();
    }

    QList<Shape *> shapes;
};

// One corner (or point) dragged back and forth while the button is held.
template <class Tool>
void dragThroughTool(benchmark::State &state, int grabbedPick)
{
    Scene scene;
    {
        Tool tool(&scene.canvas);
        tool.grabbed = grabbedPick;
        tool.pressed = true;
        tool.dragStarted = true;
        const Point2 home = tool.points.at(tool.storageIndex(grabbedPick));
        int step = 0;
        for (auto _ : state) {
            tool.currentPoint = home + Point2(float(step % 7), float(step % 5));
            tool.refresh();
            ++step;
        }
        tool.pressed = false;
    }
}

void BM_WarpToolDrag(benchmark::State &state)
{
    dragThroughTool<WarpTool>(state, 0);
}
BENCHMARK(BM_WarpToolDrag)->Unit(benchmark::kMillisecond);

void BM_DeformToolDrag(benchmark::State &state)
{
    dragThroughTool<DeformTool>(state, 5);
}
BENCHMARK(BM_DeformToolDrag)->Unit(benchmark::kMillisecond);

// The baselines: one mapping of the same selection, copies freed.
void BM_WarpRebuildAlone(benchmark::State &state)
{
    Scene scene;
    const Rect2 area = boundsOfShapes(scene.shapes);
    WarpPathSet warp;
    warp.area = area;
    warp.corners = {Point2(area.x + 3, area.y + 2), Point2(area.x, area.top()), Point2(area.right(), area.y),
                    Point2(area.right(), area.top())};
    warp.sources = scene.shapes;
    for (auto _ : state) {
        warp.rebuild(false);
        qDeleteAll(warp.results);
        warp.results.clear();
    }
}
BENCHMARK(BM_WarpRebuildAlone)->Unit(benchmark::kMillisecond);

void BM_DeformBuildAlone(benchmark::State &state)
{
    Scene scene;
    const Rect2 area = boundsOfShapes(scene.shapes);
    DeformMap deform;
    deform.area = area;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            deform.points[size_t(4 * i + j)] =
                Point2(area.x + area.width * float(i) / 3.0f, area.y + area.height * float(j) / 3.0f);
    deform.points[5] += Point2(3, 2);
    deform.sources = scene.shapes;
    for (auto _ : state) {
        deform.build(false);
        qDeleteAll(deform.results);
        deform.results.clear();
    }
}
BENCHMARK(BM_DeformBuildAlone)->Unit(benchmark::kMillisecond);

} // namespace
