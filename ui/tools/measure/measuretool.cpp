// The measure tool: snapped two-point drags and the hovered segment.

#include "ui/tools/measure/measuretool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapeiterator.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/viewscale.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Turns pointer events into either a two-point measurement or a hovered outline segment and hands
// both to the dialog. A press puts both ends on the snapped point, moves then shift the end, and a
// release closes the drag and reports the hovered shape. Moves outside a drag search the document
// and keep the hit in hoveredShape and hoveredSegment. That pointer can go stale between events,
// so release and drawing pass it through hoveredStillThere first, which clears both fields when
// the shape is gone.
bool MeasureTool::hoveredStillThere()
{
    // An undo or a delete may have freed the hovered shape: the pointer is
    // only compared, never followed, until it is found in the document.
    if (!hoveredShape)
        return false;
    if (ProjectDocument *document = appState().document) {
        for (ShapeIterator it(document->firstShape()); it.current(); it.next(true)) {
            if (it.current() == hoveredShape)
                return true;
        }
    }
    hoveredShape = nullptr;
    hoveredSegment = -1;
    return false;
}

// No snap result is asked for here, so the member snap and the cursor stay as the last move set
// them.
void MeasureTool::snapUnlessControl(Point2 &p)
{
    if (heldKeyboardModifiers() & Qt::ControlModifier)
        return;
    const AppPrefs &prefs = canvasPrefs();
    snapPoint(p, prefs.objSnapEnabled(), prefs.gridSnapEnabled(), nullptr, -1, -1, nullptr, 0x8, false);
}

void MeasureTool::mousePress(Point2 &point)
{
    snapUnlessControl(point);
    start = end = point;
    measuring = true;
}

void MeasureTool::mouseMove(Point2 &point)
{
    if (!dialog)
        return;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    snap.reset();
    if (!(mods & Qt::ControlModifier))
        snapPointDefault(point, nullptr, -1, -1, &snap, 0x8, false);
    // The constraint comes after snapping and works on the offset from start, so with Shift held
    // the angle wins over the snap target.
    if (mods & Qt::ShiftModifier)
        point = start + constrainAngleKeepingExtent(point - start);
    setCursorId(snapKindCursor(snap.kind, CursorArrow));
    if (measuring) {
        end = point;
        dialog->setPoints(start, end);
    } else {
        SegmentHit hit;
        float distance = pickDistance();
        if (!nearestSegmentInDocument(point, hit, distance))
            return;
        // The distance is in design units and the tolerance in pixels: at 0.5 units per pixel, a
        // distance of 2 units counts as 4 pixels. Too far away, the previous segment stays hovered
        // and outlined.
        if (distance / designUnitsPerPixel() > canvasPrefs().clickSelTolerance())
            return;
        // The dialog hears only of a change, not of each move along the same segment.
        if (hit.shape != hoveredShape || hit.segment != hoveredSegment) {
            hoveredShape = hit.shape;
            hoveredSegment = hit.segment;
            dialog->setSegment(hoveredShape, hoveredSegment);
        }
    }
    LaserEvent::send(RepaintCanvas);
}

void MeasureTool::mouseRelease(Point2 &point)
{
    measuring = false;
    snapUnlessControl(point);
    end = point;
    if (dialog)
        dialog->setShape(hoveredStillThere() ? hoveredShape : nullptr);
}

void MeasureTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    auto map = [&](const Point2 &p) { return view.map(QPointF(p.x, p.y)); };
    if (measuring) {
        painter->setPen(QPen(QColor(255, 0, 255, 192), 2));
        painter->drawLine(map(start), map(end));
        return;
    }
    if (!hoveredStillThere() || hoveredShape->isLayerHidden())
        return;
    PathShape *path = hoveredShape->toPath();
    if (!path || path->prims.isEmpty())
        return;
    // Points go from the shape's own coordinates straight to the widget before they are stroked,
    // so the shape's scale does not thicken the pen.
    const QTransform toWidget = hoveredShape->globalTransform().toQTransform(view);
    // Qt flattens the curves finer than the pixel the outline needs.
    auto segmentPath = [&](int i) {
        QPainterPath out;
        const Prim &prim = path->prims.at(i);
        Point2 c[4];
        if (path->getBezierPoints(i, c)) {
            out.moveTo(c[0].x, c[0].y);
            out.cubicTo(c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
        } else {
            const Vert &a = path->verts.at(prim.start);
            const Vert &b = path->verts.at(prim.end);
            out.moveTo(a.x, a.y);
            out.lineTo(b.x, b.y);
        }
        return toWidget.map(out);
    };
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0, 255, 0, 96), 3));
    for (int i = 0; i < path->prims.size(); ++i)
        painter->drawPath(segmentPath(i));
    // The index dates from the last hover; an edit since then may have left the path with fewer
    // segments.
    if (hoveredSegment >= 0 && hoveredSegment < path->prims.size()) {
        painter->setPen(QPen(QColor(255, 0, 255, 192), 3));
        painter->drawPath(segmentPath(hoveredSegment));
    }
}
