// The shape maker's creation (pieces, crossings, regions) on 50 overlapping
// circles and on a line of text outlines, against polyclipping's union of
// the same outlines flattened: the cost of one planar arrangement.

#include "app/core/bezier.h"
#include "bench/support/benchapp.h"
#include "bench/support/benchfont.h"
#include "support/circlepath.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "ui/tools/shapemaker/shapemakerregions.h"

#include <QFont>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Clipper works on integers, so coordinates are multiplied by this and rounded: 12.5 becomes
// 1250000.
constexpr double kClipScale = 1e5;
constexpr float kFlatten = 0.01f;

struct Figure
{
    // Owns the shapes; the list below holds raw pointers to the same objects in the same order.
    // Moving a Figure leaves the shapes where they are on the heap, so the pointers stay valid.
    std::vector<std::unique_ptr<Shape>> owned;
    QList<Shape *> shapes;
};

// 50 circles of radius 20 on a spiral, each crossing several others.
Figure circles()
{
    Figure f;
    // Nine steps turn 6.3 radians, just over a full turn, and add 36 to the distance from the
    // centre. Circles i and i + 9 therefore lie about 36 apart, under the 40 at which they would
    // stop crossing, so even the outer turns overlap.
    for (int i = 0; i < 50; ++i) {
        const float a = float(i) * 0.7f;
        const float d = 4.0f * float(i);
        Shape *s = makeCircle(200.0f + d * std::cos(a), 200.0f + d * std::sin(a), 20.0f);
        f.owned.emplace_back(s);
        f.shapes.append(s);
    }
    return f;
}

// One line of text, 10 high, as the text tool makes it.
Figure textLine()
{
    Figure f;
    const QString family = benchFontFamily();
    auto *t = new TextShape;
    t->font.family = family;
    t->font.font = QFont(family);
    t->height = 10.0f;
    t->setText(QStringLiteral("Overlapping outlines make new shapes"));
    f.owned.emplace_back(t);
    f.shapes.append(t);
    return f;
}

ClipperLib::Paths flattened(const Figure &f)
{
    ClipperLib::Paths out;
    ShapeMakerRegions r;
    QList<Shape *> sources = f.shapes;
    r.collectPieces(sources);
    for (PathShape *p : std::as_const(r.pieces)) {
        ClipperLib::Path poly;
        auto add = [&](const Point2 &q) {
            poly.emplace_back(ClipperLib::cInt(std::llround(q.x * kClipScale)),
                              ClipperLib::cInt(std::llround(q.y * kClipScale)));
        };
        // Each prim adds its end point only, since its start is the end of the one before. This
        // relies on the prims being chained in order: 0-1, 1-2, 2-3, 3-0 gives vertices 1, 2, 3,
        // 0, and Clipper closes the path itself.
        for (int k = 0; k < p->prims.size(); ++k) {
            const Prim &pr = p->prims.at(k);
            const Vert &s = p->verts.at(pr.start);
            const Vert &e = p->verts.at(pr.end);
            if (pr.isCubic()) {
                QList<Point2> pts;
                flattenBezier(Point2(s.x, s.y), Point2(s.c0x, s.c0y), Point2(e.c1x, e.c1y), Point2(e.x, e.y),
                              kFlatten, pts);
                // Index 0 is the curve's start, which the previous prim has already added.
                for (qsizetype i = 1; i < pts.size(); ++i)
                    add(pts.at(i));
            } else {
                add(Point2(e.x, e.y));
            }
        }
        out.push_back(poly);
    }
    return out;
}

void runRegions(benchmark::State &state, const Figure &f)
{
    qsizetype regions = 0;
    qsizetype crossings = 0;
    for (auto _ : state) {
        // A new object per iteration, so no pieces or crossings carry over; its construction and
        // destruction are timed too.
        ShapeMakerRegions r;
        QList<Shape *> sources = f.shapes;
        r.collectPieces(sources);
        r.findCrossings();
        r.findRegions();
        regions = r.regions.size();
        crossings = r.crossings.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["crossings"] = double(crossings);
    state.counters["regions"] = double(regions);
}

void runUnion(benchmark::State &state, const Figure &f)
{
    // Flattened once before the loop, so the timing covers Clipper's work alone.
    const ClipperLib::Paths paths = flattened(f);
    size_t out = 0;
    for (auto _ : state) {
        // AddPaths accumulates, so a reused Clipper would union a growing input.
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths result;
        // With the non-zero rule, an overlap of two outlines running the same way has winding 2
        // and stays filled; even-odd would cut it out.
        c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Counts contours, with each hole as a path of its own.
        out = result.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["outlines"] = double(out);
}

void BM_ShapeMakerCircles(benchmark::State &state)
{
    benchApplication();
    static const Figure f = circles();
    runRegions(state, f);
}

void BM_ClipperUnionCircles(benchmark::State &state)
{
    benchApplication();
    static const Figure f = circles();
    runUnion(state, f);
}

void BM_ShapeMakerText(benchmark::State &state)
{
    benchApplication();
    // Built on the first call, after the application that fonts need, and kept for the repeated
    // calls the library makes to settle its iteration count.
    static const Figure f = textLine();
    runRegions(state, f);
}

void BM_ClipperUnionText(benchmark::State &state)
{
    benchApplication();
    static const Figure f = textLine();
    runUnion(state, f);
}

} // namespace

BENCHMARK(BM_ShapeMakerCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperUnionCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeMakerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperUnionText)->Unit(benchmark::kMillisecond);
