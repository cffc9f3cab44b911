// The node edit tool: its tool bar and modes, the searches over the
// selection, and the press, move, refresh and release of a node drag, a
// segment bend and the node rubber band.

#include "ui/tools/node/nodeedittool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoclosepath.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QToolBar>

#include <algorithm>
#include <cmath>

// Takes a snapshot of the vertex in the shape's local coordinates. A drag adds its total offset to
// this snapshot, not to the last moved position, so repeated mouse moves do not add up.
void NodeRef::copyFrom(const Vert &v)
{
    x = v.x;
    y = v.y;
    c0x = v.c0x;
    c0y = v.c0y;
    c1x = v.c1x;
    c1y = v.c1y;
}

// The type is tested, not just toPath(), because other shape types can also yield a path while
// their nodes are not free to edit.
bool isEditablePath(Shape *shape)
{
    return shape && shape->type() == ShapeType::Path && !shape->isLayerHidden() && !shape->isLocked();
}

// bestSquared goes in as the squared search radius and comes out as the squared distance of the
// best hit, both in design units. Passing the same value through several shapes finds the nearest
// over all of them; out is written only when something closer turns up.
bool findNearestNode(const Point2 &p, Shape *shape, float &bestSquared, NodeRef &out)
{
    // A cheap rejection: the hull, widened by the current radius, must contain the point. As hits
    // shrink the radius, more shapes drop out here.
    if (!shape->hullBounds().contains(p, std::sqrt(bestSquared)))
        return false;
    PathShape *path = shape->toPath();
    if (!path)
        return false;
    const Matrix2 world = shape->globalTransform();
    bool found = false;
    auto test = [&](const Point2 &local, int vertex, int part) {
        const Point2 d = world.map(local) - p;
        const float dd = d.x * d.x + d.y * d.y;
        // The comparison is strict and the nodes are tested before the handles, so a handle lying
        // exactly on its node loses the tie and the click takes the node.
        if (dd < bestSquared) {
            bestSquared = dd;
            out.vertex = vertex;
            out.part = part;
            out.shape = shape;
            out.copyFrom(path->verts[vertex]);
            found = true;
        }
    };
    const int vertexCount = int(path->verts.size());
    for (int i = 0; i < vertexCount; ++i)
        test(path->vertexPoint(i), i, NodePartNode);
    // Handles are offered only where a cubic uses them. Vertices at the ends of straight lines may
    // hold control values too, but those are not drawn and must not be picked.
    for (const Prim &prim : path->prims) {
        if (!prim.isCubic() || prim.start < 0 || prim.end < 0 || prim.start >= vertexCount
            || prim.end >= vertexCount)
            continue;
        const Vert &s = path->verts[prim.start];
        const Vert &e = path->verts[prim.end];
        test(Point2(s.c0x, s.c0y), prim.start, NodePartControl0);
        test(Point2(e.c1x, e.c1y), prim.end, NodePartControl1);
    }
    return found;
}

// The radius is in screen pixels, and zero or less means the normal pick size. The result is a
// distance in design units, or 1e26 when nothing is in range, so callers can compare it without a
// separate flag. With a radius of 10 pixels and 0.1 units per pixel, r is 1 unit.
float findNearestNodeInSelection(const Point2 &p, NodeRef &out, float radiusPixels, bool parametric)
{
    const float s = designUnitsPerPixel();
    const float r = (radiusPixels > 0.0f ? radiusPixels : UITool::pickSize()) * s;
    float best = r * r;
    bool found = false;
    for (Shape *shape : currentSelection()) {
        const ShapeType type = shape->type();
        // Parametric shapes take part only on request.
        const bool qualifies = type == ShapeType::Path
                               || (parametric
                                   && (type == ShapeType::Rect || type == ShapeType::Polygon
                                       || type == ShapeType::Star || type == ShapeType::DualStar));
        if (!qualifies || shape->isLayerHidden() || shape->isLocked())
            continue;
        if (findNearestNode(p, shape, best, out))
            found = true;
    }
    return found ? std::sqrt(best) : 1e26f;
}

// Uses the same radius and return convention as findNearestNodeInSelection. One tolerance is
// handed through all the searches, and its final value is the distance returned. With groups set,
// group members are searched too, and hit.shape can then be a shape that has a parent.
float nearestSegmentInSelection(const Point2 &p, SegmentHit &hit, float radiusPixels, bool pathsOnly,
                                bool groups)
{
    float tolerance = (radiusPixels > 0.0f ? radiusPixels : UITool::pickSize()) * designUnitsPerPixel();
    bool found = false;
    auto search = [&](Shape *shape) {
        if (shape->type() == ShapeType::Bitmap || shape->isLayerHidden() || shape->isLocked())
            return;
        if (pathsOnly && shape->type() != ShapeType::Path)
            return;
        PathShape *path = shape->toPath();
        if (!path || path->prims.isEmpty())
            return;
        if (nearestSegment(p, shape, hit, tolerance))
            found = true;
    };
    QList<Shape *> groupList;
    for (Shape *shape : currentSelection()) {
        // Groups are put aside, so the selected shapes themselves are searched before any group
        // member.
        if (shape->type() == ShapeType::Group) {
            if (groups)
                groupList.append(shape);
            continue;
        }
        search(shape);
    }
    for (Shape *group : groupList) {
        // The members only: the walk starts inside the group.
        for (ShapeIterator it(static_cast<GroupShape *>(group)->firstChild()); it.current(); it.next(true)) {
            Shape *member = it.current();
            // A nested group is not searched as a shape itself, and members without a vector path
            // are left out.
            if (member->type() != ShapeType::Group && member->hasVectorPath())
                search(member);
        }
    }
    return found ? tolerance : 1e26f;
}

