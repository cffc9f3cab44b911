/*
 * Checks the parts that docking is built from, each on its own: how an edge orders its two ends,
 * how a tree of edges finds the first one overlapping a probe, and how a shape expands into the
 * list of its family. The tree is seeded with a wall edge and is threaded as well, so its nodes
 * can be walked both through left and right and through next. The tree test uses the plain
 * in-order walk as the reference for the thread and for the search.
 */
#include "geometry/dock/dockedge.h"

#include "geometry/dock/shapefamily.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace {

// Counts nodes on the longest way down: 0 for no node, 1 for a leaf.
int depth(const DockEdge *n)
{
    return n ? 1 + std::max(depth(n->left), depth(n->right)) : 0;
}

// Measures the depths anew at every node, so it does not depend on any balance data the tree
// keeps.
bool balanced(const DockEdge *n)
{
    return !n || (std::abs(depth(n->left) - depth(n->right)) <= 1 && balanced(n->left) && balanced(n->right));
}

void inOrder(const DockEdge *n, std::vector<const DockEdge *> &out)
{
    if (!n)
        return;
    inOrder(n->left, out);
    out.push_back(n);
    inOrder(n->right, out);
}

} // namespace

// The ends are sorted by the coordinate across the motion. Direction 1 moves along x, so y decides
// and (6, 2) comes before (5, 9). Direction 3 moves along y, so x decides and (1, 2) comes first.
TEST(DockEdge, EndsAscendAcrossTheMotion)
{
    const DockEdge horizontalMotion({5, 9}, {6, 2}, 1);
    EXPECT_EQ(horizontalMotion.p0, Point2(6, 2));
    EXPECT_EQ(horizontalMotion.upper(), 9.0f);
    const DockEdge verticalMotion({5, 9}, {1, 2}, 3);
    EXPECT_EQ(verticalMotion.p0, Point2(1, 2));
    EXPECT_EQ(verticalMotion.lower(), 1.0f);
    EXPECT_EQ(verticalMotion.upper(), 5.0f);
}

TEST(DockTree, StaysBalancedThreadedAndFindsTheFirstOverlap)
{
    // The fixed seed gives the same tree on each run.
    QRandomGenerator rng(7);
    auto *wall = new DockEdge({0, 0}, {0, 50}, 0);
    wall->isWall = true;
    DockTree tree(wall);
    std::vector<DockEdge *> all{wall};
    for (int i = 0; i < 600; ++i) {
        // Whole numbers, so that equal keys are common.
        const float lo = float(rng.bounded(60));
        // The upper ends are whole numbers from 0 to 64, so 600 edges must share keys many times.
        auto *e = new DockEdge({1, lo}, {1, lo + float(rng.bounded(6))}, 0);
        tree.insert(e);
        all.push_back(e);
    }
    EXPECT_TRUE(balanced(tree.root));
    std::vector<const DockEdge *> order;
    inOrder(tree.root, order);
    ASSERT_EQ(order.size(), all.size());
    // The thread walks the same order as the tree.
    const DockEdge *first = order.front();
    EXPECT_EQ(first->prev, nullptr);
    size_t k = 0;
    for (const DockEdge *n = first; n; n = n->next, ++k) {
        // Stops the walk if the thread is longer than the tree or runs in a circle, before
        // order[k] reads past the end.
        ASSERT_LT(k, order.size());
        EXPECT_EQ(n, order[k]);
        if (n->next) {
            EXPECT_LE(n->upper(), n->next->upper());
        }
    }
    EXPECT_EQ(k, order.size());

    for (float lo = -2; lo < 60; lo += 1.5f) {
        const DockEdge probe({9, lo}, {9, lo + 2}, 1);
        const DockEdge *want = nullptr;
        // A linear scan in tree order gives the expected answer, which stays null where nothing
        // overlaps.
        for (const DockEdge *n : order)
            if (DockTree::overlapsAcross(*n, probe)) {
                want = n;
                break;
            }
        EXPECT_EQ(tree.firstOverlapping(probe), want) << lo;
    }
}

TEST(DockTree, EqualKeysGoLeftAndTheWallCountsTouching)
{
    auto *wall = new DockEdge({0, 0}, {0, 10}, 0);
    wall->isWall = true;
    DockTree tree(wall);
    auto *later = new DockEdge({1, 5}, {1, 10}, 0);
    tree.insert(later);
    EXPECT_EQ(later->next, wall); // an equal key sorts before the one there
    // The probe starts at 10, where both edges end. Touching counts for the wall but not for the
    // other edge, so the search must pass over that one although it comes first.
    const DockEdge above({2, 10}, {2, 12}, 1);
    EXPECT_EQ(tree.firstOverlapping(above), wall);
    EXPECT_FALSE(DockTree::overlapsAcross(*later, above));
}

TEST(ShapeFamily, OwningArraysOutermostFirstThenMembersThenItself)
{
    ArrayShape outer;
    ArrayShape inner;
    inner.owningArray = &outer;
    auto *group = new GroupShape;
    PathShape *a = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    PathShape *b = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    group->addChild(a, false);
    group->addChild(b, false);
    // Only this member leads to the arrays: a gives inner, and inner gives outer. They are listed
    // from the outermost inwards, ahead of a.
    a->owningArray = &inner;
    QList<Shape *> list;
    appendShapeFamily(list, group);
    EXPECT_EQ(list, (QList<Shape *>{&outer, &inner, a, b, group}));
    // The arrays live on the stack, so the links to them are cleared before anything is destroyed.
    a->owningArray = nullptr;
    inner.owningArray = nullptr;
    delete group;
}

TEST(ShapeFamily, NestedGroupsListTheirLeavesAndNoInnerGroup)
{
    ArrayShape array;
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *a = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    PathShape *b = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    PathShape *c = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    inner->addChild(a, false);
    inner->addChild(b, false);
    outer->addChild(inner, false);
    outer->addChild(c, false);
    b->owningArray = &array;
    QList<Shape *> list;
    appendShapeFamily(list, outer);
    // The array stands directly before b, the member it owns, and not at the front of the list.
    // The inner group is missing although its leaves are there.
    EXPECT_EQ(list, (QList<Shape *>{a, &array, b, c, outer}));
    b->owningArray = nullptr;
    delete outer;
}
