// The node operations: deleting nodes and segments, breaking, corner and
// smooth nodes, lines and curves, aligning to an axis, extending an open
// end to the next crossing and trimming a segment. Each records its undo
// step and drops node references that would go stale first.

#include "ui/tools/node/nodeedittool.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/matrix2.h"
#include "geometry/trim/trimtarget.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Edits paths through undo commands, either in place or by putting new shapes where the old one
// was. An operation checks its hit, drops node references whose vertex numbers would no longer
// fit, then pushes its commands, grouped when they belong together, and asks for a repaint.
// Changes that split a path build trimmed clones and swap them in through replaceByPieces.
// extendPathEnd and lineToCurve can instead hand their commands back, so that a caller can combine
// them with others.
UndoManager *undoManager()
{
    return appState().undoManager;
}

// The cast itself checks nothing, so the type is tested first. Null and other kinds of shape give
// null, which leaves the callers one test to make.
PathShape *pathOf(Shape *shape)
{
    return shape && shape->type() == ShapeType::Path ? static_cast<PathShape *>(shape) : nullptr;
}

Point2 position(const Vert &v)
{
    return {v.x, v.y};
}

// A copy of path holding only the primitives keep says, vertices compacted.
PathShape *cloneKeeping(PathShape *path, const std::function<bool(int)> &keep, bool clearStart)
{
    PathShape *copy = path->clone();
    QList<Prim> prims;
    for (int i = 0; i < path->prims.size(); ++i) {
        if (keep(i))
            prims.append(path->prims.at(i));
    }
    // The kept primitives go in before compaction, which has to see what is still referred to.
    // Invalidating comes last, once the geometry is final.
    copy->prims = PrimList(prims);
    if (clearStart)
        copy->startVertex = -1;
    copy->compactVertices();
    copy->invalidate();
    return copy;
}

// The selection with shape replaced, at its place, by the pieces.
QList<Shape *> selectionReplacing(Shape *shape, const QList<Shape *> &pieces)
{
    QList<Shape *> list = currentSelection();
    const qsizetype at = list.indexOf(shape);
    // A shape that was not selected has no place to take over, so its pieces go to the end.
    if (at < 0) {
        list.append(pieces);
        return list;
    }
    list.removeAt(at);
    // Each piece goes one place further on: [A, S, B] with pieces a and b becomes [A, a, b, B].
    for (qsizetype i = 0; i < pieces.size(); ++i)
        list.insert(at + i, pieces.at(i));
    return list;
}

// Shape out, pieces in its place, as one named undo group.
void replaceByPieces(Shape *shape, PathShape *a, PathShape *b, const QString &name)
{
    UndoManager *undo = undoManager();
    const QList<Shape *> pieces{a, b};
    // The new selection is worked out before the first push, while the old one still shows the
    // shape's place.
    const QList<Shape *> selection = selectionReplacing(shape, pieces);
    undo->beginGroup();
    undo->setGroupName(name);
    // The pieces enter the document before they are selected, and the old shape is deleted only
    // once the selection has let go of it. Undo runs the same steps backwards.
    undo->push(new UndoAddNewShapes(pieces, nullptr, true));
    undo->push(new UndoChangeSelection(selection));
    undo->push(new UndoDeleteShapes(QList<Shape *>{shape}, false, true));
    undo->endGroup();
}

} // namespace

void NodeEditTool::pruneNodeSelection()
{
    if (nodeSelection.isEmpty())
        return;
    // Pointers are compared before any is followed: a shape out of the
    // selection may already be freed.
    const QList<Shape *> selected = currentSelection();
    QSet<Shape *> live(selected.begin(), selected.end());
    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (qsizetype i = nodeSelection.size() - 1; i >= 0; --i) {
        const NodeRef &e = nodeSelection.at(i); // at(): a list with nothing to drop stays shared
        PathShape *path = live.contains(e.shape) ? e.shape->toPath() : nullptr;
        if (!path || e.vertex < 0 || e.vertex >= path->verts.size())
            nodeSelection.removeAt(i);
    }
}

