#pragma once

// Deletes shapes at any depth, locked or not, with the groups they leave empty:
// for lists the program builds itself (a layer's shapes, found duplicates).

#include "model/undo/undodeleteshapes.h"

class CutSetting;
class ProjectDocument;
struct LayerPaletteEntry;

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
    // The selection as the last redo found it, for undo to give its order back.
    QList<Shape *> selectionBefore;

private:
    void removeEmptiedGroup(GroupShape *group);
};

// One undo step "Delete Layer" removing the layer's top-most shapes from the
// document; with record, those on that record only.
void deleteLayerShapes(ProjectDocument &document, const LayerPaletteEntry *layer,
                       const CutSetting *record = nullptr);
