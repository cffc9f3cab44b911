// The cut builder's frame (flattening, pass split, order graph, both
// containment trees) over an A4 design of 10 000 closed paths on three Cut
// layers, against the least it must do: the same shapes flattened to world
// paths and one containment tree over them.

#include "app/core/appstate.h"
#include "job/builder/cutbuilder.h"
#include "bench/support/gantrydevice.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 100;
constexpr float kPitchX = 210.0f / kColumns;
constexpr float kPitchY = 297.0f / kRows;
constexpr float kSize = 1.6f;
// Control distance of a quarter circle of radius 1 drawn as one cubic.
constexpr float kKappa = 0.5523f;

// A closed loop through four points, each side a line or a cubic whose
// control points leave and reach the points along the given tangents.
std::unique_ptr<PathShape> loop(const Point2 (&pts)[4], const Point2 (&tangents)[4], bool cubic)
{
    QList<Vert> verts;
    QList<Prim> prims;
    for (int i = 0; i < 4; ++i) {
        Vert v(pts[i].x, pts[i].y);
        v.c0x = pts[i].x + tangents[i].x;
        v.c0y = pts[i].y + tangents[i].y;
        v.c1x = pts[i].x - tangents[i].x;
        v.c1y = pts[i].y - tangents[i].y;
        verts.append(v);
        prims.append(Prim(cubic ? Prim::Cubic : Prim::Line, i, (i + 1) % 4));
    }
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

std::unique_ptr<PathShape> squareAt(float cx, float cy)
{
    const float h = kSize / 2.0f;
    const Point2 pts[4] = {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
    const Point2 none[4] = {};
    return loop(pts, none, false);
}

std::unique_ptr<PathShape> circleAt(float cx, float cy)
{
    const float r = kSize / 2.0f;
    const float k = r * kKappa;
    const Point2 pts[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    const Point2 tangents[4] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
    return loop(pts, tangents, true);
}

std::unique_ptr<CutSetting> paletteLayer(int index)
{
    auto layer = std::make_unique<CutSetting>();
    auto *entry = new LayerPaletteEntry;
    entry->index = index;
    entry->owned = true;
    layer->setPaletteEntry(entry);
    return layer;
}

struct Design
{
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;

    Design()
    {
        for (int i = 0; i < 3; ++i) {
            auto layer = paletteLayer(i);
            layer->priority = i;
            // The baseline's tree then nests within a layer as the
            // builder's does for its copies.
            layer->needsInnerOuter = true;
            layers.push_back(std::move(layer));
        }
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const float cx = (float(x) + 0.5f) * kPitchX;
                const float cy = (float(y) + 0.5f) * kPitchY;
                owned.push_back((x + y) % 2 ? circleAt(cx, cy) : squareAt(cx, cy));
                owned.back()->layer = layers[size_t((x + y) % 3)].get();
                shapes.append(owned.back().get());
            }
    }
};

const Design &design()
{
    static const Design d;
    return d;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// What a build reads besides its shapes: the open document's optimise
// settings and a device; the log is kept quiet while it runs.
struct BuildScene
{
    QtMessageHandler previous = qInstallMessageHandler(quiet);
    ProjectDocument document;
    GantryDevice device;

    BuildScene()
    {
        document.optimizeSettings = AppPrefs().optimize;
        appState().document = &document;
    }
    ~BuildScene()
    {
        appState().document = nullptr;
        qInstallMessageHandler(previous);
    }
};

void BM_CutBuilder_Frame(benchmark::State &state)
{
    const Design &d = design();
    BuildScene scene;
    for (auto _ : state) {
        CutPlan plan;
        plan.setOption(CutPlanOption::OptimizeOrder | CutPlanOption::InnerToOuter
                           | CutPlanOption::OrderByLayer | CutPlanOption::ReduceTravel
                           | CutPlanOption::AllowReverse,
                       true);
        CutBuilder::build(plan, d.shapes, Point2(0, 0), &scene.device, Matrix2::identity);
        benchmark::DoNotOptimize(plan.items.size());
    }
    state.SetItemsProcessed(state.iterations() * d.shapes.size());
}
BENCHMARK(BM_CutBuilder_Frame)->Unit(benchmark::kMillisecond);

void BM_CutBuilder_Baseline(benchmark::State &state)
{
    const Design &d = design();
    const float tolerance = AppPrefs().outputTolerance;
    for (auto _ : state) {
        QList<Shape *> flat;
        flat.reserve(d.shapes.size());
        for (Shape *s : d.shapes)
            flat.append(Shape::toWorldPath(s, tolerance));
        PathTree tree;
        tree.logTiming = false;
        tree.build(flat, true, true, false, nullptr, 0, 0);
        benchmark::DoNotOptimize(tree.nodes.size());
        tree.clear();
        qDeleteAll(flat);
    }
    state.SetItemsProcessed(state.iterations() * d.shapes.size());
}
BENCHMARK(BM_CutBuilder_Baseline)->Unit(benchmark::kMillisecond);

// A Fill layer of small squares, all merged into one outline and scanned:
// the build should grow with the shapes, ten times the squares taking at
// most fifteen times as long.
void BM_CutBuilder_FillLayer(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int columns = int(std::ceil(std::sqrt(double(count))));
    auto layer = paletteLayer(0);
    layer->subLayer(0).type = CutType_Fill;
    layer->subLayer(0).interval = 0.5f;
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
    for (int i = 0; i < count; ++i) {
        owned.push_back(squareAt(float(i % columns) * 2.0f + 1.0f, float(i / columns) * 2.0f + 1.0f));
        owned.back()->layer = layer.get();
        shapes.append(owned.back().get());
    }
    BuildScene scene;
    for (auto _ : state) {
        CutPlan plan;
        CutBuilder::build(plan, shapes, Point2(0, 0), &scene.device, Matrix2::identity);
        benchmark::DoNotOptimize(plan.items.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CutBuilder_FillLayer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
