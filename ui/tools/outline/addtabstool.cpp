// The add tabs tool: tab picks on the selection's outlines and the band.

#include "ui/tools/outline/addtabstool.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/node/nodeedittool.h"
#include "ui/tools/selectiontool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Lets the user add, move and remove tabs by pressing on the outlines of the selected shapes, and
// change the selection with a band when the press misses them. The press picks the action and
// stores it in mode, moves update dragPoint and shape, and the release turns them into undo
// commands. While an existing tab is dragged it is out of its shape's list with no undo entry, so
// the release, a double-click and cancel each have to put it back. Outline searches take world
// points, but the points and tabs they yield are in the shape's own coordinates.
constexpr int kCursorInvalid = 10;
constexpr int kCursorInsertTab = 11;
constexpr int kCursorMoveTab = 12;

UndoManager *undo()
{
    return appState().undoManager;
}

// The point of segment hit.segment at hit.t, own coordinates.
bool pointOnSegment(const SegmentHit &hit, Point2 &out)
{
    PathShape *path = hit.shape ? hit.shape->toPath() : nullptr;
    // The index is checked against the path as it is now, so an empty hit or one past the end
    // fails instead of reading outside the list.
    if (!path || hit.segment < 0 || hit.segment >= path->prims.size())
        return false;
    const Prim &prim = path->prims[hit.segment];
    if (prim.type == Prim::Line) {
        const Vert &a = path->verts[prim.start];
        const Vert &b = path->verts[prim.end];
        // Linear interpolation: from (0, 0) to (8, 4) with t = 0.25 this gives (2, 1).
        out = Point2(a.x + (b.x - a.x) * hit.t, a.y + (b.y - a.y) * hit.t);
        return true;
    }
    Point2 c[4];
    path->getBezierPoints(hit.segment, c);
    out = bezierPoint(c[0], c[1], c[2], c[3], hit.t);
    return true;
}

// The nearest outline point of the selection within 25 pixels whose shape
// has a line sub-layer, accepted within reach (design units).
bool outlinePoint(const Point2 &p, float reach, SegmentHit &hit, Point2 &q, float &tabSize)
{
    const float d = nearestSegmentInSelection(p, hit, AddTabsTool::kSegmentPixels, false, true);
    // A failed search answers 1e26, and comparing with 1e25 avoids an exact float comparison.
    if (!hit.shape || d > 1e25f || !tabLayerSize(hit.shape, tabSize))
        return false;
    // A negative reach turns this distance test off.
    if (reach >= 0.0f && d > reach)
        return false;
    return pointOnSegment(hit, q);
}

} // namespace

// Also serves as the test for whether a shape can take tabs. On false, tabSize keeps the value the
// caller gave it.
bool tabLayerSize(const Shape *shape, float &tabSize)
{
    if (!shape || !shape->layer || !shape->layer->hasLine())
        return false;
    tabSize = shape->layer->tabSize;
    return true;
}

AddTabsTool::AddTabsTool(EditWindow *canvas) : UITool(canvas)
{
    snap.reset();
}

// Goes through cancel so that a tab taken out for a drag returns to its shape, which must
// therefore still exist here.
AddTabsTool::~AddTabsTool()
{
    cancel();
}

bool AddTabsTool::cancel()
{
    // The press took the tab out of its list; without its release it would
    // be gone with no undo entry.
    if (moving && shape)
        shape->appendTab(tabBeforeMove, false);
    // Cleared once the tab is back, so a second cancel does not append it again.
    moving = false;
    shape = nullptr;
    mode = Idle;
    pressed = false;
    return false;
}