// Copies the current vertex data into the references. It follows their shape pointers, so stale
// references must be pruned before this is called.
void NodeEditTool::refreshSelectedNodes()
{
    for (NodeRef &e : nodeSelection) {
        PathShape *path = e.shape ? e.shape->toPath() : nullptr;
        if (path && e.vertex >= 0 && e.vertex < path->verts.size())
            e.copyFrom(path->verts[e.vertex]);
    }
}

// A vertex of -1 drops every reference to the shape. The operations call it before an edit that
// renumbers vertices or replaces the shape.
void NodeEditTool::deselectNodesOf(Shape *shape, int vertex)
{
    if (!shape || shape->type() != ShapeType::Path)
        return;
    for (qsizetype i = nodeSelection.size() - 1; i >= 0; --i) {
        const NodeRef &e = nodeSelection[i];
        if (e.shape == shape && (vertex == -1 || e.vertex == vertex))
            nodeSelection.removeAt(i);
    }
}

void NodeEditTool::deleteSelectedNodes()
{
    pruneNodeSelection();
    // Shapes in their first-seen order, higher vertices first within one, so
    // each deletion leaves the lower indices valid.
    QList<Shape *> order;
    for (const NodeRef &e : nodeSelection) {
        if (!order.contains(e.shape))
            order.append(e.shape);
    }
    QList<NodeRef> sorted = nodeSelection;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const NodeRef &a, const NodeRef &b) {
        const qsizetype ia = order.indexOf(a.shape);
        const qsizetype ib = order.indexOf(b.shape);
        return ia != ib ? ia < ib : a.vertex > b.vertex;
    });
    // The sorted copy carries the work from here; the member is emptied first because its vertex
    // numbers go stale with the first deletion.
    nodeSelection.clear();
    UndoManager *undo = undoManager();
    undo->beginGroup();
    for (const NodeRef &e : sorted) {
        PathShape *path = pathOf(e.shape);
        // The path has changed since the last round, so the range is tested again and the start
        // vertex read afresh.
        if (path && e.vertex >= 0 && e.vertex < path->verts.size())
            undo->push(new UndoDeleteVertex(path, e.vertex, path->startVertex));
    }
    undo->endGroup();
    LaserEvent::post(RepaintCanvas);
}

void NodeEditTool::deleteSegment(const SegmentHit &hit)
{
    PathShape *path = pathOf(hit.shape);
    if (!path || hit.segment < 0 || hit.segment >= path->prims.size())
        return;
    deselectNodesOf(path, -1);
    const int k = hit.segment;
    const int count = int(path->prims.size());
    // A closed path, or an open one that loses its first or last segment, stays in one piece.
    if (path->isClosed() || k == 0 || k == count - 1) {
        // Removing the only segment would leave an empty path, so the whole shape goes instead.
        if (count > 1)
            undoManager()->push(new UndoDeletePrim(path, k, path->startVertex));
        else
            undoManager()->push(new UndoDeleteShapes(QList<Shape *>{path}, false, true));
    } else {
        // A middle segment leaves two pieces: of five segments with k = 2, a keeps 0 and 1 and b
        // keeps 3 and 4.
        PathShape *a = cloneKeeping(path, [k](int i) { return i < k; }, false);
        PathShape *b = cloneKeeping(path, [k](int i) { return i > k; }, false);
        replaceByPieces(path, a, b, QStringLiteral("Delete line"));
    }
    LaserEvent::post(RepaintCanvas);
}

