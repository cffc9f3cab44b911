#pragma once

#include "model/undomanager.h"

#include <QList>

class GroupShape;
class Shape;

// Stand-in until the shape-list commands land: takes a list of shapes (top
// level or inside groups) out of the open document and puts them back in
// place. Owns the shapes while they are out.
class UndoDeleteListOfShapes : public UndoNode
{
public:
    explicit UndoDeleteListOfShapes(const QList<Shape *> &shapes);
    ~UndoDeleteListOfShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    struct DeletedListEntry
    {
        GroupShape *parent = nullptr; // null: top level of the document
        Shape *after = nullptr;
        Shape *shape = nullptr;
    };

    bool deleted = false;
    QList<DeletedListEntry> entries;
};
