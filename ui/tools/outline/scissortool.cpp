// The scissor tool: the target under the pointer, its preview and the cut.

#include "ui/tools/outline/scissortool.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Turns pointer movement into a preview of what a click would remove, and removes it when the
// button is released. mouseMove picks the nearest segment and has the trimmer find the stretch
// around it, leaving the answer in target, pieceFound and the trimmer's cut fields. drawOverlay
// draws from that state and mouseRelease acts on it, then clears it. With pieceFound set the
// trimmer cuts its stretch; with only target set the shape itself goes. Since target is not owned,
// both ask whether the document still holds it before following it.
constexpr int kTrimCursor = 13;

Point2 vertPoint(const Vert &v)
{
    return Point2(v.x, v.y);
}

QString groupedMessage()
{
    return QCoreApplication::translate("ScissorTool", "Indicated shape is grouped - Ungroup first to trim");
}

// Segment k of the path between parameters t0 and t1 as a widget polyline.
void appendSegment(QPainterPath &out, const PathShape *path, const Matrix2 &world, const QTransform &view,
                   int k, float t0, float t1)
{
    const Prim &prim = path->prims[k];
    auto toWidget = [&](const Point2 &p) {
        const Point2 w = world.map(p);
        return view.map(QPointF(w.x, w.y));
    };
    // A line is cut by interpolating between its ends: from (0,0) to (8,0) with t0 = 0.25 and t1 =
    // 0.75 the drawn part runs from (2,0) to (6,0).
    if (prim.type == Prim::Line) {
        const Point2 a = vertPoint(path->verts[prim.start]);
        const Point2 b = vertPoint(path->verts[prim.end]);
        out.moveTo(toWidget(a + (b - a) * t0));
        out.lineTo(toWidget(a + (b - a) * t1));
        return;
    }
    Point2 curve[4];
    path->getBezierPoints(k, curve);
    // The control points go to widget coordinates before flattening, because kPreviewFlatness is
    // in pixels. Flattening first would make the curve coarser or finer with the zoom.
    for (Point2 &p : curve) {
        const QPointF w = toWidget(p);
        p = Point2(float(w.x()), float(w.y()));
    }
    Point2 piece[4];
    bezierSegment(curve, t0, t1, piece);
    QList<Point2> points;
    flattenBezier(piece[0], piece[1], piece[2], piece[3], ScissorTool::kPreviewFlatness, points);
    if (points.isEmpty())
        return;
    out.moveTo(points[0].x, points[0].y);
    for (qsizetype i = 1; i < points.size(); ++i)
        out.lineTo(points[i].x, points[i].y);
}

} // namespace

ScissorTool::ScissorTool(EditWindow *canvas) : UITool(canvas)
{
    trimmer.margin = TrimTarget::kMargin;
    trimmer.clear();
}

ScissorTool::~ScissorTool()
{
    // The grouped-shape message may still be showing from the last hover, and nothing else would
    // take it down once the tool is gone.
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
    setArrowCursor();
    trimmer.clear();
}

void ScissorTool::mousePress(Point2 &point)
{
    pressPoint = dragPoint = point;
    buttonHeld = true;
}

void ScissorTool::dropTarget()
{
    // Moves over empty canvas come through here again and again; without this test each of them
    // would ask for a repaint.
    if (!target && !pieceFound)
        return;
    trimmer.clear();
    trimmer.forgetCollection();
    target = nullptr;
    pieceFound = false;
    LaserEvent::send(RepaintCanvas);
}

void ScissorTool::mouseMove(Point2 &point)
{
    // While the button is down nothing is picked again, so the release acts on the target that was
    // highlighted at the press, however far the pointer was dragged.
    if (buttonHeld) {
        dragPoint = point;
        setArrowCursor();
        LaserEvent::send(RepaintCanvas);
        return;
    }
    SegmentHit hit;
    float distance = pickDistance();
    const bool found = nearestSegmentInDocument(point, hit, distance);
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    // Dividing by the design units per pixel turns the distance into pixels, so the tolerance
    // feels the same at any zoom: 0.5 units at 0.1 units per pixel counts as 5.
    if (!found || distance / designUnitsPerPixel() > canvasPrefs().clickSelTolerance()) {
        setArrowCursor();
        if (host)
            host->ClearHighlitMessage_Slot();
        dropTarget();
        return;
    }
    if (hit.shape->parent) {
        if (host)
            host->showHighlitMessage(groupedMessage(), true);
        setArrowCursor();
        dropTarget();
        return;
    }
    setCursorId(kTrimCursor);
    // What the overlay shows now, to repaint only when the move changes it.
    const Shape *shownTarget = target;
    const bool shownPiece = pieceFound;
    const int shown[2] = {trimmer.cutIndex1, trimmer.cutIndex2};
    const float shownT[2] = {trimmer.t1, trimmer.t2};
    const Point2 shownCuts[2] = {trimmer.cutPoint1, trimmer.cutPoint2};
    // The costly search for crossings is skipped only if the shape is the same, the drawing's
    // stamp is unchanged and the trimmer accepts the segment. Then repick just chooses another
    // stretch from what was collected; in other cases prepare starts over and the new stamp is
    // kept with its result.
    const DrawingStamp stamp = DrawingStamp::now();
    if (hit.shape == target && stamp == preparedStamp && trimmer.canRepick(hit.shape, hit.segment)) {
        pieceFound = trimmer.repick(hit.segment, hit.t);
    } else {
        target = hit.shape;
        trimmer.clear();
        pieceFound = trimmer.prepare(hit.shape, hit.segment, hit.t);
        preparedStamp = stamp;
        ++preparations;
    }
    // A stretch that is the whole outline deletes the shape instead.
    if (pieceFound && trimmer.path && trimmer.cutIndex1 == 0 && trimmer.t1 == 0.0f
        && trimmer.cutIndex2 == trimmer.path->prims.size() - 1 && trimmer.t2 >= kWholeOutlineEnd)
        pieceFound = false;
    // The cut values count only when a piece was found. Without one the entire outline is drawn,
    // whatever the trimmer holds, so a difference there needs no repaint.
    const bool same = target == shownTarget && pieceFound == shownPiece
                      && (!pieceFound
                          || (trimmer.cutIndex1 == shown[0] && trimmer.cutIndex2 == shown[1] && trimmer.t1 == shownT[0]
                              && trimmer.t2 == shownT[1] && trimmer.cutPoint1 == shownCuts[0]
                              && trimmer.cutPoint2 == shownCuts[1]));
    if (!same)
        LaserEvent::send(RepaintCanvas);
}

