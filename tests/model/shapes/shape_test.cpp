/*
 * Checks what the shape base class does for all shapes: cached bounds and inverse, change
 * notification, cloning, layer links, properties and tab sets. A probe subclass counts and logs
 * the virtual calls the base makes, and an array subclass does the same for notifications from its
 * source shapes. Most checks follow one pattern: clear or fill the cache bits, make one change,
 * then compare the bits, the counters and the log. Live, derived and relation counts are shared by
 * all shapes, so changes to them have to be balanced within a test.
 */
#include "model/shapes/shape.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/pathshape.h"
#include "shapetestsupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A shape that records the virtual calls the base makes on it.
class ProbeShape : public Shape
{
public:
    ~ProbeShape() override { delete generated; }
    ShapeType type() const override { return ShapeType::Rect; }
    PathShape *toPath() override { return generated; }
    bool isClosed() override { return true; }
    // Copies just the base part; generated stays null in the copy, so two probes never own the
    // same path. The observer may be null and is told the copy first, then the source.
    Shape *clone(ShapeCloneObserver *observer) const override
    {
        auto *c = new ProbeShape;
        c->copyBaseFrom(*this);
        if (observer)
            observer->shapeCloned(c, this);
        return c;
    }
    // Fills both rectangles in one pass with different fixed values, so a mix-up of the two shows,
    // and the counter tells how often the base really asked.
    void updateBounds() override
    {
        ++boundsUpdates;
        boundsRect = Rect2(1, 2, 3, 4);
        hullBoundsRect = Rect2(0, 0, 10, 10);
    }
    void addToOutputBounds(const Matrix2 &, Rect2 &, bool &, bool, bool) override {}
    // Logs before forwarding, so the log keeps the order of the calls while the base still sets
    // its flags.
    void markChanged() override
    {
        log << "mark";
        Shape::markChanged();
    }
    // Recorded but not forwarded, so whatever the base does here is left out of these tests.
    void parentTransformChanged() override { log << "parent"; }
    void notifyDependents() override
    {
        log << "notify";
        ++notifies;
        Shape::notifyDependents();
    }

    // Returned by toPath as it is. A test that sets it hands the path over to the destructor; left
    // null, it stands for a shape without an outline.
    PathShape *generated = nullptr; // owned
    int boundsUpdates = 0;
    int notifies = 0;
    QStringList log;
};

// An array that counts the notifications its sources send it.
class ProbeArray : public ArrayShape
{
public:
    // Counts each notification and then passes it on, so the array still behaves as usual.
    void notifyDependents() override
    {
        ++notifies;
        ArrayShape::notifyDependents();
    }
    int notifies = 0;
};

} // namespace

using ShapeBase = ShapeTest;

