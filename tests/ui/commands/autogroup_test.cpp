/*
 * Checks how autoGroupShapes turns shapes lying inside one another into groups. The tests place
 * squares by coordinates, run the command on the fixture's host, then read the resulting groups,
 * undo depth and selection. They also cover the progress dialog, chains broken by the selection,
 * and shapes that must not be grouped.
 */
#include "ui/commands/autogroup.h"

#include "designcommandskit.h"

#include "model/shapes/arrayshape.h"
#include "support/fakeprogressdialogs.h"

#include <gtest/gtest.h>

namespace {

// Adds a reader for the result: groups() walks the top-level order and flattens each group to its
// leaves, so a test can compare membership and order in one step.
class AutoGroupTest : public DesignCommandTest
{
protected:
    // The members of each group at the top of the document, in order.
    QList<QList<Shape *>> groups() const
    {
        QList<QList<Shape *>> out;
        for (Shape *s : order())
            if (s->type() == ShapeType::Group)
                out.append(static_cast<GroupShape *>(s)->leafShapes());
        return out;
    }
};

} // namespace

TEST_F(AutoGroupTest, OneRingIsOneGroupWithTheDialogThePartAsks)
{
    // Has to exist before the command runs, so that the dialog is recorded here.
    FakeProgressDialogs dialogs;
    PathShape *outer = square(0, 0, 10);
    PathShape *inner = square(3, 3, 4);
    PathShape *alone = square(50, 0, 5);
    autoGroupShapes(host);
    ASSERT_EQ(groups().size(), 1);
    EXPECT_EQ(groups().first(), (QList<Shape *>{outer, inner}));
    EXPECT_EQ(history().undoName(), "Group shapes");
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(order().contains(alone)) << "a shape with nothing inside stays as it is";

    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const FakeDialogRecord &d = dialogs.dialogs.front();
    EXPECT_EQ(d.label, "Computing Inner/Outer shapes...");
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.maximum, 1000);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 200);
    EXPECT_FALSE(d.cancelButton);
}

TEST_F(AutoGroupTest, TwoRingsAreOneStepWithBothGroupsSelected)
{
    // The squares span 0 to 10 around 3 to 7, and 20 to 30 around 23 to 27, so neither ring
    // touches the other.
    square(0, 0, 10);
    square(3, 3, 4);
    square(20, 0, 10);
    square(23, 3, 4);
    autoGroupShapes(host);
    EXPECT_EQ(groups().size(), 2);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(history().undoName(), "Group shapes");
    ASSERT_EQ(host.shapes.shapes.size(), 2);
    for (Shape *s : host.shapes.shapes)
        EXPECT_EQ(s->type(), ShapeType::Group);

    // One undo takes back both groups and leaves the four squares at the top level again.
    history().undo();
    EXPECT_TRUE(groups().isEmpty());
    EXPECT_EQ(order().size(), 4);
}

TEST_F(AutoGroupTest, NestingTwoDeepFollowsTheSelectedChain)
{
    PathShape *outer = square(0, 0, 30);
    PathShape *middle = square(5, 5, 20);
    PathShape *inner = square(10, 10, 10);

    autoGroupShapes(host);
    ASSERT_EQ(groups().size(), 1);
    EXPECT_EQ(groups().first(), (QList<Shape *>{outer, middle, inner}));
    // Puts the three squares back at the top level, so the second half starts from the same
    // document.
    history().undo();

    // The unselected middle breaks the chain; the outer shape still has
    // children, so it gets a group of its own.
    select({outer, inner});
    autoGroupShapes(host);
    ASSERT_EQ(groups().size(), 1);
    EXPECT_EQ(groups().first(), QList<Shape *>{outer});
    EXPECT_EQ(middle->parent, nullptr);
    EXPECT_EQ(inner->parent, nullptr);
}

TEST_F(AutoGroupTest, ArraysTheirMembersGroupsAndUsedShapesAreLeftAlone)
{
    // Spans 0 to 100 and so encloses everything added below. Each of those is barred for a
    // different reason: an array, its claimed source, a group with its child, and a shape flagged
    // as used.
    PathShape *frame = square(0, 0, 100);
    PathShape *source = square(10, 10, 5);
    auto *array = add(new ArrayShape);
    array->settings.numCols = 2;
    array->addSourceShapes({source});
    array->claimSources();
    auto *group = add(new GroupShape);
    group->addChild(linePath(nullptr, {{30, 30}, {40, 30}, {40, 40}}, true), true);
    PathShape *used = square(60, 60, 5);
    used->flags.setState(ShapeFlags::UsedByOther, true);

    autoGroupShapes(host);
    EXPECT_EQ(depth(), 0) << "the frame holds nothing it may group";
    EXPECT_EQ(frame->parent, nullptr);
    // The flag was set by hand with no user behind it, so it is taken off before teardown.
    used->flags.setState(ShapeFlags::UsedByOther, false);
}
