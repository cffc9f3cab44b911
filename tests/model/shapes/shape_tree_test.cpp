/*
 * Checks that shapes nested in groups act as one tree: transforms compose from the child outwards,
 * counts and property comparisons descend into the children, and moving a group makes a child's
 * cached bounds stale. Each test puts heap-allocated paths into a group on the stack and reads the
 * result through the group or through a nested path. The children are handed over with addChild
 * and are not deleted here.
 */
#include "model/shapes/shape.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using ShapeTree = ShapeTest;

namespace {

PathShape *segment(float x0, float y0, float x1, float y1)
{
    return makePath({{x0, y0}, {x1, y1}}, {line(0, 1)});
}

} // namespace

TEST_F(ShapeTree, GlobalTransformAppliesOwnThenInnerThenOuter)
{
    GroupShape outer;
    auto *inner = new GroupShape;
    PathShape *p = segment(0, 0, 1, 0);
    outer.addChild(inner, true);
    inner->addChild(p, true);
    // Scale and translation do not commute, so the result reveals the order. Applying outer first
    // would give (1 + 100) * 2 + 1 = 203 instead of 104.
    outer.setTransform(Matrix2(1, 0, 0, 1, 100, 0)); // translate
    inner->setTransform(Matrix2(2, 0, 0, 2, 0, 0));  // scale
    p->setTransform(Matrix2(1, 0, 0, 1, 1, 0));      // translate

    const Point2 w = p->globalTransform().map(Point2(1, 0));
    // (1 + 1) * 2 + 100
    EXPECT_FLOAT_EQ(w.x, 104.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    // Bounds are in world space: the ends x = 0 and x = 1 map to 102 and 104, hence a width of 2.
    EXPECT_EQ(p->bounds(), Rect2(102, 0, 2, 0));
}

TEST_F(ShapeTree, PrimCountsAndLayerCountsWalkTheChildren)
{
    // Declared before the group, so it is destroyed after it.
    CutSetting layer;
    GroupShape g;
    auto *sub = new GroupShape;
    PathShape *a = segment(0, 0, 1, 0);
    PathShape *b = makePath({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2), line(2, 0)});
    a->layer = &layer;
    b->layer = &layer;
    g.layer = &layer; // the group's own layer is not counted
    sub->addChild(b, false);
    g.addChild(a, false);
    g.addChild(sub, false);
    // One primitive from a plus three from b, which is reached through sub.
    EXPECT_EQ(g.totalPrimCount(), 4);
    EXPECT_EQ(GroupShape().totalPrimCount(), 0);

    g.addLayerRefCount(1);
    // The count rises once per path, not once per primitive, and the palette entry follows it.
    EXPECT_EQ(layer.useCount, 2);
    EXPECT_EQ(layer.paletteEntry->useCount, 2);
    g.addLayerRefCount(-1);
    EXPECT_EQ(layer.useCount, 0);
}

TEST_F(ShapeTree, AllSharePropertyLooksIntoGroups)
{
    GroupShape g;
    PathShape *a = segment(0, 0, 1, 0);
    PathShape *b = segment(0, 0, 2, 0);
    g.addChild(a, false);
    g.addChild(b, false);
    g.cutOrder = 3;
    a->cutOrder = 3;
    b->cutOrder = 3;
    const PropertyValue three{PropertyInt, 3, 0.0f};
    EXPECT_TRUE(Shape::allShareProperty(0, three, {&g}));
    // Only the nested path differs now, so the group's own matching value is not enough.
    b->cutOrder = -3;
    EXPECT_FALSE(Shape::allShareProperty(0, three, {&g}));

    // Integers, not float bits: a negative order matches itself, 0 is not INT_MIN.
    g.cutOrder = a->cutOrder = b->cutOrder = -3;
    // Read as a float, the bits of -3 are a NaN, which never equals itself.
    EXPECT_TRUE(Shape::allShareProperty(0, PropertyValue{PropertyInt, -3, 0.0f}, {&g}));
    g.cutOrder = a->cutOrder = 0;
    // INT_MIN has the bits of -0.0f, which a float comparison would treat as equal to 0.
    b->cutOrder = INT_MIN;
    EXPECT_FALSE(Shape::allShareProperty(0, PropertyValue{PropertyInt, 0, 0.0f}, {&g}));

    b->setLocked(true);
    EXPECT_FALSE(Shape::allShareProperty(2, PropertyValue{PropertyBool, 1, 0.0f}, {&g}));
    g.setLocked(true);
    a->setLocked(true);
    EXPECT_TRUE(Shape::allShareProperty(2, PropertyValue{PropertyBool, 1, 0.0f}, {&g, a}));
    // Added properties: a group has none of its own to compare.
    EXPECT_FALSE(Shape::allShareProperty(3, PropertyValue{PropertyLength, 0, 0.0f}, {&g}));
}

TEST_F(ShapeTree, ChildInvalidationReachesNoFurtherThanTheGroupWalk)
{
    GroupShape g;
    PathShape *a = segment(0, 0, 1, 0);
    g.addChild(a, true);
    // Reading both bounds first fills the caches, so a stale bit seen later comes from the move.
    g.bounds();
    a->bounds();
    g.translate(Point2(5, 0));
    // The group's move marks the child's world caches stale.
    EXPECT_TRUE(a->flags.hasCache(ShapeFlags::BoundsStale));
    EXPECT_EQ(a->bounds(), Rect2(5, 0, 1, 0));
}
