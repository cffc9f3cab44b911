// The line tool's input: press, move and release, the provisional segment
// rebuilt by state, closing, continuing and joining, cancel, finish, the
// tidy pass and the keys. The overlay and the status read-out are in
// linetool_overlay.cpp.

#include "ui/tools/draw/linetool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/linemath.h"
#include "geometry/join/shapejoiner.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/hittest.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoclosepath.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cmath>

// Draws a path point by point, with the segment under the pointer kept in the document as a
// provisional undo entry. pressAt() chooses the state, mouseMove() records position or handles,
// and update() calls the builder for that state. firstSegment() edits its new path in place, while
// appendPoint() and extend() undo the provisional entry and push a fresh one on each move. A
// release commits the segment by forgetting the entry, so it stays in the history. pointCount,
// drawnPath and provisionalEntry must agree throughout; finish() resets them together.
bool LineTool::showNodes = true;

namespace {

// A handle that is not used.
constexpr Point2 kUnusedHandle(1.0f, 0.0f);

Point2 position(const Vert &v) { return {v.x, v.y}; }
// A cubic takes c0 of its start vertex and c1 of its end vertex, so one vertex serves the segments
// on both sides.
Point2 outgoing(const Vert &v) { return {v.c0x, v.c0y}; }
Point2 incoming(const Vert &v) { return {v.c1x, v.c1y}; }
void setOutgoing(Vert &v, const Point2 &p) { v.c0x = p.x; v.c0y = p.y; }
void setIncoming(Vert &v, const Point2 &p) { v.c1x = p.x; v.c1y = p.y; }
bool isSmooth(const Vert &v) { return v.flag & Vert::Smooth; }
void setSmooth(Vert &v, bool on)
{
    // Masks the one bit, so other flags on the vertex survive.
    v.flag = on ? (v.flag | Vert::Smooth) : (v.flag & ~uint32_t(Vert::Smooth));
}

Vert vertexAt(const Point2 &p, bool smooth)
{
    Vert v(p.x, p.y);
    setSmooth(v, smooth);
    return v;
}

Vert vertexWithHandles(const Point2 &p, const Point2 &out, const Point2 &in, bool smooth)
{
    Vert v = vertexAt(p, smooth);
    setOutgoing(v, out);
    setIncoming(v, in);
    return v;
}

float squaredLength(const Point2 &v) { return v.x * v.x + v.y * v.y; }

// Handles along the normalised sum of the used neighbour vectors, each as
// long as 0.35 of its own side. A sum that cancels out leaves the handles
// on the vertex.
void smoothHandles(Vert &v, const Point2 &dIn, const Point2 &dOut)
{
    // With dIn (10, 0) and dOut (0, 10) the direction is (0.707, 0.707) and both handles are 3.5
    // long: about (2.47, 2.47) ahead of the vertex and as much behind it.
    Point2 sum;
    if (squaredLength(dIn) > LineTool::kMinSquaredLength)
        sum += dIn;
    if (squaredLength(dOut) > LineTool::kMinSquaredLength)
        sum += dOut;
    const Point2 t = sum.normalized();
    const Point2 p = position(v);
    setOutgoing(v, p + t * (dOut.length() * LineTool::kSmoothFactor));
    setIncoming(v, p - t * (dIn.length() * LineTool::kSmoothFactor));
}

// Vertex i of an open chain with fresh handles: a corner's on its position,
// a smooth one's along its neighbours.
Vert smoothedVertex(const PathShape &path, int i)
{
    Vert v = path.verts.at(i);
    const Point2 p = position(v);
    if (!isSmooth(v)) {
        setOutgoing(v, p);
        setIncoming(v, p);
        return v;
    }
    const int n = int(path.verts.size());
    // At an end of the chain the missing neighbour counts as a zero vector, whose zero length
    // leaves that side's handle on the vertex.
    const Point2 dIn = i > 0 ? p - path.vertexPoint(i - 1) : Point2();
    const Point2 dOut = i + 1 < n ? path.vertexPoint(i + 1) - p : Point2();
    smoothHandles(v, dIn, dOut);
    return v;
}

// The first vertex of a path about to close, with handles towards the
// vertex the path ends on and the one its first segment reaches.
Vert closingVertex(const PathShape &path)
{
    // Without segments there are no neighbours to aim at: the first vertex comes back unchanged,
    // or a default one if the path is empty.
    if (path.prims.isEmpty())
        return path.verts.isEmpty() ? Vert() : path.verts.first();
    const int first = path.prims.first().start;
    Vert v = path.verts.at(first);
    const Point2 p = position(v);
    smoothHandles(v, p - path.vertexPoint(path.prims.last().end), path.vertexPoint(path.prims.first().end) - p);
    return v;
}

// Compares with a tolerance so that rounding alone does not add a vertex edit to the undo entry.
bool sameHandles(const Vert &a, const Vert &b)
{
    return Point2::fuzzyEqual(outgoing(a), outgoing(b)) && Point2::fuzzyEqual(incoming(a), incoming(b));
}

// A chord of no length has no line to measure from: the distance is to its point.
float chordDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    if (squaredLength(b - a) <= LineTool::kMinSquaredLength)
        return (p - a).length();
    return distanceToSegment(p, a, b);
}

