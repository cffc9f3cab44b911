/*
 * Tests how a group answers for its children: bounds, closedness, layer state, hit queries, change
 * marks, cloning and reordering. Most tests hang ProbeShape leaves under a group; these return
 * preset answers and count the calls that reach them, which shows whether the group filtered a
 * query itself or passed it on. Recorder keeps the clone callbacks in order. A group owns its
 * children, so tests delete only the top of a tree or a child they have removed.
 */
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include "shapetestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A leaf whose closedness, outline answers and layer are set by the test.
class ProbeShape : public Shape
{
public:
    explicit ProbeShape(Rect2 r = Rect2(), bool closed = true) : box(r), closedAnswer(closed) {}

    ShapeType type() const override { return ShapeType::Path; }
    PathShape *toPath() override { return nullptr; }
    bool isClosed() override { return closedAnswer; }
    // Only the box, the closed answer and the base state are carried over; the other answers and
    // the counters start at their defaults. The observer is told last, when the copy is complete,
    // and may be null.
    ProbeShape *clone(ShapeCloneObserver *observer) const override
    {
        auto *c = new ProbeShape(box, closedAnswer);
        c->copyBaseFrom(*this);
        if (observer)
            observer->shapeCloned(c, this);
        return c;
    }
    void updateBounds() override
    {
        // Mapping two opposite corners is enough here because the tests only translate; under a
        // rotation these two points would not span the box.
        const Matrix2 w = globalTransform();
        boundsRect = Rect2(w.map(Point2(box.x, box.y)), w.map(Point2(box.right(), box.top())));
        // The hull is one unit larger on each side, so a group that mixed up the two kinds of
        // bounds would give a visibly different union.
        hullBoundsRect = boundsRect;
        hullBoundsRect.grow(1);
        ++boundsUpdates;
    }
    void addToOutputBounds(const Matrix2 &, Rect2 &b, bool &valid, bool, bool) override
    {
        // The first shape replaces b instead of joining it; otherwise whatever b held before, such
        // as a default rectangle, would stretch the result.
        if (!valid)
            b = box;
        valid = true;
        b.unite(box);
    }
    // The rectangle is ignored, so geometry plays no part in the answer and any filtering by
    // position must come from the group.
    bool intersectsRect(const Rect2 &, bool) override
    {
        ++rectQueries;
        return hitAnswer;
    }
    bool isNearOutline(const Point2 &, float, Shape **hit, bool) override
    {
        ++outlineQueries;
        if (hitAnswer && hit)
            *hit = this;
        return hitAnswer;
    }
    bool isFillable() override { return fillable; }

    Rect2 box;
    bool closedAnswer;
    // True by default, so when a group reports a miss without asking the probe, that answer is its
    // own.
    bool hitAnswer = true;
    bool fillable = true;
    int boundsUpdates = 0;
    int rectQueries = 0;
    int outlineQueries = 0;
};

class Recorder : public ShapeCloneObserver
{
public:
    void shapeCloned(Shape *copy, const Shape *source) override { calls.push_back({copy, source}); }
    // Copy and source in call order; the pointers are borrowed.
    std::vector<std::pair<Shape *, const Shape *>> calls;
};

class GroupShapeTest : public ShapeTest
{
};

} // namespace

TEST_F(GroupShapeTest, EmptyGroup)
{
    GroupShape g;
    // An arbitrary old value, to show that asking an empty group for its bounds does not overwrite
    // it.
    g.hullBoundsRect = Rect2(1, 2, 3, 4);
    EXPECT_EQ(g.bounds(), Rect2(0, 0, 0, 0));
    // Without children the control-point bounds keep their old value.
    EXPECT_EQ(g.hullBoundsRect, Rect2(1, 2, 3, 4));
    // With no child to object, "all closed" and "all fillable" hold. The layer answers work the
    // other way: no child is shown or output, so the group counts as hidden and without output.
    EXPECT_TRUE(g.isClosed());
    EXPECT_TRUE(g.isLayerHidden());
    EXPECT_FALSE(g.isLayerOutput());
    EXPECT_TRUE(g.isFillable());
    // This rectangle spans -1 to 1 and contains the group's zero bounds at the origin, so the miss
    // is due to having no children, not to position.
    EXPECT_FALSE(g.intersectsRect(Rect2(-1, -1, 2, 2), true));
    EXPECT_FALSE(g.isNearOutline(Point2(0, 0), 1, nullptr, true));
    EXPECT_TRUE(g.leafShapes().isEmpty());
    EXPECT_EQ(g.totalChildCount(), 0);
    EXPECT_FALSE(g.containsDescendant(&g));
    EXPECT_EQ(g.toPath(), nullptr);
    EXPECT_EQ(g.type(), ShapeType::Group);
}

