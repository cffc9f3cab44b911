// The canvas's three hot paths against the least work that does the same
// job: a redraw of 50 000 shapes (standing still, or while one moves)
// against drawing their pre-flattened outlines, a rubber band over 10 000
// shapes against a loop over their bounds, and one snap per pointer move
// against one hit test per shape.

#include "app/core/appstate.h"
#include "app/program/startup.h"
#include "bench/support/curvedsquare.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/hittest.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/viewscale.h"
#include "ui/tools/selectiontool.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr QSize kWidget(1200, 800);
constexpr Point2 kArea(1200, 800); // mm

bool widgetsReady(benchmark::State &state)
{
    static const bool services = (installLayerServices(), true);
    (void)services;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vt_bench";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv); // never destroyed, as the font benchmarks' one
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    state.SkipWithError("a GUI application without widgets already exists");
    return false;
}

// A design on 10 layers (five line, five fill): paths of lines and curves,
// rectangles, ellipses and a few pictures, scattered over the bed.
class Scene
{
public:
    explicit Scene(int count) : document(new ProjectDocument)
    {
        activate();
        AppState &state = appState();
        for (int i = 0; i < 10; ++i) {
            auto layer = std::make_unique<CutSetting>();
            layer->paletteEntry->color = QColor::fromHsv(i * 36, 255, 200);
            layer->subLayers.clear();
            CutSubLayer sub;
            sub.type = i < 5 ? CutType_Line : CutType_Fill;
            layer->subLayers.append(sub);
            layers.push_back(std::move(layer));
        }
        QRandomGenerator random(48);
        QImage picture(64, 64, QImage::Format_Grayscale8);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb((x * 4) & 255, (y * 4) & 255, 0));
        for (int i = 0; i < count; ++i) {
            const float x = float(random.bounded(1150.0)) + 20;
            const float y = float(random.bounded(750.0)) + 20;
            const float size = 2.0f + float(random.bounded(18.0));
            Shape *shape = nullptr;
            if (i % 5000 == 4999) {
                auto *bitmap = new BitmapShape;
                bitmap->setImage(picture, false, true, false);
                shape = bitmap;
            } else if (i % 4 == 1) {
                auto *rect = new RectShape;
                rect->halfWidth = size / 2;
                rect->halfHeight = size / 3;
                shape = rect;
            } else if (i % 4 == 2) {
                auto *ellipse = new EllipseShape;
                ellipse->radiusX = size / 2;
                ellipse->radiusY = size / 3;
                shape = ellipse;
            } else {
                shape = newCurvedSquare(size);
            }
            if (shape->type() == ShapeType::Bitmap)
                shape->layer = images.get();
            else
                shape->layer = layers[size_t(i % 10)].get();
            shape->transform = Matrix2::fromTranslation(Point2(x, y));
            shape->invalidate();
            state.document->addShape(shape, false);
            shapes.append(shape);
        }
        canvas = std::make_unique<EditWindow>();
        canvas->resize(kWidget);
        canvas->show();
        canvas->zoomToPage(Point2(0, 0), kArea);
    }
    // Both scenes live for the run; the one a benchmark uses is made the
    // program's current design.
    void activate()
    {
        AppState &state = appState();
        state.prefs = &prefs;
        state.document = document;
        state.workspace.activeSize = kArea;
        setUndoSelection(&selection);
    }

    void select(int count)
    {
        selection.setShapes(shapes.mid(0, count));
    }

    // The view: fitted to the page, or zoomed in twenty times on its middle.
    void view(bool zoomed)
    {
        canvas->zoomToPage(Point2(0, 0), kArea);
        if (zoomed)
            canvas->zoomBy(20.0f);
        canvas->updateTransform();
    }

    // Every outline flattened once in widget pixels through the current view.
    QList<QPolygonF> flattenedOutlines() const
    {
        QList<QPolygonF> out;
        for (Shape *s : shapes) {
            PathShape *path = s->toPath();
            if (!path)
                continue;
            std::unique_ptr<PathShape> world(Shape::makeWorldPath(s, 0.05f, Matrix2::identity));
            QPolygonF polygon;
            for (const Prim &p : world->prims) {
                if (polygon.isEmpty())
                    polygon << canvas->viewTransform.map(QPointF(world->verts[p.start].x, world->verts[p.start].y));
                polygon << canvas->viewTransform.map(QPointF(world->verts[p.end].x, world->verts[p.end].y));
            }
            out.append(polygon);
        }
        return out;
    }

    AppPrefs prefs;
    ProjectDocument *document;
    Selection selection;
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::unique_ptr<CutSetting> images = [] {
        auto layer = std::make_unique<CutSetting>();
        layer->subLayers.clear();
        CutSubLayer sub;
        sub.type = CutType_Image;
        layer->subLayers.append(sub);
        return layer;
    }();
    QList<Shape *> shapes;
    std::unique_ptr<EditWindow> canvas;
};

Scene &scene50k()
{
    static Scene *scene = new Scene(50000); // kept for the whole run
    scene->activate();
    return *scene;
}