TEST_F(ShapeBase, TypeNamesFollowTheFileTable)
{
    const char *names[] = {"Path", "Ellipse", "Rect",    "Text",  "Polygon", "Star",
                           "DualStar", "Bitmap", "BarCode", "Model", "Group", "VirtualArray"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(shapeTypeName(i), QString::fromLatin1(names[i])) << i;
    EXPECT_EQ(shapeTypeName(ShapeType::VirtualArray), "VirtualArray");
    // The table covers 0 to 11. One step outside at either end gives an empty name, as does a null
    // shape; the cast there picks the pointer overload.
    EXPECT_TRUE(shapeTypeName(12).isEmpty());
    EXPECT_TRUE(shapeTypeName(-1).isEmpty());
    EXPECT_TRUE(shapeTypeName(static_cast<const Shape *>(nullptr)).isEmpty());
}

TEST_F(ShapeBase, NewShapeDefaultsAndLiveCount)
{
    // The counter covers all live shapes, so the test compares with its value at the start and not
    // with zero.
    const int before = Shape::liveShapeCount;
    {
        // Lives in an inner block so that its destruction can be counted before the test ends.
        ProbeShape s;
        EXPECT_EQ(Shape::liveShapeCount, before + 1);
        // A new shape starts with its cache bits marked stale, so nothing is read before it has
        // been computed.
        EXPECT_EQ(s.flags.cache, 0xFA);
        EXPECT_EQ(s.flags.state, 0xB0);
        EXPECT_EQ(s.flags.marks, 0);
        EXPECT_EQ(s.tag, -1);
        EXPECT_EQ(s.cutOrder, 0);
        EXPECT_EQ(s.powerScale, 1.0f);
        EXPECT_TRUE(s.transform.isIdentity());
        EXPECT_TRUE(s.isChanged());
        // Both tab sets start out as manual. Tests that want to see this bit carried over have to
        // clear it first.
        EXPECT_TRUE(s.flags.hasState(ShapeFlags::PrimaryTabsManual));
        EXPECT_TRUE(s.flags.hasState(ShapeFlags::EditingTabsManual));
        // No layer: the layer questions answer false and touch nothing else.
        EXPECT_FALSE(s.isLayerHidden());
        EXPECT_FALSE(s.isLayerOutput());
        EXPECT_EQ(s.cutIndexPtr(), nullptr);
        s.clearChanged();
        EXPECT_FALSE(s.isChanged());
        s.markChanged();
        EXPECT_TRUE(s.isChanged());
        EXPECT_TRUE(s.hasVectorPath());
        EXPECT_FALSE(s.isFillable());
        EXPECT_TRUE(s.isPathType()); // a rectangle
    }
    EXPECT_EQ(Shape::liveShapeCount, before);
}

TEST_F(ShapeBase, LayerSwitchesAndChangedFlagReachTheLayer)
{
    CutSetting layer;
    ProbeShape s;
    s.layer = &layer;
    layer.hide = true;
    layer.doOutput = false;
    EXPECT_TRUE(s.isLayerHidden());
    EXPECT_FALSE(s.isLayerOutput());
    EXPECT_EQ(s.cutIndexPtr(), layer.paletteEntry);
    s.markChanged();
    EXPECT_TRUE(layer.changed);
    // Clearing through one shape clears the flag of the layer as well, not just its own.
    s.clearChanged();
    EXPECT_FALSE(layer.changed);
    EXPECT_FALSE(s.isChanged());
}

TEST_F(ShapeBase, BoundsRecomputeOnlyWhenStale)
{
    ProbeShape s;
    EXPECT_EQ(s.bounds(), Rect2(1, 2, 3, 4));
    EXPECT_EQ(s.boundsUpdates, 1);
    EXPECT_EQ(s.bounds(), Rect2(1, 2, 3, 4));
    // The first bounds() call filled the hull too, so the counter stays at 1. Either accessor
    // recomputes once the shape is stale again.
    EXPECT_EQ(s.hullBounds(), Rect2(0, 0, 10, 10));
    EXPECT_EQ(s.boundsUpdates, 1);
    s.invalidate();
    s.hullBounds();
    EXPECT_EQ(s.boundsUpdates, 2);
}

TEST_F(ShapeBase, InverseTransformIsCachedBehindItsBit)
{
    ProbeShape s;
    s.setTransform(Matrix2(2, 0, 0, 4, 10, 20));
    const Matrix2 inv = s.inverseTransform();
    EXPECT_FALSE(s.flags.hasCache(ShapeFlags::InverseStale));
    // The matrix maps x to 2x + 10 and y to 4y + 20, so (12, 24) has to come back as (1, 1).
    const Point2 p = inv.map(Point2(12, 24));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    // A direct change of the field is only seen after the bit is set again.
    s.transform = Matrix2();
    EXPECT_EQ(s.inverseTransform(), inv);
}

TEST_F(ShapeBase, TransformChangesSetTheStaleMaskAndCallInOrder)
{
    struct Case
    {
        const char *name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(ProbeShape &);
    };
    const Case cases[] = {
        {"invalidate", [](ProbeShape &s) { s.invalidate(); }},
        {"setTransform", [](ProbeShape &s) { s.setTransform(Matrix2(1, 0, 0, 1, 3, 4)); }},
        {"translate", [](ProbeShape &s) { s.translate(Point2(5, 0)); }},
    };
    for (const Case &c : cases) {
        ProbeShape s;
        s.flags.cache = 0; // everything fresh, path-stale clear
        s.log.clear();
        c.change(s);
        // Starting from 0, this shows exactly which bits the change sets. It is 0xFA without 0x10:
        // a shape's own change sets fewer bits than a dependent gets in the tests further down.
        EXPECT_EQ(s.flags.cache, 0xEA) << c.name;
        // The shape marks itself first, then passes the transform on, and notifies its dependents
        // last, when its own state is already up to date.
        EXPECT_EQ(s.log, QStringList({"mark", "parent", "notify"})) << c.name;
    }
}

TEST_F(ShapeBase, TranslateMovesTransformAndCachedBounds)
{
    ProbeShape s;
    // Fills the cached rectangle so that there is something to move.
    s.bounds();
    s.translate(Point2(5, 0));
    EXPECT_EQ(s.transform.e, 5.0f);
    EXPECT_EQ(s.transform.f, 0.0f);
    // The cached (1, 2, 3, 4) is shifted by 5 in x at once, yet the stale bit is set as well, so
    // the next bounds() call computes it afresh.
    EXPECT_EQ(s.boundsRect, Rect2(6, 2, 3, 4));
    EXPECT_TRUE(s.flags.hasCache(ShapeFlags::BoundsStale));
}

TEST_F(ShapeBase, MutualDependentsStopAfterOneRound)
{
    ProbeShape a;
    ProbeShape b;
    // The two shapes depend on each other, so a notification that did not recognise the loop would
    // go round until the stack ran out.
    a.usedBy = &b;
    b.usedBy = &a;
    a.flags.setState(ShapeFlags::UsedByOther);
    b.flags.setState(ShapeFlags::UsedByOther);
    a.flags.cache = 0;
    b.flags.cache = 0;
    a.notifyDependents();
    EXPECT_TRUE(b.flags.hasCache(ShapeFlags::PathStale));
    EXPECT_TRUE(a.flags.hasCache(ShapeFlags::PathStale));
    EXPECT_EQ(b.flags.cache & 0xFA, 0xFA);
    // A loose limit on purpose: it proves that the round ends without fixing how many calls it
    // takes.
    EXPECT_LT(a.notifies + b.notifies, 10);
}

TEST_F(ShapeBase, DependentIsOnlyReachedWithTheUsedByBit)
{
    ProbeShape a;
    ProbeShape b;
    a.usedBy = &b;
    b.flags.cache = 0;
    a.notifyDependents();
    // The usedBy pointer alone has no effect; the UsedByOther bit has to be set too before the
    // dependent is told. Code that links two shapes must set both.
    EXPECT_EQ(b.notifies, 0);
    a.flags.setState(ShapeFlags::UsedByOther);
    a.notifyDependents();
    EXPECT_EQ(b.flags.cache & 0xFA, 0xFA);
    EXPECT_GT(b.notifies, 0);
}

TEST_F(ShapeBase, ArraySourceMarksItsArrayStale)
{
    ProbeArray array;
    ProbeShape s;
    // This link works through the pointer alone, with no state bit set. The array receives one
    // notification and the same 0xEA as a shape that was changed itself.
    s.owningArray = &array;
    array.flags.cache = 0;
    s.invalidate();
    EXPECT_EQ(array.flags.cache, 0xEA);
    EXPECT_EQ(array.notifies, 1);
}

TEST_F(ShapeBase, GeneratedPathAnswersRectAndOutlineQuestionsInWorldPlacement)
{
    ProbeShape s;
    // Owned by the probe from here on and deleted by its destructor.
    s.generated = new PathShape;
    s.setTransform(Matrix2(1, 0, 0, 1, 7, 8));
    Shape *hit = nullptr;
    // The path itself has no answer of its own here; the forwarding must not
    // loop and must place the path.
    s.intersectsRect(Rect2(0, 0, 1, 1), false);
    s.isNearOutline(Point2(0, 0), 1.0f, &hit, false);
    // Forwarding a question also copies the shape's transform to the generated path, so the path
    // answers in the shape's world position.
    EXPECT_EQ(s.generated->transform, s.transform);
    ProbeShape none;
    // With no generated path there is nothing to ask, and the answer is false instead of a null
    // access.
    EXPECT_FALSE(none.intersectsRect(Rect2(0, 0, 1, 1), false));
}

TEST_F(ShapeBase, CloneCopiesTheBaseStateButNotTheLinks)
{
    CutSetting layer;
    ProbeShape src;
    ProbeShape other;
    src.layer = &layer;
    src.tag = 7;
    src.aux = 9;
    src.cutOrder = -3;
    src.powerScale = 0.5f;
    src.setLocked(true);
    src.setSelected(true);
    src.usedBy = &other;
    // Both bits are set on the source so that their absence in the copy means they were dropped.
    src.flags.setState(ShapeFlags::UsedByOther | ShapeFlags::EditingTabsActive);
    // This bit is on by default; switching it off makes a copied value differ from that of a fresh
    // shape.
    src.flags.setState(ShapeFlags::PrimaryTabsManual, false);
    src.primaryTabs = {Point2(1, 1), Point2(2, 2)};
    src.setTransform(Matrix2(2, 0, 0, 2, 1, 1));
    // Has to come after setTransform, which marks the bounds stale. Fresh bounds let the copy take
    // over the rectangle together with a clear stale bit.
    src.bounds();
    src.setDerived(true);
    EXPECT_EQ(Shape::derivedShapeCount, 1);

    RecordingCloneObserver obs;
    std::unique_ptr<Shape> c(src.clone(&obs));
    // The copy inherits the derived mark and is counted like its source.
    EXPECT_EQ(Shape::derivedShapeCount, 2);
    EXPECT_EQ(obs.copies, QList<Shape *>({c.get()}));
    EXPECT_EQ(obs.sources, QList<const Shape *>({&src}));
    // Locking is part of what gets copied; selection, parent and the usedBy link belong to the
    // original alone.
    EXPECT_TRUE(c->isLocked());
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->usedBy, nullptr);
    EXPECT_FALSE(c->flags.hasState(ShapeFlags::UsedByOther));
    EXPECT_FALSE(c->flags.hasState(ShapeFlags::EditingTabsActive));
    EXPECT_FALSE(c->flags.hasState(ShapeFlags::PrimaryTabsManual));
    EXPECT_EQ(c->layer, &layer);
    EXPECT_EQ(c->tag, 7);
    EXPECT_EQ(c->aux, 9);
    EXPECT_EQ(c->cutOrder, -3);
    EXPECT_EQ(c->powerScale, 0.5f);
    EXPECT_EQ(c->transform, src.transform);
    EXPECT_EQ(c->boundsRect, src.boundsRect);
    EXPECT_FALSE(c->flags.hasCache(ShapeFlags::BoundsStale));
    // Copying the list shares its storage, so a clone does not duplicate the points until one of
    // the two lists is modified.
    EXPECT_TRUE(c->primaryTabs.isSharedWith(src.primaryTabs));
    EXPECT_TRUE(c->isDerived());
    c.reset();
    // The derived count is static, so the mark set above is taken back before the test ends.
    src.setDerived(false);
}

