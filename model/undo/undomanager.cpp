// Pushing with merge and cancel, grouping, undo and redo over the manager's
// lists, the Undo and Redo action texts and the monotonic merge clock.

#include "model/undo/undomanager.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"

#include <QCoreApplication>
#include <QDebug>

#include <chrono>

namespace {

// The cast is unchecked, so these lists may hold UndoNode objects and nothing else. Null stays
// null, which lets push() use the head of an empty list as its previous entry.
UndoNode *node(MinNode *n)
{
    return static_cast<UndoNode *>(n);
}

void deleteAll(MinList &list)
{
    while (list.head)
        delete list.remove(list.head);
}

void announcePush()
{
    LaserEvent::send(RepaintCanvas);
    LaserEvent::send(UndoStackChanged);
}

void announceUndoRedo()
{
    LaserEvent::send(RepaintCanvas);
    LaserEvent::send(UndoPerformed);
}

// The owners of standing shapes record them before this step acts, and
// the cut order is taken after that.
LayerOrder orderAfterSettling()
{
    // The manager may still be null; then nothing is settled and the order is simply read.
    if (UndoManager *manager = appState().undoManager)
        manager->settleBeforeStep();
    return currentLayerOrder();
}

} // namespace

PendingShapeOwner::~PendingShapeOwner() = default;

ShapeHolder::~ShapeHolder() = default;

void PendingShapeOwner::prepareHistoryMove(const UndoNode *entry, bool undo)
{
    Q_UNUSED(entry);
    Q_UNUSED(undo);
}

// A base constructor finishes before the derived constructor body runs, so the order is taken
// before the edit. A group passes here too, so beginGroup() also settles the owners.
UndoNode::UndoNode() : layersBefore(orderAfterSettling()) {}

UndoNode::~UndoNode() = default;

int UndoNode::mergeId() const
{
    return UndoMerge_None;
}

bool UndoNode::cancelsWith(UndoNode *previous)
{
    Q_UNUSED(previous);
    return false;
}

bool UndoNode::mergeWith(UndoNode *previous)
{
    Q_UNUSED(previous);
    return false;
}

UndoGroup::UndoGroup() = default;

// The children list deletes the children; the name goes after it.
UndoGroup::~UndoGroup() = default;

QString UndoGroup::name() const
{
    return groupName;
}

void UndoGroup::undo()
{
    // Newest child first, because a later child was made on the result of the earlier ones.
    // Children pushed as A, B, C are undone as C, B, A and redone as A, B, C.
    for (MinNode *n = children.head; n; n = n->next)
        node(n)->undo();
}

void UndoGroup::redo()
{
    for (MinNode *n = children.tail; n; n = n->prev)
        node(n)->redo();
}

int UndoGroup::mergeId() const
{
    // appendToLast() and combineLastTwo() cast to UndoGroup on the strength of this id, so no
    // other command may return it. A group pushed after another entry still stays separate, since
    // it keeps the default cancelsWith() and mergeWith().
    return UndoMerge_Group;
}

UndoManager::UndoManager() = default;

// Member order (undoList, redoList, openGroups) makes the destruction order
// open groups, redo list, undo list.
UndoManager::~UndoManager() = default;

MinList &UndoManager::targetList()
{
    if (openGroups.head)
        return static_cast<UndoGroup *>(openGroups.head)->children;
    return undoList;
}

void UndoManager::finishStep(UndoNode *step)
{
    // The correction has to come before layersAfter is read, or redo would give back an order
    // without it. Children of an open group skip this step; the group gets it once, when it
    // reaches the history itself.
    if (keepRefilledLayersInPlace(step->layersBefore))
        LaserEvent::send(LayersChanged);
    step->layersAfter = currentLayerOrder();
    holdersLetGo();
}

void UndoManager::holdersLetGo()
{
    // A holder may leave the list (or another join) while it lets go.
    const QList<ShapeHolder *> holders = m_holders;
    // The loop runs over a copy, and each holder is looked up again in the live list, so one that
    // was removed during the pass is not called any more.
    for (ShapeHolder *holder : holders) {
        if (m_holders.contains(holder))
            holder->letGoOfShapesThatLeft();
    }
}

