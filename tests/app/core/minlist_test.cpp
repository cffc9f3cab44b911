/*
 * Checks the doubly linked MinList through insertion, removal and destruction. The tests link
 * nodes with insertAfter(), where a null first argument means the head, and then compare head,
 * tail, count and neighbour links. Ownership decides what the list's destructor does: an owning
 * list deletes its nodes, while one with ownsItems off leaves them as they are. TrackedNode makes
 * those deletions visible.
 */
#include "app/core/minlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the order of deletion and the links each node saw while dying.
struct TrackedNode : MinNode
{
    TrackedNode(int id, std::vector<int> *deleted, bool *linksClear)
        : id(id), deleted(deleted), linksClear(linksClear) {}
    // Reports to variables outside the node, so the vector and the flag must outlive it. A link
    // still set at this moment means that the list deleted the node before detaching it.
    ~TrackedNode() override
    {
        deleted->push_back(id);
        if (next || prev)
            *linksClear = false;
    }
    int id;
    std::vector<int> *deleted;
    bool *linksClear;
};

// Walks from head to tail, checking that each prev names the node just visited. The walk must end
// at tail after exactly count steps; an empty list has both ends null and a count of 0.
void expectInvariants(const MinList &list)
{
    ASSERT_EQ(list.head == nullptr, list.tail == nullptr);
    if (list.head) {
        EXPECT_EQ(list.head->prev, nullptr);
        EXPECT_EQ(list.tail->next, nullptr);
    }
    int n = 0;
    const MinNode *last = nullptr;
    for (const MinNode *p = list.head; p; p = p->next) {
        EXPECT_EQ(p->prev, last);
        last = p;
        ++n;
    }
    EXPECT_EQ(last, list.tail);
    EXPECT_EQ(n, list.count);
}

} // namespace

TEST(MinList, InsertAtHeadAndTail)
{
    MinList list;
    // These nodes are local variables, so the list must not delete them. Lists own their nodes
    // unless this is switched off.
    list.ownsItems = false;
    MinNode a, b, c, d;

    list.insertAfter(nullptr, &a); // empty list: a is head and tail
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(list.tail, &a);
    EXPECT_EQ(list.count, 1);

    list.insertAfter(list.tail, &b); // append
    EXPECT_EQ(list.tail, &b);
    list.insertAfter(nullptr, &c); // new head, tail unchanged
    EXPECT_EQ(list.head, &c);
    EXPECT_EQ(list.tail, &b);
    list.insertAfter(&c, &d); // middle: c d a b
    expectInvariants(list);
    EXPECT_EQ(list.head->next, &d);
    EXPECT_EQ(d.next, &a);
    EXPECT_EQ(list.count, 4);

    // Inserting null is ignored and the count stays at 4.
    list.insertAfter(&a, nullptr);
    EXPECT_EQ(list.count, 4);

    for (MinNode *n : {&a, &b, &c, &d})
        list.remove(n);
    expectInvariants(list);
}

TEST(MinList, RemoveUnlinksAndClearsLinks)
{
    MinList list;
    list.ownsItems = false;
    MinNode a, b, c;
    list.insertAfter(nullptr, &a);
    list.insertAfter(&a, &b);
    list.insertAfter(&b, &c);

    EXPECT_EQ(list.remove(nullptr), nullptr);
    EXPECT_EQ(list.count, 3);

    EXPECT_EQ(list.remove(&b), &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_FALSE(list.contains(&b));
    expectInvariants(list);

    // With b gone, a links straight to c, so removing the head must promote c.
    list.remove(&a);
    EXPECT_EQ(list.head, &c);
    expectInvariants(list);

    list.remove(&c); // the only node
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(c.prev, nullptr);
}

TEST(MinList, OwningListDeletesHeadFirstWithLinksCleared)
{
    std::vector<int> deleted;
    bool linksClear = true;
    {
        // The list lives in an inner scope so that its destructor has run before the order and the
        // flag are checked.
        MinList list;
        MinNode *prev = nullptr;
        for (int id = 1; id <= 3; ++id) {
            auto *n = new TrackedNode(id, &deleted, &linksClear);
            list.insertAfter(prev, n);
            prev = n;
        }
        EXPECT_TRUE(list.contains(prev));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(linksClear);
}

TEST(MinList, LinkingListLeavesNodesAliveAndLinked)
{
    std::vector<int> deleted;
    bool linksClear = true;
    TrackedNode a(1, &deleted, &linksClear), b(2, &deleted, &linksClear);
    {
        MinList list;
        list.ownsItems = false;
        list.insertAfter(nullptr, &a);
        list.insertAfter(&a, &b);
    }
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.prev, &a);
    a.next = b.prev = nullptr; // so the nodes' own checks pass on the way out
}
