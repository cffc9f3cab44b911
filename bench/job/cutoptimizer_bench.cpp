// The cut order optimiser over an A4 design of 10 000 closed paths (a
// jittered grid of rectangles, circles and stars, none nested) on three Cut
// layers: the whole build, and the fine orderings of the builder's sections
// against a plain greedy nearest-neighbour order over the same items, with
// the default options and with every option on. The same grid ten times
// larger (100 000 paths at the same pitch on a bed grown to fit) shows how
// the orderings grow.

#include "app/core/appstate.h"
#include "geometry/order/cutordergraph.h"
#include "job/builder/cutbuilder.h"
#include "bench/support/gantrydevice.h"
#include "job/order/cutoptimizer.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// One path per cell: a bed of 210 by 297 cut into 100 by 100 gives a pitch of 2.1 by 2.97.
constexpr int kColumns = 100;
constexpr int kRows = 100;
constexpr float kPitchX = 210.0f / kColumns;
constexpr float kPitchY = 297.0f / kRows;
// 100 015 paths.
constexpr int kLargeColumns = 317;
constexpr int kLargeRows = 315;
constexpr float kSize = 1.4f;
constexpr float kJitter = 0.3f;
constexpr float kKappa = 0.5523f;
constexpr float kPi = 3.14159265f;