// Shares a bend between the two handles by where the curve was grabbed: 0 moves the first handle
// alone, 1 the second alone. The outer sixths are flat and two cubic ramps meet at 0.5 in the
// middle. For t = 1/3, a is 0.5 and the weight 0.0625; t = 2/3 mirrors it with 0.9375.
float nodeBendWeight(float t)
{
    if (t <= 1.0f / 6.0f)
        return 0.0f;
    if (t <= 0.5f) {
        const float a = (6.0f * t - 1.0f) / 2.0f;
        return a * a * a / 2.0f;
    }
    if (t <= 5.0f / 6.0f) {
        const float a = (6.0f * (1.0f - t) - 1.0f) / 2.0f;
        return (1.0f - a * a * a) / 2.0f + 0.5f;
    }
    return 1.0f;
}

// Scales the mouse offset for each handle so that the grabbed point follows the mouse. In a cubic,
// the handles move the point at t by 3t(1-t)(1-t) and 3tt(1-t) times their own shift. Dividing by
// these leaves shares of 1-w and w, which add up to the whole offset. For t = w = 0.5 both factors
// are 0.5 / 0.375, about 1.33.
void nodeBendFactors(float t, float w, float &k0, float &k1)
{
    // At the ends the factors are infinite: a grab there bends from just inside.
    t = std::clamp(t, NodeEditTool::kBendEnd, 1.0f - NodeEditTool::kBendEnd);
    k0 = (1.0f - w) / (3.0f * t * (1.0f - t) * (1.0f - t));
    k1 = w / (3.0f * t * t * (1.0f - t));
}

// Gives the marker's half size. Settings other than 1, 2 and 3 fall back to the smallest marker.
int nodeMarkerSize(int nodeCursorSize)
{
    switch (nodeCursorSize) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 7;
    default: return 3;
    }
}

namespace {

// One tool-bar button. The mode is also the index into the actions array and the slot table. The
// tip is kept untranslated and is translated when the button is made.
struct ModeRow
{
    int mode;
    const char *objectName;
    const char *tip;
    const char *icon;
};

// In tool-bar order.
constexpr ModeRow kModeRows[] = {
    {SelectNodes, "actionSelectNodes", QT_TRANSLATE_NOOP("NodeEditTool", "Click to select shapes or nodes"),
     ":/res/icons/cursor-128.png"},
    {InsertNode, "actionInsertNode",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click on a line or curve to insert a new node (or press the I key)"),
     ":/res/icons/add-node-128.png"},
    {DeleteNode, "actionDeleteNode",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to delete an existing node (or press the D key)"),
     ":/res/icons/del-node-128.png"},
    {DeleteLine, "actionDeleteLine",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to delete an existing line or curve (or press the D key)"),
     ":/res/icons/del-line-128.png"},
    {MakeSmoothNode, "actionMakeSmoothNode",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to smooth an existing node (or press the S key)"),
     ":/res/icons/corner-to-smooth-128.png"},
    {MakeCornerNode, "actionMakeCornerNode",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to convert a smooth node to a corner (or press the C key)"),
     ":/res/icons/smooth-to-corner-128.png"},
    {BreakNode, "actionBreakNode",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to break a shape at a node (or press the B key)"),
     ":/res/icons/break-node-128.png"},
    {MakeCurve, "actionMakeCurve",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to convert a line to a curve (or press the S key)"),
     ":/res/icons/line-to-curve-128.png"},
    {MakeLine, "actionMakeLine",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to convert a curve to a line (or press the L key)"),
     ":/res/icons/curve-to-line-128.png"},
    {AlignSelection, "actionAlignSelection",
     QT_TRANSLATE_NOOP("NodeEditTool", "Click to align the currently selected shapes to the closest axis to "
                                       "the clicked line (or press the A key)"),
     ":/res/icons/align-to-axis-128.png"},
};

// Snap kinds to the tool's cursors.
int cursorForSnap(int kind)
{
    // This range test relies on the point-like snap kinds being numbered without a gap from
    // SnapVertex to SnapControl2. A new kind placed between them would get the point cursor.
    if (kind >= SnapVertex && kind <= SnapControl2)
        return CursorPoint;
    switch (kind) {
    case SnapOutline: return CursorLine;
    case SnapMidpoint: return CursorLineCenter;
    case SnapCrossing: return CursorIntersection;
    default: return CursorArrow;
    }
}

float distance(const Point2 &a, const Point2 &b)
{
    return (a - b).length();
}

UndoManager *undoManager()
{
    return appState().undoManager;
}

} // namespace