bool validVertex(const PathShape *path, int i)
{
    return path && i >= 0 && i < path->verts.size();
}

UndoManager *undoManager() { return appState().undoManager; }

QString addLineName()
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line", "undo name for 'Add line'");
}

bool inDocument(const Shape *shape)
{
    const ProjectDocument *document = appState().document;
    return shape && document && document->containsShape(shape);
}

// An open path of the current layer with segments, not the one being drawn,
// hit on the start of its first or the end of its last segment.
PathShape *openPathEndHit(const SnapResult &hit, const PathShape *drawn)
{
    if (hit.kind != SnapVertex || !hit.shape || hit.shape == drawn || hit.shape->type() != ShapeType::Path)
        return nullptr;
    PathShape *path = hit.shape->toPath();
    if (!path || path->prims.isEmpty() || path->isClosed())
        return nullptr;
    if (path->layer != defaultCutSettingForCurrentLayer(false))
        return nullptr;
    if (hit.index != path->prims.last().end && hit.index != path->prims.first().start)
        return nullptr;
    return path;
}

} // namespace

LineTool::LineTool(EditWindow *canvasWindow) : UITool(canvasWindow)
{
    showHint();
}

LineTool::~LineTool()
{
    // Only while its path is in the open document: a replaced document took
    // the entry's shapes with it.
    if (inDocument(drawnPath))
        discardProvisional();
    clearHint();
    setArrowCursor();
}

// ---- hint, snapping, constraint ----

void LineTool::showHint()
{
    hintShown = true;
    if (canvas && canvas->host())
        canvas->host()->showHighlitMessage(
            QCoreApplication::translate("LineTool", "Press the (S) key to toggle between smooth and corner point mode"),
            true);
}

void LineTool::clearHint()
{
    // The flag limits the clearing to a hint this tool has put up, so repeated calls during a drag
    // do not reach the host.
    if (!hintShown)
        return;
    hintShown = false;
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
}

bool LineTool::snapPosition(Point2 &p, SnapResult *out)
{
    const AppPrefs &prefs = canvasPrefs();
    const bool ctrl = heldKeyboardModifiers() & Qt::ControlModifier;
    // Ctrl inverts the preference: it turns object snapping off where it is on, and on where it is
    // off. The return value tells that object snapping was tried, not that it hit.
    const bool objectSnap = ctrl != prefs.objSnapEnabled();
    const bool gridSnap = prefs.gridSnapEnabled();
    // The provisional vertex and segment never attract the pointer.
    snapPoint(p, objectSnap, gridSnap, drawnPath, pointCount, pointCount - 1, out, HitNoControlPoints, false);
    return objectSnap;
}

void LineTool::constrainAbout(Point2 &p, const Point2 &origin)
{
    // Before the first press of a line there is no point to measure an angle from, since
    // lastAnchor would still be that of an earlier line.
    if (!(heldKeyboardModifiers() & Qt::ShiftModifier) || (pointCount < 1 && !buttonHeld))
        return;
    p = origin + constrainAngleKeepingExtent(p - origin);
    constrained = true;
}

// ---- pointer ----