void NodeEditTool::breakAtNode(const NodeRef &hit)
{
    PathShape *path = pathOf(hit.shape);
    if (!path || hit.vertex < 0 || hit.vertex >= path->verts.size() || path->prims.isEmpty())
        return;
    const int v = hit.vertex;
    // A closed path stays one shape and is merely opened at the node, so no pieces are needed.
    if (path->isClosed()) {
        deselectNodesOf(path, -1);
        undoManager()->push(new UndoBreakPath(path, v));
        LaserEvent::post(RepaintCanvas);
        return;
    }
    const int n = int(path->prims.size());
    // r becomes the segment that does not start where the one before it ends, which is where the
    // open run begins. The first segment is compared with the last, so a plain open path gives 0.
    int r = 0;
    for (int k = 0; k < n; ++k) {
        const Prim &previous = path->prims.at(k == 0 ? n - 1 : k - 1);
        if (previous.end != path->prims.at(k).start) {
            r = k;
            break;
        }
    }
    // j is the segment that starts at the node. The last node of an open run starts none and
    // leaves j at 0.
    int j = 0;
    for (int k = 0; k < n; ++k) {
        if (path->prims.at(k).start == v) {
            j = k;
            break;
        }
    }
    const int lo = std::min(r, j);
    const int hi = std::max(r, j);
    // The node is where the run begins, so there is nothing to part.
    if (lo == hi)
        return;
    deselectNodesOf(path, -1);
    // The two cuts divide the list as a ring. With r = 0 and j = 2 of five segments, a gets 2, 3,
    // 4 and b gets 0, 1. With r = 3 and j = 1 the run goes 3, 4, 0, 1, 2, so a gets 0, 3, 4 and b
    // gets 1, 2.
    PathShape *a = cloneKeeping(path, [lo, hi](int i) { return i < lo || i >= hi; }, true);
    PathShape *b = cloneKeeping(path, [lo, hi](int i) { return i >= lo && i < hi; }, true);
    replaceByPieces(path, a, b, QStringLiteral("Break Shape"));
    LaserEvent::post(RepaintCanvas);
}

// Only the smooth flag is cleared; both handles stay where they are, so the outline does not
// change. A node without the flag adds no undo step.
void NodeEditTool::makeCornerNode(const NodeRef &hit)
{
    PathShape *path = pathOf(hit.shape);
    if (!path)
        return;
    if (hit.part == NodePartNode && hit.vertex >= 0 && hit.vertex < path->verts.size()
        && (uint8_t(path->verts[hit.vertex].flag) & Vert::Smooth)) {
        Vert v = path->verts[hit.vertex];
        v.flag &= ~uint32_t(Vert::Smooth);
        undoManager()->push(new UndoEditVerts({VertEdit{v, hit.vertex, path}}));
    }
    LaserEvent::post(RepaintCanvas);
}

// Lines the node's handles up along a common tangent and turns adjoining lines into curves, since
// a line ignores handles. An end node has one neighbour and gets just the handle towards it.
void NodeEditTool::makeSmoothNode(const NodeRef &hit)
{
    PathShape *path = pathOf(hit.shape);
    if (!path || hit.part != NodePartNode || hit.vertex < 0 || hit.vertex >= path->verts.size())
        return;
    const int vi = hit.vertex;
    int in = -1;
    int out = -1;
    for (int k = 0; k < path->prims.size() && (in < 0 || out < 0); ++k) {
        const Prim &p = path->prims.at(k);
        if (in < 0 && p.end == vi)
            in = k;
        if (out < 0 && p.start == vi)
            out = k;
    }
    if (in < 0 && out < 0)
        return;
    Vert v = path->verts[vi];
    const Point2 p = position(v);
    const int qi = in >= 0 ? path->prims.at(in).start : -1;
    const int ri = out >= 0 ? path->prims.at(out).end : -1;
    const Point2 q = qi >= 0 ? position(path->verts[qi]) : p;
    const Point2 r = ri >= 0 ? position(path->verts[ri]) : p;
    if (in >= 0 && out >= 0) {
        // The unit vectors from r to the node and from the node to q are averaged, so a longer
        // side does not pull the tangent over. With q (-10, 0), the node at (0, 0) and r (0, 10),
        // u is about (-0.71, -0.71).
        const Point2 t = ((q - p).normalized() + (p - r).normalized()) / 2.0f;
        const Point2 u = t.normalized();
        // c0 belongs to the segment that leaves the node and c1 to the one that arrives. Each
        // reaches 35% of its own side's length: in the example above, c0 is about (2.5, 2.5) and
        // c1 about (-2.5, -2.5).
        const Point2 c0 = p - u * ((p - r).length() * 0.35f);
        const Point2 c1 = p + u * ((q - p).length() * 0.35f);
        v.c0x = c0.x;
        v.c0y = c0.y;
        v.c1x = c1.x;
        v.c1y = c1.y;
        v.flag |= Vert::Smooth;
    } else if (in >= 0) {
        // With no segment leaving the node there is no second direction to line up with, so the
        // handle points straight at the neighbour and the node is not marked smooth.
        const Point2 c1 = p + (q - p) * 0.35f;
        v.c1x = c1.x;
        v.c1y = c1.y;
        v.flag &= ~uint32_t(Vert::Smooth);
    } else {
        const Point2 c0 = p + (r - p) * 0.35f;
        v.c0x = c0.x;
        v.c0y = c0.y;
        v.flag &= ~uint32_t(Vert::Smooth);
    }
    QList<VertEdit> verts{VertEdit{v, vi, path}};
    QList<PrimEdit> prims;
    Vert qv;
    // The neighbour needs a handle of its own once the line is a curve. It goes 15% of the way to
    // the node: from q (-10, 0) towards (0, 0), that is (-8.5, 0).
    if (in >= 0 && path->prims.at(in).isLine()) {
        qv = qi == vi ? v : path->verts[qi];
        const Point2 c0 = q + (p - q) * 0.15f;
        qv.c0x = c0.x;
        qv.c0y = c0.y;
        verts.append(VertEdit{qv, qi, path});
        prims.append(PrimEdit{Prim(Prim::Cubic, qi, vi), in, path});
    }
    if (out >= 0 && path->prims.at(out).isLine()) {
        // The same vertex on both sides (a two-segment ring) takes both handles.
        Vert rv = ri == qi && !prims.isEmpty() ? qv : (ri == vi ? v : path->verts[ri]);
        const Point2 c1 = r + (p - r) * 0.15f;
        rv.c1x = c1.x;
        rv.c1y = c1.y;
        // The entry for the shared vertex was appended last, so it is replaced; a second entry
        // would edit the same vertex twice.
        if (ri == qi && !prims.isEmpty())
            verts.last().vert = rv;
        else
            verts.append(VertEdit{rv, ri, path});
        prims.append(PrimEdit{Prim(Prim::Cubic, vi, ri), out, path});
    }
    // Vertices and segment kinds change together, so one undo has to bring both back.
    UndoManager *undo = undoManager();
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Smooth Point"));
    undo->push(new UndoEditVerts(verts));
    if (!prims.isEmpty())
        undo->push(new UndoEditPrims(prims));
    undo->endGroup();
    LaserEvent::post(RepaintCanvas);
}