TEST_F(ShapeBase, LayerReferenceCounts)
{
    CutSetting layer;
    ProbeShape s;
    s.layer = &layer;
    layer.ordinal = 4;
    s.addLayerRefCount(1);
    // One call counts on the layer and on its palette entry, and both have to stay in step.
    EXPECT_EQ(layer.useCount, 1);
    EXPECT_EQ(layer.paletteEntry->useCount, 1);
    EXPECT_EQ(s.layerOrdinal(), 4);
    s.addLayerRefCount(-1);
    EXPECT_EQ(layer.useCount, 0);
    // When the last use goes, the layer loses its ordinal of 4 and falls back to -1.
    EXPECT_EQ(layer.ordinal, -1);
    // Catches the debug output of the next call, which takes both counts below zero and reports
    // each with its own message.
    DebugCapture cap;
    s.addLayerRefCount(-1);
    EXPECT_TRUE(cap.lines().contains("Cut RefCount < 0"));
    EXPECT_TRUE(cap.lines().contains("Layer RefCount < 0"));
    ProbeShape bare;
    bare.addLayerRefCount(5); // no layer: nothing happens
}

TEST_F(ShapeBase, BasePropertiesFollowTheirKinds)
{
    ProbeShape s;
    EXPECT_EQ(s.propertyCount(), 3);
    PropertyInfo info;
    ASSERT_TRUE(s.propertyNames(0, info));
    EXPECT_EQ(info.name, "Cut Order Priority");
    EXPECT_EQ(info.minimum.i, -2000000001);
    ASSERT_TRUE(s.propertyNames(1, info));
    EXPECT_EQ(info.name, "Power Scale");
    EXPECT_EQ(info.minimum.f, -1.0f);
    ASSERT_TRUE(s.propertyNames(2, info));
    EXPECT_EQ(info.name, "Locked");
    EXPECT_FALSE(s.propertyNames(3, info));

    s.setFloatProperty(1, 50.0f);
    // The property is a percentage while the field is a factor: 50 is stored as 0.5 and read back
    // as 50.
    EXPECT_FLOAT_EQ(s.powerScale, 0.5f);
    // The -1 shows whether the getter wrote anything. Asking for a known property as the wrong
    // type returns true but leaves the variable alone, so a true result does not mean that a value
    // was delivered.
    float f = -1.0f;
    EXPECT_TRUE(s.getFloatProperty(0, f));
    EXPECT_EQ(f, -1.0f);
    EXPECT_TRUE(s.getFloatProperty(1, f));
    EXPECT_FLOAT_EQ(f, 50.0f);
    int i = -1;
    EXPECT_TRUE(s.getIntProperty(1, i));
    EXPECT_EQ(i, -1);
    // Any non-zero number counts as locked, here 5.
    EXPECT_TRUE(s.setIntProperty(2, 5));
    EXPECT_TRUE(s.isLocked());
    EXPECT_TRUE(s.setIntProperty(2, 0));
    EXPECT_FALSE(s.isLocked());
    s.flags.cache = 0;
    EXPECT_TRUE(s.setIntProperty(0, 12));
    EXPECT_EQ(s.cutOrder, 12);
    // The cut order leaves the geometry alone, yet setting it marks the path and the bounds as
    // stale.
    EXPECT_EQ(s.flags.cache, ShapeFlags::PathStaleMask | ShapeFlags::BoundsStale);
    EXPECT_FALSE(s.setIntProperty(3, 1));
    EXPECT_FALSE(s.getIntProperty(3, i));

    CutSetting tool;
    // With this layer type the first two properties are no longer offered, but Locked keeps index
    // 2. Indexes are fixed and don't close up.
    tool.subLayers[0].type = 5;
    s.layer = &tool;
    EXPECT_FALSE(s.propertyNames(0, info));
    EXPECT_FALSE(s.propertyNames(1, info));
    EXPECT_TRUE(s.propertyNames(2, info));
}

