#pragma once

// The grouping steps: Group, Ungroup of whole groups, and single shapes taken
// out of their groups; each keeps the shapes' place, arrays and links.

#include "app/core/matrix2.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QMap>
#include <QString>

class ArrayShape;
class GroupShape;
class Shape;

struct GroupedShapeEntry
{
    Shape *after = nullptr; // the shape before it in the document list
    Shape *shape = nullptr;
    Matrix2 transform;
    ArrayShape *array = nullptr;
};

// Gathers top-level shapes into a new group placed on top.
class UndoGroupShapes : public UndoNode
{
public:
    explicit UndoGroupShapes(const QList<Shape *> &shapes);
    // While undone the empty group belongs to the command.
    ~UndoGroupShapes() override;

    QString name() const override { return QStringLiteral("Group shapes"); }
    void undo() override;
    void redo() override;

    bool undone = false;
    GroupShape *group = nullptr;
    QList<GroupedShapeEntry> entries;
    ArrayShape *commonArray = nullptr;
    // The selection as the last redo found it: undo gives it back.
    QList<Shape *> selectionBefore;
};

struct UngroupEntry
{
    Shape *shape = nullptr;
    Matrix2 transform;
    GroupShape *parent = nullptr;
    Shape *after = nullptr;
    bool removed = false;
    ArrayShape *array = nullptr;
};

// Dissolves whole top-level groups; the group transform moves into the children.
class UndoUngroupShapes : public UndoNode
{
public:
    UndoUngroupShapes(const QList<Shape *> &groups, bool selectResult);
    // While ungrouped the emptied groups belong to the command.
    ~UndoUngroupShapes() override;

    QString name() const override { return QStringLiteral("Ungroup shapes"); }
    void undo() override;
    void redo() override;

    bool ungrouped = false;
    bool selectResult;
    QList<Shape *> groups;
    // Per group, the shape before it in the document list when it went.
    QList<Shape *> groupAfter;
    QList<UngroupEntry> childEntries;
    QMap<Shape *, Shape *> maskUsers;
    // The selection as the last redo found it: undo gives it back.
    QList<Shape *> selectionBefore;
};

// Takes single shapes out of their groups, at any depth.
class UndoUngroupSingleShapes : public UndoNode
{
public:
    explicit UndoUngroupSingleShapes(const QList<Shape *> &shapes);
    // While done the groups that became empty belong to the command.
    ~UndoUngroupSingleShapes() override;

    QString name() const override { return QStringLiteral("Ungroup shapes"); }
    void undo() override;
    void redo() override;

    bool done = false;
    QList<UngroupEntry> groupEntries;
    QList<UngroupEntry> childEntries;
};