// Turns a line into a curve that looks the same. With group given, the commands come back unpushed
// in a new UndoGroup for the caller to use; with null they are pushed here. False means there was
// no line to convert, and group is left untouched.
bool NodeEditTool::lineToCurve(PathShape *path, int k, UndoNode **group)
{
    if (!path || k < 0 || k >= path->prims.size() || path->prims.at(k).isCubic())
        return false;
    const Prim prim = path->prims.at(k);
    Vert s = path->verts[prim.start];
    Vert e = path->verts[prim.end];
    const Point2 sp = position(s);
    const Point2 ep = position(e);
    // Both handles lie on the line, a quarter in from each end: from (0, 0) to (8, 0) they are (2,
    // 0) and (6, 0).
    const Point2 c0 = sp + (ep - sp) * 0.25f;
    const Point2 c1 = ep + (sp - ep) * 0.25f;
    s.c0x = c0.x;
    s.c0y = c0.y;
    QList<VertEdit> verts;
    // A segment that returns to its own vertex needs both handles in one edit; two edits of that
    // vertex would each carry only one of them.
    if (prim.start == prim.end) {
        s.c1x = c1.x;
        s.c1y = c1.y;
        verts.append(VertEdit{s, prim.start, path});
    } else {
        e.c1x = c1.x;
        e.c1y = c1.y;
        verts.append(VertEdit{s, prim.start, path});
        verts.append(VertEdit{e, prim.end, path});
    }
    const QList<PrimEdit> prims{PrimEdit{Prim(Prim::Cubic, prim.start, prim.end), k, path}};
    if (group) {
        auto *g = new UndoGroup;
        g->groupName = QStringLiteral("Edit Line");
        g->children.insertAfter(nullptr, new UndoEditPrims(prims));
        g->children.insertAfter(nullptr, new UndoEditVerts(verts));
        *group = g;
    } else {
        UndoManager *undo = undoManager();
        undo->beginGroup();
        undo->setGroupName(QStringLiteral("Smooth Line"));
        undo->push(new UndoEditPrims(prims));
        undo->push(new UndoEditVerts(verts));
        undo->endGroup();
    }
    return true;
}

