#pragma once

// Shared pieces for tests of the undo history and its commands: dummy
// commands that log what happens to them, a move-like command that merges,
// and a fake canvas tool with the history hooks the main window consults.

#include "model/undo/undomanager.h"
#include "tests/app/core/eventrecorder.h"

#include <QStringList>

// What happened to the dummy commands, in order: "undo A", "redo A",
// "delete A".
struct UndoJournal
{
    QStringList log;

    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

class DummyCommand : public UndoNode
{
public:
    DummyCommand(UndoJournal &journal, QString label, int id = UndoMerge_None)
        : journal(journal), label(std::move(label)), id(id)
    {
    }
    ~DummyCommand() override { journal.log << QStringLiteral("delete ") + label; }
    QString name() const override { return label; }
    void undo() override { journal.log << QStringLiteral("undo ") + label; }
    void redo() override { journal.log << QStringLiteral("redo ") + label; }
    int mergeId() const override { return id; }

    UndoJournal &journal;
    QString label;
    int id;
};

// Answers true to cancelsWith for any previous entry.
class CancellingCommand : public DummyCommand
{
public:
    using DummyCommand::DummyCommand;
    bool cancelsWith(UndoNode *) override { return true; }
};

// Moves a fake shape (an int position) along one axis, merging like a shape
// move: same id, same shape, within the merge window.
class FakeMove : public DummyCommand
{
public:
    FakeMove(UndoJournal &journal, int *shape, int offset, qint32 timestamp)
        : DummyCommand(journal, QStringLiteral("Move"), UndoMerge_MoveShapes), shape(shape), offset(offset),
          timestamp(timestamp)
    {
        *shape += offset;
    }
    void undo() override
    {
        DummyCommand::undo();
        *shape -= offset;
    }
    void redo() override
    {
        DummyCommand::redo();
        *shape += offset;
    }
    bool mergeWith(UndoNode *previous) override
    {
        if (previous->mergeId() != UndoMerge_MoveShapes)
            return false;
        auto *older = static_cast<FakeMove *>(previous);
        if (older->shape != shape || !withinMergeWindow(timestamp, older->timestamp))
            return false;
        offset += older->offset;
        return true;
    }

    int *shape;
    int offset;
    qint32 timestamp;
};

// The history hooks of a canvas tool. With ownId set it behaves like the
// warp and deform tools: undo and redo only over its own entries.
class FakeTool
{
public:
    explicit FakeTool(const UndoManager &manager, int ownId = UndoMerge_None) : manager(manager), ownId(ownId) {}

    bool handleHistoryRequest() const { return handlesRequests; }
    bool allowsHistoryChange() const { return allowChanges; }
    bool allowsUndo() const
    {
        if (ownId != UndoMerge_None)
            return manager.undoList.head && static_cast<UndoNode *>(manager.undoList.head)->mergeId() == ownId;
        return allowsHistoryChange();
    }
    bool allowsRedo() const
    {
        if (ownId != UndoMerge_None)
            return manager.redoList.head && static_cast<UndoNode *>(manager.redoList.head)->mergeId() == ownId;
        return allowsHistoryChange();
    }
    bool cancelOperation()
    {
        ++cancelled;
        return false;
    }

    const UndoManager &manager;
    int ownId;
    bool handlesRequests = false;
    bool allowChanges = true;
    int cancelled = 0;
};

// The main window's Undo and Redo commands as the tools see them.
inline void triggerUndo(UndoManager &manager, FakeTool *tool)
{
    if (tool && (tool->handleHistoryRequest() || !tool->allowsUndo()))
        return;
    if (manager.canUndo())
        manager.undo();
}

inline void triggerRedo(UndoManager &manager, FakeTool *tool)
{
    if (tool && (tool->handleHistoryRequest() || !tool->allowsRedo()))
        return;
    if (manager.canRedo())
        manager.redo();
}

// Records events like the main window receives them and, like it, makes the
// active tool abandon its operation on an undo or redo (1008).
class FakeMainWindow : public EventRecorder
{
public:
    FakeTool *activeTool = nullptr;

protected:
    bool event(QEvent *e) override
    {
        const bool accepted = EventRecorder::event(e);
        if (e->type() == QEvent::Type(UndoPerformed) && activeTool)
            activeTool->cancelOperation();
        return accepted;
    }
};

// Children names of a group, newest first.
inline QStringList childNames(const UndoNode *entry)
{
    QStringList names;
    if (!entry || entry->mergeId() != UndoMerge_Group)
        return names;
    for (const MinNode *n = static_cast<const UndoGroup *>(entry)->children.head; n; n = n->next)
        names << static_cast<const UndoNode *>(n)->name();
    return names;
}

inline QStringList entryNames(const MinList &list)
{
    QStringList names;
    for (const MinNode *n = list.head; n; n = n->next)
        names << static_cast<const UndoNode *>(n)->name();
    return names;
}
