// The grouping bodies: a text goes with its path and a mask with its image, and
// transforms are baked in or restored so that every shape keeps its place.

#include "model/undo/undogroupshapes.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapelinks.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

Shape *predecessor(const Shape *s)
{
    return static_cast<Shape *>(s->prev);
}

bool isLinkedText(const Shape *s)
{
    return s->type() == ShapeType::Text && s->flags.hasState(ShapeFlags::UsesOther);
}

// Keeps the first position of a shape that is reached twice, and ignores null.
void appendOnce(QList<Shape *> &list, Shape *s)
{
    if (s && !list.contains(s))
        list.append(s);
}

} // namespace

// ---- UndoGroupShapes ----

UndoGroupShapes::UndoGroupShapes(const QList<Shape *> &shapes)
    : group(new GroupShape)
{
    QList<Shape *> ordered;
    QList<ArrayShape *> arrays;
    // A selected text and its path pull each other in, yet each is listed once: given text then
    // path, the order becomes path, text. Partners join even if they were not in the given list.
    for (Shape *s : shapes) {
        // A text goes with its path, a path or mask with the shape using it.
        if (isLinkedText(s))
            appendOnce(ordered, linkedShape(s));
        else if (s->flags.hasState(ShapeFlags::UsedByOther) && s->usedBy)
            appendOnce(ordered, s->usedBy);
        if (s->owningArray && !arrays.contains(s->owningArray))
            arrays.append(s->owningArray);
        appendOnce(ordered, s);
    }
    for (Shape *s : ordered) {
        // Tested after the partners are gathered, so a locked partner stays outside the group as
        // well.
        if (s->isLocked())
            continue;
        GroupedShapeEntry e;
        e.shape = s;
        e.transform = s->transform;
        e.array = s->owningArray;
        entries.append(e);
    }
    // The group takes its members' place in an array only if exactly one array is involved. Shapes
    // in no array do not count against it; with two arrays the group joins neither.
    if (arrays.size() == 1)
        commonArray = arrays.first();
    redo();
}

UndoGroupShapes::~UndoGroupShapes()
{
    // While undone, the group is outside the document and its children have left it, so this step
    // alone owns the empty group.
    if (undone)
        delete group;
}

void UndoGroupShapes::redo()
{
    ProjectDocument *doc = document();
    selectionBefore = currentSelection();
    for (GroupedShapeEntry &e : entries) {
        // Read just before this shape is removed, when the earlier entries are already out of the
        // list. Each place is therefore right only if undo works through the entries backwards.
        e.after = predecessor(e.shape);
        doc->removeShape(e.shape, false);
        group->addChild(e.shape, false);
        if (e.array) {
            // The shape leaves its array even when the group joins none; undo adds it back from
            // the recorded array.
            e.array->removeSourceShape(e.shape, true);
            e.shape->owningArray = nullptr;
        }
    }
    // Done after all the members have moved, so the array is regenerated once, with the complete
    // group as its source.
    if (commonArray) {
        commonArray->addSourceShape(group, true, false);
        group->owningArray = commonArray;
        refreshShape(commonArray);
        commonArray->regenerate(true);
    }
    refreshShape(group);
    doc->addShape(group, false);
    undone = false;
    setSelectionAndNotify({group});
    LaserEvent::send(ShapesEdited);
}

void UndoGroupShapes::undo()
{
    ProjectDocument *doc = document();
    // The group leaves the array and the document before its members return, so the predecessors
    // recorded in redo fit the list again.
    if (commonArray) {
        group->owningArray = nullptr;
        commonArray->removeSourceShape(group, true);
    }
    doc->removeShape(group, false);
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        GroupedShapeEntry &e = entries[i];
        group->removeChild(e.shape, false);
        // The transform recorded at construction goes back, in the coordinates the shape had
        // outside the group.
        e.shape->setTransform(e.transform);
        e.shape->owningArray = e.array;
        if (e.array) {
            e.array->addSourceShape(e.shape, true, false);
            refreshShape(e.array);
        }
        doc->insertShapeAfter(e.shape, false, e.after);
        e.after = nullptr;
    }
    undone = true;
    // The user's own selection, in its order: Align and Subtract read it.
    setSelectionAndNotify(selectionBefore);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoUngroupShapes ----