void LineTool::mousePress(Point2 &point)
{
    // A press where the pointer has not been yet (a tap) first moves the
    // live segment there, so the click commits the point it was made on.
    if (point != lastRawPosition) {
        Point2 there = point;
        mouseMove(there);
    }
    pressAt(point, true);
}

// Starts a press in three steps: the state advances by the points placed so far, a hit on another
// path's end may replace it with Continuing or Joining, and the press point is stored. With snapIt
// false the point is used exactly as given, without snapping or angle constraint.
void LineTool::pressAt(Point2 &point, bool snapIt)
{
    lastRawPosition = point;
    pressOnPathEnd = false;
    constrained = false;
    clearHint();

    if (pointCount >= 2) {
        if (state == FirstSegment) {
            state = Appending;
        } else if (state == Continuing) {
            state = ContinuePress;
            // The handles pulled on the continued end are put aside here, because a drag of the
            // new press overwrites both fields. extend() reads them back from the pair.
            savedHandlePair[0] = handlePoint;
            savedHandlePair[1] = mirroredHandle;
        } else if (state == ContinuePress) {
            state = Appending;
        }
    } else {
        state = FirstSegment;
    }
    // Taken before the hit test can set Joining, so join() has a state to return to when the paths
    // stay apart.
    pressState = state;

    if (snapIt) {
        SnapResult hit;
        const bool objectSnap = snapPosition(point, &hit);
        PathShape *end = objectSnap ? openPathEndHit(hit, drawnPath) : nullptr;
        // A locked path is not continued (the joiner refuses one too).
        if (end && pointCount == 0 && end->isLocked())
            end = nullptr;
        if (end && pointCount == 0) {
            // New points are added behind the last vertex, so a path picked at its start has to be
            // reversed first; extend() does that.
            continueFromStart = hit.index != end->prims.last().end;
            // The path's own vertices count as placed points. Continuing one with 4 vertices
            // starts at 4, which makes index 3 the end to go on from, and finish() can tell by the
            // second count whether a point was added.
            pointCount = continuedCount = int(end->verts.size());
            lastAnchor = hit.point;
            drawnPath = end;
            pressOnPathEnd = true;
            state = Continuing;
        } else if (end) {
            lastAnchor = hit.point;
            joinTarget = end;
            pressOnPathEnd = true;
            state = Joining;
        } else if (!objectSnap && canvasPrefs().gridSnapEnabled()) {
            snapPoint(point, false, true, drawnPath, pointCount, pointCount - 1, &snap, HitNoControlPoints, false);
        }
        constrainAbout(point, lastAnchor);
    }

    currentPoint = pressPoint = point;
    buttonHeld = true;
    dragging = false;
    // Each press starts from the current mode; a drag then turns its point smooth whatever the
    // mode is.
    pointSmooth = smoothMode;
}

// Replays the last pointer position so that a changed modifier or mode shows without a movement. A
// copy goes in because mouseMove() snaps its argument, and lastRawPosition has to stay unsnapped.
void LineTool::refresh()
{
    Point2 p = lastRawPosition;
    mouseMove(p);
}

void LineTool::mouseMove(Point2 &point)
{
    lastRawPosition = point;
    constrained = false;
    if (buttonHeld) {
        clearHint();
        if (!dragging) {
            constrainAbout(point, lastAnchor);
            // Small movements during a click must not pull handles, so the press stays a click
            // until the pointer is kDragPixels away on screen.
            if ((point - pressPoint).length() / designUnitsPerPixel() < kDragPixels) {
                setArrowCursor();
                update();
                return;
            }
            // Stays set after the release, until the next press. extend() relies on that to keep
            // applying the pulled handles while the pointer moves on.
            dragging = true;
            pointSmooth = true;
        }
        constrainAbout(point, pressPoint);
        handlePoint = point;
        // The opposite handle is the pointer mirrored at the press point: pressed at (10, 10) and
        // dragged to (13, 14), it lies at (7, 6).
        mirroredHandle = pressPoint * 2.0f - point;
        setCursorId(CursorPointFillet);
        changed = true;
    } else {
        pointSmooth = smoothMode;
        if (!hintShown)
            showHint();
        // Cleared so that the cursor and later readers do not see the previous move's hit.
        snap.reset();
        snapPosition(point, &snap);
        constrainAbout(point, lastAnchor);
        setCursorId(snapKindCursor(snap.kind, smoothMode ? CursorPointFillet : CursorPointCorner));
        currentPoint = point;
    }
    update();
}

