#pragma once

// The undo steps that bring shapes into the document (new, imported, pasted,
// duplicated); each appends them at the top level and takes them out on undo.

#include "app/core/point2.h"
#include "model/shapes/shapecloneset.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

class ArrayShape;
class ProjectDocument;
class Shape;

// New shapes appended to the document (optionally as sources of an array).
// While undone the command owns them.
class UndoAddNewShapes : public UndoNode
{
public:
    UndoAddNewShapes(const QList<Shape *> &shapes, ArrayShape *array, bool refreshLayers);
    UndoAddNewShapes(Shape *shape, ArrayShape *array, bool refreshLayers);
    ~UndoAddNewShapes() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    bool undone = false;
    bool refreshLayers;
    QList<Shape *> shapes;
    ArrayShape *array;
};

struct ShapeLinkPair
{
    Shape *user = nullptr;
    Shape *used = nullptr;
};

// An addition under the caller's label ("Weld", "Paste SVG", "Import ...").
class UndoImportShape : public UndoNode
{
public:
    UndoImportShape(const QList<Shape *> &shapes, const QString &label, ArrayShape *array);
    UndoImportShape(Shape *shape, const QString &label, ArrayShape *array);
    ~UndoImportShape() override;

    QString name() const override { return label; }
    void undo() override;
    void redo() override;

    bool undone = false;
    QList<Shape *> shapes;
    QString label;
    QList<ShapeLinkPair> links;
    ArrayShape *array;

private:
    void collectLinks(Shape *shape);
};

// Unlocked copies of the clipboard shapes, moved by an offset and selected.
class UndoPasteShapes : public UndoNode
{
public:
    UndoPasteShapes(const QList<Shape *> &clipboard, const Point2 &offset);
    ~UndoPasteShapes() override;

    QString name() const override { return QStringLiteral("Paste selection"); }
    void undo() override;
    void redo() override;

    bool undone = false;
    ProjectDocument *document = nullptr; // where the copies go; not owned
    ShapeCloneSet clones;
    QList<Shape *> oldSelection;

private:
    void place();
};

// Unlocked copies of document shapes, on top of the draw order and selected.
class UndoDuplicateShapes : public UndoNode
{
public:
    explicit UndoDuplicateShapes(const QList<Shape *> &shapes);
    ~UndoDuplicateShapes() override;

    QString name() const override { return QStringLiteral("Duplicate selection"); }
    void undo() override;
    void redo() override;

    bool undone = false;
    QList<Shape *> copiedShapes;
    ProjectDocument *document = nullptr; // where the copies go; not owned
    ShapeCloneSet clones;
};