void NodeEditTool::makeCurveAt(const SegmentHit &hit)
{
    if (lineToCurve(pathOf(hit.shape), hit.segment, nullptr))
        LaserEvent::post(RepaintCanvas);
}

void NodeEditTool::makeLine(const SegmentHit &hit)
{
    PathShape *path = pathOf(hit.shape);
    if (!path || hit.segment < 0 || hit.segment >= path->prims.size() || !path->prims.at(hit.segment).isCubic())
        return;
    const Prim prim = path->prims.at(hit.segment);
    // The vertices keep their handles, which the line merely ignores.
    undoManager()->push(new UndoEditPrims({PrimEdit{Prim(Prim::Line, prim.start, prim.end), hit.segment, path}}));
    LaserEvent::post(RepaintCanvas);
}

// Needs a straight segment, because a curve has no single angle. The whole selection turns about
// anchor, not just the path that was hit.
void NodeEditTool::alignSelectionToLine(const SegmentHit &hit)
{
    PathShape *path = hit.shape ? hit.shape->toPath() : nullptr;
    if (!path || hit.segment < 0 || hit.segment >= path->prims.size() || !path->prims.at(hit.segment).isLine())
        return;
    const Prim prim = path->prims.at(hit.segment);
    // The angle is measured in document coordinates, so a rotation of the shape itself counts.
    const Matrix2 world = hit.shape->globalTransform();
    const Point2 s = world.map(path->vertexPoint(prim.start));
    const Point2 e = world.map(path->vertexPoint(prim.end));
    const float a = std::atan2(e.y - s.y, e.x - s.x) * 57.29578f;
    // std::round rounds halves away from zero.
    const float delta = a - std::round(a / 45.0f) * 45.0f;
    undoManager()->push(new UndoRotateShapes(currentSelection(), delta * 0.017453292f, anchor));
    LaserEvent::post(RepaintCanvas);
}