// Commits the pressed point. One move runs with the button still held, to bring the segment or its
// handles up to date, and another after the commit, to start the next live segment from the same
// spot. A click on another path's end is joined in that second move, since join() waits while a
// button is held without a drag.
void LineTool::mouseRelease(Point2 &point)
{
    if (!buttonHeld)
        return;
    if (pointCount == 0) {
        // Kept because firstSegment() rebuilds the first vertex on every move, and by then the
        // handle fields may belong to the second point.
        savedFirstVertex = vertexWithHandles(currentPoint, handlePoint, mirroredHandle, pointSmooth);
        firstPointSmooth = pointSmooth;
        firstPointHasHandles = dragging;
    }
    Point2 moved = point;
    mouseMove(moved);
    if (!buttonHeld)
        return; // a join during the move finished the line

    buttonHeld = false;
    previousAnchor = lastAnchor;
    lastAnchor = pressPoint;
    previousPointDragged = dragging;
    // In FirstSegment the entry is the new path itself, still waiting for its second point, and in
    // Continuing the press only chose the end to go on from. Both must keep the entry replaceable.
    if (state != FirstSegment && state != Continuing)
        provisionalEntry = nullptr; // committed: it stays in the history
    // The committed entry holds the reversal already; a second one would add the next point at the
    // wrong end.
    if (state == ContinuePress)
        continueFromStart = false;
    if (closed) {
        finish();
    } else {
        // A press on another path's end counts as a point only when the
        // join (at the move below) fails.
        if (!pressOnPathEnd)
            ++pointCount;
        else if (state != Joining)
            firstPointHasHandles = true;
        pressOnPathEnd = false;
    }
    // The second point completes the first segment. From here on moves add entries of their own
    // instead of editing the path in place.
    if (state == FirstSegment && pointCount > 1) {
        provisionalEntry = nullptr;
        state = Appending;
    } else if (state == ContinuePress) {
        state = Appending;
    }
    Point2 again = point;
    mouseMove(again);
}

// ---- the provisional entry ----

bool LineTool::provisionalIsNewest() const
{
    UndoManager *undo = undoManager();
    // Undo works from the newest entry, so the provisional one may be taken back only while
    // nothing lies on top of it.
    return provisionalEntry && undo && undo->undoList.head == provisionalEntry;
}

// Takes the live segment out of the document and the history. The field is cleared in any case,
// but the undo runs only if the entry is the newest, so another command is not undone by mistake.
void LineTool::discardProvisional()
{
    UndoNode *entry = provisionalEntry;
    provisionalEntry = nullptr;
    if (!entry || !undoManager() || undoManager()->undoList.head != entry)
        return;
    UndoManager *undo = undoManager();
    // Tells cancel() that this undo is the tool's own; otherwise such a call would end the line in
    // the middle of a move.
    undoBusy = true;
    undo->undo();
    undoBusy = false;
    // The undo has moved the entry to the redo list. It is removed and deleted there, so that a
    // redo cannot bring back a dead live segment.
    if (undo->redoList.head == entry)
        delete undo->redoList.remove(entry);
}

// ---- the update by state ----

void LineTool::update()
{
    switch (state) {
    case FirstSegment: firstSegment(); break;
    case Appending: appendPoint(); break;
    case Continuing: extend(); break;
    case ContinuePress:
        // The live segment may have closed the path before this press. It is then left alone, and
        // the release finds closed set and finishes.
        if (!closed)
            extend();
        break;
    case Joining: join(); break;
    default: break;
    }
}

