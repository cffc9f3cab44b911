#pragma once

#include "app/minlist.h"

#include <QString>

// Stand-in for the undo history; the undo-command layer replaces it.

// Base of every undo command. next points towards older entries.
class UndoNode : public MinNode
{
public:
    ~UndoNode() override;
    virtual QString name() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual int mergeId() const { return 0; }
    virtual bool cancelsWith(UndoNode *previous) { (void)previous; return false; }
    virtual bool mergeWith(UndoNode *previous) { (void)previous; return false; }
};

// Composite command: newest child at the head.
class UndoGroup : public UndoNode
{
public:
    ~UndoGroup() override;
    QString name() const override { return groupName; }
    void undo() override;
    void redo() override;
    int mergeId() const override { return 1; }

    QString groupName;
    MinList children;
};

class UndoManager
{
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    // Takes ownership; the command has already made its change.
    void push(UndoNode *command);

    // Declared in this order so destruction runs open groups, redo, undo.
    MinList undoList;
    MinList redoList;
    MinList openGroups;
    int limit = 0;
};