// Works in two steps: first the nearest outline point within the reach for kind, then a tab near
// that point. Callers test spot.shape first, because it is set only after the outline point has
// been accepted.
TabSpot AddTabsTool::outlinePointAt(const Point2 &p, int kind)
{
    TabSpot spot;
    SegmentHit hit;
    const float d = nearestSegmentInSelection(p, hit, kSegmentPixels, false, true);
    float t = 0.0f;
    if (!hit.shape || d > 1e25f || !tabLayerSize(hit.shape, t))
        return spot;
    // The search above already stopped at kSegmentPixels, so a larger reach from a big tab size
    // does not widen the pick.
    float reach = 25.0f;
    switch (kind) {
    case PressReach: reach = std::max(t, kMinPressPixels); break;
    case HoverReach: reach = kSegmentPixels; break;
    case PlaceReach: reach = t; break;
    default: reach = std::min(t, kMoveReachCap); break;
    }
    const float s = designUnitsPerPixel();
    if (d > reach * s || !pointOnSegment(hit, spot.point))
        return spot;
    spot.shape = hit.shape;
    const float tabRadius = kind == PressReach ? std::max(t, kPressTabPixels * s) : kTabSearchFactor * reach;
    spot.tabFound = nearestTab(spot.point, hit.shape, tabRadius, spot.tab);
    return spot;
}

// Takes q and returns tab in the shape's own coordinates, but measures radius in world space, so
// the shape's scale counts: in a shape scaled by 2, tabs 1 apart are 2 apart here.
bool AddTabsTool::nearestTab(const Point2 &q, Shape *shape, float radius, Point2 &tab)
{
    if (!shape)
        return false;
    const Matrix2 world = shape->globalTransform();
    const Point2 wq = world.map(q);
    bool found = false;
    float best = radius;
    for (const Point2 &candidate : shape->activeTabs()) {
        const float d = (world.map(candidate) - wq).length();
        // A tab exactly at the radius counts, and on a tie the earlier one stays. With radius 5
        // and distances 5, 3, 3 the first is taken, the second replaces it and the third is
        // refused.
        if (d <= best && (!found || d < best)) {
            best = d;
            tab = candidate;
            found = true;
        }
    }
    return found;
}

void AddTabsTool::mousePress(Point2 &point)
{
    mode = Idle;
    pressed = true;
    hoverPoint = pressPoint = currentPoint = point;
    swallowRelease = moving = false;
    shape = nullptr;
    const TabSpot spot = outlinePointAt(point, PressReach);
    if (!spot.shape) {
        mode = Band;
        return;
    }
    mode = OnShape;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    // Ctrl is tested first, so Ctrl with Shift removes all tabs.
    if (mods & Qt::ControlModifier) {
        undo()->push(new UndoChangeTabs(spot.shape, UndoChangeTabs::RemoveAllTabs, Point2(), false));
        mode = RemovedAll;
    } else if ((mods & Qt::ShiftModifier) && spot.tabFound) {
        undo()->push(new UndoChangeTabs(spot.shape, UndoChangeTabs::RemoveTab, spot.tab, true));
        // With Idle the rest of this press only hovers, and its release changes no tab.
        mode = Idle;
    } else {
        // Shift with no tab in reach also lands here and starts a new tab like a plain press.
        dragPoint = spot.point;
        shape = spot.shape;
        if (spot.tabFound) {
            tabBeforeMove = spot.tab;
            moving = true;
            // Taken out without an undo command. tabBeforeMove and moving are set beforehand
            // because they are what the tab is restored from.
            shape->removeTab(spot.tab, false);
        }
    }
    LaserEvent::send(RepaintCanvas);
}

void AddTabsTool::refresh()
{
    LaserEvent::send(RepaintCanvas);
}

