// The node edit tool's keys: single letters apply the node operations at
// the pointer, the arrows nudge the selected nodes and handles.

#include "ui/tools/node/nodeedittool.h"

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/viewscale.h"

#include <QKeyEvent>

namespace {

// Resolves a key press to the nearest node or segment and hands it to the matching operation, or
// moves the selected nodes by one step. keyPress first drops stale node references, then searches
// around anchor. A search that finds nothing returns a huge distance, so a result below 1e25 means
// the hit is filled in. extendAtKey gathers its commands before pushing them as one group, and
// nudge puts its vertices into one edit, so each of them is a single undo step.
UndoManager *undoManager()
{
    return appState().undoManager;
}

// The nearest segment of the editable paths of the selection within pixels.
bool nearestEditableSegment(const Point2 &p, float pixels, SegmentHit &hit)
{
    // Pixels become design units, so the reach looks the same at every zoom: 8 pixels at 0.25
    // units per pixel are 2 units. The loop runs on after a hit, so each editable path gets to
    // update it.
    float tolerance = pixels * designUnitsPerPixel();
    bool found = false;
    for (Shape *shape : currentSelection()) {
        if (isEditablePath(shape) && nearestSegment(p, shape, hit, tolerance))
            found = true;
    }
    return found;
}

} // namespace

// A letter key counts as handled even when nothing lies near the pointer; false is left for keys
// the tool does not know. Modifiers matter only to the arrows.
bool NodeEditTool::keyPress(QKeyEvent *event)
{
    const float s = designUnitsPerPixel();
    const float h = pickSize();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The cases below follow the shape pointers of the selected nodes, and the shape selection may
    // have changed since they were taken.
    pruneNodeSelection();
    switch (event->key()) {
    case Qt::Key_A: {
        SegmentHit hit;
        if (nearestSegmentInSelection(anchor, hit, h, false, true) < 1e25f)
            alignSelectionToLine(hit);
        return true;
    }
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_S: {
        NodeRef node;
        // One node search serves all three letters. S without a node nearby falls back to the
        // segment and turns a line into a curve.
        const float dn = findNearestNodeInSelection(anchor, node, h, false);
        if (event->key() == Qt::Key_B) {
            if (dn < 1e25f)
                breakAtNode(node);
        } else if (event->key() == Qt::Key_C) {
            // The corner key has its own reach in pixels; the huge distance of a failed search
            // fails this test too.
            if (dn <= kKeyPixels * s)
                makeCornerNode(node);
        } else if (dn < 1e25f) {
            makeSmoothNode(node);
        } else {
            SegmentHit hit;
            if (nearestEditableSegment(anchor, h, hit))
                makeCurveAt(hit);
        }
        return true;
    }
    case Qt::Key_D:
        // Selected nodes take precedence over the pointer. Without any, a node near the pointer
        // goes before a segment, since a node also lies on its segments.
        if (nodeSelection.isEmpty()) {
            NodeRef node;
            SegmentHit hit;
            if (findNearestNodeInSelection(anchor, node, h, false) < 1e25f) {
                auto *path = static_cast<PathShape *>(node.shape);
                undoManager()->push(new UndoDeleteVertex(path, node.vertex, path->startVertex));
                deselectNodesOf(node.shape, -1);
            } else if (nearestSegmentInSelection(anchor, hit, h, true, false) < 1e25f) {
                deleteSegment(hit);
            }
        } else {
            deleteSelectedNodes();
        }
        return true;
    case Qt::Key_E: extendAtKey(); return true;
    case Qt::Key_I:
    case Qt::Key_M: {
        Point2 at = anchor;
        if (event->key() == Qt::Key_I && snap.kind != 0)
            at = snap.point;
        SegmentHit hit;
        if (nearestEditableSegment(at, kKeyPixels, hit)) {
            // Splitting adds a node, so the vertex numbers held for this shape may no longer fit.
            deselectNodesOf(hit.shape, -1);
            const float t = event->key() == Qt::Key_M ? 0.5f : hit.t;
            undoManager()->push(new UndoSplitPrimitive(static_cast<PathShape *>(hit.shape), hit.segment, t));
        }
        return true;
    }
    case Qt::Key_L: {
        SegmentHit hit;
        if (nearestEditableSegment(anchor, kKeyPixels, hit))
            makeLine(hit);
        return true;
    }
    case Qt::Key_T: {
        SegmentHit hit;
        if (nearestSegmentInSelection(anchor, hit, h, true, false) < 1e25f)
            trimSegment(hit);
        return true;
    }
    case Qt::Key_Left: nudge(Point2(-1, 0), mods); return true;
    // Up is +y in design coordinates.
    case Qt::Key_Up: nudge(Point2(0, 1), mods); return true;
    case Qt::Key_Right: nudge(Point2(1, 0), mods); return true;
    case Qt::Key_Down: nudge(Point2(0, -1), mods); return true;
    default: return false;
    }
}

