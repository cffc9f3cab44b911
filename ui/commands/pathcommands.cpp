// Path editing commands over the window's selection.

#include "ui/commands/pathcommands.h"

#include "app/core/appstate.h"
#include "geometry/boolean/shapeclipper.h"
#include "geometry/hull/convexhull.h"
#include "geometry/join/shapejoiner.h"
#include "geometry/offset/shapeoffsetter.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoclosepath.h"
#include "model/undo/undoconverttopath.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotextcommands.h"
#include "ui/commands/commandhost.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Closing a path uses a tolerance ten times as wide as automatic joining does.
constexpr float kClosePathTolerance = 0.5f;
constexpr float kAutoJoinTolerance = 0.05f;
constexpr char kHullName[] = "Commputed Hull";

bool isType(const Shape *s, ShapeType type)
{
    return s->type() == type;
}

// The array the result of a boolean joins: a shared array (or none) is kept;
// one shape in an array lends it that array; two different arrays give the
// first shape's for a subtraction and none otherwise.
ArrayShape *booleanResultArray(ArrayShape *first, ArrayShape *second, int operation)
{
    if (first == second)
        return first;
    if (!first)
        return second;
    if (!second)
        return first;
    return operation == ClipDifference ? first : nullptr;
}

} // namespace

// Locked shapes and anything that is not a path are passed over. The loop runs over a copy of the
// selection, so it does not depend on the window's list staying the same while steps are pushed.
void closeSelectedPaths(CommandHost &host)
{
    const QList<Shape *> selection = host.selection().shapes;
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Close paths"));
    for (Shape *s : selection) {
        if (!isType(s, ShapeType::Path) || s->isLocked())
            continue;
        auto *command = new UndoClosePath(static_cast<PathShape *>(s), kClosePathTolerance);
        // The command knows after construction whether it has anything to close. One without a
        // change was never given to the undo manager, so it is deleted here.
        if (command->changed())
            undo.push(command);
        else
            delete command;
    }
    undo.endGroup();
}

void autoJoinSelectedShapes(CommandHost &host)
{
    QList<Shape *> open;
    for (Shape *s : host.selection().shapes)
        if (isType(s, ShapeType::Path) && !s->isClosed())
            open.append(s);
    // Leaves before the timer is stopped and the busy state is set, so neither needs restoring.
    if (open.isEmpty())
        return;
    host.stopAutoSaveTimer();
    host.setCommandBusy(true);
    {
        // The inner scope destroys the joiner before the busy state ends and auto-save can run
        // again.
        ShapeJoiner joiner;
        joiner.tolerance = kAutoJoinTolerance;
        joiner.setShapes(open);
        joiner.joinShapes();
    }
    host.setCommandBusy(false);
    host.startAutoSaveTimer();
}

void convertSelectionToPaths(CommandHost &host)
{
    const QList<Shape *> selection = host.selection().shapes;
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QCoreApplication::translate("PathCommands", "Convert shapes to paths"));
    for (Shape *s : selection) {
        // A group is skipped as a whole; its members are not visited.
        if (isType(s, ShapeType::Group) || isType(s, ShapeType::Path) || isType(s, ShapeType::Bitmap)
            || s->isLocked())
            continue;
        undo.push(new UndoConvertToPath(s));
    }
    undo.endGroup();
}

// Only the two ends of the selection matter, and the last shape is preferred as the text. A single
// selected text is both ends at once, so the path test below turns it away, as it does two texts.
void applyPathToText(CommandHost &host)
{
    const QList<Shape *> &selection = host.selection().shapes;
    if (selection.isEmpty())
        return;
    Shape *text = nullptr;
    Shape *path = nullptr;
    if (isType(selection.last(), ShapeType::Text)) {
        text = selection.last();
        path = selection.first();
    } else if (isType(selection.first(), ShapeType::Text)) {
        text = selection.first();
        path = selection.last();
    } else {
        return;
    }
    if (isType(path, ShapeType::Bitmap) || isType(path, ShapeType::Group) || isType(path, ShapeType::Text))
        return;
    appState().undoManager->push(new UndoApplyPathToText(static_cast<TextShape *>(text), path));
}

