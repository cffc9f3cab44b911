#pragma once

// The undo steps of virtual arrays, apart from the shape additions they lean
// on: one command for every edit of an array, one for its duplication.

#include "model/shapes/gridarraysettings.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

#include <memory>

class ArrayShape;
class Shape;
class UndoDuplicateShapes;

// Every change to a virtual array: putting a ready-built array into the
// document (create form), adding shapes to or removing them from its sources,
// or replacing its grid settings. The form is fixed at construction.
class UndoEditArray : public UndoNode
{
public:
    // The array comes with its sources and is not in the document yet.
    explicit UndoEditArray(ArrayShape *array);
    UndoEditArray(ArrayShape *array, const QList<Shape *> &shapes, bool remove);
    // Called while the array still carries the settings being replaced.
    UndoEditArray(ArrayShape *array, const GridArraySettings &settings);
    // Frees the array while the command holds it: an undone creation, or a
    // removal that emptied the array and took it out of the document.
    ~UndoEditArray() override;

    QString name() const override { return label; }
    void undo() override;
    void redo() override;

    bool create = false;
    bool arrayDetached = false; // the creation is undone
    bool settingsForm = false;
    bool arrayEmptied = false;  // the removal took the emptied array out
    QList<Shape *> addList;
    QList<Shape *> removeList;
    ArrayShape *array;
    GridArraySettings redoSettings;
    GridArraySettings undoSettings;
    QString label;

private:
    void sendEvents();
    // The listed shapes the last redo really moved; undo reverses only
    // those, so a shape of another array (or one already in this one) is
    // left as it was.
    QList<Shape *> moved;
};

// A second array over copies of the first array's sources. The copies are
// made once; undo and redo take the same copies and the same array out and
// back in.
class UndoDuplicateArray : public UndoNode
{
public:
    explicit UndoDuplicateArray(ArrayShape *source);
    // Owns the inner duplication (and through it the undone copies) and,
    // while undone, the new array.
    ~UndoDuplicateArray() override;

    QString name() const override { return QStringLiteral("Duplicate Array"); }
    void undo() override;
    void redo() override;

    ArrayShape *sourceArray;
    ArrayShape *newArray = nullptr;
    std::unique_ptr<UndoDuplicateShapes> copies;
    bool undone = false;
    // The selection before the copies were made: undo gives it back.
    QList<Shape *> selectionBefore;

private:
    void sendEvents();
};