// Builds the tool bar with one checkable action per mode, hands it to the host for placing, and
// starts in SelectNodes.
NodeEditTool::NodeEditTool(EditWindow *canvasWindow) : UITool(canvasWindow)
{
    markerSize = nodeMarkerSize(canvasPrefs().nodeCursorSize);
    QWidget *window = canvas ? canvas->window() : nullptr;
    bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("tbNodeTools"));
    using Slot = void (NodeEditTool::*)(bool);
    // In mode order.
    static constexpr Slot kSlots[10] = {
        &NodeEditTool::actionSelectNodes_triggered,  &NodeEditTool::actionInsertNode_triggered,
        &NodeEditTool::actionDeleteNode_triggered,   &NodeEditTool::actionDeleteLine_triggered,
        &NodeEditTool::actionMakeSmoothNode_triggered, &NodeEditTool::actionMakeCornerNode_triggered,
        &NodeEditTool::actionMakeCurve_triggered,    &NodeEditTool::actionMakeLine_triggered,
        &NodeEditTool::actionBreakNode_triggered,    &NodeEditTool::actionAlignSelection_triggered,
    };
    for (const ModeRow &row : kModeRows) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setCheckable(true);
        // The context must be the one given to QT_TRANSLATE_NOOP in the table, or the lookup would
        // miss the translation.
        action->setToolTip(QCoreApplication::translate("NodeEditTool", row.tip));
        QIcon icon;
        icon.addFile(QString::fromLatin1(row.icon));
        action->setIcon(icon);
        bar->addAction(action);
        // Stored by mode, not by row. The two orders differ: BreakNode stands before MakeCurve on
        // the bar but after MakeLine in the slot table. Indexing by row would tie buttons to the
        // wrong slots.
        actions[row.mode] = action;
        connect(action, &QAction::triggered, this, kSlots[row.mode]);
    }
    if (canvas && canvas->host())
        canvas->host()->placeToolBarLeft(bar);
    // setChecked does not emit triggered, so no slot runs here and the mode has to be set by hand.
    actions[SelectNodes]->setChecked(true);
    mode = SelectNodes;
}

NodeEditTool::~NodeEditTool()
{
    // A drag cut short by a tool change leaves the design as it was.
    if (buttonDown)
        textQuickPreview = false;
    // The open edit must be taken back here, since no release will come to this tool to commit it.
    discardPending();
    for (QAction *action : actions)
        disconnect(action, nullptr, this, nullptr);
    // The bar is a child of the window, not of the tool, so it would outlive the tool if it were
    // not removed here. Deleting it later lets an event it is still handling finish.
    bar->deleteLater();
    nodeSelection.clear();
}

// While pending is set, its edit is already in force in the design but not yet in the undo
// history. It is therefore undone before it is deleted. Each drag step calls this first and then
// builds a new command from the untouched shape. Does nothing when no command is open.
void NodeEditTool::discardPending()
{
    if (!pending)
        return;
    pending->undo();
    delete pending;
    pending = nullptr;
}

// Sets every button explicitly. Clicking the button of the current mode would otherwise uncheck it
// and leave the bar with no mode shown.
void NodeEditTool::setModeAction(int m)
{
    for (int i = 0; i < 10; ++i)
        actions[i]->setChecked(i == m);
}

void NodeEditTool::setMode(NodeEditMode m)
{
    setModeAction(m);
    mode = m;
}

void NodeEditTool::actionSelectNodes_triggered(bool) { setMode(SelectNodes); }
void NodeEditTool::actionInsertNode_triggered(bool) { setMode(InsertNode); }
// With two or more nodes selected the button deletes them at once. With one or none it only arms
// the mode, and the next click on a node deletes that node.
void NodeEditTool::actionDeleteNode_triggered(bool)
{
    setMode(DeleteNode);
    pruneNodeSelection();
    if (nodeSelection.size() > 1)
        deleteSelectedNodes();
}
void NodeEditTool::actionDeleteLine_triggered(bool) { setMode(DeleteLine); }
void NodeEditTool::actionMakeSmoothNode_triggered(bool) { setMode(MakeSmoothNode); }
void NodeEditTool::actionMakeCornerNode_triggered(bool) { setMode(MakeCornerNode); }
void NodeEditTool::actionMakeCurve_triggered(bool) { setMode(MakeCurve); }
void NodeEditTool::actionMakeLine_triggered(bool) { setMode(MakeLine); }
void NodeEditTool::actionBreakNode_triggered(bool) { setMode(BreakNode); }
void NodeEditTool::actionAlignSelection_triggered(bool) { setMode(AlignSelection); }

