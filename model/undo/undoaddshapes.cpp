// The adding steps' bodies: the document calls, the hand-over to an array's
// sources, and the link pairs that imports and copies bring and undo removes.

#include "model/undo/undoaddshapes.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undohooks.h"

#include <QCoreApplication>

namespace {

// Looked up afresh on each call. The add and import steps call it in every undo() and redo(),
// while the paste and duplicate steps keep the pointer they got on construction. Callers test the
// result for null before using it.
ProjectDocument *openDocument()
{
    return appState().document;
}

} // namespace

// ---- UndoAddNewShapes ----

UndoAddNewShapes::UndoAddNewShapes(const QList<Shape *> &shapes, ArrayShape *array, bool refreshLayers)
    : refreshLayers(refreshLayers), shapes(shapes), array(array)
{
    // Building the command already carries out the step.
    redo();
}

UndoAddNewShapes::UndoAddNewShapes(Shape *shape, ArrayShape *array, bool refreshLayers)
    : UndoAddNewShapes(QList<Shape *>{shape}, array, refreshLayers)
{
}

UndoAddNewShapes::~UndoAddNewShapes()
{
    // Once redone, the document holds the shapes, so deleting them here would leave it with
    // dangling pointers.
    if (undone)
        qDeleteAll(shapes);
}

QString UndoAddNewShapes::name() const
{
    // Context and text are part of the translation lookup key; rewording either loses existing
    // translations.
    return QCoreApplication::translate("UndoAddNewShapes", "Add new shapes", "undo name for 'Add new shapes'");
}

void UndoAddNewShapes::redo()
{
    ProjectDocument *doc = openDocument();
    // Each array goes in once, so claimSources() runs once per array after all shapes have joined:
    // two shapes of A and one of B give the list A, B and two claims.
    QList<ArrayShape *> noted;
    for (Shape *s : std::as_const(shapes)) {
        // Without a given array, a shape can still bring its own link, either from the caller or
        // left in place by undo().
        if (!array && s->owningArray) {
            s->owningArray->addSourceShape(s, true, false);
            if (!noted.contains(s->owningArray))
                noted.append(s->owningArray);
        }
        if (doc)
            doc->addShape(s, true);
    }
    if (array) {
        array->addSourceShapes(shapes);
        array->claimSources();
    } else {
        for (ArrayShape *a : std::as_const(noted))
            a->claimSources();
    }
    undone = false;
    LaserEvent::send(ShapesAddedOrRemoved);
    if (refreshLayers)
        LaserEvent::send(LayersChanged);
}

void UndoAddNewShapes::undo()
{
    ProjectDocument *doc = openDocument();
    for (Shape *s : std::as_const(shapes)) {
        if (array) {
            array->removeSourceShape(s, true);
            s->owningArray = nullptr;
        } else if (ArrayShape *owner = s->owningArray) {
            // The shape keeps its link so that redo finds the array again.
            owner->removeSourceShape(s, true);
            // The owner is read before the removal and written back after it, so the link survives
            // whatever the removal does to it.
            s->owningArray = owner;
        }
        if (doc)
            doc->removeShape(s, true);
    }
    undone = true;
    LaserEvent::send(ShapesAddedOrRemoved);
    if (refreshLayers)
        LaserEvent::send(LayersChanged);
}

// ---- UndoImportShape ----

UndoImportShape::UndoImportShape(const QList<Shape *> &shapes, const QString &label, ArrayShape *array)
    : shapes(shapes), label(label), array(array)
{
    // The pairs must be gathered before redo() replays them. They are gathered just once, and the
    // same list serves every later undo and redo.
    for (Shape *s : shapes)
        collectLinks(s);
    redo();
}

UndoImportShape::UndoImportShape(Shape *shape, const QString &label, ArrayShape *array)
    : UndoImportShape(QList<Shape *>{shape}, label, array)
{
}

UndoImportShape::~UndoImportShape()
{
    if (undone)
        qDeleteAll(shapes);
}

// Walks groups depth first, so links between nested shapes are found too. For a group of A and B
// where B is marked as used by A, the result is the single pair {A, B}.
void UndoImportShape::collectLinks(Shape *shape)
{
    if (shape->flags.hasState(ShapeFlags::UsedByOther))
        links.append(ShapeLinkPair{shape->usedBy, shape});
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectLinks(c);
    }
}

