/*
 * Builds trees of paths that lie inside one another and checks parents, depths and the flags
 * written back to the paths. build() makes a node for each input entry in input order, links it to
 * the path that directly encloses it, and stores the depth bits in pathFlags. Options such as
 * includeOpen and logTiming are fields of the tree and have to be set before build(). Nodes refer
 * to the caller's shapes, so the tests keep the paths alive for as long as the trees. Removal,
 * copying and a comparison of two ways to search for parents follow.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/pathtree.h"
#include "pathfixtures.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <random>

using PathTreeTest = ShapeTest;

namespace {

// kOdd follows the node's depth, kInner the number of closed paths around it. The two differ when
// an open path encloses another.
constexpr uint8_t kOdd = PathShape::OddDepthFlag;
constexpr uint8_t kInner = PathShape::InnerFlag;

} // namespace

TEST_F(PathTreeTest, NestedSquaresGetDepthsAndFlags)
{
    PathPtr outer = squarePath(0, 0, 30);
    PathPtr middle = squarePath(5, 5, 20);
    PathPtr inner = squarePath(10, 10, 10);
    PathPtr apart = squarePath(50, 50, 5);
    // build() must clear these bits and not just add to them, since a path can go through several
    // builds with different surroundings.
    outer->pathFlags = kOdd | kInner; // stale bits from an earlier build
    PathTree tree;
    tree.logTiming = false;
    // Input order is not area order.
    tree.build({inner.get(), nullptr, outer.get(), middle.get(), apart.get()}, false, false, true,
               nullptr, 0, 0);
    ASSERT_EQ(tree.nodes.size(), 5);
    // A null entry still gets a node, so positions in nodes match those in the input.
    EXPECT_EQ(tree.nodes[1]->shape, nullptr);
    EXPECT_EQ(tree.nodes[0]->parent, tree.nodes[3]);
    EXPECT_EQ(tree.nodes[3]->parent, tree.nodes[2]);
    EXPECT_EQ(tree.nodes[2]->parent, nullptr);
    EXPECT_EQ(tree.nodes[4]->parent, nullptr);
    EXPECT_EQ(tree.nodes[0]->depth, 2);
    EXPECT_EQ(tree.nodes[3]->depth, 1);
    EXPECT_EQ(outer->pathFlags & (kOdd | kInner), 0);
    // Depth 1 sets both bits. At depth 2 the inner square is back to neither.
    EXPECT_EQ(middle->pathFlags & (kOdd | kInner), kOdd | kInner);
    EXPECT_EQ(inner->pathFlags & (kOdd | kInner), 0);
    EXPECT_EQ(inner->treeIndex, 0);
    EXPECT_EQ(tree.nodeByShape.value(middle.get()), tree.nodes[3]);

    // Removing the middle lifts its child to the outer square.
    EXPECT_TRUE(tree.removeShape(middle.get()));
    // Removal takes the node out of the list and later ones move up, so positions known before no
    // longer hold. From here on the lookups go through nodeByShape.
    EXPECT_EQ(tree.nodes.size(), 4);
    EXPECT_EQ(tree.nodeByShape.value(inner.get())->parent, tree.nodeByShape.value(outer.get()));
    EXPECT_FALSE(tree.removeShape(middle.get()));
}

// The innermost square lies in an open path within a closed one. Its depth of 2 is even, so the
// odd bit stays clear, but only one closed path surrounds it, so the inner bit is set.
TEST_F(PathTreeTest, OpenContainerChangesDepthButNotInner)
{
    PathPtr closed = squarePath(0, 0, 30);
    PathPtr open = polyPath({{5, 5}, {25, 5}, {25, 25}, {5, 25}}, false);
    PathPtr inside = squarePath(10, 10, 5);
    PathTree tree;
    tree.logTiming = false;
    tree.build({closed.get(), open.get(), inside.get()}, false, false, true, nullptr, 0, 0);
    EXPECT_EQ(tree.nodes[2]->depth, 2);
    EXPECT_EQ(inside->pathFlags & (kOdd | kInner), kInner);

    PathTree strict;
    strict.logTiming = false;
    // Open paths can no longer be parents, so the innermost square goes straight to the closed
    // one. The open path itself still gets a parent.
    strict.includeOpen = false;
    strict.build({closed.get(), open.get(), inside.get()}, false, false, true, nullptr, 0, 0);
    EXPECT_EQ(strict.nodes[2]->parent, strict.nodes[0]);
    EXPECT_EQ(strict.nodes[1]->parent, strict.nodes[0]);
}

// A parent has to be larger than its child. Two identical squares would otherwise qualify as
// parents of each other.
TEST_F(PathTreeTest, EqualAreasDoNotNest)
{
    PathPtr a = squarePath(0, 0, 10);
    PathPtr b = squarePath(0, 0, 10);
    PathTree tree;
    tree.logTiming = false;
    tree.build({a.get(), b.get()}, false, false, true, nullptr, 0, 0);
    EXPECT_EQ(tree.nodes[0]->parent, nullptr);
    EXPECT_EQ(tree.nodes[1]->parent, nullptr);
}

TEST_F(PathTreeTest, LayerRules)
{
    CutSetting layer;
    CutSetting copy;
    copy.sourceSubLayer = 1; // same palette index 0, another sub-layer
    PathPtr outer = squarePath(0, 0, 30);
    PathPtr inner = squarePath(10, 10, 5);
    outer->layer = &layer;
    inner->layer = &layer;
    // Paths nest either because the build allows it for any layer or because their own layer has
    // needsInnerOuter. Being on another sub-layer prevents it even with anyLayer on.
    struct Case
    {
        bool anyLayer;
        bool needsInnerOuter;
        CutSetting *innerLayer;
        bool nests;
    } cases[] = {
        {true, false, &layer, true},
        {false, false, &layer, false},
        {false, true, &layer, true},
        {true, false, &copy, false},
    };
    for (const Case &c : cases) {
        // The setting is changed on the layer both paths use, so it has to be in place before
        // build() reads it. In the last case the inner path moves to the other sub-layer.
        layer.needsInnerOuter = c.needsInnerOuter;
        inner->layer = c.innerLayer;
        PathTree tree;
        tree.logTiming = false;
        tree.build({outer.get(), inner.get()}, false, false, c.anyLayer, nullptr, 0, 0);
        EXPECT_EQ(tree.nodes[1]->parent != nullptr, c.nests)
            << c.anyLayer << c.needsInnerOuter;
    }
}

TEST_F(PathTreeTest, LogsItsBuildTime)
{
    PathPtr a = squarePath(0, 0, 10);
    // Has to exist before build() runs to catch its message. The tree keeps logTiming at its
    // default, which the other tests turn off.
    DebugCapture capture;
    PathTree tree;
    tree.build({a.get()}, false, false, true, nullptr, 0, 0);
    ASSERT_FALSE(capture.lines().isEmpty());
    EXPECT_TRUE(capture.lines().last().startsWith("PathTree build:"));
}

TEST_F(PathTreeTest, CopyIsNodeForNodeAndLeavesTheSourceAlone)
{
    PathPtr outer = squarePath(0, 0, 30), middle = squarePath(5, 5, 20), inner = squarePath(10, 10, 5);
    PathTree tree;
    tree.logTiming = false;
    tree.build({outer.get(), middle.get(), inner.get()}, false, false, true, nullptr, 0, 0);
    PathTree copy;
    copy.copyFrom(tree);
    ASSERT_EQ(copy.nodes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The nodes are new objects, while the shapes they point to are the same as in the source.
        EXPECT_NE(copy.nodes[i], tree.nodes[i]);
        EXPECT_EQ(copy.nodes[i]->shape, tree.nodes[i]->shape);
        EXPECT_EQ(copy.nodes[i]->depth, tree.nodes[i]->depth);
    }
    // Parent links have to lead to the copy's own nodes. Links back into the source would mix the
    // two trees and break once the source is gone.
    EXPECT_EQ(copy.nodes[2]->parent, copy.nodes[1]);
    EXPECT_EQ(copy.nodeByShape.value(middle.get()), copy.nodes[1]);
    copy.removeShape(middle.get());
    // With the middle gone, the inner square has moved up to position 1 and hangs on the outer
    // one, while the source keeps its three nodes.
    EXPECT_EQ(copy.nodes[1]->parent, copy.nodes[0]);
    EXPECT_EQ(tree.nodes.size(), 3);
    EXPECT_EQ(tree.nodes[2]->parent, tree.nodes[1]);
    copy.removeShapes({outer.get(), inner.get()});
    EXPECT_TRUE(copy.nodes.isEmpty());
    EXPECT_TRUE(copy.nodeByShape.isEmpty());
}

// The flat cells give every node the parent the grid's sets give it: random
// nests of squares and curves, overlaps, open paths, frames large enough to
// float, two layers and sub-layers, fills and a path listed twice, under
// each set of options, built both ways.
TEST_F(PathTreeTest, FlatCellsNestAsTheGrid)
{
    // A fixed seed gives the same paths on every run, so a mismatch can be reproduced.
    std::mt19937 rng(9);
    CutSetting layers[3];
    layers[1].sourceSubLayer = 1;
    layers[2].needsInnerOuter = true;
    int nested = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<PathPtr> owned;
        std::uniform_int_distribution<int> at(0, 60);
        // From 60 paths in the first round to 210 in the last. Every ninth may be up to 60 in
        // size, the rest up to 12, so a few big ones enclose many small ones.
        for (int i = 0; i < 60 + 30 * round; ++i) {
            const float x = float(at(rng)), y = float(at(rng));
            const float size = float(1 + rng() % (i % 9 == 0 ? 60 : 12));
            PathPtr p;
            switch (rng() % 4) {
            case 0:
                p = polyPath({{x, y}, {x + size, y}, {x + size / 2, y + size}}, rng() % 4 != 0);
                break;
            case 1: {
                p = std::make_unique<PathShape>();
                appendCubic(*p, {x, y}, {x + size, y}, {x + size, y + size}, {x, y + size});
                appendCubic(*p, {x, y + size}, {x - 1, y + size / 2}, {x - 1, y}, {x, y});
                // The two cubics come with vertices of their own. They meet at equal points, but
                // closedness goes by index, so the second has to be pointed at the first one's
                // vertices.
                p->prims[1].start = p->prims[0].end; // one closed part
                p->prims[1].end = p->prims[0].start;
                break;
            }
            default:
                p = squarePath(x, y, size, rng() % 2 == 0);
                break;
            }
            p->layer = &layers[rng() % 3];
            if (rng() % 7 == 0)
                p->pathFlags |= PathShape::RasterOutlineFlag;
            owned.push_back(std::move(p));
        }
        QList<Shape *> input;
        for (const PathPtr &p : owned)
            input.append(p.get());
        input.insert(int(rng() % input.size()), nullptr);
        input.append(input.at(3)); // listed twice
        // Counts through the 16 combinations of four switches: bits 1, 2 and 4 are arguments of
        // build(), bit 8 is includeOpen.
        for (int options = 0; options < 16; ++options) {
            QList<int> shape[2];
            for (int plain = 0; plain < 2; ++plain) {
                PathTree tree;
                tree.logTiming = false;
                tree.plainCandidateSearch = plain == 1;
                tree.includeOpen = options & 8;
                tree.build(input, options & 1, options & 2, options & 4, nullptr, 0, 0);
                for (const PathTreeNode *n : std::as_const(tree.nodes)) {
                    nested += n->parent ? 1 : 0;
                    // Writes the tree down as plain numbers, with -1 for no parent or no path, so
                    // that two trees can be compared although their nodes differ. The flags are
                    // read right after the build, because the next one writes to the same paths.
                    shape[plain] << (n->parent ? n->parent->index : -1) << n->depth
                                 << (n->path ? int(n->path->pathFlags) : -1);
                    for (const PathTreeNode *c : n->children)
                        shape[plain] << c->index;
                    // Ends a node's list of children. As -9 is no index, lists of different
                    // lengths can't run together and look equal.
                    shape[plain] << -9;
                }
            }
            EXPECT_EQ(shape[0], shape[1]) << "round " << round << " options " << options;
        }
    }
    // Two trees without any nesting would also match, so this makes sure that the comparison had
    // parents to compare, counted over all builds.
    EXPECT_GT(nested, 1000);
}