void AddTabsTool::mouseMove(Point2 &point)
{
    // The overlay as it stands: a move that leaves it so needs no repaint.
    const bool shownDrag = pressed && mode == OnShape && shape;
    const Shape *shownShape = shape;
    const Point2 shownDragPoint = dragPoint;
    const Point2 shownCurrent = currentPoint;
    hoverPoint = point;
    // Idle with the button down follows a Shift removal, so that press gets the hover cursor too.
    if (!pressed || mode == Idle || mode == RemovedAll) {
        snap.reset();
        Point2 p = point;
        snapPointDefault(p, nullptr, -1, -1, &snap, 0x8, false);
        float t = 0.0f;
        if (!snap.shape)
            setArrowCursor();
        else
            setCursorId(tabLayerSize(snap.subShape ? snap.subShape : snap.shape, t) ? kCursorInsertTab
                                                                                    : kCursorInvalid);
    } else if (mode == Band) {
        setArrowCursor();
        currentPoint = point;
    } else if (mode == OnShape) {
        const AppPrefs &prefs = canvasPrefs();
        const bool ctrl = heldKeyboardModifiers() & Qt::ControlModifier;
        // Ctrl inverts the object snap preference: with it on, snapping runs unless Ctrl is held;
        // with it off, only while Ctrl is held.
        if (ctrl == !prefs.objSnapEnabled()) {
            SnapResult local;
            snapPoint(hoverPoint, true, prefs.gridSnapEnabled(), nullptr, -1, -1, &local, 0x8, false);
        }
        SegmentHit hit;
        Point2 q;
        float t = 0.0f;
        // When the pointer leaves the outline, dragPoint and shape keep their last values, which
        // the release falls back on. They change together because dragPoint is in that shape's
        // coordinates.
        if (outlinePoint(hoverPoint, kSegmentPixels * designUnitsPerPixel(), hit, q, t)) {
            dragPoint = q;
            shape = hit.shape;
        }
        setCursorId(kCursorMoveTab);
    }
    const bool drag = pressed && mode == OnShape && shape;
    // The shape is compared as well as the point, since equal own coordinates in two shapes can be
    // different places on the canvas.
    if (drag != shownDrag || (drag && (shape != shownShape || dragPoint != shownDragPoint))
        || (mode == Band && currentPoint != shownCurrent))
        refresh();
}

// Both commands sit in one group, so a single undo reverses the whole move.
void AddTabsTool::pushMove(Shape *target, const Point2 &to)
{
    undo()->beginGroup();
    undo()->setGroupName(QStringLiteral("Move tab"));
    undo()->push(new UndoChangeTabs(target, UndoChangeTabs::RemoveTab, tabBeforeMove, true));
    undo()->push(new UndoChangeTabs(target, UndoChangeTabs::AddTab, to, true));
    undo()->endGroup();
}

void AddTabsTool::placeTab(const Point2 &p)
{
    // The release point is tried first, and the last drag point only when no outline is in reach
    // of it.
    const TabSpot spot = outlinePointAt(p, PlaceReach);
    if (spot.shape) {
        undo()->push(new UndoChangeTabs(spot.shape, UndoChangeTabs::AddTab, spot.point, true));
        return;
    }
    if (!shape)
        return;
    // The drag point itself, when the release left the outline.
    float t = 0.0f;
    if (!tabLayerSize(shape, t))
        return;
    SegmentHit hit;
    Point2 q;
    // dragPoint is mapped to world for the search. The reach is computed from the old t before the
    // call overwrites t with the tab size of the shape hit.
    if (!outlinePoint(shape->globalTransform().map(dragPoint), t * designUnitsPerPixel(), hit, q, t))
        return;
    Point2 existing;
    if (!nearestTab(q, hit.shape, kTabSearchFactor * t, existing))
        undo()->push(new UndoChangeTabs(shape, UndoChangeTabs::AddTab, q, true));
}

void AddTabsTool::moveTab(const Point2 &p)
{
    Shape *pressedShape = shape;
    // Searched while the dragged tab is still out of the list, so tabFound can only mean a
    // different tab.
    const TabSpot spot = outlinePointAt(p, MoveReach);
    // Back first, so the move's undo step starts from the list as it was.
    pressedShape->appendTab(tabBeforeMove, false);
    moving = false;
    if (spot.shape) {
        // A click on a tab that does not move it records nothing.
        if (!spot.tabFound && !Point2::fuzzyEqual(spot.point, tabBeforeMove))
            pushMove(pressedShape, spot.point);
        return;
    }
    float t = 0.0f;
    if (!tabLayerSize(pressedShape, t))
        return;
    SegmentHit hit;
    Point2 q;
    // Same cap as MoveReach, here already converted to design units as outlinePoint expects.
    const float reach = std::min(t, kMoveReachCap) * designUnitsPerPixel();
    if (!outlinePoint(pressedShape->globalTransform().map(dragPoint), reach, hit, q, t))
        return;
    Point2 existing;
    // A hit on another shape is refused: q would be in that shape's coordinates, while pushMove
    // edits the list of pressedShape.
    if (hit.shape == pressedShape && !Point2::fuzzyEqual(q, tabBeforeMove)
        && !nearestTab(q, pressedShape, kTabSearchFactor * std::min(t, kMoveReachCap), existing))
        pushMove(pressedShape, q);
}