TEST_F(GroupShapeTest, ClosedOnlyWhenEveryChildIs)
{
    GroupShape g;
    PathShape *open = makePath({{0, 0}, {1, 0}}, {line(0, 1)});
    g.addChild(open, true);
    EXPECT_FALSE(g.isClosed());
    // A closed triangle beside the open line does not help; the group is closed again only after
    // the line is removed.
    g.addChild(makePath({{0, 0}, {1, 0}, {1, 1}}, {line(0, 1), line(1, 2), line(2, 0)}), true);
    EXPECT_FALSE(g.isClosed());
    EXPECT_FALSE(g.isFillable());
    g.removeChild(open, true);
    EXPECT_TRUE(g.isClosed());
    EXPECT_EQ(open->parent, nullptr);
    // removeChild hands the shape back to the caller, who must delete it.
    delete open;
}

TEST_F(GroupShapeTest, NestingLeavesAndCounts)
{
    auto a = std::make_unique<GroupShape>();
    auto *b = new GroupShape;
    auto *p1 = new ProbeShape;
    auto *p2 = new ProbeShape;
    b->addChild(p1, true);
    b->addChild(p2, true);
    a->addChild(b, true);
    EXPECT_EQ(a->leafShapes(), (QList<Shape *>{p1, p2}));
    // Groups count as well as leaves: b, p1 and p2 make three, while leafShapes lists only p1 and
    // p2.
    EXPECT_EQ(a->totalChildCount(), 3);
    EXPECT_TRUE(a->containsDescendant(p2));
    EXPECT_TRUE(a->containsDescendant(b));
    EXPECT_FALSE(b->containsDescendant(a.get()));
    EXPECT_EQ(p1->parent, b);
    EXPECT_EQ(b->parent, a.get());

    // insertChild with no position puts the child first.
    auto *first = new ProbeShape;
    a->insertChild(first, nullptr, false);
    EXPECT_EQ(a->leafShapes().first(), first);
    auto *mid = new ProbeShape;
    // With a position given, the new child goes directly after it, so mid lands between p1 and p2.
    b->insertChild(mid, p1, true);
    EXPECT_EQ(a->leafShapes(), (QList<Shape *>{first, p1, mid, p2}));

    // Deleting the group deletes everything below it.
    EXPECT_EQ(Shape::liveShapeCount, 6);
    // The six are a, b, p1, p2, first and mid. Only a is released here, as the other five are
    // owned through their parents.
    a.reset();
}

TEST_F(GroupShapeTest, RemovedChildOutlivesTheGroup)
{
    auto *g = new GroupShape;
    auto *p = new ProbeShape;
    g->addChild(p, false);
    g->removeChild(p, false);
    // A shape that is not a child is left alone.
    g->removeChild(p, true);
    delete g;
    // Only p is left: the group no longer owned it, so deleting the group did not touch it.
    EXPECT_EQ(Shape::liveShapeCount, 1);
    EXPECT_EQ(p->parent, nullptr);
    delete p;
}

TEST_F(GroupShapeTest, BoundsAreTheUnionInWorldCoordinates)
{
    GroupShape g;
    auto *a = new ProbeShape(Rect2(0, 0, 1, 1));
    auto *b = new ProbeShape(Rect2(4, -2, 1, 1));
    g.addChild(a, true);
    g.addChild(b, true);
    // In x the boxes cover 0 to 1 and 4 to 5, in y 0 to 1 and -2 to -1, so the union starts at (0,
    // -2) and is 5 wide and 3 high.
    EXPECT_EQ(g.bounds(), Rect2(0, -2, 5, 3));
    EXPECT_EQ(g.hullBoundsRect, Rect2(-1, -3, 7, 5));

    // Moving the group reaches the children through their world transforms.
    g.setTransform(Matrix2::fromTranslation(Point2(10, 0)));
    // Changing the group's transform only marks the children's caches as stale; the new values are
    // worked out when bounds() is next called.
    EXPECT_TRUE(a->flags.hasCache(ShapeFlags::BoundsStale));
    EXPECT_TRUE(a->flags.hasCache(ShapeFlags::PathStale));
    EXPECT_EQ(g.bounds(), Rect2(10, -2, 5, 3));
    // With nothing stale, a second bounds() must use the cached rectangle and not call
    // updateBounds on the child again.
    const int updates = a->boundsUpdates;
    g.bounds();
    EXPECT_EQ(a->boundsUpdates, updates);
}

