// What deleting does to links and arrays and how undo puts them back in reverse
// order, and the merge that folds in the edit that emptied a deleted text.

#include "model/undo/undodeleteshapes.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undotextcommands.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

bool isText(const Shape *s)
{
    return s->type() == ShapeType::Text;
}

bool isImage(const Shape *s)
{
    return s->type() == ShapeType::Bitmap;
}

bool isArray(const Shape *s)
{
    return s->type() == ShapeType::VirtualArray;
}

// A long list names shapes scattered over memory: fetching one some places
// ahead spares a wait at each.
constexpr qsizetype kFetchAhead = 16;

// Asks the processor to load the first two 64-byte stretches of a shape. A prefetch is only a hint
// and does not fault, so no result depends on it.
void fetchShape(const Shape *s)
{
    // The lists given to build may hold null, and the look-ahead meets those entries before the
    // loop skips them.
    if (!s)
        return;
    __builtin_prefetch(s);
    __builtin_prefetch(reinterpret_cast<const char *>(s) + 64);
}

} // namespace

// ---- DeletedShapeEntry ----

void DeletedShapeEntry::record(Shape *s)
{
    // build records the whole list before redo changes anything, so two linked shapes in one list
    // both see their link. The places, after and arrayAfter, are not taken here but at the moment
    // of removal.
    shape = s;
    user = s->flags.hasState(ShapeFlags::UsedByOther) ? s->usedBy : nullptr;
    if (s->flags.hasState(ShapeFlags::UsesOther) && (isText(s) || isImage(s)))
        target = linkedShape(s);
    // A deleted array is described by its sources, not by an owner. This null is what sends
    // detachArray and restoreArray to their second branch.
    array = isArray(s) ? nullptr : s->owningArray;
    wasSelected = s->isSelected();
    if (isArray(s))
        sources = static_cast<ArrayShape *>(s)->sourceShapes();
}

// Takes the link apart in both directions. user and target stay set afterwards, so restoreLinks
// can pair the same shapes again after each redo.
void DeletedShapeEntry::detachLinks()
{
    ProjectDocument *doc = document();
    if (user && (isText(user) || isImage(user))) {
        unlinkShapePair(user, shape, doc);
        lightRefresh(user);
    }
    if (target && (isText(shape) || isImage(shape)))
        unlinkShapePair(shape, target, doc);
}

void DeletedShapeEntry::restoreLinks()
{
    ProjectDocument *doc = document();
    if (user && (isText(user) || isImage(user))) {
        linkShapePair(user, shape, doc);
        // The image is invalidated only once the pair is linked again, so that it is worked out
        // with the link in place.
        if (isImage(user))
            user->invalidate();
        lightRefresh(user);
    }
    if (target && (isText(shape) || isImage(shape))) {
        linkShapePair(shape, target, doc);
        if (isImage(shape))
            shape->invalidate();
    }
}

void DeletedShapeEntry::detachArray(const QSet<Shape *> &deleting)
{
    if (array) {
        shape->owningArray = nullptr;
        const bool remains = array->removeSourceShape(shape, true);
        // An array this command deletes itself leaves through its own entry.
        if (!remains && !deleting.contains(array)) {
            // Only the entry that takes out the last source gets here. With three sources deleted
            // in turn, the first two find others remaining and the third removes the array, so it
            // is put back once and freed once.
            arrayRemoved = true;
            // Read while the shape is still in the document list, so this can be the shape itself.
            // That is why undo inserts the shape first and the array second.
            arrayAfter = static_cast<Shape *>(array->prev);
            if (ProjectDocument *doc = document())
                doc->removeShape(array, true);
        }
    } else if (isArray(shape) && !sources.isEmpty()) {
        auto *self = static_cast<ArrayShape *>(shape);
        self->releaseSources();
        const QList<Shape *> current = self->sourceShapes();
        // The loop walks its own copy of the list, because each removal changes the sources the
        // array holds.
        for (Shape *s : current)
            self->removeSourceShape(s, true);
    }
}

// Needs the shape back in the document. A restored array takes its sources from the list kept by
// record, since detachArray left its own list empty.
void DeletedShapeEntry::restoreArray()
{
    if (array) {
        array->addSourceShape(shape, true, false);
        shape->owningArray = array;
    } else if (isArray(shape) && !sources.isEmpty()) {
        auto *self = static_cast<ArrayShape *>(shape);
        self->addSourceShapes(sources);
        self->regenerate(true);
    }
}

// ---- UndoDeleteShapes ----

UndoDeleteShapes::UndoDeleteShapes(const QList<Shape *> &shapes, bool cut, bool refreshLayers)
    : cut(cut), refreshLayers(refreshLayers)
{
    build(shapes);
}

UndoDeleteShapes::UndoDeleteShapes(Shape *shape, bool refreshLayers) : cut(false), refreshLayers(refreshLayers)
{
    build({shape});
}