TEST_F(ShapeBase, AllSharePropertyComparesCutOrderAsAnInteger)
{
    // The value holds a kind, an integer and a float, and the kind decides which one counts. A row
    // is expected to be true when both shapes match the value, not merely each other.
    struct Case
    {
        int index;
        PropertyValue value;
        int cutOrderA, cutOrderB;
        float powerA, powerB;
        bool lockedA, lockedB;
        bool expected;
    };
    // NaN is not equal to itself, so a float property holding it must not match even when both
    // shapes and the value agree.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, {PropertyInt, 5, 0}, 5, 5, 1, 1, false, false, true},
        {0, {PropertyInt, 5, 0}, 5, 6, 1, 1, false, false, false},
        // Negative cut orders whose bits read as a NaN float still match.
        {0, {PropertyInt, -1, 0}, -1, -1, 1, 1, false, false, true},
        // INT_MIN's bits read as float -0.0, which equals 0.0: must not match.
        {0, {PropertyInt, 0, 0}, 0, INT_MIN, 1, 1, false, false, false},
        {1, {PropertyFloat, 0, 50.0f}, 0, 0, 0.5f, 0.5f, false, false, true},
        {1, {PropertyFloat, 0, 50.0f}, 0, 0, 0.5f, 0.25f, false, false, false},
        {1, {PropertyFloat, 0, nan}, 0, 0, nan, nan, false, false, false},
        {2, {PropertyBool, 3, 0}, 0, 0, 1, 1, true, true, true},
        {2, {PropertyBool, 0, 0}, 0, 0, 1, 1, true, false, false},
        {3, {PropertyLength, 0, 1.0f}, 0, 0, 1, 1, false, false, false},
    };
    for (const Case &c : cases) {
        ProbeShape a;
        ProbeShape b;
        a.cutOrder = c.cutOrderA;
        b.cutOrder = c.cutOrderB;
        a.powerScale = c.powerA;
        b.powerScale = c.powerB;
        a.setLocked(c.lockedA);
        b.setLocked(c.lockedB);
        // Power is compared as a percentage, so 0.5 matches 50. Locks are compared by truth, so a
        // value of 3 matches two locked shapes. Index 3 is past the last property and matches
        // nothing.
        EXPECT_EQ(Shape::allShareProperty(c.index, c.value, {&a, &b}), c.expected)
            << "index " << c.index << " cut orders " << c.cutOrderA << "/" << c.cutOrderB;
    }
    // With no shapes there is none that differs, so the answer is true.
    EXPECT_TRUE(Shape::allShareProperty(0, PropertyValue(), {}));
}

