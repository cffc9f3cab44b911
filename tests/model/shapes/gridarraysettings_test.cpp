/*
 * Checks what happens to the lists in GridArraySettings when settings are copied, assigned or
 * cleared. The plain parameters travel with a copy, while the shapes in copies belong to one
 * settings object and are never shared. Live shape counts show who deletes what. The last test
 * goes through ArrayBuilder and the current document, because clearing array copies must also
 * remove the document's link pairs for shapes inside them.
 */
#include "model/shapes/gridarraysettings.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "shapetestsupport.h"

#include <gtest/gtest.h>

namespace {

// Does nothing when told of a clone; the test needs only its address, to see that the pointer is
// carried over.
class NullObserver : public ShapeCloneObserver
{
public:
    void shapeCloned(Shape *, const Shape *) override {}
};

using GridArraySettingsTest = ShapeTest;

} // namespace

TEST_F(GridArraySettingsTest, CopyTakesEveryParameterButNoList)
{
    const GridArraySettings d;
    EXPECT_EQ(d.numCols, 1);
    EXPECT_EQ(d.numRows, 1);
    EXPECT_FLOAT_EQ(d.colSpace, 5.0f);
    EXPECT_FLOAT_EQ(d.rowSpace, 5.0f);
    EXPECT_TRUE(d.incVariableText);
    EXPECT_FALSE(d.copyOperations);
    EXPECT_EQ(d.incAmount, 1);
    EXPECT_EQ(d.cloneObserver, nullptr);

    NullObserver observer;
    RectShape source;
    GridArraySettings s;
    // The values whose defaults are checked above all change here, so a parameter the copy
    // constructor forgot would show up as its default.
    s.numCols = 4;
    s.numRows = 3;
    s.colSpace = 1.5f;
    s.rowShift = -2;
    s.colReverseDir = true;
    s.rowYMirror = true;
    s.randomRotation = true;
    s.copyOperations = true;
    s.incVariableText = false;
    s.incAmount = 3;
    s.randomSeed = 99;
    s.mirrorXMemory = 1;
    s.mirrorYMemory = 1;
    s.cloneObserver = &observer;
    // All three lists are filled, so finding them empty in the copy proves that they were left
    // out.
    s.generatorSources = {&source};
    s.placements = {{Matrix2(), Matrix2()}};
    s.copies = {source.clone()};

    const GridArraySettings c(s);
    EXPECT_EQ(c.numCols, 4);
    EXPECT_EQ(c.numRows, 3);
    EXPECT_FLOAT_EQ(c.colSpace, 1.5f);
    EXPECT_FLOAT_EQ(c.rowShift, -2);
    EXPECT_TRUE(c.colReverseDir);
    EXPECT_TRUE(c.rowYMirror);
    EXPECT_TRUE(c.randomRotation);
    EXPECT_TRUE(c.copyOperations);
    EXPECT_FALSE(c.incVariableText);
    EXPECT_EQ(c.incAmount, 3);
    EXPECT_EQ(c.randomSeed, 99);
    EXPECT_EQ(c.mirrorXMemory, 1);
    EXPECT_EQ(c.mirrorYMemory, 1);
    EXPECT_EQ(c.cloneObserver, &observer);
    EXPECT_TRUE(c.generatorSources.isEmpty());
    EXPECT_TRUE(c.placements.isEmpty());
    EXPECT_TRUE(c.copies.isEmpty());
}

TEST_F(GridArraySettingsTest, AssignmentNeverGivesACopyTwoOwners)
{
    RectShape source;
    // On the heap, so that it can be deleted while target is still alive.
    auto *held = new GridArraySettings;
    held->numCols = 2;
    held->generatorSources = {&source};
    held->placements = {{Matrix2(), Matrix2(1, 0, 0, 1, 15, 0)}};
    held->copies = {source.clone()};

    GridArraySettings target;
    // Gives the assignment two shapes to delete: four shapes are alive before it (source, one held
    // clone, these two) and two after it.
    target.copies = {source.clone(), source.clone()};
    target = *held;
    EXPECT_EQ(target.numCols, 2);
    EXPECT_EQ(target.generatorSources, held->generatorSources);
    EXPECT_EQ(target.placements, held->placements);
    // The target's own copies are gone; the held ones stay with their owner.
    EXPECT_TRUE(target.copies.isEmpty());
    EXPECT_EQ(Shape::liveShapeCount, 2);
    // Self-assignment must not upset ownership: once held is gone with its clone, source is the
    // only shape left.
    target = target;
    delete held;
    EXPECT_EQ(Shape::liveShapeCount, 1);
}

TEST_F(GridArraySettingsTest, ClearingCopiesDropsTheirLinksFromTheDocument)
{
    ProjectDocument doc;
    ProjectDocument *const previous = appState().document;
    // clearCopies receives only the settings, so the document reaches it through the application
    // state.
    appState().document = &doc;

    RectShape outside;
    auto *used = new RectShape;
    used->flags.setState(ShapeFlags::UsedByOther);
    auto *group = new GroupShape;
    group->addChild(used, false);
    // The link and the flag sit on the group's child, while copies lists only the group, so
    // clearing has to look below the top level.
    doc.linkShapes(used, &outside);
    RectShape other;
    RectShape third;
    doc.linkShapes(&other, &third);

    GridArraySettings s;
    s.copies = {group};
    ArrayBuilder::clearCopies(s);
    EXPECT_TRUE(s.copies.isEmpty());
    // The group member's pair is gone in both directions; the rest stays.
    EXPECT_FALSE(doc.linkPairs.contains(used));
    EXPECT_FALSE(doc.linkPairs.contains(&outside));
    // A link is stored once under each of its two shapes, so two links make four entries and the
    // surviving one leaves two.
    EXPECT_EQ(doc.linkPairs.size(), 2);

    // doc is a local, so the global state must not keep pointing at it after the test.
    appState().document = previous;
}
