/*
 * Builds mode lists by hand through add and checks what they hold and which mode or rate they
 * pick. An add takes a format index, a size, a pixel format name, a rate and a flag that makes the
 * mode current; adds that share size and name land in one Mode. bestModeForFps answers with an
 * index into modes, formatForFps with the format index stored for the chosen rate. Both can also
 * report the chosen rate through an out pointer.
 */
#include "vision/device/modelist.h"

#include <gtest/gtest.h>

TEST(ModeList, AddFoldsRatesOfOneSizeAndFormatIntoOneMode)
{
    ModeList list;
    list.add(0, QSize(640, 480), QStringLiteral("YUYV"), 30, false);
    Mode *mode = list.add(1, QSize(640, 480), QStringLiteral("YUYV"), 15, true);
    ASSERT_EQ(list.modes.size(), 1u);
    EXPECT_EQ(mode, list.modes[0].get());
    EXPECT_EQ(mode->name, QStringLiteral("640x480 YUYV"));
    EXPECT_EQ(mode->fps, (QList<float>{30, 15}));
    EXPECT_EQ(mode->maxFps, 30);
    EXPECT_EQ(mode->formatIndex, (QMap<float, int>{{15, 1}, {30, 0}}));
    EXPECT_EQ(list.allFps, (QList<float>{30, 15}));
    EXPECT_EQ(list.current, mode);
    EXPECT_EQ(list.byName.value(QStringLiteral("640x480 YUYV")), mode);

    // A later format of the same rate replaces the earlier one.
    list.add(7, QSize(640, 480), QStringLiteral("YUYV"), 30, false);
    EXPECT_EQ(mode->formatIndex.value(30), 7);
    // The rate list keeps the repeat while the map, keyed by rate, overwrites: three entries here
    // against two keys.
    EXPECT_EQ(mode->fps, (QList<float>{30, 15, 30}));

    list.clear();
    EXPECT_TRUE(list.modes.empty());
    EXPECT_TRUE(list.byName.isEmpty());
    EXPECT_TRUE(list.allFps.isEmpty());
    EXPECT_EQ(list.current, nullptr);
}

TEST(ModeList, BestModeForFpsTakesTheLargestAreaThenTheNearestRate)
{
    ModeList list;
    // Starting at -1 shows that the call writes 0 even when the list is empty.
    float rate = -1;
    EXPECT_EQ(list.bestModeForFps(20, &rate), -1);
    EXPECT_EQ(rate, 0);

    list.add(0, QSize(1280, 720), QStringLiteral("JPEG"), 10, false);
    list.add(1, QSize(1280, 720), QStringLiteral("JPEG"), 30, false);
    list.add(2, QSize(1280, 720), QStringLiteral("YUYV"), 25, false);
    list.add(3, QSize(640, 480), QStringLiteral("YUYV"), 20, false);
    // Area outranks rate, so the exact 20 at 640x480 loses. Of the two 1280x720 modes, JPEG is 10
    // away at best (10 or 30) and YUYV is 5 away with 25, so index 1 wins.
    EXPECT_EQ(list.bestModeForFps(20, &rate), 1);
    EXPECT_EQ(rate, 25);
    EXPECT_EQ(list.bestModeForFps(20), 1);
}

TEST(ModeList, SortsByAreaWithoutOverflowingOnHugeSizes)
{
    // A network camera's configuration can name any size.
    ModeList list;
    list.add(0, QSize(640, 480), QStringLiteral("JPG"), 2, false);
    // Its area, 9,999,800,001, does not fit a 32-bit int, whose limit is 2,147,483,647.
    list.add(1, QSize(99999, 99999), QStringLiteral("JPG"), 2, false);
    list.add(2, QSize(1920, 1080), QStringLiteral("JPG"), 2, false);
    list.sortByArea();
    ASSERT_EQ(list.modes.size(), 3u);
    EXPECT_EQ(list.modes[0]->size, QSize(99999, 99999));
    EXPECT_EQ(list.modes[1]->size, QSize(1920, 1080));
    EXPECT_EQ(list.modes[2]->size, QSize(640, 480));
    EXPECT_EQ(list.bestModeForFps(2), 0);
}

TEST(ModeList, FpsForSizeListsEachRateOnceInModeOrder)
{
    ModeList list;
    list.add(0, QSize(640, 480), QStringLiteral("YUYV"), 30, false);
    list.add(1, QSize(640, 480), QStringLiteral("YUYV"), 15, false);
    list.add(2, QSize(640, 480), QStringLiteral("NV12"), 30.0005f, false);
    list.add(3, QSize(640, 480), QStringLiteral("NV12"), 60, false);
    list.add(4, QSize(320, 240), QStringLiteral("NV12"), 5, false);
    // 30.0005 counts as the 30 already listed, and 5 belongs to another size.
    EXPECT_EQ(list.fpsForSize(QSize(640, 480)), (QList<float>{30, 15, 60}));
    EXPECT_TRUE(list.fpsForSize(QSize(1, 1)).isEmpty());
}

TEST(Mode, FormatForFpsTakesTheFirstNearestRate)
{
    Mode empty;
    float diff = -1, rate = -1;
    EXPECT_EQ(empty.formatForFps(10, &diff, &rate), -1);
    EXPECT_EQ(diff, 0);
    EXPECT_EQ(rate, 0);

    ModeList list;
    list.add(4, QSize(8, 8), QStringLiteral("L8"), 10, false);
    Mode *mode = list.add(5, QSize(8, 8), QStringLiteral("L8"), 30, false);
    EXPECT_EQ(mode->formatForFps(20, &diff, &rate), 4); // 10 and 30 tie; 10 came first
    EXPECT_EQ(diff, 10);
    EXPECT_EQ(rate, 10);
    EXPECT_EQ(mode->formatForFps(29), 5);
}
