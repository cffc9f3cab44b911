#include "model/undomanager.h"

UndoNode::~UndoNode() = default;

UndoGroup::~UndoGroup() = default;

void UndoGroup::undo()
{
    for (MinNode *n = children.head; n; n = n->next)
        static_cast<UndoNode *>(n)->undo();
}

void UndoGroup::redo()
{
    for (MinNode *n = children.tail; n; n = n->prev)
        static_cast<UndoNode *>(n)->redo();
}

UndoManager::UndoManager() = default;
UndoManager::~UndoManager() = default;

void UndoManager::push(UndoNode *command)
{
    undoList.insertAfter(nullptr, command);
}
