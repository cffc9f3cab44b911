// The array steps' bodies: sources join and leave only the array they belong
// to, and an array a command still holds is freed without its sources.

#include "model/undo/undoarraycommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

// An array the command holds is out of the document; its sources may already
// be gone (an undone addition freed them), so it must not reach them.
void deleteDetachedArray(ArrayShape *array)
{
    if (!array)
        return;
    array->sources.clear();
    delete array;
}

// True when s is the array or an array the array is a source of: joining
// would make the array its own source, and every change notice would go
// round for ever.
bool ownsArray(const Shape *s, const ArrayShape *array)
{
    for (const Shape *a = array; a; a = a->owningArray) {
        if (a == s)
            return true;
    }
    return false;
}

// Hands s to array as a generator source; a shape some array already owns
// stays where it is.
bool joinArray(ArrayShape *array, Shape *s)
{
    if (s->owningArray || ownsArray(s, array))
        return false;
    s->owningArray = array;
    array->addSourceShape(s, true, false);
    return true;
}

// Takes s out of array; a shape of another array is not this array's to give.
bool leaveArray(ArrayShape *array, Shape *s)
{
    if (s->owningArray != array)
        return false;
    s->owningArray = nullptr;
    array->removeSourceShape(s, true);
    return true;
}

} // namespace

// ---- UndoEditArray ----

UndoEditArray::UndoEditArray(ArrayShape *array)
    : create(true), addList(array->sourceShapes()), array(array), label(QStringLiteral("Create Array"))
{
    redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, const QList<Shape *> &shapes, bool remove)
    : array(array), label(remove ? QStringLiteral("Remove Array Shapes") : QStringLiteral("Add Array Shapes"))
{
    if (remove)
        removeList = shapes;
    else
        addList = shapes;
    redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, const GridArraySettings &settings)
    : settingsForm(true), array(array), label(QStringLiteral("Edit Grid Array"))
{
    redoSettings = settings;
    undoSettings = array->settings;
    redo();
}

UndoEditArray::~UndoEditArray()
{
    if (arrayDetached || arrayEmptied)
        deleteDetachedArray(array);
}

void UndoEditArray::sendEvents()
{
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

void UndoEditArray::redo()
{
    ProjectDocument *doc = document();
    if (create) {
        if (doc)
            doc->addShape(array, true);
        array->claimSources();
        arrayDetached = false;
    } else if (settingsForm) {
        array->settings = redoSettings;
        array->regenerate(true);
    } else if (!addList.isEmpty()) {
        moved.clear();
        for (Shape *s : std::as_const(addList)) {
            if (joinArray(array, s))
                moved.append(s);
        }
    } else if (!removeList.isEmpty()) {
        moved.clear();
        for (Shape *s : std::as_const(removeList)) {
            if (leaveArray(array, s))
                moved.append(s);
        }
        if (!moved.isEmpty() && array->sources.isEmpty()) {
            if (doc)
                doc->removeShape(array, true);
            arrayEmptied = true;
        }
    }
    sendEvents();
}

void UndoEditArray::undo()
{
    ProjectDocument *doc = document();
    if (create) {
        array->releaseSources();
        if (doc)
            doc->removeShape(array, true);
        arrayDetached = true;
    } else if (settingsForm) {
        array->settings = undoSettings;
        array->regenerate(true);
    } else if (!addList.isEmpty()) {
        for (Shape *s : std::as_const(moved))
            leaveArray(array, s);
    } else if (!removeList.isEmpty()) {
        // Only an array this command took out goes back in: one that was
        // already empty is still in the document.
        if (arrayEmptied) {
            if (doc)
                doc->addShape(array, true);
            arrayEmptied = false;
        }
        for (Shape *s : std::as_const(moved))
            joinArray(array, s);
    }
    sendEvents();
}

// ---- UndoDuplicateArray ----

UndoDuplicateArray::UndoDuplicateArray(ArrayShape *source)
    : sourceArray(source), selectionBefore(currentSelection())
{
    const QList<Shape *> originals = source->sourceShapes();
    copies = std::make_unique<UndoDuplicateShapes>(originals);
    newArray = source->cloneWithoutSources();
    const QList<Shape *> &made = copies->clones.clones;
    newArray->addSourceShapes(made);
    // A copied text brings its copied path in as a dependency, but the path
    // copy that follows in the list would turn it into a generator source;
    // the duplicate keeps the marks of the array it copies.
    for (qsizetype i = 0; i < originals.size() && i < made.size(); ++i)
        made[i]->flags.setMark(ShapeFlags::ArrayDependency, originals[i]->flags.hasMark(ShapeFlags::ArrayDependency));
    newArray->dirty = true;
    if (ProjectDocument *doc = document())
        doc->addShape(newArray, true);
    sendEvents();
}

UndoDuplicateArray::~UndoDuplicateArray()
{
    // The array goes first: while undone its sources are the copies the
    // inner command frees.
    if (undone)
        deleteDetachedArray(newArray);
    copies.reset();
}

void UndoDuplicateArray::sendEvents()
{
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

void UndoDuplicateArray::undo()
{
    newArray->releaseSources();
    copies->undo();
    if (ProjectDocument *doc = document())
        doc->removeShape(newArray, true);
    undone = true;
    // The copies' undo selects the shapes they copied; the user had these.
    setSelectionAndNotify(selectionBefore);
    sendEvents();
}

void UndoDuplicateArray::redo()
{
    selectionBefore = currentSelection();
    copies->redo();
    if (ProjectDocument *doc = document())
        doc->addShape(newArray, true);
    newArray->claimSources();
    newArray->dirty = true;
    undone = false;
    sendEvents();
}
