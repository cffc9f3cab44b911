// The selection, order and lock bodies; the order move sorts adjacent shapes so
// none hops over another, and undo puts each back after its old predecessor.

#include "model/undo/undoselectioncommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/undo/undohooks.h"

#include <QHash>

#include <algorithm>

namespace {

ProjectDocument *document()
{
    return appState().document;
}

Shape *predecessor(const Shape *s)
{
    return static_cast<Shape *>(s->prev);
}

Shape *successor(const Shape *s)
{
    return static_cast<Shape *>(s->next);
}

void sendPropertyEvents()
{
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesAddedOrRemoved);
}

} // namespace

// ---- UndoChangeSelection ----

UndoChangeSelection::UndoChangeSelection(const QList<Shape *> &shapes)
    : newSelection(shapes), oldSelection(currentSelection())
{
    setSelectionAndNotify(newSelection);
}

UndoChangeSelection::UndoChangeSelection(Shape *shape)
    : UndoChangeSelection(QList<Shape *>{shape})
{
}

QString UndoChangeSelection::name() const
{
    if (newSelection.isEmpty())
        return QStringLiteral("Clear selection");
    return newSelection.size() == 1 ? QStringLiteral("Select object") : QStringLiteral("Select objects");
}

void UndoChangeSelection::undo()
{
    setSelectionAndNotify(oldSelection);
}

void UndoChangeSelection::redo()
{
    setSelectionAndNotify(newSelection);
}

// ---- UndoChangeDrawOrder ----

UndoChangeDrawOrder::UndoChangeDrawOrder(const QList<Shape *> &given, bool forward, bool toEnd)
    : forward(forward), toEnd(toEnd)
{
    for (Shape *s : given) {
        if (forward ? successor(s) != nullptr : predecessor(s) != nullptr)
            shapes.append(s);
    }
    // Adjacent shapes moved one place in selection order would hop over each
    // other and end where they were: the one furthest in the direction of the
    // move goes first, so each has room.
    if (!toEnd && shapes.size() > 1) {
        QHash<Shape *, int> position;
        int i = 0;
        for (MinNode *n = document()->shapes.head; n; n = n->next)
            position.insert(static_cast<Shape *>(n), i++);
        std::stable_sort(shapes.begin(), shapes.end(), [&](Shape *a, Shape *b) {
            return forward ? position.value(a) > position.value(b) : position.value(a) < position.value(b);
        });
    }
    redo();
}

QString UndoChangeDrawOrder::name() const
{
    return forward ? QStringLiteral("Move selection forward") : QStringLiteral("Move selection back");
}

void UndoChangeDrawOrder::redo()
{
    ProjectDocument *doc = document();
    before.clear();
    moved.clear();
    for (Shape *s : shapes) {
        Shape *pred = predecessor(s);
        Shape *target = nullptr;
        bool canMove = true;
        if (toEnd) {
            savedBefore = pred;
            canMove = forward ? doc->lastShape() != s : pred != nullptr;
            target = forward ? doc->lastShape() : nullptr;
        } else if (forward) {
            target = successor(s);
            canMove = target != nullptr;
        } else {
            canMove = pred != nullptr;
            target = pred ? predecessor(pred) : nullptr;
        }
        before.append(pred);
        moved.append(canMove);
        if (!canMove)
            continue;
        doc->removeShape(s, false);
        doc->insertShapeAfter(s, false, target);
    }
    LaserEvent::send(ShapesEdited);
}

void UndoChangeDrawOrder::undo()
{
    // Undone newest first, each shape goes back after the shape that stood
    // before it when it moved: the list is restored exactly.
    ProjectDocument *doc = document();
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        if (i >= moved.size() || !moved.at(i))
            continue;
        Shape *s = shapes.at(i);
        doc->removeShape(s, false);
        doc->insertShapeAfter(s, false, before.at(i));
    }
    LaserEvent::send(ShapesEdited);
}

// ---- UndoChangeShapeLocks ----

UndoChangeShapeLocks::UndoChangeShapeLocks(const QList<Shape *> &given, bool lock)
    : lock(lock)
{
    for (Shape *s : given) {
        if (s->isLocked() != lock) {
            shapes.append(s);
            oldLocked.append(s->isLocked());
        }
    }
    redo();
}

QString UndoChangeShapeLocks::name() const
{
    return lock ? QStringLiteral("Lock Shapes") : QStringLiteral("Unlock Shapes");
}

void UndoChangeShapeLocks::redo()
{
    for (Shape *s : shapes)
        s->setLocked(lock);
    sendPropertyEvents();
}

void UndoChangeShapeLocks::undo()
{
    for (qsizetype i = 0; i < shapes.size(); ++i)
        shapes.at(i)->setLocked(oldLocked.at(i));
    sendPropertyEvents();
}

// ---- UndoShapeLEEvents ----

UndoShapeLEEvents::UndoShapeLEEvents()
{
    sendPropertyEvents();
}

void UndoShapeLEEvents::undo()
{
    sendPropertyEvents();
}

void UndoShapeLEEvents::redo()
{
    sendPropertyEvents();
}
