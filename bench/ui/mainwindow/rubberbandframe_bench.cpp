// The rubber-band frame over a 50 x 50 virtual array of 20 mm circles:
// every copy is sampled at 0.5 mm before the head moves. Timed from the
// button's click to the frame reaching the protocol, and the window's hull
// collection with the hull alone; the baseline is ConvexHull::compute over
// the same number of points handed over directly.

#include "bench/support/benchapp.h"

#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "fakes/recordingprotocol.h"
#include "geometry/hull/convexhull.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "support/circlepath.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSide = 50;          // copies per row and column
constexpr float kRadius = 10.0f;   // 20 mm circles
constexpr float kSpacing = 5.0f;   // mm between copies

class FramingProtocol : public RecordingProtocol
{
public:
    bool frame(const QList<Point2> &points, const FrameOptions &, float, float, bool, bool) override
    {
        ++frames;
        corners = points.size();
        return true;
    }
    int frames = 0;
    qsizetype corners = 0;
};

// The window with the array in its document and the protocol active.
struct ArrayScene
{
    ArrayScene()
    {
        MainWindow::setCommandPort(0);
        window = std::make_unique<MainWindow>();
        appState().workspace.setBedSize(Point2(2000, 2000));
        PathShape *circle = makeCircle(kRadius, kRadius, kRadius);
        // Without a layer the design has no output bounds and is not framed.
        circle->layer = &layer;
        appState().document->addShape(circle, false);
        auto *array = new ArrayShape;
        array->settings.numCols = kSide;
        array->settings.numRows = kSide;
        array->settings.colSpace = kSpacing;
        array->settings.rowSpace = kSpacing;
        array->addSourceShapes({circle});
        array->claimSources();
        appState().document->addShape(array, false);
        appState().protocol = &protocol;
        window->ui->pbOFrame->setEnabled(true);
    }
    ~ArrayScene()
    {
        appState().protocol = nullptr;
        window.reset();
        MainWindow::setCommandPort(kInstancePort);
    }
    QTemporaryDir dir;
    ScopedSettingsFolder scope{dir.path()};
    CutSetting layer;
    FramingProtocol protocol;
    std::unique_ptr<MainWindow> window;
};

void BM_RubberBandFrameClick(benchmark::State &state)
{
    benchApplication();
    ArrayScene scene;
    for (auto _ : state)
        scene.window->ui->pbOFrame->click();
    state.counters["frames"] = double(scene.protocol.frames) / double(state.iterations());
    state.counters["corners"] = double(scene.protocol.corners);
}
BENCHMARK(BM_RubberBandFrameClick)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RubberBandHullCollection(benchmark::State &state)
{
    benchApplication();
    ArrayScene scene;
    qsizetype points = 0;
    for (auto _ : state) {
        ConvexHull hull;
        QList<Shape *> temporaries;
        scene.window->collectRubberBandHull(hull, false, temporaries);
        hull.compute();
        points = hull.points.size();
        state.PauseTiming();
        qDeleteAll(temporaries);
        state.ResumeTiming();
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_RubberBandHullCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same number of points, already sampled.
void BM_ConvexHullOfTheSamePoints(benchmark::State &state)
{
    benchApplication();
    QList<Vert> verts;
    {
        ArrayScene scene;
        ConvexHull hull;
        QList<Shape *> temporaries;
        scene.window->collectRubberBandHull(hull, false, temporaries);
        qDeleteAll(temporaries);
        for (const Point2 &p : std::as_const(hull.points))
            verts.append(Vert(p.x, p.y));
    }
    for (auto _ : state) {
        ConvexHull hull;
        hull.addPoints(verts);
        hull.compute();
        benchmark::DoNotOptimize(hull.hull.data());
    }
    state.counters["points"] = double(verts.size());
}
BENCHMARK(BM_ConvexHullOfTheSamePoints)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