// Covers the time until the second point is placed. With pointCount 0 the press point is being
// set, perhaps with handles; with 1 the second vertex follows the pointer. A click without
// movement makes a path with both vertices on the same spot, which the next move pulls apart.
void LineTool::firstSegment()
{
    const bool dragged = buttonHeld && dragging;
    Vert a = vertexAt(pressPoint, firstPointSmooth);
    if (firstPointHasHandles)
        a = vertexWithHandles(position(savedFirstVertex), outgoing(savedFirstVertex), incoming(savedFirstVertex),
                              firstPointSmooth);
    Vert b = vertexAt(currentPoint, pointSmooth);
    // Dragging the first point pulls its handles, and the second vertex rides along at the pointer
    // so the curve can be seen.
    if (dragged && pointCount == 0) {
        setOutgoing(a, handlePoint);
        setIncoming(a, mirroredHandle);
        b = vertexAt(handlePoint, pointSmooth);
    } else if (dragged) {
        b = vertexWithHandles(pressPoint, handlePoint, mirroredHandle, pointSmooth);
    }
    // One smooth end is enough to need a curve; a line would ignore its handles.
    const int type = isSmooth(a) || isSmooth(b) ? Prim::Cubic : Prim::Line;

    if (pointCount == 0 && !provisionalEntry) {
        auto *path = new PathShape;
        path->verts.append(a);
        path->verts.append(b);
        path->prims.append(Prim(type, 0, 1));
        path->layer = defaultCutSettingForCurrentLayer(false);
        path->invalidate();
        UndoManager *undo = undoManager();
        undo->push(new UndoImportShape(path, QCoreApplication::translate("LineTool", "New Line"), nullptr));
        provisionalEntry = static_cast<UndoNode *>(undo->undoList.head);
        drawnPath = path;
        path->updateBounds();
        return;
    }
    // The path is the provisional entry's own: it is edited in place.
    if (!inDocument(drawnPath) || drawnPath->verts.size() < 2 || drawnPath->prims.isEmpty())
        return;
    // Qt lists share storage between copies, so the path gets its own before being written in
    // place.
    drawnPath->verts.detach();
    drawnPath->prims.detach();
    if (pointCount == 0)
        drawnPath->verts[0] = a;
    drawnPath->verts[1] = b;
    drawnPath->prims[0].type = type;
    drawnPath->invalidate();
    drawnPath->updateBounds();
    changed = true;
}

int LineTool::newSegmentType(const Vert &last) const
{
    // Straight only between two corners. With the button up, pulled handles on the previous point
    // also call for a cubic, or they would have no effect.
    if (!pointSmooth && !isSmooth(last) && (buttonHeld || !previousPointDragged))
        return Prim::Line;
    return Prim::Cubic;
}

// Gives a new point on a smooth first vertex that vertex's handles, so the curve runs through the
// closure without a kink. It must run before the point is added, because closingVertex() takes the
// path's last vertex as the neighbour. Pulled handles are used as they are; computed ones are also
// recorded as an edit of the first vertex.
void LineTool::closeOntoSmoothStart(Vert &n, QList<VertEdit> &edits)
{
    if (drawnPath->prims.isEmpty())
        return;
    const int first = drawnPath->prims.first().start;
    if (!validVertex(drawnPath, first))
        return;
    const Vert &start = drawnPath->verts.at(first);
    if (!Point2::fuzzyEqual(position(n), position(start)) || !isSmooth(start))
        return;
    const Vert handles = firstPointHasHandles ? start : closingVertex(*drawnPath);
    if (!firstPointHasHandles)
        edits.append(VertEdit{handles, first, drawnPath});
    n.x = handles.x;
    n.y = handles.y;
    setOutgoing(n, outgoing(handles));
    setIncoming(n, incoming(handles));
    // Makes newSegmentType() choose a cubic, without which the copied handles would not shape the
    // closing segment.
    pointSmooth = true;
}

// Decided anew on each rebuild, so moving the pointer off the first vertex opens the path again.
// The caller has a group open, which puts the closing into the same undo entry as the segment.
void LineTool::closeIfBack()
{
    closed = false;
    const PrimList &prims = drawnPath->prims;
    if (prims.isEmpty() || !validVertex(drawnPath, prims.last().end) || !validVertex(drawnPath, prims.first().start))
        return;
    if (!Point2::fuzzyEqual(drawnPath->vertexPoint(prims.last().end), drawnPath->vertexPoint(prims.first().start)))
        return;
    auto *close = new UndoClosePath(drawnPath, kCloseTolerance);
    if (!close->changed()) {
        // A command that changed nothing has not been pushed, so it is still this method's to
        // delete.
        delete close;
        return;
    }
    undoManager()->push(close);
    closed = true;
}

