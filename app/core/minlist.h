#pragma once

// The intrusive linked list that holds the document's shapes, the undo steps
// and the protocol and translator registries.

#include <cstdint>

// Base of every object kept in a MinList. The links live in the object so a
// node can move between lists without any allocation.
class MinNode
{
public:
    MinNode() = default;
    MinNode(const MinNode &) = delete;
    MinNode &operator=(const MinNode &) = delete;
    // Does not unlink: whoever deletes a node takes it out of its list first
    // (an owning list has already done so when it deletes).
    virtual ~MinNode();

    MinNode *next = nullptr;
    MinNode *prev = nullptr;
};

// Doubly linked list of MinNodes. With ownsItems set (the default) the list
// deletes the nodes still linked when it is destroyed, head first.
class MinList
{
public:
    MinList() = default;
    MinList(const MinList &) = delete;
    MinList &operator=(const MinList &) = delete;
    virtual ~MinList();

    // Links node behind after; a null after puts node at the head.
    void insertAfter(MinNode *after, MinNode *node);
    // Unlinks node and hands it back to the caller (not deleted).
    MinNode *remove(MinNode *node);
    bool contains(const MinNode *node) const;

    bool ownsItems = true;
    int32_t count = 0;
    MinNode *head = nullptr;
    MinNode *tail = nullptr;
};
