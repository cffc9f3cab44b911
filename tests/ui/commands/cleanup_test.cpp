/*
 * Exercises the two cleanup commands, deleteDuplicateShapes and deleteOverlappingLines. Both
 * search first, report the outcome in a message box, and change the document only after a Yes. The
 * tests script that answer through DesignCommandsAlerts, then check the texts shown, the undo
 * steps and the remaining geometry.
 */
#include "ui/commands/cleanup.h"

#include "designcommandskit.h"
#include "support/fakeprogressdialogs.h"

#include <gtest/gtest.h>

namespace {

class CleanupTest : public DesignCommandTest
{
};

constexpr int kYes = 0; // the first button of a Yes/No box
constexpr int kNo = 1;

// Copies the prims out by value, so a list taken before a command still holds the old geometry to
// compare with afterwards.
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
    // Stays out of the selection and differs in place, so three shapes become two.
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
    // Deleting shapes pauses auto-save and resumes it, in that order; the overlap command leaves
    // it running.
    EXPECT_EQ(host.events, (QStringList{"stop auto-save", "start auto-save"}));
    history().undo();
    EXPECT_EQ(order().size(), 3);
}

TEST_F(CleanupTest, WithoutASelectionGroupsAreSearchedAndTheCopyLeavesItsGroup)
{
    square(0, 0);
    auto *group = add(new GroupShape);
    // Has the same four corners as the top-level square, which comes earlier and is therefore the
    // one kept.
    group->addChild(linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), true);
    // Keeps the group from becoming empty once the copy is gone.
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
    // Spanning 0 to 10 and 30 to 40, the squares share neither shape nor edge, so both searches
    // come back empty.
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
    // The squares meet along x = 10 from y 0 to 10. Their 4 + 4 lines hold that edge twice, so 7
    // remain after the deletion.
    PathShape *left = square(0, 0);
    PathShape *right = square(10, 0);
    const QList<Prim> leftPrims = primsOf(left);
    const QList<Prim> rightPrims = primsOf(right);
    {
        // Answering No still shows the count but must leave both outlines and the history
        // untouched.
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

// Two long outlines over each other: the search runs under a dialog that
// comes up past a second and can be cancelled, and a cancelled search asks
// nothing and changes nothing.
TEST_F(CleanupTest, TheOverlapSearchShowsProgressAndACancelChangesNothing)
{
    std::vector<Point2> points;
    // 3001 points make 3000 lines. The zigzag of 0.1 in y keeps neighbouring lines from being
    // collinear, so each line overlaps just its twin in the other outline.
    for (int k = 0; k <= 3000; ++k)
        points.push_back(Point2(float(k) * 0.1f, k % 2 == 0 ? 0.0f : 0.1f));
    PathShape *first = add(linePath(nullptr, points, false));
    PathShape *second = add(linePath(nullptr, points, false));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        // The argument picks the run: 0 makes the fake dialog cancel, -1 lets the search finish.
        FakeProgressDialogs dialogs(cancel ? 0 : -1);
        DesignCommandsAlerts alerts(kNo);
        deleteOverlappingLines(host);
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        const FakeDialogRecord &d = dialogs.dialogs.front();
        EXPECT_TRUE(d.cancelButton);
        EXPECT_EQ(d.minimumDurationMs, 1000);
        ASSERT_FALSE(d.values.empty());
        EXPECT_GT(d.values.front(), d.minimum);
        // The two outlines are equally long, so half the range stands for the first one.
        EXPECT_LT(d.values.front(), d.maximum / 2) << "a first value within the first outline";
        if (cancel)
            EXPECT_TRUE(alerts.titles.isEmpty());
        else
            EXPECT_EQ(alerts.texts, QStringList{"3000 overlapping lines were found - would you like to delete them?"});
        // The finished run is answered No and the other is cancelled, so 2 x 3000 lines survive
        // both passes.
        EXPECT_EQ(first->prims.size() + second->prims.size(), 6000);
        EXPECT_EQ(depth(), 0);
    }
}