TEST_F(ShapeBase, EditingTabModeCopiesTheSets)
{
    ProbeShape s;
    // Clears the default so that activeTabsManual below shows a copied bit and not the editing
    // set's initial one.
    s.flags.setState(ShapeFlags::PrimaryTabsManual, false);
    s.primaryTabs = {Point2(1, 0)};
    s.setEditingTabMode(true, true);
    EXPECT_TRUE(s.flags.hasState(ShapeFlags::EditingTabsActive));
    EXPECT_EQ(s.editingTabs, s.primaryTabs);
    EXPECT_FALSE(s.activeTabsManual());

    // Goes to the active set, now the editing one, and makes it manual; the primary list keeps its
    // single point.
    s.appendTab(Point2(2, 0), true);
    EXPECT_TRUE(s.activeTabsManual());
    EXPECT_EQ(s.primaryTabs.size(), 1);
    // With true as the second argument, leaving the mode writes the editing list and its manual
    // bit back over the primary ones.
    s.setEditingTabMode(false, true);
    EXPECT_EQ(s.primaryTabs, QList<Point2>({Point2(1, 0), Point2(2, 0)}));
    EXPECT_TRUE(s.flags.hasState(ShapeFlags::PrimaryTabsManual));

    // Switching off without convert leaves the primary set alone.
    s.setEditingTabMode(true, false);
    // Empties the editing set, which is then discarded because the mode is left without
    // converting.
    s.clearTabs();
    s.setEditingTabMode(false, false);
    EXPECT_EQ(s.primaryTabs.size(), 2);
}