void UndoManager::addShapeHolder(ShapeHolder *holder)
{
    if (holder && !m_holders.contains(holder))
        m_holders.append(holder);
}

void UndoManager::removeShapeHolder(ShapeHolder *holder)
{
    m_holders.removeAll(holder);
}

void UndoManager::push(UndoNode *command)
{
    if (!command)
        return;
    // New work makes the undone steps unreachable, so they go even when the command lands in an
    // open group.
    deleteAll(redoList);

    // With a group open, previous is a sibling in that group; a command cannot merge with an entry
    // recorded before the group began.
    MinList &target = targetList();
    UndoNode *previous = node(target.head);
    if (command->mergeId() != UndoMerge_None && previous && previous->mergeId() != UndoMerge_None) {
        if (command->cancelsWith(previous)) {
            // Newest first, as in any undo: previous expects the state it left behind. Afterwards
            // neither command has an effect, so both are deleted and nothing is recorded.
            command->undo();
            previous->undo();
            delete target.remove(previous);
            delete command;
            announcePush();
            return;
        }
        if (command->mergeWith(previous)) {
            // The merged entry begins where previous began, so it needs that older cut order. It
            // must be copied before previous is deleted on the next line.
            command->layersBefore = previous->layersBefore;
            delete target.remove(previous);
        }
    }
    target.insertAfter(nullptr, command);
    if (openGroups.head) {
        // A command made before its group opened holds the older order.
        auto *group = static_cast<UndoGroup *>(openGroups.head);
        // Undo restores the order of the top-level entry alone and not that of its children, so
        // the group must hold the oldest one. A nested group hands its order outward the same way
        // when endGroup() pushes it.
        if (command->layersBefore.takenAt < group->layersBefore.takenAt)
            group->layersBefore = command->layersBefore;
    } else {
        finishStep(command);
    }
    announcePush();

    // A group counts as one entry. With limit 3, the fourth push deletes the oldest entry. One
    // removal is made per push, so a limit lowered later is reached gradually and not at once.
    if (limit > 0 && undoList.count > limit)
        delete undoList.remove(undoList.tail);
}

void UndoManager::beginGroup()
{
    openGroups.insertAfter(nullptr, new UndoGroup);
}

void UndoManager::setGroupName(const QString &name)
{
    // The tail is the outermost group. Without an open group the name is dropped, and a second
    // call replaces the first name.
    if (openGroups.tail)
        static_cast<UndoGroup *>(openGroups.tail)->groupName = name;
}

void UndoManager::endGroup()
{
    if (!openGroups.head) {
        // Every caller pairs its groups; an extra close changes nothing.
        qWarning() << "UndoManager::endGroup without an open group";
        return;
    }
    // The group leaves openGroups before it is pushed, so that targetList() finds the enclosing
    // group or the history and not the group itself.
    auto *group = static_cast<UndoGroup *>(openGroups.remove(openGroups.head));
    if (group->children.count >= 2) {
        // An unnamed group takes the name of its newest child, which is at the head.
        if (group->groupName.isEmpty())
            group->groupName = node(group->children.head)->name();
        push(group);
        return;
    }
    // A single child needs no wrapper. It is taken out first because deleting the group deletes
    // its children. Pushed by itself, it keeps its own name and may still merge or cancel with the
    // entry before it.
    UndoNode *only = node(group->children.remove(group->children.head));
    delete group;
    push(only);
}

void UndoManager::appendToLast(UndoNode *command)
{
    // Without a finished entry to extend, this is an ordinary push, with its merging and its
    // events.
    if (openGroups.head || !undoList.head) {
        push(command);
        return;
    }
    if (!command)
        return;
    UndoGroup *destination = nullptr;
    UndoNode *last = node(undoList.head);
    if (last->mergeId() == UndoMerge_Group) {
        destination = static_cast<UndoGroup *>(last);
    } else {
        destination = new UndoGroup;
        undoList.remove(last);
        destination->groupName = last->name();
        // The new group took its cut order just now, after both edits, so it gets the order from
        // before the wrapped command instead.
        destination->layersBefore = last->layersBefore;
        destination->children.insertAfter(nullptr, last);
        undoList.insertAfter(nullptr, destination);
    }
    destination->children.insertAfter(nullptr, command);
    // The entry now ends with the appended command, so layersAfter is taken again.
    finishStep(destination);
}

