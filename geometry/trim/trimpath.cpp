// Cutting the prepared stretch out of a copy of the trimmed path, breaking
// what is left into pieces, and recording the exchange as one undo group,
// with the re-join to the crossing paths inside it.

#include "geometry/trim/trimtarget.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "geometry/join/shapejoiner.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QDebug>

namespace {

// One distance serves both for closing gaps within a piece and for the joiner, so the two steps
// agree on which ends meet.
constexpr float kPieceGap = 0.02f;

// A vertex put in (or moved) for a line.
Vert lineVertex(const Point2 &p)
{
    Vert v(p.x, p.y);
    v.c0x = v.c1x = 1.0f;
    v.c0y = v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

// Moves the point only. The controls are absolute positions for a curve and stay behind, so a
// caller cutting a cubic must set the affected one too.
void place(Vert &v, const Point2 &p)
{
    v.x = p.x;
    v.y = p.y;
}

// Writes the control used by the curve that starts at v. The one that ends at v reads the other
// pair, so a neighbour sharing the vertex keeps its shape.
void setOut(Vert &v, const Point2 &c)
{
    v.c0x = c.x;
    v.c0y = c.y;
}

void setIn(Vert &v, const Point2 &c)
{
    v.c1x = c.x;
    v.c1y = c.y;
}

int appendVertex(PathShape *path, const Vert &v)
{
    // Appending may move the list's storage, so no reference into verts may be held across this
    // call. Existing indices stay valid.
    path->verts.append(v);
    return int(path->verts.size()) - 1;
}

// The shape's geometry as a path of its own with the shape's place, layer
// and settings: the target itself for a path, its outline for the others.
PathShape *editableCopy(Shape *target, PathShape *outline)
{
    // All cutting is done on this clone, so the target stays whole for the undo commands. The
    // caller owns the result.
    PathShape *copy = outline->clone();
    if (outline != target) {
        copy->copyBaseFrom(*target);
        copy->setSelected(false);
    }
    return copy;
}

// Cuts the primitives at the stretch's ends; fills removed with what goes.
void cutEnds(PathShape *copy, const TrimTarget &r, int p1, int p2, const Point2 &P1, const Point2 &P2,
             bool s1, bool s2, bool wrapped, QSet<int> &removed)
{
    Point2 c[4];
    // A split yields seven points: o[0] to o[3] are the part before the cut and o[3] to o[6] the
    // part after it, sharing o[3].
    Point2 o[7];
    if (wrapped) {
        // Only the part from P2 round to P1 stays.
        Prim &p = copy->prims[p1];
        if (p.start == p.end) {
            // One primitive closing on itself: its ends become two vertices.
            const Vert end = copy->verts.at(p.end);
            p.end = appendVertex(copy, end);
        }
        if (p.isCubic()) {
            copy->getBezierPoints(p1, c);
            bezierSplit(c, r.t1, o);
            const Point2 first[4] = {o[0], o[1], o[2], o[3]};
            Point2 q[7];
            // The first split left only the part up to t1, so t2 has to be rescaled to it. With t1
            // = 0.8 and t2 = 0.2 the second split is at 0.25. t1 is above t2 here, so it cannot be
            // zero.
            bezierSplit(first, r.t2 / r.t1, q);
            Vert &s = copy->verts[p.start];
            place(s, P2);
            setOut(s, q[4]);
            Vert &e = copy->verts[p.end];
            place(e, P1);
            setIn(e, q[5]);
        } else {
            place(copy->verts[p.start], P2);
            place(copy->verts[p.end], P1);
        }
        return;
    }

    // With two different primitives, p1 keeps its front up to P1 and p2 its back from P2. One
    // whose flag is set goes whole and needs no cutting.
    if (p1 != p2) {
        if (!s1) {
            const Prim p = copy->prims.at(p1);
            if (p.isCubic()) {
                copy->getBezierPoints(p1, c);
                bezierSplit(c, r.t1, o);
                setOut(copy->verts[p.start], o[1]);
                setIn(copy->verts[p.end], o[2]);
            }
            place(copy->verts[p.end], P1);
        }
        if (!s2) {
            const Prim p = copy->prims.at(p2);
            // When p2 starts at the vertex where p1 ends, that vertex belongs to p1, which may
            // just have moved it to P1. p2 then needs a new vertex of its own at P2.
            const bool sharesStart = p.start == copy->prims.at(p1).end;
            if (p.isCubic()) {
                copy->getBezierPoints(p2, c);
                // The start read for p2 may already stand at P1. This does no harm to o[4] and
                // o[5], since the controls of the part after a split depend on the last three
                // points only.
                bezierSplit(c, r.t2, o);
                // The cut falls on the curve's end, so nothing is left after P2 and p2 is dropped
                // whole, before any vertex is changed for it.
                if (o[3] == o[6]) {
                    removed.insert(p2);
                    return;
                }
                if (sharesStart) {
                    Vert v(P2.x, P2.y);
                    setOut(v, o[4]);
                    copy->prims[p2].start = appendVertex(copy, v);
                } else {
                    Vert &s = copy->verts[p.start];
                    place(s, P2);
                    setOut(s, o[4]);
                }
                setIn(copy->verts[p.end], o[5]);
            } else if (sharesStart) {
                copy->prims[p2].start = appendVertex(copy, lineVertex(P2));
            } else {
                place(copy->verts[p.start], P2);
            }
        }
        return;
    }

    const Prim p = copy->prims.at(p1);
    // The points are read before any vertex moves; splitting after a move would cut a different
    // curve.
    if (p.isCubic())
        copy->getBezierPoints(p1, c);
    if (!s1 && !s2) {
        // The middle goes: the primitive ends at P1, a new one runs from P2.
        const int v1 = appendVertex(copy, p.isCubic() ? Vert(P1.x, P1.y) : lineVertex(P1));
        // Cuts at practically the same place share one vertex, so no tiny gap opens between the
        // two halves.
        const int v2 = Point2::fuzzyEqual(P1, P2, TrimTarget::kZeroLength)
                           ? v1
                           : appendVertex(copy, p.isCubic() ? Vert(P2.x, P2.y) : lineVertex(P2));
        // Both splits start from the uncut curve, so t1 and t2 are used as they are: with 0.3 and
        // 0.7 the front covers 0 to 0.3 and the back 0.7 to 1.
        if (p.isCubic()) {
            Point2 a[7], b[7];
            bezierSplit(c, r.t1, a);
            bezierSplit(c, r.t2, b);
            setOut(copy->verts[p.start], a[1]);
            setIn(copy->verts[v1], a[2]);
            setOut(copy->verts[v2], b[4]);
            setIn(copy->verts[p.end], b[5]);
        }
        copy->prims[p1].end = v1;
        // The new primitive goes to the back of the list, so the indices already in removed still
        // fit. piecesOf puts the chains in order later.
        copy->prims.append(Prim(p.type, v2, p.end));
        return;
    }
    if (s1 && s2)
        return; // removed whole
    // One end of the stretch is an end of the primitive: it keeps the rest.
    // A vertex another primitive shares stays; a new one takes its place here.
    const int vertex = s1 ? p.start : p.end;
    const Point2 &at = s1 ? P2 : P1;
    int moved = vertex;
    // A vertex used once can simply move. If another primitive uses it too, moving it would drag
    // that one along, so this end gets a new vertex instead.
    if (copy->vertexUseCount(vertex) == 1) {
        if (p.isLine())
            copy->verts[vertex] = lineVertex(at);
        else
            place(copy->verts[vertex], at);
    } else {
        moved = appendVertex(copy, p.isLine() ? lineVertex(at) : Vert(at.x, at.y));
        if (s1)
            copy->prims[p1].start = moved;
        else
            copy->prims[p1].end = moved;
    }
    if (p.isCubic()) {
        if (s1) {
            bezierSplit(c, r.t2, o);
            setOut(copy->verts[moved], o[4]);
            setIn(copy->verts[p.end], o[5]);
        } else {
            bezierSplit(c, r.t1, o);
            setOut(copy->verts[p.start], o[1]);
            setIn(copy->verts[moved], o[2]);
        }
    }
}

// What is left of the copy, one path per part, gaps closed; the copy is
// deleted when it is not itself the only piece.
QList<Shape *> piecesOf(PathShape *copy)
{
    if (copy->prims.isEmpty()) {
        delete copy;
        return {};
    }
    // From here the result always owns the geometry: either the copy is handed back, or its parts
    // are and the copy is deleted.
    if (!copy->isMultiPart()) {
        copy->closeGaps(kPieceGap, false);
        return {copy};
    }
    // Cutting can leave connected primitives out of order. The question is asked again after
    // ordering, and a path that then forms one part is kept as it is.
    if (copy->orderPrimitivesAsChains() && copy->isMultiPart()) {
        QList<Shape *> parts;
        copy->breakApart(parts);
        delete copy;
        for (Shape *s : std::as_const(parts)) {
            auto *part = static_cast<PathShape *>(s);
            part->compactVertices();
            part->closeGaps(kPieceGap, false);
        }
        return parts;
    }
    copy->compactVertices();
    copy->closeGaps(kPieceGap, false);
    return {copy};
}

} // namespace

void trimPath(const TrimTarget &r, bool join)
{
    const int len = int(r.run.size());
    if (r.cutIndex1 < 0 || r.cutIndex2 < 0 || r.cutIndex1 >= len || r.cutIndex2 >= len) {
        if (debugLogFlag)
            qDebug().noquote() << QStringLiteral("Invalid prim index: ") + QString::number(r.cutIndex1)
                                      + QStringLiteral(" | ") + QString::number(r.cutIndex2);
        return;
    }
    if (!r.target || !r.path)
        return;
    Shape *target = r.target;

    PathShape *copy = editableCopy(target, r.path);
    // The cut points are in world coordinates, while the copy's vertices are local.
    const Matrix2 toLocal = copy->transform.inverted();
    const Point2 P1 = toLocal.map(r.cutPoint1);
    const Point2 P2 = toLocal.map(r.cutPoint2);
    const int p1 = r.run.at(r.cutIndex1);
    const int p2 = r.run.at(r.cutIndex2);
    int ci1 = r.cutIndex1, ci2 = r.cutIndex2;
    // Lets the loop below count on past the seam. In a closed run of 5 with cuts at positions 3
    // and 1, ci2 becomes 6, and positions 4 and 5 remove run entries 4 and 0.
    if (r.closedRun && ci2 < ci1)
        ci2 += len;
    // Both flags must be found before cutEnds moves any vertex. Set, they mean that the stretch
    // takes in that end of its primitive, which then goes whole.
    const bool s1 = Point2::fuzzyEqual(P1, copy->vertexPoint(copy->prims.at(p1).start));
    const bool s2 = Point2::fuzzyEqual(P2, copy->vertexPoint(copy->prims.at(p2).end));
    // On one primitive, t1 above t2 means the stretch leaves by its end and comes back round
    // through its start. With 0.8 and 0.2, only 0.2 to 0.8 stays.
    const bool wrapped = p1 == p2 && r.t1 > r.t2;

    QSet<int> removed;
    if (wrapped) {
        for (int prim : r.run)
            if (prim != p1)
                removed.insert(prim);
    } else {
        for (int pos = s1 ? ci1 : ci1 + 1; pos <= (s2 ? ci2 : ci2 - 1); ++pos)
            removed.insert(r.run.at(pos % len));
    }
    for (int i = 0; i < copy->prims.size(); ++i) {
        const Prim &p = copy->prims.at(i);
        if (i != p1 && i != p2
            && Point2::fuzzyEqual(copy->vertexPoint(p.start), copy->vertexPoint(p.end)))
            removed.insert(i);
    }

    // This has to come before the list is rebuilt, because p1, p2 and removed are indices into the
    // uncut list. It may add p2 to removed.
    cutEnds(copy, r, p1, p2, P1, P2, s1, s2, wrapped, removed);

    if (!removed.isEmpty()) {
        QList<Prim> kept;
        for (int i = 0; i < copy->prims.size(); ++i)
            if (!removed.contains(i))
                kept.append(copy->prims.at(i));
        copy->prims = PrimList(kept);
    }
    copy->compactVertices();
    copy->invalidate();

    QList<Shape *> pieces;
    for (Shape *piece : piecesOf(copy)) {
        // A piece without primitives is not handed to an undo command, so it is deleted here.
        if (piece->toPath()->prims.isEmpty())
            delete piece;
        else
            pieces.append(piece);
    }

    const QList<Shape *> selected = currentSelection();
    QList<Shape *> selection;
    for (Shape *s : selected)
        if (s != target)
            selection.append(s);
    // The pieces are selected only if the target was: a selection of A, target, B becomes A, B and
    // the pieces.
    if (selected.contains(target))
        selection.append(pieces);

    UndoManager &undo = *appState().undoManager;
    // No return may be added between here and endGroup, or the group would stay open.
    undo.beginGroup();
    // Inside a caller's group that group keeps its own name.
    if (undo.openGroups.count == 1)
        undo.setGroupName(QStringLiteral("Trim Path"));
    // Nothing is added when the stretch was the whole path; the trim is then a plain deletion.
    if (!pieces.isEmpty())
        undo.push(new UndoAddNewShapes(pieces, nullptr, false));
    undo.push(new UndoDeleteShapes(target, false));
    // Comes after the pieces were added, since the new selection may name them.
    undo.push(new UndoChangeSelection(selection));

    if (join) {
        QList<Shape *> paths;
        // The target can be among its own crossing shapes and has just been deleted, so it is
        // ruled out first. Text and groups that cut it are not joined.
        for (Shape *s : r.crossingShapes)
            if (s != target && s->type() == ShapeType::Path)
                paths.append(s);
        for (Shape *piece : std::as_const(pieces))
            if (!r.crossingShapes.contains(piece))
                paths.append(piece);
        if (paths.size() > 1) {
            ShapeJoiner joiner;
            joiner.tolerance = kPieceGap;
            joiner.setShapes(paths);
            joiner.joinShapes();
        }
    }
    // Closed only after the join, so that one undo step takes back both.
    undo.endGroup();
}