UndoUngroupShapes::UndoUngroupShapes(const QList<Shape *> &given, bool selectResult)
    : selectResult(selectResult)
{
    for (Shape *s : given) {
        if (s->isLocked() || s->type() != ShapeType::Group)
            continue;
        auto *g = static_cast<GroupShape *>(s);
        groups.append(g);
        if (g->flags.hasState(ShapeFlags::UsedByOther) && g->usedBy)
            maskUsers.insert(g, g->usedBy);
        // The children are listed here because redo moves them to the document, which relinks the
        // nodes this walk follows.
        for (MinNode *n = g->children.head; n; n = n->next) {
            auto *child = static_cast<Shape *>(n);
            UngroupEntry e;
            e.shape = child;
            e.transform = child->transform;
            e.parent = g;
            e.array = g->owningArray;
            childEntries.append(e);
        }
    }
    redo();
}

UndoUngroupShapes::~UndoUngroupShapes()
{
    // The groups are empty and out of the document by now, while their former children belong to
    // the document. Once undone, the document holds the groups again and nothing is freed.
    if (ungrouped)
        qDeleteAll(groups);
}

// Works in three passes: the groups leave the document, the children enter it, then the emptied
// groups are refreshed and their arrays updated. The groups themselves stay alive, as the child
// entries still read their transforms.
void UndoUngroupShapes::redo()
{
    ProjectDocument *doc = document();
    selectionBefore = currentSelection();
    groupAfter.clear();
    for (Shape *g : std::as_const(groups)) {
        // A group that serves as a mask is unlinked from its image while it is still in the
        // document; undo links the pair again only after the group is back.
        if (Shape *image = maskUsers.value(g))
            unlinkShapePair(image, g, doc);
        if (g->owningArray) {
            ArrayShape *array = g->owningArray;
            array->removeSourceShape(g, true);
            g->owningArray = array; // kept so claimSources and undo find it
        }
        // Two neighbouring groups G and H after X both record X, because G is gone when H is
        // reached. Undo puts H after X first, then G after X.
        groupAfter.append(predecessor(g));
        doc->removeShape(g, false);
    }
    QList<Shape *> selection;
    for (const UngroupEntry &e : std::as_const(childEntries)) {
        e.parent->removeChild(e.shape, false);
        // The group's transform is baked in so the child keeps its place; a
        // text on a path follows the path instead.
        if (!isLinkedText(e.shape))
            e.shape->setTransform(e.transform * e.parent->transform);
        if (e.array)
            e.array->addSourceShape(e.shape, true, false);
        doc->addShape(e.shape, false);
        // Arrays among the children go into the document but are left out of the new selection.
        if (e.shape->type() != ShapeType::VirtualArray)
            selection.append(e.shape);
    }
    for (Shape *g : std::as_const(groups)) {
        refreshShape(g);
        if (g->owningArray)
            g->owningArray->claimSources();
    }
    ungrouped = true;
    if (selectResult)
        setSelectionAndNotify(selection);
    LaserEvent::send(ShapesEdited);
}

void UndoUngroupShapes::undo()
{
    ProjectDocument *doc = document();
    // Runs forwards, in the order in which the constructor read the children, and empties the
    // document of them before any group returns.
    for (const UngroupEntry &e : std::as_const(childEntries)) {
        doc->removeShape(e.shape, false);
        e.shape->setTransform(e.transform);
        e.parent->addChild(e.shape, false);
        if (e.array) {
            e.shape->owningArray = nullptr;
            e.array->removeSourceShape(e.shape, true);
        }
    }
    // Back in reverse order, each after the shape it followed: the groups
    // keep their places in the list and in the draw order.
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        Shape *g = groups.at(i);
        refreshShape(g);
        doc->insertShapeAfter(g, false, groupAfter.value(i));
    }
    groupAfter.clear();
    for (Shape *g : std::as_const(groups)) {
        if (Shape *image = maskUsers.value(g)) {
            linkShapePair(image, g, doc);
            refreshShape(image);
        }
        // The owner pointer that redo kept on the group shows which array to rejoin.
        if (g->owningArray)
            g->owningArray->addSourceShape(g, true, false);
    }
    ungrouped = false;
    if (selectResult)
        setSelectionAndNotify(selectionBefore);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoUngroupSingleShapes ----