TEST_F(ShapeBase, TabsEnabledTogglesTheActiveManualBit)
{
    ProbeShape s;
    s.primaryTabs = {Point2(1, 0)};
    // Enabled here means automatic tabs, so true clears the manual bit and false sets it.
    s.setTabsEnabled(true);
    EXPECT_FALSE(s.flags.hasState(ShapeFlags::PrimaryTabsManual));
    s.clearChanged();
    s.setTabsEnabled(false);
    EXPECT_TRUE(s.flags.hasState(ShapeFlags::PrimaryTabsManual));
    EXPECT_TRUE(s.isChanged());

    // In the editing set, turning manual starts from the primary tabs ...
    s.setEditingTabMode(true, false);
    // Makes the editing set automatic first, because the primary tabs are copied over just on the
    // step from automatic to manual.
    s.setTabsEnabled(true);
    s.setTabsEnabled(false);
    EXPECT_EQ(s.editingTabs, s.primaryTabs);
    // ... but an editing list that already is manual keeps the user's points.
    s.appendTab(Point2(9, 9), true);
    s.setTabsEnabled(false);
    EXPECT_EQ(s.editingTabs.size(), 2);

    // No tab lies at (5, 5), so the list keeps both points. The next call names an existing point
    // and removes it.
    s.removeTab(Point2(5, 5), true);
    EXPECT_EQ(s.editingTabs.size(), 2);
    s.removeTab(Point2(9, 9), false);
    EXPECT_EQ(s.editingTabs.size(), 1);
}

TEST_F(ShapeBase, DestroyedShapeLeavesTheObjectRelation)
{
    ObjectRelation &rel = appState().relation;
    // The relation belongs to the global state and may already hold links, so sizes are compared
    // with those at the start.
    const qsizetype forward = rel.forward.size();
    const qsizetype backward = rel.backward.size();
    // Created on the heap so that the test decides when the destructor runs and can look at the
    // relation afterwards.
    auto *s = new ProbeShape;
    int other = 0;
    rel.link(s, &other);
    // Linked in both directions, so the shape appears once as source and once as target, and its
    // destructor has to clear both maps. Any address will do as the peer, here that of an int.
    rel.link(&other, s);
    delete s;
    // Both of the shape's entries are gone, and with them the peer's links.
    EXPECT_EQ(rel.forward.size(), forward);
    EXPECT_EQ(rel.backward.size(), backward);
}