// Returns true only if a node selection was dropped. Taking back a bend while no nodes are
// selected still returns false.
bool NodeEditTool::cancel()
{
    // A drag still held is taken back as a tool change takes it.
    if (buttonDown) {
        textQuickPreview = false;
        discardPending();
        buttonDown = false;
        dragState = NodeDragIdle;
    }
    // Forces a prune at the next paint, even if the lists would still pass as unchanged.
    pruneNeeded = true;
    if (nodeSelection.isEmpty())
        return false;
    nodeSelection.clear();
    return true;
}

// The second press of a double click counts as an ordinary press, so quick clicks in a row each do
// their work.
bool NodeEditTool::mouseDoubleClick(Point2 &point)
{
    pressAt(point);
    return true;
}

void NodeEditTool::mousePress(Point2 &point)
{
    pressAt(point);
}

// Decides what the press does. A node or handle in reach comes first, then a segment, and what is
// left starts the rubber band. The one-click modes act at once and leave the drag state idle, so
// the release has nothing to commit for them.
void NodeEditTool::pressAt(Point2 &point)
{
    // A press while a drag's command is still open (a lost release) ends it
    // as it was.
    discardPending();
    pruneNodeSelection();
    dragState = NodeDragIdle;
    // The three points start equal but part later: pressPoint stays for the start threshold,
    // anchor may jump to the node that was hit, and current follows the mouse.
    pressPoint = anchor = current = point;
    buttonDown = true;
    dragStarted = false;
    constrained = false;
    joinShape = nullptr;
    joinVertex = -1;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    const float s = designUnitsPerPixel();
    const float h = pickSize();

    NodeRef node;
    // Searched at twice the pick size, because a near miss matters below as well as a hit.
    const float dn = findNearestNodeInSelection(anchor, node, 2.0f * h, false);
    SegmentHit hit;
    const float ds = nearestSegmentInSelection(anchor, hit, h, false, true);

    // Distances are in design units; dividing by s gives pixels to compare with h. A search that
    // found nothing returns 1e26 and fails this test.
    if (dn / s <= h) {
        switch (mode) {
        case DeleteNode:
            nodeSelection.clear();
            nodeSelection.append(node);
            deleteSelectedNodes();
            return;
        case MakeCornerNode: makeCornerNode(node); return;
        case MakeSmoothNode: makeSmoothNode(node); return;
        case BreakNode: breakAtNode(node); return;
        case SelectNodes: break;
        default: return;
        }
        const bool shift = mods & Qt::ShiftModifier;
        const bool control = mods & Qt::ControlModifier;
        const bool selected = std::any_of(nodeSelection.begin(), nodeSelection.end(),
                                          [&](const NodeRef &e) { return e.sameItem(node); });
        // A plain press on an unselected node replaces the selection. On a node already selected
        // it keeps the rest, so that several nodes can be dragged by one of them. Shift adds the
        // node and Ctrl toggles it.
        if (!shift && !control && !selected)
            nodeSelection.clear();
        auto removeHit = [&] {
            for (qsizetype i = nodeSelection.size() - 1; i >= 0; --i) {
                if (nodeSelection[i].sameItem(node)) {
                    nodeSelection.removeAt(i);
                    return true;
                }
            }
            return false;
        };
        // The hit node is removed and appended again so that it ends up last. mouseMove takes the
        // last entry as the one that snaps.
        if (!control) {
            removeHit();
            nodeSelection.append(node);
        } else if (!removeHit()) {
            nodeSelection.append(node);
        }
        // Done before the drag begins, because the move is computed from the coordinates stored in
        // the entries.
        refreshSelectedNodes();
        Point2 local(node.x, node.y);
        if (node.part == NodePartControl0)
            local = Point2(node.c0x, node.c0y);
        else if (node.part == NodePartControl1)
            local = Point2(node.c1x, node.c1y);
        // The anchor moves from the click to the exact position of the node or handle. The drag
        // offset then carries the node right onto a snap point: a node at 10, clicked at 10.3 and
        // snapped to 20, moves by 10 and lands on 20, not 19.7.
        anchor = node.shape->globalTransform().map(local);
        dragState = NodeDragMovingNodes;
        textQuickPreview = true;
        return;
    }
    // A press just beside a node starts the band even when a curve lies under it, so a missed node
    // does not bend the curve. With h = 5, a node 6 pixels away gives the band; at 8 pixels a
    // segment 1 pixel away is taken.
    if (dn / s <= 1.5f * h || ds / s >= h) {
        dragState = NodeDragMarquee;
        return;
    }
    Shape *shape = hit.shape;
    // The search above also looks inside groups. Members have a parent, and of the actions below
    // only aligning accepts them.
    const bool topLevel = shape && !shape->parent;
    // Ctrl inserts a node in any mode, but only when held without Shift and Alt.
    if (((mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier
         || mode == InsertNode)
        && topLevel) {
        insertNodeAt(anchor);
        return;
    }
    if (mode == AlignSelection) {
        alignSelectionToLine(hit);
        return;
    }
    // Bending, deleting and converting segments need a real path. A parametric shape can be hit as
    // well, but it goes no further than this.
    if (!topLevel || shape->type() != ShapeType::Path)
        return;
    switch (mode) {
    case SelectNodes: startBend(hit); break;
    case DeleteLine: deleteSegment(hit); break;
    case MakeCurve:
        if (lineToCurve(static_cast<PathShape *>(shape), hit.segment, nullptr))
            LaserEvent::post(RepaintCanvas);
        // The same press goes on to bend the new curve, so a line can be converted and shaped in
        // one drag.
        startBend(hit);
        break;
    case MakeLine: makeLine(hit); break;
    default: break;
    }
}

// Splits the nearest segment at the snapped point, or at the raw point when nothing snaps, then
// picks up the nearest node so that the same press can drag it.
void NodeEditTool::insertNodeAt(const Point2 &at)
{
    snap.reset();
    Point2 point = at;
    Point2 snapped = at;
    snapPointDefault(snapped, nullptr, -1, -1, &snap, 0x6000, false);
    if (snap.kind != 0)
        point = snapped;
    const float s = designUnitsPerPixel();
    float tolerance = pickSize() * s;
    SegmentHit hit;
    bool found = false;
    for (Shape *shape : currentSelection()) {
        if (!isEditablePath(shape) || shape->toPath()->prims.isEmpty())
            continue;
        if (nearestSegment(point, shape, hit, tolerance))
            found = true;
    }
    if (found && hit.shape->type() == ShapeType::Path) {
        // Entries refer to vertices by index, and a split can shift the indexes, so the nodes of
        // this shape are deselected first.
        deselectNodesOf(hit.shape, -1);
        undoManager()->push(new UndoSplitPrimitive(static_cast<PathShape *>(hit.shape), hit.segment, hit.t));
    }
    NodeRef node;
    // The new node is found by its position, as the split does not hand it back. If nothing was
    // split, a node already in reach is taken instead. The limit of 1e25 lies just below the value
    // for nothing found.
    if (findNearestNodeInSelection(point, node, 0.0f, false) >= 1e25f)
        return;
    nodeSelection.clear();
    nodeSelection.append(node);
    anchor = node.shape->globalTransform().map(Point2(node.x, node.y));
    dragState = NodeDragMovingNodes;
    textQuickPreview = true;
}

// The weight is fixed at the grab, so the balance between the two handles does not change during
// the drag. The anchor stays at the press point, from which the bend is measured.
void NodeEditTool::startBend(const SegmentHit &hit)
{
    bendHit = hit;
    bendShape = hit.shape;
    dragState = NodeDragBending;
    textQuickPreview = true;
    bendWeight = nodeBendWeight(hit.t);
}

void NodeEditTool::mouseMove(Point2 &point)
{
    Shape *edited = nullptr;
    int node = -1;
    int flags = 0;
    const float s = designUnitsPerPixel();
    // In pixels, as distances are divided by s below. A preference of 3 means the mouse must
    // travel 6 pixels, which is 0.6 units at 0.1 units per pixel.
    const float threshold = 2.0f * canvasPrefs().dragSelThreshold;
    if (buttonDown) {
        switch (dragState) {
        // The band needs neither snapping nor a start threshold. The release decides whether it
        // was too small to count.
        case NodeDragMarquee:
            current = point;
            refresh();
            return;
        case NodeDragBending:
            if (!dragStarted) {
                // Measured from pressPoint, since anchor may have moved to the node. Once started,
                // the drag stays started even if the mouse comes back to the press point.
                if (distance(pressPoint, point) / s < threshold)
                    return;
                dragStarted = true;
            }
            current = point;
            refresh();
            return;
        case NodeDragMovingNodes:
            if (!nodeSelection.isEmpty()) {
                // The last entry is the node pressed. Its shape and vertex go to the snap search,
                // and its part selects the flags.
                const NodeRef &primary = nodeSelection.last();
                edited = primary.shape;
                node = primary.vertex;
                flags = 0x8000;
                if (primary.part == NodePartControl0)
                    flags |= 0x10;
                else if (primary.part == NodePartControl1)
                    flags |= 0x20;
                if (primary.part != NodePartNode)
                    flags |= 0x40;
            }
            if (!dragStarted) {
                if (distance(pressPoint, point) / s < threshold)
                    return;
                dragStarted = true;
            }
            current = point;
            break;
        default: break;
        }
    } else {
        // With no button down the anchor follows the mouse and takes the snapped position below.
        anchor = point;
        flags = 0x6002;
    }
    // An old snap must not survive. With Ctrl held no search runs, so a leftover kind would show
    // the wrong cursor and could let refreshMove set up a join.
    snap.reset();
    if (!(heldKeyboardModifiers() & Qt::ControlModifier)) {
        Point2 snapped = point;
        snapPointDefault(snapped, edited, node, -1, &snap, flags, false);
        Shape *target = snap.subShape ? snap.subShape : snap.shape;
        // A snap to something hidden or locked is dropped. The kind is zeroed, not just the point
        // ignored, because refreshMove reads it for joins. A locked outer shape also rules out its
        // parts.
        if (target && (target->isLayerHidden() || target->isLocked() || (snap.shape && snap.shape->isLocked())))
            snap.kind = 0;
        if (snap.kind != 0) {
            (buttonDown ? current : anchor) = snapped;
        }
    }
    setCursorId(cursorForSnap(snap.kind));
    refresh();
}

// Gives the vertex after a drag by d, in local coordinates. e holds the positions at the start,
// now the vertex with the open edit taken back. A node takes both handles along. A handle on a
// smooth node turns the opposite handle to keep the two in line.
Vert NodeEditTool::dragged(const NodeRef &e, const Vert &now, const Point2 &d)
{
    Vert v = now;
    auto reaim = [](float px, float py, float hx, float hy, float ox, float oy, float &outX, float &outY) {
        Point2 u(px - hx, py - hy);
        // Turns the opposite handle to point away from the dragged one and keeps its own length.
        // With the node at (0, 0), the dragged handle at (3, 4) and an opposite length of 10, u is
        // (-0.6, -0.8) and the result (-6, -8). A handle almost on its node is not normalized,
        // which avoids dividing by nearly zero.
        if (u.length() > kReaimLength)
            u.normalize();
        const float keep = Point2(px - ox, py - oy).length();
        outX = px + u.x * keep;
        outY = py + u.y * keep;
    };
    if (e.part == NodePartNode) {
        v.x = e.x + d.x;
        v.y = e.y + d.y;
        v.c0x = e.c0x + d.x;
        v.c0y = e.c0y + d.y;
        v.c1x = e.c1x + d.x;
        v.c1y = e.c1y + d.y;
    } else if (e.part == NodePartControl0) {
        v.c0x = e.c0x + d.x;
        v.c0y = e.c0y + d.y;
        if (uint8_t(now.flag) & Vert::Smooth)
            reaim(now.x, now.y, v.c0x, v.c0y, now.c1x, now.c1y, v.c1x, v.c1y);
    } else {
        v.c1x = e.c1x + d.x;
        v.c1y = e.c1y + d.y;
        if (uint8_t(now.flag) & Vert::Smooth)
            reaim(now.x, now.y, v.c1x, v.c1y, now.c0x, now.c0y, v.c0x, v.c0y);
    }
    return v;
}

void NodeEditTool::refresh()
{
    // Cleared at each step; only refreshMove sets it again while Shift is held. The guide rays
    // therefore vanish once Shift is released and the mouse moves.
    constrained = false;
    if (!buttonDown)
        return;
    if (dragState == NodeDragMovingNodes)
        refreshMove();
    else if (dragState == NodeDragBending)
        refreshBend();
    LaserEvent::send(RepaintCanvas);
}

void NodeEditTool::refreshMove()
{
    if (!dragStarted)
        return;
    Point2 target = current;
    if (heldKeyboardModifiers() & Qt::ShiftModifier) {
        Point2 origin = anchor;
        // A single handle is constrained about its node, so Shift fixes the angle of the handle
        // itself. Other selections are constrained about the point where the drag began.
        if (nodeSelection.size() == 1 && nodeSelection[0].part != NodePartNode) {
            const NodeRef &e = nodeSelection[0];
            origin = e.shape->globalTransform().map(e.shape->toPath()->vertexPoint(e.vertex));
        }
        target = origin + constrainAngle(current - origin);
        constrained = true;
    }
    // Must come before the vertices are read below. They would otherwise still contain the
    // previous step of this drag.
    discardPending();
    QList<VertEdit> edits;
    edits.reserve(nodeSelection.size());
    Shape *last = nullptr;
    Point2 d;
    for (const NodeRef &e : nodeSelection) {
        PathShape *path = e.shape->toPath();
        if (!path || e.vertex < 0 || e.vertex >= path->verts.size())
            continue;
        if (e.shape != last) {
            const Matrix2 &inverse = e.shape->inverseTransform();
            // Each shape needs its own local offset. Subtracting two mapped points cancels the
            // translation: in a shape scaled by 2, a world move of 10 becomes a local move of 5.
            // Entries of one shape that follow each other reuse the result.
            d = inverse.map(target) - inverse.map(anchor);
            last = e.shape;
        }
        VertEdit edit;
        edit.vert = dragged(e, path->verts[e.vertex], d);
        edit.index = e.vertex;
        edit.path = path;
        edits.append(edit);
    }
    joinShape = nullptr;
    joinVertex = -1;
    // Only a single moved vertex can join, and only when it snapped to a vertex. finishMove
    // carries out the join on release.
    if (edits.size() == 1 && snap.shape && snap.kind == SnapVertex) {
        joinShape = snap.shape;
        joinVertex = snap.index;
    }
    if (!edits.isEmpty())
        pending = new UndoEditVerts(edits);
}

// Rebuilds the whole bend from the untouched path at each mouse move, including the conversion of
// a line to a curve.
void NodeEditTool::refreshBend()
{
    if (!dragStarted || !bendShape)
        return;
    discardPending();
    auto *path = static_cast<PathShape *>(bendShape);
    if (bendHit.segment < 0 || bendHit.segment >= path->prims.size())
        return;
    UndoNode *group = nullptr;
    // Handles exist to be moved only on a cubic, so a line is converted first. The conversion is
    // put in group; for a segment that is already a curve, group stays null. The segment is read
    // after this call to see the result.
    lineToCurve(path, bendHit.segment, &group);
    const Point2 d = current - anchor;
    float k0 = 0.0f;
    float k1 = 0.0f;
    nodeBendFactors(bendHit.t, bendWeight, k0, k1);
    const Prim prim = path->prims[bendHit.segment];
    const Matrix2 world = bendShape->globalTransform();
    const Matrix2 &inverse = bendShape->inverseTransform();
    Vert s = path->verts[prim.start];
    Vert e = path->verts[prim.end];
    auto moved = [&](float hx, float hy, float k) {
        // The mouse offset is in design units, so the handle is mapped out to the world, moved
        // there and mapped back.
        return inverse.map(world.map(Point2(hx, hy)) + d * k);
    };
    const Point2 c0 = moved(s.c0x, s.c0y, k0);
    const Point2 c1 = moved(e.c1x, e.c1y, k1);
    auto reaim = [](Vert &v, const Point2 &handle, float &ox, float &oy) {
        Point2 u(v.x - handle.x, v.y - handle.y);
        if (u.length() > kReaimLength)
            u.normalize();
        const float keep = Point2(v.x - ox, v.y - oy).length();
        ox = v.x + u.x * keep;
        oy = v.y + u.y * keep;
    };
    s.c0x = c0.x;
    s.c0y = c0.y;
    // A smooth node stays smooth: its handle on the neighbouring segment is turned to face away
    // from the moved one, which also reshapes that neighbour.
    if (uint8_t(s.flag) & Vert::Smooth)
        reaim(s, c0, s.c1x, s.c1y);
    e.c1x = c1.x;
    e.c1y = c1.y;
    if (uint8_t(e.flag) & Vert::Smooth)
        reaim(e, c1, e.c0x, e.c0y);
    QList<VertEdit> edits;
    edits.append(VertEdit{s, prim.start, path});
    if (prim.end != prim.start)
        edits.append(VertEdit{e, prim.end, path});
    auto *command = new UndoEditVerts(edits);
    // The conversion and the handle edit travel as one command, so a single undo turns the curve
    // back into the line.
    if (group) {
        static_cast<UndoGroup *>(group)->children.insertAfter(nullptr, command);
        pending = group;
    } else {
        pending = command;
    }
}

void NodeEditTool::mouseRelease(Point2 &point)
{
    current = point;
    const float s = designUnitsPerPixel();
    // A band smaller than the threshold is a click. Clearing buttonDown sends it to shape
    // selection below. With a preference of 3 and 0.1 units per pixel, that is less than 0.3
    // units.
    if (buttonDown && dragState == NodeDragMarquee && distance(anchor, current) < canvasPrefs().dragSelThreshold * s)
        buttonDown = false;
    if (!buttonDown) {
        clickSelect(heldKeyboardModifiers());
        dragState = NodeDragIdle;
        return;
    }
    // Runs the last step at the release point, with snapping, so the command to be committed
    // matches where the mouse was let go. It needs buttonDown still set, or it would be treated as
    // hovering.
    mouseMove(point);
    buttonDown = false;
    textQuickPreview = false;
    switch (dragState) {
    case NodeDragMovingNodes: finishMove(); break;
    case NodeDragBending:
        undoManager()->push(pending);
        // The undo manager holds the command from here on. Leaving pending set would let
        // discardPending undo and delete it at the next press.
        pending = nullptr;
        break;
    case NodeDragMarquee: {
        QList<NodeRef> found;
        collectNodesInRect(anchor, current, found);
        // Without Shift the band replaces the node selection, even with nothing when it is empty.
        // With Shift it adds the nodes not selected yet.
        if (!(heldKeyboardModifiers() & Qt::ShiftModifier)) {
            nodeSelection = found;
        } else {
            for (const NodeRef &n : found) {
                if (std::none_of(nodeSelection.begin(), nodeSelection.end(),
                                 [&](const NodeRef &e) { return e.sameItem(n); }))
                    nodeSelection.append(n);
            }
        }
        break;
    }
    default: break;
    }
    dragState = NodeDragIdle;
}

// Commits the move. If the node was dropped on another vertex, the two are also joined: within one
// shape the path is closed, between two shapes a joined path replaces both.
void NodeEditTool::finishMove()
{
    UndoManager *undo = undoManager();
    PathShape *joinPath = joinShape ? joinShape->toPath() : nullptr;
    if (dragStarted && joinPath && joinShape->type() == ShapeType::Path && joinVertex >= 0
        && joinVertex < joinPath->verts.size() && pending) {
        const Point2 target = joinShape->globalTransform().map(joinPath->vertexPoint(joinVertex));
        // The move and the join form one undo step.
        undo->beginGroup();
        undo->push(pending);
        pending = nullptr;
        // The loop clears nodeSelection, so it runs over a copy.
        const QList<NodeRef> entries = nodeSelection;
        for (const NodeRef &e : entries) {
            PathShape *path = e.shape->toPath();
            // Shapes on different layers are not joined; the move alone remains.
            if (!path || e.shape->layer != joinShape->layer || e.vertex < 0 || e.vertex >= path->verts.size())
                continue;
            const Point2 at = e.shape->globalTransform().map(path->vertexPoint(e.vertex));
            // A snap at the last step does not prove the node landed there, since Shift may have
            // turned the move aside. The distance is therefore checked on the moved vertex.
            if (distance(at, target) >= kJoinDistance)
                continue;
            // Closing or joining can change the vertex indexes, which would leave the entries
            // pointing at other nodes.
            nodeSelection.clear();
            if (e.shape == joinShape) {
                undo->push(new UndoClosePath(path, kCloseTolerance));
            } else if (PathShape *joined = path->joinWith(joinPath, kJoinGap, kJoinGap)) {
                // If joinWith returns null none of these steps is pushed, and both shapes stay.
                // Otherwise the joined path is selected and added before its two sources are
                // deleted.
                undo->push(new UndoChangeSelection(QList<Shape *>{joined}));
                undo->push(new UndoAddNewShapes(QList<Shape *>{joined}, nullptr, true));
                undo->push(new UndoDeleteShapes(QList<Shape *>{e.shape, joinShape}, false, true));
            }
            break;
        }
        undo->endGroup();
    } else {
        undo->push(pending);
        pending = nullptr;
    }
    // In insert mode the node was selected only to drag it into place.
    if (mode == InsertNode)
        nodeSelection.clear();
}

// Selects whole shapes by click. A plain click takes what was hit, Ctrl toggles, Shift adds, and
// both together remove. Shapes that leave the selection also lose their selected nodes.
void NodeEditTool::clickSelect(Qt::KeyboardModifiers mods)
{
    ProjectDocument *document = appState().document;
    const float s = designUnitsPerPixel();
    QList<Shape *> hits;
    if (document) {
        if (distance(anchor, current) >= canvasPrefs().dragSelThreshold * s)
            document->shapesInsideRect(Rect2(anchor, current), hits, false);
        else
            document->shapesAtPoint(anchor, canvasPrefs().clickSelTolerance() * s, hits, false, true);
    }
    const QList<Shape *> old = currentSelection();
    QList<Shape *> list = old;
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    bool record = false;
    if (!shift && !control) {
        nodeSelection.clear();
        // The shape selection would not change, so no undo step is made. The node selection has
        // already been cleared.
        if ((old.isEmpty() && hits.isEmpty()) || (hits.size() == 1 && old.size() == 1 && old[0] == hits[0]))
            return;
        list = hits;
        record = list != old;
    } else if (control && !shift) {
        for (Shape *h : hits) {
            if (list.removeAll(h) > 0)
                deselectNodesOf(h, -1);
            else
                list.append(h);
        }
        record = true;
    } else if (shift && !control) {
        for (Shape *h : hits) {
            if (!list.contains(h))
                list.append(h);
        }
        record = list != old;
    } else {
        for (Shape *h : hits) {
            if (list.removeAll(h) > 0)
                deselectNodesOf(h, -1);
        }
        record = list != old;
    }
    // An empty result is not recorded. A plain click on an empty spot clears the selected nodes
    // but leaves the shapes selected.
    if (record && !list.isEmpty())
        undoManager()->push(new UndoChangeSelection(list));
}

// Takes nodes only, not handles, and compares in design units, so rotated or scaled shapes are
// tested where they appear. Matches are appended to out, each with a snapshot of its vertex for a
// later drag.
void NodeEditTool::collectNodesInRect(const Point2 &a, const Point2 &b, QList<NodeRef> &out) const
{
    const Rect2 box(a, b);
    for (Shape *shape : currentSelection()) {
        if (!isEditablePath(shape))
            continue;
        PathShape *path = shape->toPath();
        const Matrix2 world = shape->globalTransform();
        for (int i = 0; i < path->verts.size(); ++i) {
            if (!box.contains(world.map(path->vertexPoint(i))))
                continue;
            NodeRef n;
            n.vertex = i;
            n.part = NodePartNode;
            n.shape = shape;
            n.copyFrom(path->verts[i]);
            out.append(n);
        }
    }
}