void UndoManager::combineLastTwo()
{
    if (undoList.count < 2)
        return;
    UndoNode *newer = node(undoList.remove(undoList.head));
    UndoNode *older = node(undoList.remove(undoList.head));
    if (older->mergeId() == UndoMerge_Group) {
        auto *group = static_cast<UndoGroup *>(older);
        group->children.insertAfter(nullptr, newer);
        // Pushing the group instead of just inserting it takes layersAfter afresh and drops the
        // redo list. If newer is a group as well, it becomes one nested child.
        push(group);
    } else if (newer->mergeId() == UndoMerge_Group) {
        auto *group = static_cast<UndoGroup *>(newer);
        // The older command goes behind the tail as the oldest child, so that the group undoes it
        // last. The cut order must then come from it too.
        group->children.insertAfter(group->children.tail, older);
        group->layersBefore = older->layersBefore;
        push(group);
    } else {
        auto *group = new UndoGroup;
        group->groupName = older->name();
        group->layersBefore = older->layersBefore;
        // Inserted at the head one after the other, so newer ends up in front.
        group->children.insertAfter(nullptr, older);
        group->children.insertAfter(nullptr, newer);
        push(group);
    }
}

bool UndoManager::dropById(int mergeId)
{
    for (MinList *list : {&undoList, &redoList}) {
        if (list->head && node(list->head)->mergeId() == mergeId) {
            delete list->remove(list->head);
            return true;
        }
    }
    return false;
}

int UndoManager::dropAllById(int mergeId)
{
    int dropped = 0;
    for (MinList *list : {&undoList, &redoList}) {
        for (MinNode *n = list->head; n;) {
            // Read before the delete, which takes the node and its link with it.
            MinNode *next = n->next;
            if (node(n)->mergeId() == mergeId) {
                delete list->remove(n);
                ++dropped;
            }
            n = next;
        }
    }
    return dropped;
}

// The Undo and Redo actions follow what the owners allow.
void UndoManager::addPendingOwner(PendingShapeOwner *owner)
{
    if (!owner || m_pending.contains(owner))
        return;
    m_pending.append(owner);
    LaserEvent::send(UndoStackChanged);
}

void UndoManager::removePendingOwner(PendingShapeOwner *owner)
{
    if (m_pending.removeAll(owner) > 0)
        LaserEvent::send(UndoStackChanged);
}

bool UndoManager::hasPendingOwner(const PendingShapeOwner *owner) const
{
    return m_pending.contains(const_cast<PendingShapeOwner *>(owner));
}

void UndoManager::settleBeforeStep()
{
    // Owners record by constructing commands, and each of those comes back here through UndoNode's
    // constructor. The count set below stops that recursion.
    if (m_ownSteps > 0 || m_pending.isEmpty())
        return;
    const OwnSteps own(this);
    // Newest first: a later owner may stand on an earlier one's shapes.
    const QList<PendingShapeOwner *> owners = m_pending;
    for (qsizetype i = owners.size() - 1; i >= 0; --i) {
        // An owner called earlier in the loop may have taken this one off the list.
        if (m_pending.contains(owners.at(i)))
            owners.at(i)->recordStanding();
    }
}

bool UndoManager::moveRefused(const MinList &list, bool undo) const
{
    if (m_ownSteps > 0 || !list.head)
        return false;
    for (const PendingShapeOwner *owner : m_pending) {
        if (!owner->allowsHistoryMove(node(list.head), undo))
            return true;
    }
    return false;
}

bool UndoManager::prepareMove(const MinList &list, bool undo)
{
    if (m_ownSteps > 0 || m_pending.isEmpty())
        return true;
    // All owners are asked before the first one prepares, so a refusal leaves nothing half
    // prepared.
    if (moveRefused(list, undo))
        return false;
    const OwnSteps own(this);
    const QList<PendingShapeOwner *> owners = m_pending;
    // The head is read anew each turn because an owner may record a step. During a redo such a
    // push empties the list, which ends the loop.
    for (qsizetype i = owners.size() - 1; i >= 0 && list.head; --i) {
        if (m_pending.contains(owners.at(i)))
            owners.at(i)->prepareHistoryMove(node(list.head), undo);
    }
    return true;
}

