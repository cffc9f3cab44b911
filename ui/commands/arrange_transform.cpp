// Flip, rotate, mirror across a line, group, drawing order and break apart.

#include "ui/commands/arrange.h"

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/selectionstate.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotransformcommands.h"

#include <cmath>

namespace {

// The undo manager must exist before a command here runs, as they record their changes through it.
UndoManager &history()
{
    return *appState().undoManager;
}

Point2 selectionCentre(const QList<Shape *> &selection)
{
    return boundsOfShapes(selection).anchorPoint(1, 1);
}

// One path of the primitive's two vertices (control points kept), placed
// and layered as the shape it comes from.
PathShape *pieceOf(const Shape &source, const PathShape &path, const Prim &prim)
{
    // The two vertices land in slots 0 and 1 of the piece, so its primitive indexes those and not
    // the source's: a closing primitive from vertex 3 to vertex 0 becomes one from 0 to 1.
    // Neighbouring pieces each get their own copy of the vertex they met at.
    auto *piece = new PathShape;
    piece->copyBaseFrom(source);
    piece->verts.append(path.verts.at(prim.start));
    piece->verts.append(path.verts.at(prim.end));
    piece->prims.append(Prim(prim.type, 0, 1));
    piece->invalidate();
    return piece;
}

} // namespace

// Locked shapes are not scaled, yet they count towards the pivot, because the centre is taken from
// the whole selection and not from the operands.
void flipSelection(const QList<Shape *> &selection, float sx, float sy)
{
    const QList<Shape *> operands = unlockedShapes(selection);
    if (operands.isEmpty())
        return;
    history().push(new UndoScaleShapes(operands, Point2(sx, sy), selectionCentre(selection)));
}

void rotateSelection(const QList<Shape *> &selection, float radians)
{
    const QList<Shape *> operands = unlockedShapes(selection);
    if (operands.isEmpty())
        return;
    const AppPrefs &prefs = *appState().prefs;
    // Mirroring one axis reverses the sense of a rotation, so the angle is negated; mirroring both
    // amounts to a half turn, which keeps the sense. Hence the comparison instead of an "or".
    if (prefs.mirrorX != prefs.mirrorY)
        radians = -radians;
    history().push(new UndoRotateShapes(operands, radians, selectionCentre(selection)));
}

void mirrorAcrossLine(const QList<Shape *> &selection)
{
    QList<Shape *> operands = orderedOperands(selection, false, true);
    if (operands.isEmpty())
        return;
    // The last operand serves as the mirror line and leaves the list, so it is not mirrored
    // itself; if it was the only operand, the command ends below.
    Shape *line = operands.takeLast();
    Point2 p0, p1;
    if (operands.isEmpty() || straightPathChord(line, p0, p1) == PathStraightness::None)
        return;
    // A line without length has no direction to mirror across.
    const Point2 along = p1 - p0;
    if (along.length() == 0.0f)
        return;
    // atan2 measures counter-clockwise while a positive Matrix2 turn is
    // clockwise: turning by the angle lays the line onto the X axis.
    const float angle = std::atan2(along.y, along.x);
    // The steps apply in the order written: p0 to the origin, the line onto the X axis, y negated,
    // then the turn and the shift undone. For a line from (0, 0) to (0, 10) the angle is a quarter
    // turn, and the point (3, 4) goes to (4, -3), (4, 3) and back to (-3, 4).
    Matrix2 reflection;
    reflection.translate(-p0);
    reflection.rotate(angle);
    reflection.scale(1.0f, -1.0f);
    reflection.rotate(-angle);
    reflection.translate(p0);
    history().push(new UndoMirrorShapes(operands, reflection));
}

void groupSelection(const QList<Shape *> &selection)
{
    const QList<Shape *> operands = unlockedShapes(selection);
    if (operands.size() >= 2)
        history().push(new UndoGroupShapes(operands));
}

void ungroupSelection(const QList<Shape *> &selection)
{
    QList<Shape *> groups;
    // Only the selected shapes themselves are tested; a group nested inside a selected one is not
    // looked for.
    for (Shape *s : selection) {
        if (!s->isLocked() && s->type() == ShapeType::Group)
            groups.append(s);
    }
    if (!groups.isEmpty())
        history().push(new UndoUngroupShapes(groups, true));
}

void changeDrawOrder(const QList<Shape *> &selection, bool forward, bool toEnd)
{
    const QList<Shape *> operands = unlockedShapes(selection);
    if (!operands.isEmpty())
        history().push(new UndoChangeDrawOrder(operands, forward, toEnd));
}

void breakApartSelection(const QList<Shape *> &selection)
{
    struct Replacement
    {
        Shape *shape;
        QList<Shape *> pieces;
    };
    QList<Replacement> replacements;
    // The pieces are built before the history is touched, so a selection with nothing to break
    // apart opens no undo group.
    for (Shape *s : selection) {
        if (s->isLocked())
            continue;
        PathShape *path = s->toPath();
        // A single primitive is already one piece. A path with no primitives passes this test and
        // gets an entry without pieces.
        if (!path || path->prims.size() == 1)
            continue;
        Replacement r{s, {}};
        for (const Prim &prim : std::as_const(path->prims))
            r.pieces.append(pieceOf(*s, *path, prim));
        replacements.append(r);
    }
    if (replacements.isEmpty())
        return;
    history().beginGroup();
    history().setGroupName(QStringLiteral("Break apart"));
    QList<Shape *> replaced;
    QList<Shape *> newSelection;
    for (const Replacement &r : std::as_const(replacements)) {
        replaced.append(r.shape);
        newSelection.append(r.pieces);
        // A shape without primitives is only removed.
        if (!r.pieces.isEmpty())
            history().push(new UndoAddNewShapes(r.pieces, r.shape->owningArray, true));
    }
    // The originals go in one step after the pieces are added, since each addition reads the
    // original's owning array. Selecting comes last, so that the pieces end up selected.
    history().push(new UndoDeleteShapes(replaced, false, true));
    history().push(new UndoChangeSelection(newSelection));
    history().endGroup();
}