void LineTool::appendPoint()
{
    // Comes before any index is read: it removes the provisional vertex. With 3 points placed,
    // vertices 0 to 2 remain, the new one becomes 3 and pointCount - 1 is again its neighbour.
    if (provisionalIsNewest())
        discardProvisional();
    provisionalEntry = nullptr;
    if (!inDocument(drawnPath) || drawnPath->verts.isEmpty())
        return;
    UndoManager *undo = undoManager();
    undo->beginGroup();
    undo->setGroupName(addLineName());

    Vert n = vertexAt(currentPoint, pointSmooth);
    if (buttonHeld && dragging)
        n = vertexWithHandles(pressPoint, handlePoint, mirroredHandle, pointSmooth);
    const bool smoothFlag = isSmooth(n);
    QList<VertEdit> edits;
    closeOntoSmoothStart(n, edits);
    setSmooth(n, smoothFlag);

    const int last = int(drawnPath->verts.size()) - 1;
    // A copy, because adding the point changes the list it comes from.
    const Vert lastVert = drawnPath->verts.at(last);
    undo->push(new UndoAddLinePoint(drawnPath, n, newSegmentType(lastVert)));

    // The previous point turns with the line unless its handles were pulled.
    const int previous = pointCount - 1;
    if (validVertex(drawnPath, previous) && !previousPointDragged) {
        // Runs after the new vertex has been added, since a smooth vertex takes its direction from
        // the neighbours on both sides.
        const Vert fresh = smoothedVertex(*drawnPath, previous);
        if (!sameHandles(fresh, drawnPath->verts.at(previous)))
            edits.append(VertEdit{fresh, previous, drawnPath});
    }
    if (!edits.isEmpty())
        undo->push(new UndoEditVerts(edits));
    closeIfBack();
    changed = true;
    undo->endGroup();
    // The whole group is now the newest entry, and the next move takes it back as one.
    provisionalEntry = static_cast<UndoNode *>(undo->undoList.head);
}

// Adds the live segment to an existing path. Each move undoes the previous attempt, including the
// baked transform and the reversal, so both are repeated here every time. A press held without a
// drag keeps the segment as it is.
void LineTool::extend()
{
    if (buttonHeld && !dragging)
        return;
    if (provisionalIsNewest())
        discardProvisional();
    provisionalEntry = nullptr;
    if (!inDocument(drawnPath))
        return;
    UndoManager *undo = undoManager();
    undo->beginGroup();
    undo->setGroupName(addLineName());
    // Pointer positions are canvas coordinates, while vertices are relative to the shape's
    // transform. Baking it in first lets the new point be added as it is.
    undo->push(new UndoBakeTransform(drawnPath));
    if (continueFromStart)
        undo->push(new UndoReversePath(drawnPath));

    const int lastIndex = pointCount - 1;
    if (!validVertex(drawnPath, lastIndex)) {
        undo->endGroup();
        // Even without a usable vertex the group is closed and remembered, so the next move can
        // undo the bake and the reversal.
        provisionalEntry = static_cast<UndoNode *>(undo->undoList.head);
        return;
    }
    Vert n = vertexAt(currentPoint, false);
    Vert l = drawnPath->verts.at(lastIndex);
    const Vert lBefore = l;
    if (dragging) {
        // The first press on the path's end pulls the handles of that end, so the new point just
        // follows the pointer. A later press pulls the handles of the new point, which stays where
        // it was pressed.
        if (buttonHeld && state == Continuing)
            n = vertexAt(handlePoint, false);
        else if (buttonHeld)
            n = vertexWithHandles(pressPoint, handlePoint, mirroredHandle, true);
    } else {
        setSmooth(n, pointSmooth);
    }

    const bool plainPress = !dragging || (state == ContinuePress && !previousPointDragged);
    if (dragging && state == Continuing) {
        l = vertexWithHandles(position(l), handlePoint, mirroredHandle, true);
    } else if (dragging && state == ContinuePress && previousPointDragged) {
        // The current drag belongs to the new point, so the previous one gets the pair that
        // pressAt() put aside.
        l = vertexWithHandles(position(l), savedHandlePair[0], savedHandlePair[1], true);
    } else if (plainPress) {
        // A smooth end reached by a curve keeps its outgoing handle and goes on in the same
        // direction. In the other cases the handle is put on the vertex, so an old value cannot
        // bend the new segment.
        const bool curvedInto = !drawnPath->prims.isEmpty() && drawnPath->prims.last().isCubic();
        if (!(isSmooth(l) && curvedInto))
            setOutgoing(l, position(l));
    }
    QList<VertEdit> edits;
    if (l != lBefore)
        edits.append(VertEdit{l, lastIndex, drawnPath});

    const bool smoothFlag = isSmooth(n);
    closeOntoSmoothStart(n, edits);
    setSmooth(n, smoothFlag);

    undo->push(new UndoAddLinePoint(drawnPath, n, newSegmentType(l)));
    if (!edits.isEmpty())
        undo->push(new UndoEditVerts(edits));
    closeIfBack();
    changed = true;
    undo->endGroup();
    provisionalEntry = static_cast<UndoNode *>(undo->undoList.head);
}

