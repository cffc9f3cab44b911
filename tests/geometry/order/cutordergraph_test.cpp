#include "geometry/order/cutordergraph.h"

#include <gtest/gtest.h>

namespace {

// Keys stand for items and layer copies by address only.
int a, b, x, y;

class CutOrderGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { baseline = CutOrderGraph::liveNodeCount; }
    void TearDown() override { EXPECT_EQ(CutOrderGraph::liveNodeCount, baseline); }

    int live() const { return CutOrderGraph::liveNodeCount - baseline; }
    int baseline = 0;
};

bool waitsFor(const CutOrderGraph &g, const void *key, const void *before)
{
    CutOrderNode *n = g.find(key);
    CutOrderNode *p = g.find(before);
    return n && p && n->prerequisites.contains(p) && p->dependents.contains(n);
}

} // namespace

TEST_F(CutOrderGraphTest, EdgesMakeMissingNodesOnceWithTheirKinds)
{
    CutOrderGraph g;
    EXPECT_EQ(g.find(&a), nullptr);
    g.addEdge(&a, CutOrderGraph::ItemNode, &b, CutOrderGraph::LayerPassNode);
    EXPECT_EQ(live(), 2);
    EXPECT_TRUE(waitsFor(g, &a, &b));
    EXPECT_EQ(g.find(&a)->kind, 0u);
    EXPECT_EQ(g.find(&b)->kind, 1u);
    EXPECT_EQ(g.find(&a)->key, &a);

    g.addEdge(&a, 0, &b, 1);
    EXPECT_EQ(g.find(&a)->prerequisites.size(), 1);
    EXPECT_EQ(g.find(&b)->dependents.size(), 1);
    EXPECT_EQ(live(), 2);

    // A key asked for twice keeps its node and its edges.
    CutOrderNode *node = g.find(&a);
    EXPECT_EQ(g.addNode(&a, 1), node);
    EXPECT_EQ(node->kind, 0u);
    EXPECT_TRUE(waitsFor(g, &a, &b));
    EXPECT_EQ(live(), 2);
    CutOrderNode *fresh = g.addNode(&x, 0);
    EXPECT_EQ(g.find(&x), fresh);
    EXPECT_EQ(live(), 3);

    // A node waiting for itself would never be ready.
    g.addEdge(&x, 0, &x, 0);
    EXPECT_TRUE(g.find(&x)->prerequisites.isEmpty());
}

TEST_F(CutOrderGraphTest, MergeRewiresBothDirections)
{
    CutOrderGraph g;
    g.addEdge(&a, 0, &x, 0); // x before a
    g.addEdge(&y, 0, &a, 0); // a before y
    g.addNode(&b, 0);
    EXPECT_EQ(live(), 4);
    g.mergeNode(&a, &b);
    EXPECT_EQ(live(), 3);
    EXPECT_EQ(g.find(&a), nullptr);
    EXPECT_TRUE(waitsFor(g, &b, &x));
    EXPECT_TRUE(waitsFor(g, &y, &b));
    EXPECT_EQ(g.find(&x)->dependents.size(), 1);
    EXPECT_EQ(g.find(&y)->prerequisites.size(), 1);

    // Either key without a node: nothing happens.
    g.mergeNode(&a, &b);
    g.mergeNode(&b, &a);
    EXPECT_EQ(live(), 3);
    EXPECT_NE(g.find(&b), nullptr);
}

// Two items with an edge between them become one: the edge goes with the
// merged node instead of making the survivor wait for itself.
TEST_F(CutOrderGraphTest, MergingTwoLinkedNodesLeavesNoSelfEdge)
{
    CutOrderGraph g;
    g.addEdge(&b, 0, &a, 0);
    g.addEdge(&a, 0, &x, 0);
    g.mergeNode(&a, &b);
    CutOrderNode *kept = g.find(&b);
    EXPECT_FALSE(kept->prerequisites.contains(kept));
    EXPECT_FALSE(kept->dependents.contains(kept));
    EXPECT_TRUE(waitsFor(g, &b, &x));
}

TEST_F(CutOrderGraphTest, EndsAreTheNodesNothingWaitsFor)
{
    CutOrderGraph g;
    g.collectEnds();
    EXPECT_TRUE(g.ends.isEmpty());

    g.addEdge(&b, 0, &a, 0); // a before b
    g.collectEnds();
    EXPECT_EQ(g.ends, (QSet<CutOrderNode *>{g.find(&b)}));

    g.addNode(&x, 0); // no edge at all: an end
    g.addEdge(&y, 0, &b, 0);
    g.collectEnds();
    EXPECT_EQ(g.ends, (QSet<CutOrderNode *>{g.find(&x), g.find(&y)}));

    // A merged node leaves the ends too: nothing keeps a freed pointer.
    g.mergeNode(&y, &x);
    EXPECT_EQ(g.ends, (QSet<CutOrderNode *>{g.find(&x)}));
}