void ScissorTool::shapesChanged()
{
    trimmer.forgetCollection();
}

bool ScissorTool::targetInDocument() const
{
    // False without a target or an open document, so a caller may follow target straight after a
    // true answer.
    ProjectDocument *document = appState().document;
    return target && document && document->containsShape(target);
}

bool ScissorTool::cancel()
{
    dropTarget();
    return false;
}

void ScissorTool::mouseRelease(Point2 &point)
{
    // A target that left the drawing since the hover (an undo, a delete)
    // is neither trimmed nor deleted a second time.
    if (target && !targetInDocument())
        dropTarget();
    if (target) {
        if (pieceFound) {
            trimmer.apply(!(heldKeyboardModifiers() & Qt::ControlModifier));
            // The collected crossings describe the outline as it was before the cut, so the next
            // hover has to gather them anew.
            trimmer.clear();
            trimmer.forgetCollection();
        } else {
            appState().undoManager->push(new UndoDeleteShapes(target, true));
        }
        // Cleared after the action so that a second release without a move in between finds
        // nothing to remove.
        pieceFound = false;
        target = nullptr;
        LaserEvent::send(RepaintCanvas);
    }
    buttonHeld = false;
    dragPoint = point;
}

void ScissorTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (!targetInDocument() || target->isLayerHidden())
        return;
    PathShape *path = pieceFound && trimmer.path ? trimmer.path : target->toPath();
    if (!path || path->prims.isEmpty())
        return;
    // The target's own path, so its transform (with its parent's) places it.
    const Matrix2 world = target->globalTransform();
    QPainterPath outline;
    if (pieceFound) {
        if (trimmer.cutIndex1 < 0 || trimmer.cutIndex2 < 0 || trimmer.cutIndex2 >= trimmer.run.size())
            return;
        // cutIndex1 and cutIndex2 are positions in trimmer.run, not segment numbers; run
        // translates them. With run 3, 4, 0 and cut indices 0 to 2, segments 3, 4 and 0 are drawn
        // in that order.
        for (int pos = trimmer.cutIndex1; pos <= trimmer.cutIndex2; ++pos) {
            const int k = trimmer.run[pos];
            if (k < 0 || k >= path->prims.size())
                continue;
            const Prim &prim = path->prims[k];
            const Point2 start = world.map(vertPoint(path->verts[prim.start]));
            const Point2 end = world.map(vertPoint(path->verts[prim.end]));
            // Segments inside the stretch are drawn in full; only the first and last are
            // shortened, and not when the cut falls on their outer end. If both cuts lie in one
            // segment, both tests apply to it: with t1 = 0.2 and t2 = 0.7 just that middle part is
            // drawn.
            float t0 = 0.0f;
            float t1 = 1.0f;
            if (pos == trimmer.cutIndex1 && !Point2::fuzzyEqual(trimmer.cutPoint1, start))
                t0 = trimmer.t1;
            if (pos == trimmer.cutIndex2 && !Point2::fuzzyEqual(trimmer.cutPoint2, end))
                t1 = trimmer.t2;
            appendSegment(outline, path, world, view, k, t0, t1);
        }
    } else {
        for (int k = 0; k < path->prims.size(); ++k)
            appendSegment(outline, path, world, view, k, 0.0f, 1.0f);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(255, 0, 0, 96), 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
    if (pieceFound) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 0, 0, 128));
        for (const Point2 &c : {trimmer.cutPoint1, trimmer.cutPoint2}) {
            // The cut points are already in world coordinates, as the comparison with the mapped
            // segment ends above relies on, so only the view is applied here.
            const QPointF w = view.map(QPointF(c.x, c.y));
            painter->drawEllipse(w, 3.0, 3.0);
        }
    }
    painter->restore();
}