void UndoDeleteShapes::build(const QList<Shape *> &shapes)
{
    // A long list would otherwise copy its entries as it grows.
    entries.reserve(shapes.size());
    for (qsizetype k = 0; k < shapes.size(); ++k) {
        if (k + kFetchAhead < shapes.size())
            fetchShape(shapes.at(k + kFetchAhead));
        Shape *s = shapes.at(k);
        // Null and locked shapes get no entry, so entries can be shorter than the given list and
        // the later loops need no null test.
        if (!s || s->isLocked())
            continue;
        DeletedShapeEntry e;
        e.record(s);
        entries.append(e);
    }
    // Creating the step already deletes the shapes; a later redo takes the same path.
    redo();
}

UndoDeleteShapes::~UndoDeleteShapes()
{
    if (!deleted)
        return;
    // Emptied arrays first: an array clears the links of its sources as it
    // goes, and those sources may be among the shapes freed below.
    for (const DeletedShapeEntry &e : std::as_const(entries)) {
        if (e.arrayRemoved)
            delete e.array;
    }
    for (const DeletedShapeEntry &e : std::as_const(entries))
        delete e.shape;
}

QString UndoDeleteShapes::name() const
{
    return cut ? QStringLiteral("Cut selection") : QStringLiteral("Delete selection");
}

QSet<Shape *> UndoDeleteShapes::deletingSet() const
{
    QSet<Shape *> set;
    for (const DeletedShapeEntry &e : entries)
        set.insert(e.shape);
    return set;
}

void UndoDeleteShapes::sendEvents()
{
    LaserEvent::send(ShapesAddedOrRemoved);
    if (refreshLayers)
        LaserEvent::send(LayersChanged);
}

// Finishes each entry before the next: links, array, place, removal. The place is read after
// detachArray, because an emptied array standing just before the shape has left the list by then.
// For X, A, B with A and B deleted, A records X, and B records X too, as A is already gone.
void UndoDeleteShapes::redo()
{
    ProjectDocument *doc = document();
    // Only a shape leaving an array asks what else goes: a long list of
    // loose shapes builds no set.
    bool inArray = false;
    for (qsizetype k = 0; k < entries.size() && !inArray; ++k)
        inArray = entries.at(k).array;
    const QSet<Shape *> deleting = inArray ? deletingSet() : QSet<Shape *>();
    QList<Shape *> selection = currentSelection();
    selectionBefore = selection;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (k + kFetchAhead < entries.size())
            fetchShape(entries.at(k + kFetchAhead).shape);
        DeletedShapeEntry &e = entries[k];
        e.detachLinks();
        e.detachArray(deleting);
        e.after = static_cast<Shape *>(e.shape->prev);
        if (doc)
            doc->removeShape(e.shape, true);
        if (!isArray(e.shape) && e.wasSelected)
            selection.removeOne(e.shape);
    }
    deleted = true;
    setSelectionAndNotify(selection);
    sendEvents();
}

// Goes backwards because each recorded place fits the list only as it stood at that removal. In
// the case of X, A, B, first B goes after X, then A after X, which gives X, A, B again.
void UndoDeleteShapes::undo()
{
    ProjectDocument *doc = document();
    QList<Shape *> restored;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        DeletedShapeEntry &e = entries[i];
        if (doc)
            doc->insertShapeAfter(e.shape, true, e.after);
        e.after = nullptr;
        if (e.array && e.arrayRemoved) {
            if (doc)
                doc->insertShapeAfter(e.array, true, e.arrayAfter);
            // Cleared so that the destructor does not free an array the document holds again, and
            // so that the next redo decides anew.
            e.arrayRemoved = false;
        }
        e.restoreLinks();
        e.restoreArray();
        // Prepending in a backward loop gives the restored shapes in the order of the entries.
        if (!isArray(e.shape) && e.wasSelected)
            restored.prepend(e.shape);
    }
    deleted = false;
    setSelectionAndNotify(selectionInUserOrder(selectionBefore, currentSelection(), restored));
    sendEvents();
}

bool UndoDeleteShapes::mergeWith(UndoNode *previous)
{
    // The cast below relies on this id. The edit must also have left a blank string, where spaces
    // alone count as blank, and its text must be among the entries; otherwise both steps stay
    // separate.
    if (previous->mergeId() != UndoMerge_TextString)
        return false;
    auto *edit = static_cast<UndoChangeTextString *>(previous);
    if (!edit->newString.trimmed().isEmpty())
        return false;
    bool ours = false;
    for (const DeletedShapeEntry &e : std::as_const(entries))
        ours = ours || e.shape == edit->text;
    if (!ours)
        return false;
    // The text is out of the document now; it goes back with its old string.
    edit->undo();
    return true;
}
