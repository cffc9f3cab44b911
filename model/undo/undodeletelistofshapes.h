#pragma once

#include "model/undo/undodeleteshapes.h"

// Takes shapes out of the document at any depth (a layer's shapes, found
// duplicates), locked or not, and groups they leave empty.
class UndoDeleteListOfShapes : public UndoNode
{
public:
    explicit UndoDeleteListOfShapes(const QList<Shape *> &shapes);
    // While deleted: frees the emptied groups, then the shapes.
    ~UndoDeleteListOfShapes() override;

    QString name() const override { return QStringLiteral("Delete shapes"); }
    void undo() override;
    void redo() override;

    struct DeletedListEntry : DeletedShapeEntry
    {
        GroupShape *parent = nullptr; // null: top level of the document
    };

    bool deleted = false;
    QList<DeletedListEntry> entries;
    QList<DeletedListEntry> emptiedGroups;

private:
    void removeEmptiedGroup(GroupShape *group);
};
