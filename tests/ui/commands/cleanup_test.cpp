#include "ui/commands/cleanup.h"

#include "designcommandskit.h"

#include <gtest/gtest.h>

namespace {

class CleanupTest : public DesignCommandTest
{
};

constexpr int kYes = 0; // the first button of a Yes/No box
constexpr int kNo = 1;

QList<Prim> primsOf(const PathShape *p)
{
    QList<Prim> out;
    for (const Prim &q : p->prims)
        out.append(q);
    return out;
}

} // namespace

TEST_F(CleanupTest, ADuplicateIsDeletedAfterTheQuestionAndUndoBringsItBack)
{
    PathShape *a = square(0, 0);
    PathShape *b = square(0, 0);
    square(30, 0);
    select({a, b});
    {
        DesignCommandsAlerts alerts(kYes);
        deleteDuplicateShapes(host);
        EXPECT_EQ(alerts.titles, QStringList{"Duplicates found"});
        EXPECT_EQ(alerts.texts, QStringList{"1 duplicate shapes were found - would you like to delete them?"});
    }
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Delete shapes");
    EXPECT_EQ(order().size(), 2);
    EXPECT_EQ(host.events, (QStringList{"stop auto-save", "start auto-save"}));
    history().undo();
    EXPECT_EQ(order().size(), 3);
}

TEST_F(CleanupTest, WithoutASelectionGroupsAreSearchedAndTheCopyLeavesItsGroup)
{
    square(0, 0);
    auto *group = add(new GroupShape);
    group->addChild(linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), true);
    group->addChild(linePath(nullptr, {{50, 0}, {60, 0}, {60, 10}}, true), true);
    {
        DesignCommandsAlerts alerts(kYes);
        deleteDuplicateShapes(host);
        EXPECT_EQ(alerts.titles, QStringList{"Duplicates found"});
    }
    EXPECT_EQ(order().size(), 2) << "the group stays";
    EXPECT_EQ(group->leafShapes().size(), 1) << "the later copy, the group's, is gone";
}

TEST_F(CleanupTest, NothingFoundIsReported)
{
    square(0, 0);
    square(30, 0);
    DesignCommandsAlerts alerts(kYes);
    deleteDuplicateShapes(host);
    deleteOverlappingLines(host);
    EXPECT_EQ(alerts.titles, (QStringList{"No duplicates found", "No overlaps found"}));
    EXPECT_EQ(alerts.texts, (QStringList{"No duplicate shapes found", "No overlapping lines found"}));
    EXPECT_EQ(depth(), 0);
}

TEST_F(CleanupTest, SharedEdgesAreCountedAndDeletedInOneStepThatUndoRestores)
{
    PathShape *left = square(0, 0);
    PathShape *right = square(10, 0);
    const QList<Prim> leftPrims = primsOf(left);
    const QList<Prim> rightPrims = primsOf(right);
    {
        DesignCommandsAlerts alerts(kNo);
        deleteOverlappingLines(host);
        EXPECT_EQ(alerts.titles, QStringList{"Overlaps found"});
        EXPECT_EQ(alerts.texts, QStringList{"1 overlapping lines were found - would you like to delete them?"});
    }
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(primsOf(left), leftPrims);

    {
        DesignCommandsAlerts alerts(kYes);
        deleteOverlappingLines(host);
    }
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Delete Overlapping Lines");
    EXPECT_EQ(left->prims.size() + right->prims.size(), 7) << "the shared edge is drawn once";
    EXPECT_TRUE(host.events.isEmpty()) << "auto-save keeps running";

    history().undo();
    EXPECT_EQ(primsOf(left), leftPrims);
    EXPECT_EQ(primsOf(right), rightPrims);
    history().redo();
    EXPECT_EQ(left->prims.size() + right->prims.size(), 7);
}