// Near a node, that end alone is extended; otherwise the place along the segment decides which
// ends are. Nothing is pushed until the end, so the document stays unchanged while the crossings
// are sought.
void NodeEditTool::extendAtKey()
{
    const float s = designUnitsPerPixel();
    QList<UndoNode *> commands;
    NodeRef node;
    const float dn = findNearestNodeInSelection(anchor, node, 0.0f, false);
    if (dn <= kKeyPixels * s) {
        // A handle under the pointer is not an end to extend, and it does not fall through to the
        // segment either.
        if (node.part == NodePartNode)
            extendPathEnd(node.vertex, node.shape, commands);
    } else {
        SegmentHit hit;
        if (nearestSegmentInSelection(anchor, hit, 0.0f, true, false) >= 1e25f)
            return;
        auto *path = static_cast<PathShape *>(hit.shape);
        const Prim prim = path->prims.at(hit.segment);
        // The far end is kept by value, because its index may differ in a replacement shape: a
        // node inserted at 0 turns old index 3 into 4.
        const Vert endB = path->verts[prim.end];
        Shape *shape = hit.shape;
        // The middle of the segment extends both ends: t = 0.2 takes the start only, 0.5 both and
        // 0.8 the end only.
        if (hit.t >= 0.0f && hit.t < 0.7f) {
            Shape *replaced = nullptr;
            extendPathEnd(prim.start, shape, commands, &replaced);
            if (replaced) {
                // The first end gave the path a new shape: the second end is
                // extended on it, found again by its place (an open end).
                shape = replaced;
                auto *copy = static_cast<PathShape *>(replaced);
                int found = -1;
                for (int i = 0; i < copy->verts.size() && found < 0; ++i) {
                    int k = -1;
                    // Exact comparison works because the copy keeps the coordinates unchanged. The
                    // open-end test passes over another node that happens to lie at the same
                    // place.
                    if (copy->verts[i].x == endB.x && copy->verts[i].y == endB.y && copy->findOpenEnd(i, k))
                        found = i;
                }
                if (hit.t > 0.3f && found >= 0)
                    extendPathEnd(found, shape, commands);
            } else if (hit.t > 0.3f) {
                // No new shape was made, so the old index still holds.
                extendPathEnd(prim.end, shape, commands);
            }
        } else if (hit.t > 0.3f && hit.t <= 1.0f) {
            extendPathEnd(prim.end, shape, commands);
        }
    }
    // An extension that met nothing must not leave an empty group in the history.
    if (commands.isEmpty())
        return;
    UndoManager *undo = undoManager();
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Extend Path"));
    for (UndoNode *c : commands)
        undo->push(c);
    undo->endGroup();
}

void NodeEditTool::nudge(const Point2 &direction, Qt::KeyboardModifiers mods)
{
    if (nodeSelection.isEmpty())
        return;
    const AppPrefs &prefs = canvasPrefs();
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    // Shift with Control is the finest of the Control steps, a tenth of it: an increment of 5
    // gives 0.5.
    float step = prefs.normalMoveIncrement;
    if (shift && control)
        step = prefs.controlMoveIncrement / 10.0f;
    else if (control)
        step = prefs.controlMoveIncrement;
    else if (shift)
        step = prefs.shiftMoveIncrement;
    Point2 v = direction * step;
    // A mirrored axis reverses the step: with mirrorX, Right at step 5 gives (-5, 0).
    if (prefs.mirrorX)
        v.x = -v.x;
    if (prefs.mirrorY)
        v.y = -v.y;
    // The references carry copies of their vertices. They are renewed before the edits are worked
    // out and again after the push has changed the path.
    refreshSelectedNodes();
    QList<VertEdit> edits;
    for (const NodeRef &e : nodeSelection) {
        PathShape *path = e.shape ? e.shape->toPath() : nullptr;
        if (!path || e.vertex < 0 || e.vertex >= path->verts.size())
            continue;
        const Matrix2 &inverse = e.shape->inverseTransform();
        // Subtracting the mapped origin removes the translation and leaves a pure offset. If the
        // inverse halves and shifts by 10, (4, 0) maps to x = 12, the origin to 10, and the node
        // moves by 2.
        const Point2 d = inverse.map(v) - inverse.map(Point2(0, 0));
        edits.append(VertEdit{dragged(e, path->verts[e.vertex], d), e.vertex, path});
    }
    if (!edits.isEmpty())
        undoManager()->push(new UndoEditVerts(edits));
    refreshSelectedNodes();
}