// Sends a ray outwards from an open end and carries the path on to the nearest crossing. The
// commands are appended to out, not pushed; out stays as it was when there is no open end or no
// crossing. replaced is set only when a new shape takes over from the old one.
void NodeEditTool::extendPathEnd(int vertex, Shape *shape, QList<UndoNode *> &out, Shape **replaced)
{
    PathShape *path = pathOf(shape);
    if (!path || vertex < 0 || vertex >= path->verts.size())
        return;
    int k = -1;
    if (!path->findOpenEnd(vertex, k))
        return;
    if (k < 0 || k >= path->prims.size()) {
        if (debugLogFlag)
            qDebug() << "Invalid vert!";
        return;
    }
    const Prim prim = path->prims.at(k);
    const Point2 v = path->vertexPoint(vertex);
    Point2 start = v;
    Point2 direction;
    if (prim.isLine()) {
        const Point2 a = path->vertexPoint(prim.start);
        const Point2 b = path->vertexPoint(prim.end);
        if (vertex == prim.start) {
            start = a;
            // The direction points away from the other end of the line, out of the path.
            direction = a - b;
        } else {
            if (vertex != prim.end && debugLogFlag)
                qDebug() << "vert != p0 || p1";
            start = b;
            direction = b - a;
        }
    } else {
        const Vert &vv = path->verts[vertex];
        // A curve leaves its end along the line from the handle through the node. A handle lying
        // on the node gives a zero direction, which is rejected below.
        const Point2 handle = vertex == prim.start ? Point2(vv.c0x, vv.c0y) : Point2(vv.c1x, vv.c1y);
        direction = v - handle;
    }
    // An end without a direction has no ray.
    if (!(direction.length() > 0.0f) || !std::isfinite(direction.length()))
        return;
    const Matrix2 world = shape->globalTransform();
    // The ray is built in document coordinates, where it can meet other shapes whatever their
    // transforms.
    const Point2 rayStart = world.map(start);
    const Point2 rayEnd = world.map(start + direction.normalized() * kRayLength);

    PathShape ray;
    ray.verts.append(Vert(rayStart.x, rayStart.y));
    ray.verts.append(Vert(rayEnd.x, rayEnd.y));
    ray.prims.append(Prim(Prim::Line, 0, 1));
    const Rect2 rayBounds(rayStart, rayEnd);
    TrimTarget trimmer;
    trimmer.margin = TrimTarget::kMargin;
    TrimCrossingMap crossings;
    if (ProjectDocument *document = appState().document) {
        QList<Shape *> candidates;
        document->shapesTouchingRect(rayBounds, candidates, false);
        for (Shape *c : std::as_const(candidates)) {
            // The rectangle around a slanting ray takes in much that the ray misses; this keeps
            // the crossing search to shapes whose bounds the ray passes through.
            if (Rect2::intersectsSegment(rayStart, rayEnd, c->bounds()))
                trimmer.collectCrossings(c, c, &ray, 0, rayBounds, crossings);
        }
    }
    bool any = false;
    double best = std::numeric_limits<double>::max();
    Point2 x;
    // Crossings are filed by segment index, and the ray has only segment 0.
    for (const TrimCrossing &c : crossings.value(0)) {
        any = true;
        // The smallest t is the nearest crossing. Those up to kRayStart are skipped, because the
        // ray begins on the path itself.
        if (c.t > kRayStart && c.t < best && std::isfinite(c.point.x) && std::isfinite(c.point.y)) {
            best = c.t;
            x = c.point;
        }
    }
    if (best == std::numeric_limits<double>::max()) {
        if (any && debugLogFlag)
            qDebug() << "t should always be > 0 !";
        LaserEvent::post(RepaintCanvas);
        return;
    }
    const Point2 local = shape->inverseTransform().map(x);
    // A straight end can simply be lengthened: its node moves to the crossing, and the shape and
    // its vertex numbers stay.
    if (prim.isLine()) {
        Vert moved = path->verts[vertex];
        moved.x = local.x;
        moved.y = local.y;
        out.append(new UndoEditVerts({VertEdit{moved, vertex, path}}));
    } else {
        // Moving the end of a curve would bend it, so a straight segment is added instead. That is
        // done on a clone which replaces the shape, and references to the old one are dropped.
        deselectNodesOf(shape, -1);
        PathShape *copy = path->clone();
        // The new node's handles lie on it: a line ignores them, and they
        // must not widen the control-point bounds.
        Vert n(local.x, local.y);
        QList<Prim> prims = copy->prims;
        // The new node takes index 0 and the old end becomes 1, so the added line runs from 0 to 1
        // and comes first. The segments are read again after the insertion to get them as
        // insertVertex left them.
        if (vertex == 0) {
            copy->insertVertex(n, 0);
            prims = copy->prims;
            prims.insert(0, Prim(Prim::Line, 0, 1));
        } else if (vertex == prim.start) {
            // The new node goes right behind its neighbour: for vertex 4 it becomes 5, joined by a
            // line from 4 to 5.
            copy->insertVertex(n, vertex + 1);
            prims = copy->prims;
            prims.insert(k + 1, Prim(Prim::Line, vertex, vertex + 1));
        } else {
            // Appending disturbs no index: with four nodes and the end at 3, the line runs from 3
            // to 4.
            copy->verts.append(n);
            prims = copy->prims;
            prims.append(Prim(Prim::Line, vertex, int(copy->verts.size()) - 1));
        }
        copy->prims = PrimList(prims);
        copy->compactVertices();
        copy->invalidate();
        QList<Shape *> selection = currentSelection();
        selection.removeAll(shape);
        selection.append(copy);
        // The copy is added before the selection names it, so the caller has to push these
        // commands in this order.
        out.append(new UndoAddNewShapes(QList<Shape *>{copy}, nullptr, true));
        out.append(new UndoDeleteShapes(QList<Shape *>{shape}, false, true));
        out.append(new UndoChangeSelection(selection));
        // The caller may still have the other end to extend, and must do so on the copy, since the
        // old shape is about to be deleted.
        if (replaced)
            *replaced = copy;
    }
    LaserEvent::post(RepaintCanvas);
}

void NodeEditTool::trimSegment(const SegmentHit &hit)
{
    if (!pathOf(hit.shape))
        return;
    // The references go before the trim, because their vertex numbers need not fit the path
    // afterwards.
    deselectNodesOf(hit.shape, -1);
    runScriptedTrim(hit.shape, hit.segment, hit.t);
    LaserEvent::post(RepaintCanvas);
}
