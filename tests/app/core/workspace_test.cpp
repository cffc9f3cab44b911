/*
 * Checks that a new Workspace has zero sizes, and that the bed size, unlike the alternate area,
 * also becomes the active size.
 */
#include "app/core/workspace.h"
#include "eventrecorder.h"

#include <gtest/gtest.h>

TEST(Workspace, StartsEmptyUntilADeviceIsSelected)
{
    const Workspace w;
    EXPECT_EQ(w.activeSize, Point2(0, 0));
    EXPECT_EQ(w.bedSize, Point2(0, 0));
    EXPECT_EQ(w.alternateAreaSize, Point2(0, 0));
}

TEST(Workspace, BedSizeBecomesTheActiveAreaAndIsAnnounced)
{
    EventRecorder rec;
    Workspace w;
    w.setAlternateAreaSize(Point2(400, 250));
    EXPECT_EQ(w.activeSize, Point2(0, 0));
    EXPECT_EQ(w.alternateAreaSize, Point2(400, 250));

    w.setBedSize(Point2(300, 200));
    EXPECT_EQ(w.activeSize, Point2(300, 200));
    EXPECT_EQ(w.bedSize, Point2(300, 200));
    EXPECT_EQ(w.alternateAreaSize, Point2(400, 250));
    // Covers both setter calls together, so the order and the number of events are pinned.
    EXPECT_EQ(rec.types(), (QList<int>{1029, 1030}));
}
