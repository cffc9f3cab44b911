// The shape preview canvas finishing one pass over 1 000 000 segments (1000
// polylines of 1000 lines each, paints of its own slice until every step is
// drawn), against drawing the same polylines into a QImage of the same size
// with one QPainter pass through the same view.

#include "bench/support/benchapp.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "ui/widgets/previewwidget.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPaths = 1000;
constexpr int kSegments = 1000;

struct Drawing
{
    // Row p runs from x = 0 to 100 in steps of 0.1 at about y = p × 0.1, and the sine moves each
    // vertex by at most 0.05, half the row spacing.
    Drawing()
    {
        for (int p = 0; p < kPaths; ++p) {
            auto *path = new PathShape;
            path->layer = &layer;
            for (int i = 0; i <= kSegments; ++i)
                path->verts.append(Vert(float(i) * 0.1f, float(p) * 0.1f + 0.05f * std::sin(float(i))));
            for (int i = 0; i < kSegments; ++i)
                path->prims.append(Prim(Prim::Line, i, i + 1));
            shapes.append(path);
        }
    }
    // Runs before the members are destroyed, so the layer outlives the paths that point to it.
    ~Drawing() { qDeleteAll(shapes); }
    CutSetting layer;
    QList<Shape *> shapes;
};

Drawing &drawing()
{
    // Built on the first call and shared by both benchmarks, outside their timed loops.
    static Drawing d;
    return d;
}

void BM_PreviewWidgetPass(benchmark::State &state)
{
    benchApplication();
    Drawing &d = drawing();
    PreviewWidget widget;
    widget.resize(800, 600);
    widget.setShapes(&d.shapes, true);
    for (auto _ : state) {
        widget.restartDrawing();
        int paints = 0;
        // The paint limit ends the pass if the step count stops advancing.
        while (widget.drawnSteps() < widget.stepTotal() && paints < 100000) {
            // Paints the widget at once into a pixmap, though it is never shown.
            widget.grab();
            ++paints;
        }
        benchmark::DoNotOptimize(paints);
    }
    state.counters["segments"] = double(kPaths) * kSegments;
}
BENCHMARK(BM_PreviewWidgetPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewWidgetBaselinePainter(benchmark::State &state)
{
    benchApplication();
    Drawing &d = drawing();
    PreviewWidget widget;
    widget.resize(800, 600);
    widget.setShapes(&d.shapes, true);
    // Delivers the pending resize and paints once before the transform is read.
    widget.grab();
    const QTransform view = widget.viewTransform();
    QList<QPolygonF> lines;
    for (Shape *shape : d.shapes) {
        // Holds because Drawing appends nothing but PathShape objects.
        auto *path = static_cast<PathShape *>(shape);
        QPolygonF polyline;
        // Mapped ahead of the timed loop, so the baseline pays for the image, its fill and the
        // strokes only.
        for (const Vert &v : path->verts)
            polyline << view.map(QPointF(v.x, v.y));
        lines << polyline;
    }
    for (auto _ : state) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black));
        for (const QPolygonF &polyline : lines)
            painter.drawPolyline(polyline);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PreviewWidgetBaselinePainter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