TEST_F(GroupShapeTest, RectAndOutlineQueriesVisitOnlyChildrenInReach)
{
    GroupShape g;
    auto *a = new ProbeShape(Rect2(0, 0, 1, 1));
    auto *b = new ProbeShape(Rect2(10, 0, 1, 1));
    g.addChild(a, true);
    g.addChild(b, true);

    EXPECT_FALSE(g.intersectsRect(Rect2(20, 20, 1, 1), true));
    // The rectangle lies outside both boxes, so neither probe may be asked, although both would
    // have said yes.
    EXPECT_EQ(a->rectQueries + b->rectQueries, 0);
    // Touching counts.
    EXPECT_TRUE(g.intersectsRect(Rect2(11, 1, 3, 3), true));
    // The rectangle's corner (11, 1) is also the corner of b, while a ends at x = 1 and is
    // skipped.
    EXPECT_EQ(a->rectQueries, 0);
    EXPECT_EQ(b->rectQueries, 1);

    Shape *hit = nullptr;
    // The point is exactly 0.5 to the left of a, at the limit of the tolerance, and far from b.
    EXPECT_TRUE(g.isNearOutline(Point2(-0.5f, 0.5f), 0.5f, &hit, true));
    EXPECT_EQ(hit, a);
    EXPECT_EQ(b->outlineQueries, 0);
    // At x = 5 the point is inside the group's own bounds but 4 away from a and 5 from b, so each
    // child's reach has to be tested too.
    EXPECT_FALSE(g.isNearOutline(Point2(5, 0.5f), 0.5f, &hit, true));

    // Being in reach is not enough: a is asked now and says no, and b is too far away.
    a->hitAnswer = false;
    EXPECT_FALSE(g.intersectsRect(Rect2(0, 0, 1, 1), true));
}

TEST_F(GroupShapeTest, LayerSwitchesAndFillable)
{
    // Declared before the group, so the settings outlive the shapes that point to them.
    CutSetting shown, hidden;
    hidden.hide = true;
    hidden.doOutput = false;
    GroupShape g;
    auto *a = new ProbeShape;
    a->layer = &hidden;
    g.addChild(a, false);
    EXPECT_TRUE(g.isLayerHidden());
    EXPECT_FALSE(g.isLayerOutput());
    auto *b = new ProbeShape;
    b->layer = &shown;
    b->fillable = false;
    g.addChild(b, false);
    // One visible child is enough to show the group, and one output child to output it, but a
    // single child that cannot be filled makes the whole group unfillable.
    EXPECT_FALSE(g.isLayerHidden());
    EXPECT_TRUE(g.isLayerOutput());
    EXPECT_FALSE(g.isFillable());
}

TEST_F(GroupShapeTest, ChangedWalkFollowsTheOuterLayer)
{
    CutSetting l, m;
    GroupShape g;
    auto *onL = new ProbeShape;
    auto *onM = new ProbeShape;
    auto *sub = new GroupShape;
    auto *deepOnL = new ProbeShape;
    onL->layer = deepOnL->layer = &l;
    onM->layer = &m;
    sub->addChild(deepOnL, false);
    g.addChild(onL, false);
    g.addChild(onM, false);
    g.addChild(sub, false);
    for (Shape *s : {static_cast<Shape *>(&g), static_cast<Shape *>(onL),
                     static_cast<Shape *>(onM), static_cast<Shape *>(sub),
                     static_cast<Shape *>(deepOnL)})
        s->flags.setState(ShapeFlags::Changed, false);

    // The group has not been given a layer yet, so no leaf matches it and nothing is marked.
    g.markChanged();
    EXPECT_FALSE(g.isChanged());
    EXPECT_FALSE(onL->isChanged());

    g.layer = &l;
    // The walk compares each leaf with the layer of the group it started from. It passes through
    // sub to reach deepOnL but marks neither group, and it also sets the changed flag of the layer
    // l itself.
    g.markChanged();
    EXPECT_TRUE(onL->isChanged());
    EXPECT_TRUE(deepOnL->isChanged());
    EXPECT_FALSE(onM->isChanged());
    EXPECT_FALSE(sub->isChanged());
    EXPECT_FALSE(g.isChanged());
    EXPECT_TRUE(l.changed);
    EXPECT_FALSE(m.changed);

    g.clearChanged();
    EXPECT_FALSE(onL->isChanged());
    EXPECT_FALSE(deepOnL->isChanged());
}

