// Linking and unlinking list nodes in place, keeping head, tail and count
// right; an owning list deletes whatever is still linked when it goes.

#include "app/core/minlist.h"

MinNode::~MinNode() = default;

MinList::~MinList()
{
    if (!ownsItems)
        return;
    while (head)
        delete remove(head);
}

void MinList::insertAfter(MinNode *after, MinNode *node)
{
    if (!node)
        return;
    if (after) {
        node->prev = after;
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        after->next = node;
    } else {
        node->prev = nullptr;
        node->next = head;
        if (head)
            head->prev = node;
        head = node;
    }
    if (after == tail)
        tail = node;
    ++count;
}

MinNode *MinList::remove(MinNode *node)
{
    if (!node)
        return nullptr;
    if (node == head)
        head = node->next;
    if (node == tail)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    --count;
    return node;
}

bool MinList::contains(const MinNode *node) const
{
    for (const MinNode *n = head; n; n = n->next) {
        if (n == node)
            return true;
    }
    return false;
}