// A fixed sequence, so every run orders the same design.
float jitter(uint32_t &state)
{
    // The multiply and add wrap modulo 2^32, which unsigned arithmetic defines, so the sequence is
    // the same on any platform.
    state = state * 1664525u + 1013904223u;
    // Bits 8 to 23 give 0 to 65535, mapped linearly to -0.3 to +0.3: 0 becomes -0.3 and 65535
    // becomes +0.3.
    return (float((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * kJitter;
}

std::unique_ptr<PathShape> polygon(const QList<Point2> &pts)
{
    auto p = std::make_unique<PathShape>();
    QList<Vert> verts;
    QList<Prim> prims;
    for (qsizetype i = 0; i < pts.size(); ++i) {
        verts.append(Vert(pts[i].x, pts[i].y));
        prims.append(Prim(Prim::Line, int(i), int((i + 1) % pts.size())));
    }
    p->verts = VertList(verts);
    p->prims = PrimList(prims);
    return p;
}

// 1.4 wide and about 0.93 high, starting at the corner with the lowest x and y.
std::unique_ptr<PathShape> rectangleAt(float cx, float cy)
{
    const float w = kSize / 2.0f, h = kSize / 3.0f;
    return polygon({{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}});
}

// Ten corners 36 degrees apart, alternating between radius 0.7 and 0.28, which makes five points.
// The first tip lies at angle 0, so the path starts at (cx + 0.7, cy).
std::unique_ptr<PathShape> starAt(float cx, float cy)
{
    QList<Point2> pts;
    for (int i = 0; i < 10; ++i) {
        const float r = (i % 2 ? 0.4f : 1.0f) * kSize / 2.0f;
        const float a = float(i) * kPi / 5.0f;
        pts.append({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(pts);
}

// Four cubics through the points at 0, 90, 180 and 270 degrees. A vertex's c0 lies ahead along the
// tangent and its c1 the same distance behind: around the origin the first vertex is (0.7, 0),
// with c0 at about (0.7, 0.387) and c1 at (0.7, -0.387).
std::unique_ptr<PathShape> circleAt(float cx, float cy)
{
    const float r = kSize / 2.0f;
    const float k = r * kKappa;
    const Point2 pts[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    const Point2 tangents[4] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
    QList<Vert> verts;
    for (int i = 0; i < 4; ++i) {
        Vert v(pts[i].x, pts[i].y);
        v.c0x = pts[i].x + tangents[i].x;
        v.c0y = pts[i].y + tangents[i].y;
        v.c1x = pts[i].x - tangents[i].x;
        v.c1y = pts[i].y - tangents[i].y;
        verts.append(v);
    }
    auto p = std::make_unique<PathShape>();
    p->verts = VertList(verts);
    p->prims = PrimList(QList<Prim>{Prim(Prim::Cubic, 0, 1), Prim(Prim::Cubic, 1, 2),
                                    Prim(Prim::Cubic, 2, 3), Prim(Prim::Cubic, 3, 0)});
    return p;
}

// Owns the layers and the paths; shapes only borrows the paths in grid order. The paths hold raw
// pointers to the layers, so layers is declared first and is destroyed last.
struct Design
{
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;

    Design(int layerCount, int columns, int rows)
    {
        for (int i = 0; i < layerCount; ++i) {
            auto layer = std::make_unique<CutSetting>();
            layer->priority = i;
            auto *entry = new LayerPaletteEntry;
            entry->index = i;
            entry->owned = true;
            layer->setPaletteEntry(entry);
            layers.push_back(std::move(layer));
        }
        // The seed starts afresh in each design, so two designs with the same grid have the same
        // geometry and differ only in how the paths are shared among layers.
        uint32_t seed = 12345;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const float cx = (float(x) + 0.5f) * kPitchX + jitter(seed);
                const float cy = (float(y) + 0.5f) * kPitchY + jitter(seed);
                // The kind shifts by two from row to row and the layer by one, so with three
                // layers each layer gets all three kinds. Layer 0, for example, has a rectangle at
                // x 0, y 0 and a circle at x 2, y 1.
                const int kind = (x + 2 * y) % 3;
                owned.push_back(kind == 0 ? rectangleAt(cx, cy) : kind == 1 ? circleAt(cx, cy) : starAt(cx, cy));
                owned.back()->layer = layers[size_t((x + y) % layerCount)].get();
                shapes.append(owned.back().get());
            }
    }
};

// The designs are built on first use and kept until the program ends, so their cost stays out of
// the timed loops. The large design has three layers whatever layerCount says.
const Design &design(int layerCount, bool large = false)
{
    static const Design three(3, kColumns, kRows);
    static const Design one(1, kColumns, kRows);
    if (large) {
        static const Design big(3, kLargeColumns, kLargeRows);
        return big;
    }
    return layerCount == 1 ? one : three;
}

// The large bed keeps the small one's pitch: 317 * 2.1 by 315 * 2.97, about 665.7 by 935.6.
Point2 bedOf(bool large)
{
    return large ? Point2(kLargeColumns * kPitchX, kLargeRows * kPitchY) : Point2(210.0f, 297.0f);
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The machine is shared while benchmarks run: the two orderings are
// compared by the CPU time of this thread, not by the wall clock.
double threadSeconds()
{
    // This clock advances only while the calling thread runs, so time spent preempted is left out,
    // and so is any work done on other threads.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The document, the device and a quiet log for one benchmark.
struct Scene
{
    // Puts the default optimise settings into the document, turns the listed flags on if asked,
    // and makes the document the application's current one. That is global state, so only one
    // Scene should be alive at a time.
    explicit Scene(bool allFlags, bool large = false)
    {
        previous = qInstallMessageHandler(quiet);
        document.optimizeSettings = AppPrefs().optimize;
        if (allFlags) {
            OptimizeSettings &o = document.optimizeSettings;
            o.innerToOuter = o.byDirection = o.reduceTravel = o.hideBacklash = true;
            o.reduceDirChanges = o.optimalEntryPoint = o.chooseCorners = o.allowReverse = true;
        }
        appState().document = &document;
        appState().workspace.bedSize = bedOf(large);
    }
    // The body runs before the members are destroyed, so the application lets go of the document
    // while it still exists. The bed size is not put back; the next Scene sets its own.
    ~Scene()
    {
        appState().document = nullptr;
        qInstallMessageHandler(previous);
    }
    static uint32_t planOptions()
    {
        return CutPlanOption::OptimizeOrder | CutPlanOption::InnerToOuter | CutPlanOption::OrderByLayer
               | CutPlanOption::ReduceTravel | CutPlanOption::AllowReverse;
    }
    ProjectDocument document;
    GantryDevice device;
    QtMessageHandler previous = nullptr;
};

void BM_Build_A4_10000Paths_3Layers(benchmark::State &state)
{
    // Fetched before the loop, so making the paths is not timed.
    const Design &d = design(3);
    Scene scene(false);
    for (auto _ : state) {
        // A fresh plan per iteration, so no build starts from the items of the one before. Its
        // construction and destruction are part of the measured time.
        CutPlan plan;
        plan.setOption(Scene::planOptions(), true);
        CutBuilder::build(plan, d.shapes, Point2(0, 0), &scene.device, Matrix2::identity);
        benchmark::DoNotOptimize(plan.items.size());
    }
    state.SetItemsProcessed(state.iterations() * d.shapes.size());
}
BENCHMARK(BM_Build_A4_10000Paths_3Layers)->Unit(benchmark::kMillisecond);

// The builder's sections as stage 9.12 hands them to the fine ordering:
// flattened items, coarse order, one graph and one tree per section.
struct Sections
{
    CutPlan plan;
    QList<QList<Shape *>> runs;

    Sections(const Design &d, const OptimizeSettings &settings)
    {
        plan.setOption(Scene::planOptions(), true);
        for (Shape *s : d.shapes)
            CutBuilder::addShape(plan, s, Matrix2::identity);
        // Set on the plan's layers and not on the design's, which are shared by the other
        // benchmarks.
        for (CutSetting *copy : std::as_const(plan.layers))
            copy->needsInnerOuter = true;
        CutOptimizer coarse;
        CutBuilder::configureCoarseOrdering(coarse, plan, settings, false, Point2(0, 0));
        coarse.run();
        // Cuts the coarse order into runs of neighbours with equal sort keys: keys 5, 5, 7 give a
        // run of two and a run of one. Item i matches itself, so j moves on by at least one and
        // the loop ends.
        for (qsizetype i = 0; i < coarse.items.size();) {
            qsizetype j = i;
            QList<Shape *> run;
            while (j < coarse.items.size() && coarse.items.at(j)->sortKey == coarse.items.at(i)->sortKey)
                run.append(coarse.items.at(j++));
            runs.append(run);
            i = j;
        }
    }
};

// Fresh copies of one section's items with the section's graph and tree.
struct SectionState
{
    QList<Shape *> items;
    CutOrderGraph graph;
    PathTree tree;

    explicit SectionState(const QList<Shape *> &source)
    {
        // The ordering works on clones, so the sections can be used again by the next iteration
        // and by the greedy baseline. Each clone is given its source's creationIndex.
        for (Shape *s : source) {
            Shape *c = s->clone();
            c->creationIndex = s->creationIndex;
            items.append(c);
        }
        // Each item hangs on its layer's pass node and on no other item, so the edges alone put no
        // order between the items of a section.
        for (Shape *s : std::as_const(items)) {
            graph.addNode(s, CutOrderGraph::ItemNode);
            graph.addEdge(s->layer, CutOrderGraph::LayerPassNode, s, CutOrderGraph::ItemNode);
        }
        tree.logTiming = false;
        tree.build(items, true, true, false, nullptr, 0, 0);
        // Comes after the loop above, when all nodes and edges are in the graph.
        graph.computeReady();
    }
    ~SectionState() { qDeleteAll(items); }
};

// Adds up the jumps between paths, both as plain length and with y counting one and a half times.
// A jump of (3, 4) adds 5 to plain and about 6.71 to weighted, the measure the greedy order also
// chooses by.
struct Travel
{
    double weighted = 0.0;
    double plain = 0.0;
    void jump(const Point2 &from, const Point2 &to)
    {
        weighted += Point2((to.x - from.x) * 1.0f, (to.y - from.y) * 1.5f).length();
        plain += (to - from).length();
    }
};

// The start of the first primitive, or a default point if the path is empty. The cast is
// unchecked, so only PathShapes may be passed in.
Point2 entryOf(const Shape *s)
{
    const auto *p = static_cast<const PathShape *>(s);
    return p->prims.isEmpty() ? Point2() : p->vertexPoint(p->prims.first().start);
}

// The end of the last primitive. On a closed loop this is the same point as the entry.
Point2 exitOf(const Shape *s)
{
    const auto *p = static_cast<const PathShape *>(s);
    return p->prims.isEmpty() ? Point2() : p->vertexPoint(p->prims.last().end);
}

// The optimiser's fine orderings, timed over run() alone; travel of the
// order it found.
double fineOrderings(const Sections &sections, const OptimizeSettings &settings, Travel *travel)
{
    // Kept until the function returns, because the travel is summed over the clones after the last
    // section has run.
    std::vector<std::unique_ptr<SectionState>> states;
    for (const QList<Shape *> &run : sections.runs)
        states.push_back(std::make_unique<SectionState>(run));
    // Carried from section to section, so each one starts where the last ended. They begin at the
    // origin in every call, which makes the iterations alike.
    Point2 position(0, 0), direction(0, 0);
    QList<QList<Shape *>> orders;
    double seconds = 0.0;
    for (auto &st : states) {
        CutPlan &plan = const_cast<CutPlan &>(sections.plan);
        plan.position = position;
        plan.lastDirection = direction;
        CutOptimizer fine;
        // configureFineOrdering reads the plan's items and graph.
        QList<Shape *> keep = plan.items;
        plan.items = st->items;
        CutBuilder::configureFineOrdering(fine, plan, settings, false);
        plan.items = keep;
        // Only borrowed: the graph and tree belong to the section's state, which outlives this
        // optimiser. They are set after the configuring call, so run() finds this section's own.
        fine.orderGraph = &st->graph;
        fine.pathTree = &st->tree;
        // VT_PLAIN=1 times the full scan instead (tens of seconds): its
        // travel shows the search's orders are the scan's at this size.
        fine.forcePlainScan = qEnvironmentVariableIsSet("VT_PLAIN");
        // Cloning, building the graph and tree and configuring all lie outside the two clock
        // readings.
        const double t0 = threadSeconds();
        fine.run();
        seconds += threadSeconds() - t0;
        position = fine.position;
        direction = fine.travelDir;
        orders.append(fine.items);
    }
    // Jumps across section borders count too, starting from the origin. The lengths are added to
    // what travel already holds, so the caller passes a fresh one.
    if (travel) {
        Point2 at(0, 0);
        for (const QList<Shape *> &order : std::as_const(orders))
            for (Shape *s : order) {
                travel->jump(at, entryOf(s));
                at = exitOf(s);
            }
    }
    return seconds;
}

// Nearest next entry by a full scan, ties to the earliest, section by
// section from where the previous one ended.
double greedy(const Sections &sections, Travel *travel)
{
    // The time taken here covers gathering the entries and exits as well as the scans.
    const double t0 = threadSeconds();
    Point2 at(0, 0);
    Travel t;
    for (const QList<Shape *> &run : sections.runs) {
        // Two parallel lists: index i is the same path in both, so whatever is erased from one
        // must be erased from the other.
        std::vector<Point2> entries, exits;
        for (Shape *s : run) {
            entries.push_back(entryOf(s));
            exits.push_back(exitOf(s));
        }
        while (!entries.empty()) {
            size_t best = 0;
            float bestScore = 1e23f;
            // Scans all that is left for each pick, so n items cost n(n + 1) / 2 distances, about
            // 50 million for 10 000. From the origin an entry at (2.5, 0) scores 2.5 and beats one
            // at (0, 2), which scores 3.
            for (size_t i = 0; i < entries.size(); ++i) {
                const float d = Point2((entries[i].x - at.x) * 1.0f, (entries[i].y - at.y) * 1.5f).length();
                // The strict comparison keeps the earliest of equal scores; erasing below
                // preserves the order, so this holds for later picks too.
                if (d < bestScore) {
                    bestScore = d;
                    best = i;
                }
            }
            if (travel)
                t.jump(at, entries[best]);
            at = exits[best];
            entries.erase(entries.begin() + std::ptrdiff_t(best));
            exits.erase(exits.begin() + std::ptrdiff_t(best));
        }
    }
    const double seconds = threadSeconds() - t0;
    // Replaces what the caller passed, unlike fineOrderings, which adds to it.
    if (travel)
        *travel = t;
    return seconds;
}

// Cuts the design into sections once, then orders them in each iteration with the optimiser and
// with the greedy scan. The scene comes first because its settings feed both the coarse and the
// fine ordering.
void runOrderings(benchmark::State &state, int layers, bool allFlags, bool large = false)
{
    Scene scene(allFlags, large);
    const Sections sections(design(layers, large), scene.document.optimizeSettings);
    Travel optimised, baseline;
    double optimiserSeconds = 0.0, greedySeconds = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        Travel t;
        const double s = fineOrderings(sections, scene.document.optimizeSettings, &t);
        // Only the optimiser's own seconds are reported as the iteration's time; the greedy run
        // shows up in the counters alone.
        state.SetIterationTime(s);
        optimiserSeconds += s;
        optimised = t;
        greedySeconds += greedy(sections, &baseline);
        ++n;
    }
    state.counters["greedy_ms"] = greedySeconds / double(n) * 1e3;
    // Above 1 the optimiser is faster: 0.9 s of greedy against 0.03 s gives 30. The travel ratios
    // read the other way, below 1 meaning the optimiser's route is shorter, and come from the last
    // iteration.
    state.counters["speedup"] = greedySeconds / optimiserSeconds;
    state.counters["travel_ratio"] = optimised.weighted / baseline.weighted;
    state.counters["travel_ratio_unweighted"] = optimised.plain / baseline.plain;
    state.counters["sections"] = double(sections.runs.size());
}

void BM_FineOrderings_3Layers(benchmark::State &state)
{
    runOrderings(state, 3, false);
}
// UseManualTime is needed for the time set in runOrderings to count; without it the greedy scan
// and the set-up inside the loop would be reported too.
BENCHMARK(BM_FineOrderings_3Layers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FineOrderings_1Layer(benchmark::State &state)
{
    // The same geometry as with three layers, but all on one layer.
    runOrderings(state, 1, false);
}
BENCHMARK(BM_FineOrderings_1Layer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FineOrderings_EveryFlag(benchmark::State &state)
{
    runOrderings(state, 3, true);
}
BENCHMARK(BM_FineOrderings_EveryFlag)->UseManualTime()->Unit(benchmark::kMillisecond);

// The greedy baseline takes seconds here: one iteration each.
void BM_FineOrderings_3Layers_100k(benchmark::State &state)
{
    runOrderings(state, 3, false, true);
}
BENCHMARK(BM_FineOrderings_3Layers_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FineOrderings_EveryFlag_100k(benchmark::State &state)
{
    runOrderings(state, 3, true, true);
}
BENCHMARK(BM_FineOrderings_EveryFlag_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