TEST_F(GroupShapeTest, CloneCopiesChildrenInOrder)
{
    CutSetting l;
    GroupShape g;
    g.layer = &l;
    g.setLocked(true);
    auto *sub = new GroupShape;
    auto *a = new ProbeShape(Rect2(0, 0, 1, 1));
    auto *b = new ProbeShape(Rect2(2, 0, 1, 1));
    sub->addChild(b, false);
    g.addChild(a, false);
    g.addChild(sub, false);

    Recorder rec;
    std::unique_ptr<GroupShape> copy(g.clone(&rec));
    // The copy points to the same layer object; layers are shared, not cloned.
    EXPECT_EQ(copy->layer, &l);
    EXPECT_TRUE(copy->isLocked());
    EXPECT_EQ(copy->parent, nullptr);
    ASSERT_EQ(copy->childCount(), 2);
    const QList<Shape *> leaves = copy->leafShapes();
    // Guards the indexing below.
    ASSERT_EQ(leaves.size(), 2);
    EXPECT_EQ(static_cast<ProbeShape *>(leaves[0])->box, a->box);
    EXPECT_EQ(static_cast<ProbeShape *>(leaves[1])->box, b->box);
    EXPECT_EQ(copy->firstChild()->parent, copy.get());
    // The second leaf must hang under the cloned subgroup, which follows the first child, and not
    // under the original sub.
    EXPECT_EQ(leaves[1]->parent, GroupShape::nextSibling(copy->firstChild()));

    // Children first (deepest first), the group itself last.
    ASSERT_EQ(rec.calls.size(), 4u);
    // sub is reported after its own child b, so an observer sees a group only once the contents of
    // that group have been cloned.
    EXPECT_EQ(rec.calls[0].second, a);
    EXPECT_EQ(rec.calls[1].second, b);
    EXPECT_EQ(rec.calls[2].second, sub);
    EXPECT_EQ(rec.calls[3], std::make_pair(static_cast<Shape *>(copy.get()),
                                           static_cast<const Shape *>(&g)));
}

TEST_F(GroupShapeTest, OrderByProximityIsGreedyFromTheChosenCorner)
{
    GroupShape g;
    // Centres: a (0.5, 0.5), b (10.5, 10.5), c (5.5, 5.5), d (0.5, 10.5).
    auto *a = new ProbeShape(Rect2(0, 0, 1, 1));
    auto *b = new ProbeShape(Rect2(10, 10, 1, 1));
    auto *c = new ProbeShape(Rect2(5, 5, 1, 1));
    auto *d = new ProbeShape(Rect2(0, 10, 1, 1));
    for (Shape *s : {static_cast<Shape *>(a), static_cast<Shape *>(b),
                     static_cast<Shape *>(c), static_cast<Shape *>(d)})
        g.addChild(s, true);

    // From the top right corner (11, 11); at c, a and d are equally far.
    g.orderChildrenByProximity(1, 1);
    // Each step goes to the nearest remaining centre: from b, c is about 7.1 away and d 10. The
    // tie at c goes to a, which is earlier in the list.
    EXPECT_EQ(g.leafShapes(), (QList<Shape *>{b, c, a, d}));
    // From (0, 11); at c, a and b are equally far and b comes first in the list.
    g.orderChildrenByProximity(-1, 1);
    EXPECT_EQ(g.leafShapes(), (QList<Shape *>{d, c, b, a}));
    // Ties depend on the order left by the previous call. The list is now d, c, b, a, so at c the
    // equally distant d comes before b.
    g.orderChildrenByProximity(-1, -1); // from (0, 0)
    EXPECT_EQ(g.leafShapes(), (QList<Shape *>{a, c, d, b}));
    // Reordering relinks the siblings, so the walk checks that no child was lost or given another
    // parent.
    for (Shape *s = g.firstChild(); s; s = GroupShape::nextSibling(s))
        EXPECT_EQ(s->parent, &g);
    EXPECT_EQ(g.childCount(), 4);
}

TEST_F(GroupShapeTest, OutputBoundsForwardToEveryChild)
{
    GroupShape g;
    g.addChild(new ProbeShape(Rect2(0, 0, 1, 1)), false);
    g.addChild(new ProbeShape(Rect2(3, 3, 1, 1)), false);
    Rect2 box;
    bool valid = false;
    g.addToOutputBounds(Matrix2(), box, valid, false, false);
    EXPECT_TRUE(valid);
    // The first box replaces the unset one and the second extends it: 0 to 1 joined with 3 to 4
    // gives a side of 4.
    EXPECT_EQ(box, Rect2(0, 0, 4, 4));
}