void UndoImportShape::redo()
{
    ProjectDocument *doc = openDocument();
    if (doc) {
        for (Shape *s : std::as_const(shapes))
            doc->addShape(s, true);
    }
    if (array) {
        array->addSourceShapes(shapes);
        array->claimSources();
    }
    // Links come after the loop that adds the shapes, since the two ends of a pair may sit in
    // different entries of the list.
    if (doc) {
        for (const ShapeLinkPair &p : std::as_const(links))
            doc->linkShapes(p.user, p.used);
    }
    undone = false;
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

void UndoImportShape::undo()
{
    ProjectDocument *doc = openDocument();
    if (doc) {
        // The reverse of redo(): links go first, while the shapes at both ends are still in the
        // document.
        for (const ShapeLinkPair &p : std::as_const(links))
            doc->removeShapeLink(p.used);
    }
    for (Shape *s : std::as_const(shapes)) {
        if (array) {
            array->removeSourceShape(s, true);
            s->owningArray = nullptr;
        }
        if (doc)
            doc->removeShape(s, true);
    }
    undone = true;
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

// ---- UndoPasteShapes ----

UndoPasteShapes::UndoPasteShapes(const QList<Shape *> &clipboard, const Point2 &offset)
    : oldSelection(currentSelection())
{
    document = openDocument();
    clones.document = document;
    clones.cloneShapes(clipboard, 0);
    for (Shape *c : std::as_const(clones.clones)) {
        c->setLocked(false);
        c->translate(offset);
    }
    clones.relinkClones();
    // oldSelection was taken in the initialiser list, before this call selects the copies. Taken
    // afterwards, it would hold the copies, and undo() would select shapes it has just removed.
    place();
}

UndoPasteShapes::~UndoPasteShapes()
{
    if (undone)
        clones.deleteClones(false);
}

void UndoPasteShapes::place()
{
    if (ProjectDocument *doc = document) {
        for (Shape *c : std::as_const(clones.clones))
            doc->addShape(c, true);
        // Runs once all copies are in the document; undo() mirrors this by unregistering the links
        // before it removes the first copy.
        clones.restoreLinkIds();
    }
    undone = false;
    setSelectionAndNotify(clones.clones);
    LaserEvent::send(LayersChanged);
    LaserEvent::send(ShapesAddedOrRemoved);
}

void UndoPasteShapes::redo()
{
    place();
}

void UndoPasteShapes::undo()
{
    if (ProjectDocument *doc = document) {
        clones.unregisterLinks();
        for (Shape *c : std::as_const(clones.clones))
            doc->removeShape(c, true);
    }
    undone = true;
    // Selected only after the removal, replacing a selection that may still name the copies.
    setSelectionAndNotify(oldSelection);
    LaserEvent::send(LayersChanged);
    LaserEvent::send(ShapesAddedOrRemoved);
}

// ---- UndoDuplicateShapes ----

UndoDuplicateShapes::UndoDuplicateShapes(const QList<Shape *> &shapes) : copiedShapes(shapes)
{
    document = openDocument();
    clones.document = document;
    // UndoDuplicateArray reads clones.clones as soon as this constructor returns, so the copies
    // have to be made here.
    clones.cloneShapes(shapes, 0);
    clones.relinkClones();
    for (Shape *c : std::as_const(clones.clones))
        c->setLocked(false);
    redo();
}

UndoDuplicateShapes::~UndoDuplicateShapes()
{
    if (undone)
        clones.deleteClones(false);
}

void UndoDuplicateShapes::redo()
{
    if (ProjectDocument *doc = document) {
        for (Shape *c : std::as_const(clones.clones))
            doc->addShape(c, true);
        clones.restoreLinkIds();
    }
    undone = false;
    setSelectionAndNotify(clones.clones);
    LaserEvent::send(ShapesEdited);
}

void UndoDuplicateShapes::undo()
{
    if (ProjectDocument *doc = document) {
        clones.unregisterLinks();
        for (Shape *c : std::as_const(clones.clones))
            doc->removeShape(c, true);
    }
    undone = true;
    // Selects the shapes that were copied, whatever was selected before the step.
    // UndoDuplicateArray therefore sets its own saved selection after calling this.
    setSelectionAndNotify(copiedShapes);
    LaserEvent::send(ShapesEdited);
}