void AddTabsTool::selectByBand()
{
    // The band length is in design units and the threshold in pixels. At 0.5 units per pixel, a
    // band 2 units long is 4 pixels, a click if the threshold is 5.
    const float pixels = (pressPoint - currentPoint).length() / designUnitsPerPixel();
    const bool click = pixels < canvasPrefs().dragSelThreshold;
    const QList<Shape *> picked = SelectionTool::pickShapes(pressPoint, currentPoint, click ? 0.0f : pixels);
    const QList<Shape *> current = canvas->selectedShapes();
    QList<Shape *> next;
    if (!combinePicked(current, picked, heldKeyboardModifiers(), next) || next == current)
        return;
    // Filtered after combining, so bitmaps and bar codes that were already selected drop out too.
    // If nothing remains, the selection stays as it was.
    next.removeIf([](Shape *s) { return s->type() == ShapeType::Bitmap || s->type() == ShapeType::BarCode; });
    if (!next.isEmpty())
        undo()->push(new UndoChangeSelection(next));
}

void AddTabsTool::mouseRelease(Point2 &point)
{
    currentPoint = point;
    // This release ends a double-click. The mode and shape left by its press could otherwise add a
    // tab where one was just removed.
    if (swallowRelease) {
        swallowRelease = false;
        pressed = false;
        mode = Idle;
        shape = nullptr;
        return;
    }
    if (mode == OnShape && shape) {
        if (moving)
            moveTab(point);
        else
            placeTab(point);
    } else if (mode == Band) {
        selectByBand();
    }
    // Reset only after the calls above, which read shape, moving and the band points.
    mode = Idle;
    pressed = false;
    moving = false;
    shape = nullptr;
    LaserEvent::send(RepaintCanvas);
}

bool AddTabsTool::mouseDoubleClick(Point2 &point)
{
    const TabSpot spot = outlinePointAt(point, PressReach);
    if (!spot.shape)
        return false;
    // The press of this double-click may have taken the tab out to move it.
    if (moving && shape) {
        shape->appendTab(tabBeforeMove, false);
        moving = false;
    }
    Point2 tab = spot.tab;
    // Searches again because the first lookup ran while the pressed tab was out of the list. The
    // layer is not null here, since outlinePointAt accepts only shapes that passed tabLayerSize.
    if (spot.tabFound || nearestTab(spot.point, spot.shape, std::max(spot.shape->layer->tabSize,
                                                                      kPressTabPixels * designUnitsPerPixel()),
                                    tab))
        undo()->push(new UndoChangeTabs(spot.shape, UndoChangeTabs::RemoveTab, tab, true));
    // Set even when no tab was found, so the coming release does not add one.
    swallowRelease = true;
    LaserEvent::send(RepaintCanvas);
    return true;
}

void AddTabsTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    painter->save();
    if (pressed && mode == OnShape && shape) {
        painter->setPen(QPen(Qt::black));
        painter->setBrush(QColor(0, 0, 255, 96));
        const Point2 w = shape->globalTransform().map(dragPoint);
        // The constant is a diameter, while drawEllipse with a centre takes radii.
        const double r = kDragCirclePixels / 2.0;
        painter->drawEllipse(view.map(QPointF(w.x, w.y)), r, r);
    } else if (mode == Band) {
        SelectionTool::drawRubberBand(painter, view, pressPoint, currentPoint);
    }
    painter->restore();
    // Drawn after restore, so the pen and brush of the drag circle do not carry over into the
    // markers.
    for (Shape *s : canvas->selectedShapes())
        canvas->drawTabMarkers(painter, view, visibleRect, s);
}
