// Building the paths (variable text at its current values) and swapping them
// for the source, with its links, its array membership and its selection slot.

#include "model/undo/undoconverttopath.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

bool isText(const Shape *s)
{
    return s && s->type() == ShapeType::Text;
}

bool isImage(const Shape *s)
{
    return s && s->type() == ShapeType::Bitmap;
}

} // namespace

// Records the place and the links while the source is still in the document, since redo takes both
// away. The paths are built once; redo and undo then swap the same objects in and out.
UndoConvertToPath::UndoConvertToPath(Shape *source)
    : source(source), parent(source->parent), predecessor(static_cast<Shape *>(source->prev)),
      layers{source->layer}
{
    if (isText(source) && source->flags.hasState(ShapeFlags::UsesOther))
        textPath = linkedShape(source);
    if (source->flags.hasState(ShapeFlags::UsedByOther))
        usedBy = source->usedBy;
    buildPaths();
    redo();
}

UndoConvertToPath::~UndoConvertToPath()
{
    // Redo and undo set the two flags to opposite values, so only the side that is out of the
    // document is freed here.
    if (sourceDetached)
        delete source;
    if (newShapesDetached)
        qDeleteAll(newPaths);
}

void UndoConvertToPath::buildPaths()
{
    // Variable text becomes the paths of its current values, while the text
    // itself goes back to showing its pattern.
    const bool evaluate = isText(source) && static_cast<TextShape *>(source)->variableMode != 0;
    const bool wasEvaluating = variableTextEnabled;
    // The switch is global, so its previous value is saved and put back below; it may already have
    // been on. The refresh makes the text pick up its current values before the outline is taken.
    if (evaluate) {
        variableTextEnabled = true;
        refreshShape(source);
    }
    if (PathShape *outline = source->toPath()) {
        const QList<Point2> tabs = source->getTabs(false, false);
        // Tabs count as manual only when there are any. They are set before the outline is split
        // into parts.
        outline->setTabs(tabs, source->activeTabsManual() && !tabs.isEmpty());
        outline->markChanged();
        if (outline->isMultiPart()) {
            QList<Shape *> parts;
            outline->breakApart(parts);
            for (Shape *p : std::as_const(parts))
                newPaths.append(static_cast<PathShape *>(p));
        } else {
            // The command keeps a clone and not the outline itself, because the source's outline
            // is requested again after the text has gone back to its pattern.
            newPaths.append(outline->clone());
        }
    }
    // A text's outline is not always placed where the text is: the paths
    // take the source's own placement.
    for (PathShape *p : std::as_const(newPaths))
        p->transform = source->transform;
    if (evaluate) {
        variableTextEnabled = wasEvaluating;
        refreshShape(source);
        source->toPath();
    }
}

// A shape inside a group goes among the group's children: the top-level
// list must never see it.
void UndoConvertToPath::place(Shape *shape)
{
    if (parent) {
        parent->insertChild(shape, predecessor, true);
        shape->addLayerRefCount(1);
    } else if (ProjectDocument *doc = document()) {
        doc->insertShapeAfter(shape, true, predecessor);
    }
}

// The reverse of place, including the layer reference, which is counted by hand only for a shape
// inside a group.
void UndoConvertToPath::take(Shape *shape)
{
    if (parent) {
        parent->removeChild(shape, true);
        shape->addLayerRefCount(-1);
    } else if (ProjectDocument *doc = document()) {
        doc->removeShape(shape, true);
    }
}

void UndoConvertToPath::redo()
{
    for (PathShape *p : std::as_const(newPaths)) {
        p->layer = layers.value(0);
        p->invalidate();
    }

    // Links are undone while the source is still in place, before the arrays and lists change.
    if (textPath && isText(source))
        unlinkShapePair(source, textPath, document());

    // A text can follow on to a single path only. With several parts it is left unlinked, and an
    // image is unlinked in either case.
    if (usedBy && (isText(usedBy) || isImage(usedBy))) {
        unlinkShapePair(usedBy, source, document());
        if (isText(usedBy) && newPaths.size() == 1)
            linkShapePair(usedBy, newPaths.first(), document());
        lightRefresh(usedBy);
    }

    // Looked up on every redo, and undo uses what was found here. The source leaves the array
    // before the paths join it, and claimSources runs once all of them are in.
    array = source->owningArray;
    if (array) {
        array->removeSourceShape(source, true);
        source->owningArray = nullptr;
        for (PathShape *p : std::as_const(newPaths))
            array->addSourceShape(p, true, false);
        array->claimSources();
    }

    // The slot must be read before the source is removed. A source at slot 2 that became three
    // paths gives them slots 2, 3 and 4; -1 means it was not selected.
    Selection *selection = undoSelection();
    selectionIndex = selection ? int(selection->shapes.indexOf(source)) : -1;
    if (selectionIndex >= 0)
        selection->removeAt(selectionIndex);

    for (qsizetype k = 0; k < newPaths.size(); ++k) {
        PathShape *p = newPaths[k];
        p->attachToDocumentPools();
        place(p);
        // An unselected source leaves the selection as it is.
        if (selectionIndex >= 0)
            selection->insert(selectionIndex + int(k), p);
    }
    // The source goes last, so a parent group that receives paths is not empty in between.
    take(source);
    sourceDetached = true;
    newShapesDetached = false;
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(TextOrLayerEdited);
}

void UndoConvertToPath::undo()
{
    // The source returns before the paths leave, again so that a parent group keeps a child
    // throughout.
    place(source);
    Selection *selection = undoSelection();
    for (PathShape *p : std::as_const(newPaths)) {
        // Each path leaves the selection before it leaves the document, so the selection does not
        // keep a shape that is out of it.
        if (selection)
            selection->remove(p);
        take(p);
        if (array) {
            array->removeSourceShape(p, true);
            p->owningArray = nullptr;
        }
    }
    // All the paths are out of the selection by now, so the recorded slot is the source's old one
    // again.
    if (selection && selectionIndex >= 0)
        selection->insert(selectionIndex, source);

    if (textPath && isText(source))
        linkShapePair(source, textPath, document());

    if (usedBy && (isText(usedBy) || isImage(usedBy))) {
        // The text leaves the new path, which keeps no pointer to it.
        if (isText(usedBy) && newPaths.size() == 1) {
            PathShape *p = newPaths.first();
            p->usedBy = nullptr;
            p->flags.setState(ShapeFlags::UsedByOther, false);
        }
        linkShapePair(usedBy, source, document());
        if (isImage(usedBy))
            usedBy->invalidate();
        lightRefresh(usedBy);
    }

    // The array takes the source back only after the loop above has removed all the paths from it.
    if (array) {
        array->addSourceShape(source, true, false);
        array->claimSources();
    }
    // Ownership changes hands here: from now on the destructor frees the paths and leaves the
    // source alone.
    sourceDetached = false;
    newShapesDetached = true;
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(TextOrLayerEdited);
}