bool UndoManager::stepsRefused() const
{
    for (const PendingShapeOwner *owner : m_pending) {
        if (owner->refusesOtherSteps())
            return true;
    }
    return false;
}

bool UndoManager::undoRefused() const
{
    return moveRefused(undoList, true);
}

bool UndoManager::redoRefused() const
{
    return moveRefused(redoList, false);
}

UndoManager::OwnSteps::OwnSteps(UndoManager *manager) : m_manager(manager)
{
    // A count and not a flag, so that an inner OwnSteps ending leaves the outer one in force.
    if (m_manager)
        ++m_manager->m_ownSteps;
}

UndoManager::OwnSteps::~OwnSteps()
{
    if (m_manager)
        --m_manager->m_ownSteps;
}

void UndoManager::undo()
{
    // An owner may record its own step first, which then is the one undone.
    if (!undoList.head || !prepareMove(undoList, true) || !undoList.head)
        return;
    // While it is being undone the entry is in neither list, so it cannot be dropped along with
    // one of them.
    UndoNode *entry = node(undoList.remove(undoList.head));
    {
        // Commands an entry makes while it is undone are part of it.
        const OwnSteps own(this);
        entry->undo();
    }
    if (restoreLayerOrder(entry->layersBefore))
        LaserEvent::send(LayersChanged);
    redoList.insertAfter(nullptr, entry);
    holdersLetGo();
    announceUndoRedo();
}

void UndoManager::redo()
{
    // The second head test matters although prepareMove() agreed: a step recorded by an owner has
    // dropped the redo list.
    if (!redoList.head || !prepareMove(redoList, false) || !redoList.head)
        return;
    UndoNode *entry = node(redoList.remove(redoList.head));
    {
        const OwnSteps own(this);
        entry->redo();
    }
    if (restoreLayerOrder(entry->layersAfter))
        LaserEvent::send(LayersChanged);
    // Inserted directly, because push() would delete the remaining redo entries and might merge
    // this one.
    undoList.insertAfter(nullptr, entry);
    holdersLetGo();
    announceUndoRedo();
}

bool UndoManager::canUndo() const
{
    return undoList.head != nullptr;
}

bool UndoManager::canRedo() const
{
    return redoList.head != nullptr;
}

QString UndoManager::undoName() const
{
    return undoList.head ? node(undoList.head)->name() : QString();
}

QString UndoManager::redoName() const
{
    return redoList.head ? node(redoList.head)->name() : QString();
}

// The Undo and Redo actions must not offer work that is gone.
void UndoManager::clear()
{
    // Noted before the lists are emptied, so that clearing an empty history sends nothing.
    const bool held = undoList.head || redoList.head;
    deleteAll(undoList);
    deleteAll(redoList);
    if (held)
        LaserEvent::send(UndoStackChanged);
}

void UndoManager::clearRedo()
{
    const bool held = redoList.head != nullptr;
    deleteAll(redoList);
    if (held)
        LaserEvent::send(UndoStackChanged);
}

QString undoActionText(const UndoManager &manager)
{
    if (!manager.canUndo())
        return QCoreApplication::translate("MainWindow", "Undo");
    // The third argument is part of the translation lookup, so changing it loses the existing
    // translations.
    return QCoreApplication::translate("MainWindow", "Undo %1", "undo <action name>").arg(manager.undoName());
}

QString redoActionText(const UndoManager &manager)
{
    if (!manager.canRedo())
        return QCoreApplication::translate("MainWindow", "Redo");
    return QCoreApplication::translate("MainWindow", "Redo %1", "redo <action name>").arg(manager.redoName());
}

qint32 undoTimestamp()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The count is first cut to its low 32 bits as an unsigned value and then read as signed, so
    // later times can be negative.
    return static_cast<qint32>(static_cast<quint32>(ms));
}

bool withinMergeWindow(qint32 newer, qint32 older)
{
    // Unsigned subtraction wraps where signed would overflow. Older 2147483600 and newer
    // -2147483596 lie 100 ms apart across the sign change and give 100. A difference of 300 still
    // merges, 301 does not, and a negative one does.
    const auto diff = static_cast<qint32>(static_cast<quint32>(newer) - static_cast<quint32>(older));
    return diff <= 300;
}
