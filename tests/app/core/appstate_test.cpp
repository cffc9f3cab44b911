/*
 * Pins down the shared application state: a new AppState holds no document, device or other model
 * object and has no layer selected (index -1), and appState() hands out one and the same instance.
 * It also checks the two-way object links and their ordered list.
 */
#include "app/core/appstate.h"

#include <gtest/gtest.h>

TEST(AppState, StartsEmptyWithItsDefaults)
{
    const AppState s;
    EXPECT_EQ(s.currentLayerIndex, -1);
    EXPECT_EQ(s.document, nullptr);
    EXPECT_EQ(s.prefs, nullptr);
    EXPECT_EQ(s.device, nullptr);
    EXPECT_EQ(s.connection, nullptr);
    EXPECT_EQ(s.protocol, nullptr);
    EXPECT_TRUE(s.settingsFolder.isEmpty());
    EXPECT_TRUE(s.palette.isEmpty());
    EXPECT_TRUE(s.defaultVectorCuts.isEmpty());
    EXPECT_TRUE(s.defaultImageCuts.isEmpty());
    EXPECT_FALSE(s.firstJobCheckDone);
    EXPECT_FALSE(s.closing);
    EXPECT_FALSE(s.selectionState.hasSelection);
    EXPECT_TRUE(s.selectionState.allInOneArray);
    EXPECT_EQ(s.uiUnits.mode, 0);
    EXPECT_EQ(s.deviceUnits.mode, 0);
    // The model objects are handed in by start-up.
    EXPECT_EQ(s.undoManager, nullptr);
    EXPECT_EQ(s.copiedVectorCut, nullptr);
    EXPECT_EQ(s.copiedImageCut, nullptr);
    EXPECT_TRUE(s.toolModel.controlWidgets().isEmpty());
}

TEST(AppState, OneInstanceForTheProcess)
{
    EXPECT_EQ(&appState(), &appState());
}

// The links are a to b, c to a and c to b. Removing a must drop it as a key and from the sets of
// others, leaving just c to b in both maps.
TEST(AppState, ObjectRelationForgetsAnObjectInBothDirections)
{
    ObjectRelation rel;
    int a = 0, b = 0, c = 0;
    rel.link(&a, &b);
    rel.link(&c, &a);
    rel.link(&c, &b);
    rel.ordered.insert(&b);
    rel.ordered.insert(&a);
    // A second insert of the same object is refused and leaves the order as it was.
    EXPECT_FALSE(rel.ordered.insert(&b));

    rel.removeObject(&a);
    EXPECT_FALSE(rel.forward.contains(&a));
    EXPECT_FALSE(rel.backward.contains(&a));
    EXPECT_EQ(rel.forward.value(&c), (QSet<const void *>{&b}));
    EXPECT_EQ(rel.backward.value(&b), (QSet<const void *>{&c}));
    EXPECT_EQ(rel.ordered.items(), (QList<const void *>{&b}));
}
