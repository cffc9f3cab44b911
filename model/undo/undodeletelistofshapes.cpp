// The list deletion's bodies, which take an emptied group out whole with the
// parents it empties, and the document's Delete Layer call that records one.

#include "model/undo/undodeletelistofshapes.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

void selectionRemove(Shape *s)
{
    if (Selection *sel = undoSelection())
        sel->remove(s);
}

// Puts the restored shapes back into the selection where they stood.
void selectionRestore(const QList<Shape *> &before, const QList<Shape *> &restored)
{
    if (Selection *sel = undoSelection(); sel && !restored.isEmpty())
        sel->setShapes(selectionInUserOrder(before, sel->shapes, restored));
}

} // namespace

// Null entries are skipped. The deletion is carried out right here, so the command is already in
// effect when it is pushed.
UndoDeleteListOfShapes::UndoDeleteListOfShapes(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        if (!s)
            continue;
        DeletedListEntry e;
        e.record(s);
        e.parent = s->parent;
        entries.append(e);
    }
    redo();
}

UndoDeleteListOfShapes::~UndoDeleteListOfShapes()
{
    // After an undo everything is back in the document, and the command owns nothing.
    if (!deleted)
        return;
    for (const DeletedListEntry &e : std::as_const(entries)) {
        if (e.arrayRemoved)
            delete e.array;
    }
    for (const DeletedListEntry &g : std::as_const(emptiedGroups))
        delete g.shape;
    for (const DeletedListEntry &e : std::as_const(entries))
        delete e.shape;
}

void UndoDeleteListOfShapes::redo()
{
    ProjectDocument *doc = document();
    // The whole set is built before the first removal, because detachArray is given every shape
    // that is going and not just those already handled.
    QSet<Shape *> deleting;
    for (const DeletedListEntry &e : std::as_const(entries))
        deleting.insert(e.shape);
    QList<GroupShape *> emptied;
    // Taken before anything leaves, so undo knows the original selection order.
    selectionBefore = currentSelection();
    for (DeletedListEntry &e : entries) {
        e.detachLinks();
        e.detachArray(deleting);
        // Noted at the moment of removal, after the earlier entries have gone. When A, B and C are
        // deleted from X A B C, all three record X; undo inserts C, then B, then A behind X and
        // the old order is back.
        e.after = static_cast<Shape *>(e.shape->prev);
        if (e.parent) {
            e.parent->removeChild(e.shape, true);
            e.shape->addLayerRefCount(-1);
            if (e.parent->childCount() == 0 && !emptied.contains(e.parent))
                emptied.append(e.parent);
        } else {
            if (e.wasSelected)
                selectionRemove(e.shape);
            if (doc)
                doc->removeShape(e.shape, true);
        }
    }
    // Emptied groups go only after all the entries, which lets undo bring the groups back first.
    for (GroupShape *g : std::as_const(emptied))
        removeEmptiedGroup(g);
    deleted = true;
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

void UndoDeleteListOfShapes::removeEmptiedGroup(GroupShape *group)
{
    // Climbs as long as the group is its parent's only child, so nested groups leave as one piece.
    // If an outer group holds just two emptied groups, the first goes alone, since the outer one
    // still has two children, and the second takes the outer one along.
    Shape *g = group;
    while (g->parent && g->parent->childCount() == 1)
        g = g->parent;
    // An earlier group of this run may already have taken g out with it.
    for (const DeletedListEntry &done : std::as_const(emptiedGroups)) {
        if (done.shape == g)
            return;
    }
    DeletedListEntry e;
    e.parent = g->parent;
    e.after = static_cast<Shape *>(g->prev);
    e.shape = g;
    // Read before the removal, while the group is still in its place.
    e.wasSelected = g->isSelected();
    emptiedGroups.append(e);
    if (e.parent) {
        e.parent->removeChild(g, true);
    } else if (ProjectDocument *doc = document()) {
        doc->removeShape(g, true);
    }
    if (e.wasSelected)
        selectionRemove(g);
}

void UndoDeleteListOfShapes::undo()
{
    ProjectDocument *doc = document();
    QList<Shape *> restored;
    // Groups return before the entries, so each entry finds its parent in place, and in reverse
    // order, because a group removed early may belong inside one removed later.
    for (qsizetype i = emptiedGroups.size() - 1; i >= 0; --i) {
        const DeletedListEntry &g = emptiedGroups[i];
        if (g.parent) {
            g.parent->insertChild(g.shape, g.after, true);
        } else {
            if (doc)
                doc->insertShapeAfter(g.shape, true, g.after);
            if (g.wasSelected)
                restored.append(g.shape);
        }
    }
    // Reverse order again: each recorded neighbour was the one left after the earlier removals.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        DeletedListEntry &e = entries[i];
        if (e.parent) {
            e.parent->insertChild(e.shape, e.after, true);
            e.shape->addLayerRefCount(1);
        } else {
            if (doc)
                doc->insertShapeAfter(e.shape, true, e.after);
            if (e.wasSelected)
                restored.append(e.shape);
        }
        e.after = nullptr;
        // An array that was taken out has to be in the document again before restoreArray runs for
        // its shape.
        if (e.array && e.arrayRemoved) {
            if (doc)
                doc->insertShapeAfter(e.array, true, e.arrayAfter);
            e.arrayRemoved = false;
        }
        e.restoreLinks();
        e.restoreArray();
    }
    // Done once at the end, when all the shapes are back, so they can be sorted by the order noted
    // in redo.
    selectionRestore(selectionBefore, restored);
    deleted = false;
    // The next redo fills this list afresh. With old entries left in it, removeEmptiedGroup would
    // take the group for one already removed and leave it in the document empty.
    emptiedGroups.clear();
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

void deleteLayerShapes(ProjectDocument &document, const LayerPaletteEntry *layer, const CutSetting *record)
{
    QList<Shape *> doomed;
    // With a record the shapes are found by the layer itself, without one by the palette entry's
    // index.
    if (record)
        document.topShapesOnLayer(record, doomed);
    else
        document.topShapesOnLayerIndex(layer, doomed);
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Delete Layer"));
    // The shapes are collected beforehand because constructing the command already deletes them.
    // The surrounding group gives the step its "Delete Layer" name.
    undo.push(new UndoDeleteListOfShapes(doomed));
    undo.endGroup();
}