void LineTool::join()
{
    if (buttonHeld && !dragging)
        return;
    UndoManager *undo = undoManager();
    // Remembered so that a failed attempt can be recognised by a changed head and undone.
    UndoNode *before = static_cast<UndoNode *>(undo->undoList.head);
    const bool bothThere = inDocument(drawnPath) && inDocument(joinTarget);
    if (bothThere) {
        undo->beginGroup();
        undo->setGroupName(addLineName());
        // Tidied while the path is still in the document, as the joiner replaces it.
        tidy(drawnPath);
        ShapeJoiner joiner;
        joiner.setShapes({joinTarget, drawnPath});
        joiner.joinShapes();
        undo->endGroup();
    }
    // A join takes both paths out of the document for the joined one.
    if (bothThere && !inDocument(drawnPath)) {
        closed = true;
        // Merges the join with the entry before it, the segment that led there, so one undo takes
        // back both.
        undo->combineLastTwo();
        if (auto *entry = static_cast<UndoNode *>(undo->undoList.head); entry && entry->mergeId() == UndoMerge_Group)
            static_cast<UndoGroup *>(entry)->groupName = addLineName();
        // joinTarget is still set, which makes finish() skip its tidy pass: the drawn path has
        // left the document and was tidied above.
        finish();
        return;
    }
    // The paths stay apart: what the attempt recorded is taken back, and
    // the press counts as an ordinary one on the other path's end, from
    // which the line goes on.
    joinTarget = nullptr;
    pressOnPathEnd = false;
    // discardProvisional() works on the field, so the attempt is lent to it and the real
    // provisional entry is put back afterwards.
    UndoNode *kept = provisionalEntry;
    if (undo->undoList.head != before) {
        provisionalEntry = static_cast<UndoNode *>(undo->undoList.head);
        discardProvisional();
    }
    provisionalEntry = kept;
    if (buttonHeld) {
        state = pressState; // the drag goes on as that press's
        update();
        return;
    }
    // The release has committed the segment onto that end as a point.
    provisionalEntry = nullptr;
    // The release did not count this point because it lay on a path's end, so it is counted here
    // before appendPoint() uses the number.
    ++pointCount;
    continueFromStart = false;
    state = Appending;
    appendPoint();
}

// ---- ending ----

bool LineTool::cancel()
{
    if (undoBusy)
        return true; // our own undo of the provisional entry
    // With nothing drawn the call is not used up, and false tells the caller so.
    if (!drawnPath && pointCount == 0)
        return false;
    // Drops the live segment and leaves the committed ones in place. With a single point set, that
    // entry is the path itself, so nothing remains.
    if (provisionalIsNewest())
        discardProvisional();
    provisionalEntry = nullptr;
    finish();
    LaserEvent::send(RepaintCanvas);
    return true;
}

