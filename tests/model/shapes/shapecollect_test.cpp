/*
 * Checks that collecting shapes flattens nested groups into their paths, depth first and in child
 * order. Groups never appear in the result, so an empty one adds nothing.
 */
#include "model/shapes/shapecollect.h"

#include "model/shapes/groupshape.h"

#include "shapetestsupport.h"

namespace {

PathShape *segment()
{
    return makePath({{0, 0}, {1, 0}}, {line(0, 1)});
}

} // namespace

class ShapeCollect : public ShapeTest
{
};

TEST_F(ShapeCollect, GroupsOfGroupsGiveOnlyTheirPathsDepthFirst)
{
    // outer: { inner1: {a, b}, c, inner2: { empty, d } }
    auto *outer = new GroupShape;
    auto *inner1 = new GroupShape;
    auto *inner2 = new GroupShape;
    auto *empty = new GroupShape;
    PathShape *a = segment(), *b = segment(), *c = segment(), *d = segment();
    inner1->addChild(a, false);
    inner1->addChild(b, false);
    inner2->addChild(empty, false);
    inner2->addChild(d, false);
    outer->addChild(inner1, false);
    outer->addChild(c, false);
    outer->addChild(inner2, false);
    // Kept outside the tree, so it needs its own delete at the end.
    PathShape *loose = segment();

    QList<Shape *> one;
    appendLeafShapes(one, outer);
    EXPECT_EQ(one, (QList<Shape *>{a, b, c, d}));
    // A null shape is accepted and leaves the list as it was.
    appendLeafShapes(one, nullptr);
    EXPECT_EQ(one.size(), 4);

    QList<Shape *> leavesOfEmpty;
    appendLeafShapes(leavesOfEmpty, empty);
    EXPECT_TRUE(leavesOfEmpty.isEmpty());

    // Rule 2 keeps list order and appends to what the target holds.
    QList<Shape *> all{loose};
    // inner2 gives d, loose gives itself and outer gives a, b, c, d. Duplicates stay: loose and d
    // each appear twice.
    collectPathShapes(all, {inner2, loose, outer});
    EXPECT_EQ(all, (QList<Shape *>{loose, d, loose, a, b, c, d}));

    delete outer;
    delete loose;
}