// An offset by distance 0 merges the outlines without growing them. Nothing is recorded unless the
// offsetter produces a result.
void weldSelectedShapes(CommandHost &host)
{
    const QList<Shape *> selection = host.selection().shapes;
    ShapeOffsetter offsetter;
    offsetter.distance = 0.0f;
    offsetter.cornerStyle = OffsetCorner_Mitre;
    QSet<ArrayShape *> arrays;
    for (Shape *s : selection) {
        if (isType(s, ShapeType::Bitmap))
            continue;
        // Open outlines are left out of the merge. Text is let through without the closed test, as
        // is a shape that yields no path.
        if (!isType(s, ShapeType::Text) && s->toPath() && !s->isClosed())
            continue;
        offsetter.shapes.append(s);
        // Shapes without an array are not entered, unlike in recordOffset: one shape in array A
        // and one in none still put the result in A. Shapes from two arrays send it to the top
        // level.
        if (s->owningArray)
            arrays.insert(s->owningArray);
    }
    // Arcs are fitted to the result inside, at a quarter of the output tolerance.
    offsetter.compute(false, 1);
    if (!offsetter.result)
        return;

    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Weld shapes"));
    Shape *result = offsetter.result.release();
    ArrayShape *array = arrays.size() == 1 ? *arrays.begin() : nullptr;
    undo.push(new UndoImportShape(result, QStringLiteral("Weld"), array));
    // The skipped shapes go too: the outline stands for the whole selection.
    undo.push(new UndoDeleteShapes(selection, false, true));
    undo.push(new UndoChangeSelection(result));
    undo.endGroup();
}

// Builds the convex hull of everything selected, images included, and turns its points into a new
// closed path. The originals stay; only the selection moves to the new path.
void rubberBandOutline(CommandHost &host)
{
    const QList<Shape *> &selection = host.selection().shapes;
    if (selection.isEmpty())
        return;
    const float tolerance = outputTolerance();
    ConvexHull builder;
    // The same tolerance is used for adding the shapes and, widened by half, for fitting arcs to
    // the finished outline.
    for (Shape *s : selection)
        builder.addShape(s, tolerance);
    builder.transform = host.outputTransform();
    builder.compute();
    QList<Point2> points = builder.hull;
    // The hull repeats its first point at the end; the outline closes itself.
    if (points.size() > 1 && points.first() == points.last())
        points.removeLast();
    const int n = int(points.size());
    // Fewer than two distinct points cannot form a side.
    if (n < 2)
        return;

    auto *path = new PathShape;
    path->layer = defaultCutSettingForCurrentLayer(false);
    for (const Point2 &p : std::as_const(points)) {
        Vert v(p.x, p.y);
        v.c0x = 1.0f;
        v.c0y = 0.0f;
        v.c1x = 1.0f;
        v.c1y = 0.0f;
        v.flag = 0;
        path->verts.append(v);
    }
    for (int i = 0; i < n; ++i)
        path->prims.append(Prim(Prim::Line, i, (i + 1) % n));
    path->invalidate();
    path->fitArcs(1.5f * tolerance);

    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.push(new UndoImportShape(path, QString::fromLatin1(kHullName), nullptr));
    undo.push(new UndoChangeSelection(path));
    undo.setGroupName(QString::fromLatin1(kHullName));
    undo.endGroup();
}

// The order of the list matters for a subtraction, since the first shape is the subject and the
// second the clip.
bool combineTwoShapes(const QList<Shape *> &shapes, int operation)
{
    if (shapes.size() != 2)
        return false;
    // A copy: the step takes both shapes out of the list it was given.
    const QList<Shape *> inputs = shapes;
    // Picks the array from both inputs while they are still in the design. For shapes in arrays A
    // and B, a difference goes to A and a union to the top level.
    ArrayShape *array = booleanResultArray(inputs.at(0)->owningArray, inputs.at(1)->owningArray, operation);
    ShapeClipper clipper;
    clipper.subject = inputs.at(0);
    clipper.clip = inputs.at(1);
    clipper.execute(operation);
    Shape *result = clipper.result;
    // The undo group is opened only after this test, so a failed operation leaves the history and
    // both inputs as they were.
    if (!result)
        return false;
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QCoreApplication::translate("MainWindow", "Weld shapes"));
    undo.push(new UndoImportShape(result, QCoreApplication::translate("MainWindow", "Weld"), array));
    undo.push(new UndoDeleteShapes(inputs, false, true));
    undo.push(new UndoChangeSelection(result));
    undo.endGroup();
    return true;
}
