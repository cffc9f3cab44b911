#pragma once

// Delete and Cut of top-level shapes as an undo step, and the record it keeps
// of each shape, which the list deletion reuses.

#include "model/undo/undomanager.h"

#include <QList>
#include <QSet>
#include <QString>

class ArrayShape;
class GroupShape;
class Shape;

// What a deletion records of one shape: its place, its links and its array.
struct DeletedShapeEntry
{
    Shape *after = nullptr; // the shape before it at its last removal
    Shape *shape = nullptr;
    Shape *user = nullptr;   // the shape that uses this one
    Shape *target = nullptr; // the shape this one uses
    ArrayShape *array = nullptr;
    bool arrayRemoved = false;
    bool wasSelected = false;
    Shape *arrayAfter = nullptr;
    QList<Shape *> sources; // of an array shape, at construction

    void record(Shape *s);
    void detachLinks();
    void restoreLinks();
    // `deleting` holds every shape the same command takes out: an array that
    // is among them is removed and put back through its own entry only, so
    // the document list never sees it twice.
    void detachArray(const QSet<Shape *> &deleting);
    void restoreArray();
};

// Takes top-level shapes out of the document; locked shapes stay.
class UndoDeleteShapes : public UndoNode
{
public:
    UndoDeleteShapes(const QList<Shape *> &shapes, bool cut, bool refreshLayers);
    UndoDeleteShapes(Shape *shape, bool refreshLayers);
    // While deleted: frees the shapes and the arrays they emptied.
    ~UndoDeleteShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_DeleteShapes; }
    bool cancelsWith(UndoNode *) override { return false; }
    // Absorbs the text edit that emptied a text this command deletes.
    bool mergeWith(UndoNode *previous) override;

    bool cut;
    bool refreshLayers;
    bool deleted = false;
    QList<DeletedShapeEntry> entries;
    // The selection as the last redo found it, for undo to give its order back.
    QList<Shape *> selectionBefore;

private:
    void build(const QList<Shape *> &shapes);
    void sendEvents();
    QSet<Shape *> deletingSet() const;
};
