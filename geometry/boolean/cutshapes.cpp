// Cut Shapes around the cutting itself: the checks on the cutter, the two
// result groups and the undo step that swaps them in for the selection.

#include "geometry/boolean/cutshapes.h"

#include "app/core/appstate.h"
#include "geometry/boolean/shapecut.h"
#include "geometry/boolean/statustext.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undoimagecommands.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QCoreApplication>

#include <memory>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("CutShapes", source);
}

void fillGroup(GroupShape &group, const QList<Shape *> &shapes, const QList<Shape *> &pieces,
               const QList<MaskedBitmap> &bitmaps)
{
    for (Shape *s : shapes)
        group.addChild(s, false);
    for (Shape *s : pieces)
        group.addChild(s, false);
    for (const MaskedBitmap &b : bitmaps) {
        group.addChild(b.first, false);
        group.addChild(b.second, false);
    }
    group.invalidate();
}

} // namespace

bool cutShapes(const QList<Shape *> &selection)
{
    if (selection.size() < 2) {
        showStatusText(text(kCutShapesNeedTwo));
        return false;
    }
    Shape *cutter = selection.last();
    const ShapeType type = cutter->type();
    // A text is judged by its outline below: one closed part cuts, a text of
    // several parts (two letters, a letter with a hole) does not.
    if (type == ShapeType::Group || type == ShapeType::Bitmap) {
        showStatusText(text(kCutShapesBadCutter));
        return false;
    }
    PathShape *path = cutter->toPath();
    if (!path)
        return false;
    if (!cutter->isClosed() || path->isMultiPart()) {
        showStatusText(text(kCutShapesBadCutter));
        return false;
    }

    ShapeCut cut;
    cut.setShapes(selection);
    cut.run();
    auto inside = std::make_unique<GroupShape>();
    auto outside = std::make_unique<GroupShape>();
    fillGroup(*inside, cut.insideShapes, cut.insidePieces, cut.insideBitmaps);
    fillGroup(*outside, cut.outsideShapes, cut.outsidePieces, cut.outsideBitmaps);
    // Nothing to put in place of the selection: it stays as it is.
    if (!inside->firstChild() && !outside->firstChild())
        return false;

    // A shape that could not be cut stays where it is.
    QList<Shape *> deleting;
    for (Shape *s : selection) {
        if (!cut.keptShapes.contains(s))
            deleting.append(s);
    }

    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Cut Shapes"));
    undo.push(new UndoDeleteShapes(deleting, false, true));
    Shape *selected = nullptr;
    if (outside->firstChild()) {
        selected = outside.get();
        undo.push(new UndoImportShape(outside.release(), QStringLiteral("Outside"), nullptr));
    }
    if (inside->firstChild()) {
        if (!selected)
            selected = inside.get();
        undo.push(new UndoImportShape(inside.release(), QStringLiteral("Inside"), nullptr));
    }
    for (const QList<MaskedBitmap> *pairs : {&cut.insideBitmaps, &cut.outsideBitmaps}) {
        for (const MaskedBitmap &b : *pairs)
            undo.push(new UndoApplyCropToImage(b.first, b.second));
    }
    undo.push(new UndoChangeSelection(selected));
    undo.endGroup();
    return true;
}
