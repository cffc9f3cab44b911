#pragma once

// The undo history: the command base every edit derives from, the group that
// makes several commands one entry, and the manager that keeps both lists.

#include "app/core/minlist.h"
#include "model/undo/layerorder.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// What kind of entry a command is, for merging and for tools that look for
// their own entries at the newest end of the history. 7 is not used.
enum UndoMergeId : int {
    UndoMerge_None = 0,
    UndoMerge_Group = 1,
    UndoMerge_MoveShapes = 2,
    UndoMerge_EditVerts = 3,
    UndoMerge_DeleteShapes = 4,
    UndoMerge_TextProperty = 5,
    UndoMerge_TextString = 6,
    UndoMerge_TextBend = 8,
    UndoMerge_CornerRadius = 9,
    UndoMerge_PolygonSides = 10,
    UndoMerge_WarpPoints = 11,
    UndoMerge_DeformPoints = 12,
};

// Base of every command. A command performs its edit when constructed; once
// pushed, the manager owns it. In the manager's lists next points towards
// older entries, prev towards newer ones.
class UndoNode : public MinNode
{
public:
    // Takes the cut order before the command's edit, which its constructor
    // performs.
    UndoNode();
    // Frees what the command owns (shapes it took out of the document, ...).
    ~UndoNode() override;
    virtual QString name() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual int mergeId() const;
    virtual bool cancelsWith(UndoNode *previous);
    // True when this command has taken over previous's saved earlier state;
    // the manager then deletes previous.
    virtual bool mergeWith(UndoNode *previous);

    // The cut order before the step and after it. The manager gives them
    // back on Undo and Redo: an emptied layer loses its priority.
    LayerOrder layersBefore;
    LayerOrder layersAfter;
};

// Several commands recorded as one entry. Children are owned, newest at the
// head.
class UndoGroup : public UndoNode
{
public:
    UndoGroup();
    ~UndoGroup() override;
    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override;

    // The entry's label; may be empty while the group is open.
    QString groupName;
    MinList children;
};

// Someone whose shapes stand in the document without a step of their own
// while they work on them: a tool's reshaped preview copies, a text still
// being typed, a modeless window's preview or live edit. The owner is
// listed with the manager while they stand. Every command passes
// UndoNode's constructor before its own edit, and every Undo and Redo
// passes the manager: both settle the owners first, so that no step holds
// a shape that may still leave without one, none lands below the owner's
// step, and no history move takes away what an owner still holds.
class PendingShapeOwner
{
public:
    virtual ~PendingShapeOwner();
    // Another step is about to act on shapes it has chosen already: record
    // what stands as the owner's own step, changing nothing that step may
    // hold (no shape leaves the document, the selection stays), and leave
    // the list unless something still stands.
    virtual void recordStanding() = 0;
    // Whether Undo (undo true) or Redo of `entry` may run now.
    virtual bool allowsHistoryMove(const UndoNode *entry, bool undo) const = 0;
    // The move is allowed and about to run: record or take out what must
    // not be moved under.
    virtual void prepareHistoryMove(const UndoNode *entry, bool undo);
    // The early answer that greys controls: while true, the commands that
    // ask first do nothing (one that does not ask still finds what stood
    // recorded).
    virtual bool refusesOtherSteps() const { return false; }
};

// Someone who keeps pointers to shapes of the document between steps
// without owning them: the window's selection and its text bar, a panel. A
// shape that leaves the document belongs to a step from then on, and the
// next step may free it. After every step, Undo and Redo each holder lets
// go of what left and loads again from what stays.
class ShapeHolder
{
public:
    virtual ~ShapeHolder();
    virtual void letGoOfShapesThatLeft() = 0;
};

// The one history keeper (a member of AppState). GUI thread only.
class UndoManager
{
public:
    UndoManager();
    // Open groups go first, then the redo list, then the undo list.
    ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    // Records a performed command (ownership passes; null is ignored) in the
    // innermost open group, else in the history. Always drops the redo list.
    void push(UndoNode *command);
    void beginGroup();
    // Names the outermost open group: nested steps name the whole operation.
    void setGroupName(const QString &name);
    void endGroup();
    // Folds a performed command into the newest entry, silently.
    void appendToLast(UndoNode *command);
    void combineLastTwo();
    // Deletes (without reversing) the newest undo entry, else the newest
    // redo entry, when it carries mergeId.
    bool dropById(int mergeId);
    // Deletes (without reversing) every top-level entry of both lists that
    // carries mergeId, wherever it lies; answers how many went. For a tool
    // whose entries refer to it and must not outlive it.
    int dropAllById(int mergeId);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    QString undoName() const;
    QString redoName() const;
    // Both lists, newest undo entry first; open groups stay open. Sends 1007
    // (the actions refresh) when an entry went.
    void clear();
    void clearRedo();

    // The owners of shapes that stand without a step (see PendingShapeOwner).
    // Adding one listed already changes nothing.
    void addPendingOwner(PendingShapeOwner *owner);
    void removePendingOwner(PendingShapeOwner *owner);
    bool hasPendingOwner(const PendingShapeOwner *owner) const;
    // Run by every command before its edit: each owner records what stands.
    void settleBeforeStep();
    // Undo (Redo) is refused by an owner now; the actions grey with it.
    bool undoRefused() const;
    bool redoRefused() const;
    // An owner asks the commands to do nothing now (see refusesOtherSteps).
    bool stepsRefused() const;

    // The holders of shapes (see ShapeHolder). Adding one listed already
    // changes nothing.
    void addShapeHolder(ShapeHolder *holder);
    void removeShapeHolder(ShapeHolder *holder);

    // While one lives, an owner makes, undoes or records its own commands:
    // they pass without settling.
    class OwnSteps
    {
    public:
        explicit OwnSteps(UndoManager *manager);
        ~OwnSteps();
        OwnSteps(const OwnSteps &) = delete;
        OwnSteps &operator=(const OwnSteps &) = delete;

    private:
        UndoManager *m_manager;
    };

    // Heads are the newest entries; readers walk them through next.
    MinList undoList;
    MinList redoList;
    // Head is the innermost open group.
    MinList openGroups;
    // 0 keeps every entry.
    int limit = 0;

private:
    MinList &targetList();
    bool moveRefused(const MinList &list, bool undo) const;
    // False when an owner refuses; else the owners have prepared.
    bool prepareMove(const MinList &list, bool undo);
    // A step that reached the history: its cut order after it, refilled
    // layers kept in place.
    void finishStep(UndoNode *step);
    // After a step reached the history, an Undo or a Redo.
    void holdersLetGo();

    QList<PendingShapeOwner *> m_pending;
    QList<ShapeHolder *> m_holders;
    int m_ownSteps = 0;
};

// Texts of the main window's Undo and Redo actions for the current history.
QString undoActionText(const UndoManager &manager);
QString redoActionText(const UndoManager &manager);

// Creation time of a command that merges with quick repeats of itself
// (moves, vertex edits), in milliseconds. Taken from a monotonic clock, so
// that the local time going back (end of summer time, clock set, midnight)
// cannot merge separate edits. Wraps at 32 bits.
qint32 undoTimestamp();
// The merge window of those commands: the signed 32-bit difference
// newer - older is at most 300 ms.
bool withinMergeWindow(qint32 newer, qint32 older);