// range(0): 0 wireframe, 1 filled; range(1): zoomed; range(2): selected shapes.
void BM_CanvasRedraw(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene50k();
    scene.prefs.filledView = state.range(0) == 1;
    scene.view(state.range(1) == 1);
    scene.select(int(state.range(2)));
    // The repaint of a design that stands still: the paints right after the
    // settings above changed are not what is timed.
    for (int i = 0; i < 2; ++i)
        benchmark::DoNotOptimize(scene.canvas->grab().cacheKey());
    for (auto _ : state) {
        const QPixmap shot = scene.canvas->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["shapes"] = EditWindow::paintStats.shapes;
    scene.select(0);
    scene.prefs.filledView = false;
}
BENCHMARK(BM_CanvasRedraw)
    ->ArgNames({"filled", "zoomed", "selected"})
    ->Args({0, 0, 0})->Args({0, 0, 1000})->Args({0, 1, 0})->Args({0, 1, 1000})
    ->Args({1, 0, 0})->Args({1, 0, 1000})->Args({1, 1, 0})->Args({1, 1, 1000})
    ->Unit(benchmark::kMillisecond);

// The repaint while the user moves a shape: each paint follows a move of one
// shape through the history, so no picture of an earlier paint holds.
// range(0): 0 wireframe, 1 filled.
void BM_CanvasRedrawMoving(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene50k();
    scene.prefs.filledView = state.range(0) == 1;
    scene.view(false);
    scene.select(0);
    UndoManager *history = appState().undoManager;
    if (!history) {
        state.SkipWithError("no undo history");
        return;
    }
    Shape *moved = scene.shapes[200];
    float step = 1.0f;
    for (auto _ : state) {
        history->push(new UndoMoveShapes(moved, Point2(step, 0)));
        step = -step;
        const QPixmap shot = scene.canvas->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    history->clear();
    scene.prefs.filledView = false;
}
BENCHMARK(BM_CanvasRedrawMoving)->ArgName("filled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same outlines, flattened beforehand, as bare polylines.
void BM_CanvasRedrawBaseline(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene50k();
    scene.view(state.range(0) == 1);
    const QList<QPolygonF> outlines = scene.flattenedOutlines();
    QImage image(kWidget, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(QColor(248, 248, 248));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        for (const QPolygonF &p : outlines)
            painter.drawPolyline(p);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CanvasRedrawBaseline)->ArgName("zoomed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

Scene &scene10k()
{
    static Scene *scene = new Scene(10000);
    scene->activate();
    return *scene;
}

// range(0): 0 window (dragged right), 1 crossing (dragged left).
void BM_RubberBand(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene10k();
    scene.view(false);
    SelectionTool tool(scene.canvas.get());
    const bool crossing = state.range(0) == 1;
    const Point2 a(300, 200), b(900, 600);
    size_t picked = 0;
    for (auto _ : state) {
        const QList<Shape *> r = crossing ? tool.pickShapes(b, a, 1000) : tool.pickShapes(a, b, 1000);
        picked = size_t(r.size());
        benchmark::DoNotOptimize(r.constData());
    }
    state.counters["picked"] = double(picked);
}
BENCHMARK(BM_RubberBand)->ArgName("crossing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RubberBandBaseline(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene10k();
    QList<Rect2> bounds;
    for (Shape *s : scene.shapes)
        bounds.append(s->bounds());
    const Rect2 band(Point2(300, 200), Point2(900, 600));
    const bool crossing = state.range(0) == 1;
    for (auto _ : state) {
        int n = 0;
        for (const Rect2 &r : std::as_const(bounds))
            n += (crossing ? band.intersects(r) : band.contains(r)) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RubberBandBaseline)->ArgName("crossing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(0): 1 near geometry (on a shape's outline), 0 in an empty spot.
Point2 snapTarget(Scene &scene, bool near)
{
    if (!near)
        return Point2(-500, -500);
    const Rect2 b = scene.shapes[100]->bounds();
    return Point2(b.x, b.y + b.height / 2);
}

void BM_SnapPoint(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene50k();
    scene.view(false);
    const Point2 target = snapTarget(scene, state.range(0) == 1);
    for (auto _ : state) {
        Point2 p = target;
        SnapResult r;
        snapPoint(p, true, true, nullptr, -1, -1, &r, 0x8, false);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SnapPoint)->ArgName("near")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SnapPointBaseline(benchmark::State &state)
{
    if (!widgetsReady(state))
        return;
    Scene &scene = scene50k();
    scene.view(false);
    const Point2 target = snapTarget(scene, state.range(0) == 1);
    const float radius = scene.prefs.objSnap() * designUnitsPerPixel();
    QList<HitRecord> hits;
    for (auto _ : state) {
        for (Shape *s : std::as_const(scene.shapes)) {
            hits.clear();
            s->hitTest(target, radius, hits, 0x8);
        }
        benchmark::DoNotOptimize(hits.constData());
    }
}
BENCHMARK(BM_SnapPointBaseline)->ArgName("near")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