UndoUngroupSingleShapes::UndoUngroupSingleShapes(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        // Shapes at the top level have no group to leave, and a linked text is passed over because
        // its place follows its path.
        if (s->isLocked() || isLinkedText(s) || !s->parent)
            continue;
        GroupShape *g = s->parent;
        bool known = false;
        // Several shapes can share a group, but it gets one entry, so it is removed, put back and
        // freed once.
        for (const UngroupEntry &ge : std::as_const(groupEntries))
            known = known || ge.shape == g;
        if (!known) {
            UngroupEntry ge;
            ge.shape = g;
            ge.parent = g->parent;
            groupEntries.append(ge);
        }
        UngroupEntry e;
        e.shape = s;
        e.transform = s->transform;
        e.parent = g;
        e.array = g->owningArray;
        childEntries.append(e);
    }
    redo();
}

UndoUngroupSingleShapes::~UndoUngroupSingleShapes()
{
    // removed stays set after an undo, so done is tested first: the groups are then back in the
    // document and must not be freed here.
    if (!done)
        return;
    for (const UngroupEntry &ge : std::as_const(groupEntries)) {
        if (ge.removed)
            delete ge.shape;
    }
}

void UndoUngroupSingleShapes::redo()
{
    ProjectDocument *doc = document();
    for (UngroupEntry &e : childEntries) {
        GroupShape *g = e.parent;
        e.after = predecessor(e.shape);
        g->removeChild(e.shape, false);
        // Chains the transforms from the inside out, since the shape goes to the top level however
        // deep it was. As plain shifts in x: a shape at 2, in a group moved by 10, inside a group
        // moved by 100, ends at 112.
        Matrix2 m = e.transform * g->transform;
        if (g->parent)
            m = m * g->parent->globalTransform();
        e.shape->setTransform(m);
        if (e.array) {
            e.shape->owningArray = e.array;
            e.array->addSourceShape(e.shape, true, false);
        }
        doc->addShape(e.shape, false);
    }
    for (UngroupEntry &ge : groupEntries) {
        auto *g = static_cast<GroupShape *>(ge.shape);
        // Decided only after all the shapes have left, and again at each redo. A group with
        // children left stays and is refreshed; an emptied one leaves its parent group, or the
        // document if it has none.
        if (g->childCount() > 0) {
            ge.removed = false;
            refreshShape(g);
            continue;
        }
        ge.removed = true;
        ge.after = predecessor(g);
        if (ge.parent)
            ge.parent->removeChild(g, true);
        else
            doc->removeShape(g, true);
    }
    done = true;
    LaserEvent::send(ShapesEdited);
}

void UndoUngroupSingleShapes::undo()
{
    ProjectDocument *doc = document();
    // The groups return before the shapes, so that each shape finds its parent in place.
    for (qsizetype i = groupEntries.size() - 1; i >= 0; --i) {
        UngroupEntry &ge = groupEntries[i];
        auto *g = static_cast<GroupShape *>(ge.shape);
        if (ge.removed) {
            if (ge.parent)
                ge.parent->insertChild(g, ge.after, true);
            else
                doc->insertShapeAfter(g, true, ge.after);
        }
        refreshShape(g);
    }
    // Backwards, as each place was read with the earlier shapes already gone. If A and B left a
    // group holding X, A, B, both recorded X; B goes in after X, then A after X.
    for (qsizetype i = childEntries.size() - 1; i >= 0; --i) {
        UngroupEntry &e = childEntries[i];
        if (e.array) {
            e.array->removeSourceShape(e.shape, true);
            e.shape->owningArray = nullptr;
        }
        doc->removeShape(e.shape, false);
        e.shape->setTransform(e.transform);
        e.parent->insertChild(e.shape, e.after, false);
    }
    done = false;
    LaserEvent::send(ShapesEdited);
}
