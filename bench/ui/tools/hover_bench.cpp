// A pointer move over the same target with each hover tool current (fillet,
// scissor, shape maker, tabs, node edit) on a design of 10 000 paths, against
// a bare repaint of that design: one move, and the paint it asks for, per
// iteration, the pointer going back and forth by a pixel over the target.

#include "app/core/appstate.h"
#include "bench/support/benchapp.h"
#include "bench/support/curvedsquare.h"
#include "fakes/recordingcanvashost.h"
#include "geometry/trim/trimtarget.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "support/circlepath.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/tools/outline/fillettool.h"
#include "ui/tools/outline/scissortool.h"
#include "ui/tools/shapemaker/shapemakertool.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPaths = 10000;
constexpr Point2 kBed(400, 300);

PathShape *polygon(const QList<Point2> &points, bool closed)
{
    auto *p = new PathShape;
    for (const Point2 &q : points)
        p->verts.append(Vert(q.x, q.y));
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        p->prims.append(Prim(Prim::Line, n - 1, 0));
    return p;
}

// 10 000 small curved squares over the bed on a line layer, a canvas fitted
// to the bed, and a host that keeps the canvas's tick from repainting.
struct HoverScene
{
    HoverScene()
    {
        AppState &state = appState();
        state.prefs = &prefs;
        state.document = &document;
        state.workspace.activeSize = kBed;
        layer.subLayers.clear();
        CutSubLayer sub;
        sub.type = CutType_Line;
        layer.subLayers.append(sub);
        QRandomGenerator random(75);
        for (int i = 0; i < kPaths; ++i) {
            PathShape *s = newCurvedSquare(2.0f + float(random.bounded(6.0)));
            s->transform = Matrix2::fromTranslation(
                Point2(5.0f + float(random.bounded(385.0)), 5.0f + float(random.bounded(285.0))));
            add(s);
        }
        canvas.resize(1200, 900);
        canvas.show();
        canvas.zoomToPage(Point2(0, 0), kBed);
        canvas.updateTransform();
        host.generating = true;
    }
    ~HoverScene()
    {
        canvas.setTool(0);
        appState().undoManager->clear();
        host.selectionList.clear();
        appState().document = nullptr;
        appState().prefs = nullptr;
    }
    HoverScene(const HoverScene &) = delete;
    HoverScene &operator=(const HoverScene &) = delete;

    PathShape *add(PathShape *p)
    {
        p->layer = &layer;
        p->invalidate();
        document.addShape(p, false);
        return p;
    }
    QPoint pixel(const Point2 &p) const
    {
        const QPointF q = canvas.viewTransform.map(QPointF(p.x, p.y));
        return QPoint(qRound(q.x()), qRound(q.y()));
    }
    void moveTo(const QPoint &at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&canvas, &e);
    }

    QApplication *app = benchApplication(); // before the canvas
    AppPrefs prefs;
    ProjectDocument document;
    CutSetting layer;
    EditWindow canvas;
    RecordingCanvasHost host{&canvas};
};

// Back and forth by one pixel at a, with the paint a move asks for.
void hoverLoop(benchmark::State &state, HoverScene &scene, const Point2 &a)
{
    const QPoint p = scene.pixel(a);
    const QPoint q = p + QPoint(1, 0);
    scene.moveTo(q);
    QCoreApplication::processEvents();
    bool there = false;
    for (auto _ : state) {
        scene.moveTo(there ? q : p);
        there = !there;
        QCoreApplication::processEvents();
    }
}

enum HoverTool { Fillet, Scissor, ShapeMaker, Tabs, Node };

// range(0): the tool.
void BM_ToolHover(benchmark::State &state)
{
    HoverScene scene;
    Point2 at;
    int id = ToolSelection;
    QList<Shape *> selected;
    switch (state.range(0)) {
    case Fillet: {
        // A corner between a line and a curve: the general check, which
        // offsets the curve piece by piece.
        PathShape *p = polygon({{100, 100}, {150, 100}, {150, 150}, {100, 150}}, true);
        p->prims[1].type = Prim::Cubic;
        p->verts[1].c0x = 175;
        p->verts[1].c0y = 110;
        p->verts[2].c1x = 175;
        p->verts[2].c1y = 140;
        selected = {scene.add(p)};
        at = Point2(150, 100);
        id = ToolFillet;
        break;
    }
    case Scissor: {
        // Across the bed through the squares; the pointer in the middle of
        // one of its stretches.
        PathShape *line = scene.add(polygon({{10, 152}, {390, 152}}, false));
        TrimTarget probe;
        probe.margin = TrimTarget::kMargin;
        probe.prepare(line, 0, 0.5f);
        at = (probe.cutPoint1 + probe.cutPoint2) * 0.5f;
        id = ToolScissor;
        break;
    }
    case ShapeMaker: {
        selected = {scene.add(makeCircle(180, 150, 40)), scene.add(makeCircle(230, 150, 40))};
        at = Point2(205, 150); // in the lens
        id = ToolShapeMaker;
        break;
    }
    case Tabs: {
        selected = {scene.add(polygon({{150, 100}, {200, 100}, {200, 150}, {150, 150}}, true))};
        at = Point2(175, 100);
        id = ToolAddTabs;
        break;
    }
    case Node: {
        selected = {scene.add(polygon({{150, 100}, {200, 100}, {200, 150}, {150, 150}}, true))};
        at = Point2(200, 100);
        id = ToolNodeEdit;
        break;
    }
    default: break;
    }
    scene.host.selectionList.setShapes(selected);
    scene.host.selectTool(id);
    hoverLoop(state, scene, at);
    // What the hover found: the corner's class, the stretch, the picked region.
    UITool *tool = scene.canvas.tool.get();
    if (auto *fillet = dynamic_cast<FilletTool *>(tool))
        state.counters["corner"] = fillet->classification;
    if (auto *scissor = dynamic_cast<ScissorTool *>(tool))
        state.counters["stretch"] = scissor->pieceFound ? 1 : 0;
    if (auto *maker = dynamic_cast<ShapeMakerTool *>(tool))
        state.counters["picked"] = double(maker->picked.size());
}
BENCHMARK(BM_ToolHover)
    ->ArgName("tool")
    ->Arg(Fillet)
    ->Arg(Scissor)
    ->Arg(ShapeMaker)
    ->Arg(Tabs)
    ->Arg(Node)
    ->Unit(benchmark::kMillisecond);

// The baseline: the same design repainted, no tool and nothing selected.
void BM_ToolHoverBareRepaint(benchmark::State &state)
{
    HoverScene scene;
    scene.canvas.setTool(0);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        scene.canvas.update();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ToolHoverBareRepaint)->Unit(benchmark::kMillisecond);

} // namespace