void LineTool::finish()
{
    // A continued path that got no point of its own is left as it was.
    if (!joinTarget && pointCount >= 2 && pointCount > continuedCount && inDocument(drawnPath))
        tidy(drawnPath);
    // The counts are reset after the tidy pass, whose condition reads them. smoothMode is not
    // touched, so the next line starts in the same mode.
    pointCount = 0;
    continuedCount = 0;
    buttonHeld = false;
    pointSmooth = false;
    pressOnPathEnd = false;
    closed = false;
    firstPointHasHandles = false;
    drawnPath = nullptr;
    provisionalEntry = nullptr;
    joinTarget = nullptr;
    state = Idle;
}

// Turns cubics that are straight into lines and marks the handles of lines as unused. It works on
// copies and records just the differences, added to the newest undo entry, so the tidying is
// undone together with the line's last step.
void LineTool::tidy(PathShape *path)
{
    if (!path)
        return;
    const QList<Prim> prims = path->prims;
    QList<Vert> verts = path->verts;
    QList<Prim> tidied = prims;
    const int n = int(verts.size());
    for (Prim &p : tidied) {
        if (p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
            continue;
        const Point2 s = position(verts.at(p.start));
        const Point2 e = position(verts.at(p.end));
        if (p.isCubic()) {
            const Point2 c0 = outgoing(verts.at(p.start));
            const Point2 c1 = incoming(verts.at(p.end));
            const bool onEnds = Point2::fuzzyEqual(c0, s) && Point2::fuzzyEqual(c1, e);
            // From (0, 0) to (10, 0) with handles at (3.5, 0) and (6.5, 0), both distances are 0
            // and the segment becomes a line.
            const bool flat = chordDistance(c0, s, e) <= kChordTolerance && chordDistance(c1, s, e) <= kChordTolerance;
            if (onEnds || flat)
                p.type = Prim::Line;
        }
        if (p.isLine()) {
            // Just the handles facing this segment are reset, so a curve on the other side of a
            // shared vertex keeps its shape. The Smooth flag belongs to the whole vertex and goes
            // with either side.
            setOutgoing(verts[p.start], kUnusedHandle);
            setIncoming(verts[p.end], kUnusedHandle);
            setSmooth(verts[p.start], false);
            setSmooth(verts[p.end], false);
        }
    }
    QList<PrimEdit> primEdits;
    for (int j = 0; j < prims.size(); ++j)
        if (tidied.at(j) != prims.at(j))
            primEdits.append(PrimEdit{tidied.at(j), j, path});
    QList<VertEdit> vertEdits;
    for (int i = 0; i < n; ++i)
        if (verts.at(i) != path->verts.at(i))
            vertEdits.append(VertEdit{verts.at(i), i, path});
    UndoManager *undo = undoManager();
    if (!primEdits.isEmpty())
        undo->appendToLast(new UndoEditPrims(primEdits));
    if (!vertEdits.isEmpty())
        undo->appendToLast(new UndoEditVerts(vertEdits));
}

// ---- keys ----

bool LineTool::keyPress(QKeyEvent *event)
{
    // Shortcuts with Ctrl, Alt or Meta are the window's.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_S:
        // The live point takes up the new mode at the next mouseMove(), which copies smoothMode
        // into pointSmooth.
        smoothMode = !smoothMode;
        LaserEvent::send(ToolInputChanged);
        return true;
    case Qt::Key_H:
        showNodes = !showNodes;
        LaserEvent::send(RepaintCanvas);
        return true;
    case Qt::Key_C:
        // Closes the path as a click on its first vertex would.
        if (inDocument(drawnPath) && pointCount >= 2 && !buttonHeld && !drawnPath->prims.isEmpty()) {
            const int first = drawnPath->prims.first().start;
            if (validVertex(drawnPath, first)) {
                // Vertices are stored relative to the shape, and currentPoint needs a canvas
                // position.
                const Point2 start = drawnPath->globalTransform().map(drawnPath->vertexPoint(first));
                // The live segment goes there first, as the pointer's would.
                currentPoint = lastRawPosition = start;
                update();
                Point2 p = start;
                // Snapping is off because the press has to land exactly on the first vertex. The
                // release then finds closed set and finishes the line.
                pressAt(p, false);
                Point2 q = start;
                mouseRelease(q);
            }
        }
        // The key counts as handled even when there is nothing to close, so it does not go on to a
        // window shortcut.
        return true;
    default:
        return false;
    }
}