// Two passes of one layer: a1 and a2 on pass p, b on pass q after p.
TEST_F(CutOrderGraphTest, CompletingReleasesOnlyNodesLeftWithoutPrerequisites)
{
    int p = 0, q = 0, a1 = 0, a2 = 0;
    CutOrderGraph g;
    g.addEdge(&p, 1, &a1, 0);
    g.addEdge(&p, 1, &a2, 0);
    g.addEdge(&q, 1, &p, 1);
    g.addEdge(&b, 0, &p, 1);
    g.addEdge(&q, 1, &b, 0);
    g.computeReady();
    EXPECT_EQ(g.ready, (QSet<const void *>{&a1, &a2}));

    QSet<const void *> released;
    g.complete(&a1, released);
    EXPECT_TRUE(released.isEmpty());
    EXPECT_EQ(g.find(&a1), nullptr);
    EXPECT_EQ(g.ready, QSet<const void *>{&a2});
    g.complete(&a2, released);
    EXPECT_EQ(released, QSet<const void *>{&p});
    released.clear();
    g.complete(&p, released);
    EXPECT_EQ(released, QSet<const void *>{&b});
    released.clear();
    g.complete(&y, released); // unknown: nothing
    EXPECT_TRUE(released.isEmpty());
    g.complete(&b, released);
    EXPECT_EQ(released, QSet<const void *>{&q});
    EXPECT_EQ(live(), 1);
    g.computeReady();
    EXPECT_EQ(g.ready, QSet<const void *>{&q});
}

TEST_F(CutOrderGraphTest, RemoveRekeyCopyAndClear)
{
    CutOrderGraph g;
    g.addEdge(&a, 0, &x, 0); // x before a
    g.addEdge(&y, 0, &a, 0); // a before y
    g.computeReady();

    // A raster output takes its item's place with every edge.
    g.rekey(&x, &b);
    EXPECT_EQ(g.find(&x), nullptr);
    ASSERT_NE(g.find(&b), nullptr);
    EXPECT_EQ(g.find(&b)->key, &b);
    EXPECT_TRUE(waitsFor(g, &a, &b));
    EXPECT_EQ(g.ready, QSet<const void *>{&b});
    g.rekey(&x, &b); // old key absent
    g.rekey(&a, &y); // new key taken: both nodes stay
    EXPECT_NE(g.find(&a), nullptr);
    EXPECT_EQ(live(), 3);

    int z = 0;
    g.addNode(&z, 0);
    g.copyPrerequisites(&a, &z);
    EXPECT_TRUE(waitsFor(g, &z, &b));
    g.copyPrerequisites(&a, &a);
    g.copyPrerequisites(&x, &z); // unknown source
    g.copyPrerequisites(&y, &a); // a waits for nothing of its own dependent
    EXPECT_TRUE(waitsFor(g, &y, &a));
    EXPECT_FALSE(g.find(&a)->prerequisites.contains(g.find(&a)));

    g.removeNode(&a);
    EXPECT_EQ(live(), 3);
    EXPECT_TRUE(g.find(&b)->dependents.contains(g.find(&z)));
    EXPECT_EQ(g.find(&b)->dependents.size(), 1);
    EXPECT_TRUE(g.find(&y)->prerequisites.isEmpty());
    g.removeNode(&a); // gone already

    g.clear();
    EXPECT_EQ(live(), 0);
    EXPECT_TRUE(g.nodes.empty());
    EXPECT_TRUE(g.ready.isEmpty());
    g.addNode(&a, 0);
    EXPECT_EQ(live(), 1); // the destructor frees the rest
}

// A pass waiting for more items than its set keeps in place: each item
// leaves it, and only the last one releases it; a merge carries the large
// set over.
TEST_F(CutOrderGraphTest, APassOfManyItemsIsReleasedByTheLast)
{
    int pass = 0, next = 0, items[12] = {};
    CutOrderGraph g;
    for (int &item : items)
        g.addEdge(&pass, 1, &item, 0);
    g.addEdge(&next, 1, &pass, 1);
    EXPECT_EQ(g.find(&pass)->prerequisites.size(), 12);
    g.addEdge(&pass, 1, &items[3], 0); // a repeat changes nothing
    EXPECT_EQ(g.find(&pass)->prerequisites.size(), 12);
    g.computeReady();
    EXPECT_EQ(g.ready.size(), 12);
    std::vector<const void *> released;
    for (int i = 0; i < 11; ++i) {
        g.complete(&items[i], released);
        EXPECT_TRUE(released.empty()) << i;
        EXPECT_FALSE(g.find(&pass)->prerequisites.contains(nullptr));
    }
    EXPECT_EQ(g.find(&pass)->prerequisites.size(), 1);
    EXPECT_TRUE(waitsFor(g, &pass, &items[11]));

    int other = 0;
    g.addEdge(&other, 1, &items[11], 0);
    g.mergeNode(&pass, &other);
    EXPECT_TRUE(waitsFor(g, &other, &items[11]));
    EXPECT_TRUE(waitsFor(g, &next, &other));
    g.complete(&items[11], released);
    EXPECT_EQ(released, (std::vector<const void *>{&other}));
    EXPECT_EQ(live(), 2);
}

// Removing is not completing: a dependent freed of its last prerequisite by
// a removal does not become ready, and a removed node that was ready leaves
// the ready set, so nothing keeps its key.
TEST_F(CutOrderGraphTest, RemovingANodeReleasesNothingAndLeavesNoReadyKey)
{
    CutOrderGraph g;
    g.addEdge(&b, 0, &a, 0); // a before b
    g.addEdge(&y, 0, &x, 0); // x before y
    g.addEdge(&y, 0, &a, 0); // and a before y
    g.computeReady();
    EXPECT_EQ(g.ready, (QSet<const void *>{&a, &x}));

    g.removeNode(&a);
    EXPECT_EQ(g.ready, QSet<const void *>{&x});
    EXPECT_TRUE(g.find(&b)->prerequisites.isEmpty());
    EXPECT_FALSE(g.ready.contains(&b));

    // y still waits for x: completing a dependent's other prerequisite
    // releases it only when none is left.
    QSet<const void *> released;
    g.complete(&x, released);
    EXPECT_EQ(released, QSet<const void *>{&y});
    EXPECT_EQ(g.ready, QSet<const void *>{&y});
}
