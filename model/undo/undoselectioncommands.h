#pragma once

// Steps that change no geometry: the selection, the drawing order, the shape
// locks, and the event-only step that closes a group of property edits.

#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

class Shape;

// Makes a selection change undoable.
class UndoChangeSelection : public UndoNode
{
public:
    explicit UndoChangeSelection(const QList<Shape *> &shapes);
    explicit UndoChangeSelection(Shape *shape);

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<Shape *> newSelection;
    QList<Shape *> oldSelection;
};

// Moves top-level shapes forward (drawn later) or back in the document list.
class UndoChangeDrawOrder : public UndoNode
{
public:
    UndoChangeDrawOrder(const QList<Shape *> &shapes, bool forward, bool toEnd);

    QString name() const override;
    void undo() override;
    void redo() override;

    bool forward;
    bool toEnd;
    Shape *savedBefore = nullptr; // before the most recently moved shape
    QList<Shape *> shapes;        // in the order they are moved

private:
    // Per shape of `shapes`: its predecessor just before redo moved it, and
    // whether it moved at all.
    QList<Shape *> before;
    QList<bool> moved;
};

// Locks or unlocks shapes; those already in the wanted state are left out.
class UndoChangeShapeLocks : public UndoNode
{
public:
    UndoChangeShapeLocks(const QList<Shape *> &shapes, bool lock);

    QString name() const override;
    void undo() override;
    void redo() override;

    QList<Shape *> shapes;
    QList<bool> oldLocked;
    bool lock;
};

// Sends only the property-change events; closes a group of property edits.
class UndoShapeLEEvents : public UndoNode
{
public:
    UndoShapeLEEvents();

    QString name() const override { return QString(); }
    void undo() override;
    void redo() override;
};
