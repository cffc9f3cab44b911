/*
 * Tests the commands for draw order, locks and selection on a document of five shapes. As a
 * command is built it makes its change and sends its events, so the tests check the result first
 * and then push the command, which hands it to the history. Undo must bring back the exact earlier
 * state, and the command names depend on the arguments.
 */
#include "model/shapes/pathshape.h"
#include "model/undo/undoselectioncommands.h"
#include "undocommandfixture.h"

namespace {

class OrderCommandTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            PathShape *p = makePath({{float(i), 0}, {float(i) + 1, 1}}, {line(0, 1)});
            document->addShape(p, true);
            s.append(p);
        }
        // Drops the events of the setup, so a test sees just those of its commands.
        takeEvents();
    }

    // Keeps the order of the given indices, which matters for moves to either end: there the list
    // order decides the result.
    QList<Shape *> pick(const QList<int> &which) const
    {
        QList<Shape *> out;
        for (int i : which)
            out.append(s.at(i));
        return out;
    }

    QList<Shape *> s; // 0..4 in document order
};

TEST_F(OrderCommandTest, DrawOrderMovesAndUndoRestoresExactly)
{
    struct Case
    {
        QList<int> moved;
        bool forward;
        bool toEnd;
        QList<int> expected;
    };
    // Expected orders run from backmost to frontmost. Without toEnd a block moves past one unmoved
    // neighbour: 3 and 4 going back pass 2 and stay together, giving 0, 1, 3, 4, 2.
    const QList<Case> cases = {
        {{1}, true, false, {0, 2, 1, 3, 4}},
        {{0, 1}, true, false, {2, 0, 1, 3, 4}}, // adjacent: both move
        {{1, 0}, true, false, {2, 0, 1, 3, 4}},
        {{3, 4}, false, false, {0, 1, 3, 4, 2}},
        {{0, 2}, false, false, {0, 2, 1, 3, 4}}, // 0 cannot move back
        {{4}, true, false, {0, 1, 2, 3, 4}},     // already last
        {{2}, false, true, {2, 0, 1, 3, 4}},
        {{1, 3}, true, true, {0, 2, 4, 1, 3}},   // list order kept, last frontmost
        {{3, 1}, false, true, {1, 3, 0, 2, 4}},  // last of the list backmost
        {{0, 1, 2}, true, true, {3, 4, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        auto *cmd = new UndoChangeDrawOrder(pick(c.moved), c.forward, c.toEnd);
        EXPECT_EQ(order(), pick(c.expected)) << c.moved.size() << c.forward << c.toEnd;
        EXPECT_EQ(takeEvents(), QList<int>{1012});
        history().push(cmd);
        history().undo();
        EXPECT_EQ(order(), s);
        history().redo();
        EXPECT_EQ(order(), pick(c.expected));
        // Undoing and dropping the redo entry returns to the original order with an empty history,
        // which the next case starts from.
        history().undo();
        history().clearRedo();
        takeEvents();
    }
}

TEST_F(OrderCommandTest, MoveOfTheLastShapeStillMakesAnEntry)
{
    auto *cmd = new UndoChangeDrawOrder({s.at(4)}, true, false);
    // The last shape cannot go further forward, so the command records no shapes but can still be
    // pushed and named.
    EXPECT_TRUE(cmd->shapes.isEmpty());
    EXPECT_EQ(cmd->name(), QStringLiteral("Move selection forward"));
    history().push(cmd);
    EXPECT_EQ(history().undoName(), QStringLiteral("Move selection forward"));
    EXPECT_EQ(order(), s);
    EXPECT_EQ(UndoChangeDrawOrder({s.at(2)}, false, true).name(), QStringLiteral("Move selection back"));
}

TEST_F(OrderCommandTest, LocksRecordOnlyShapesThatChange)
{
    s.at(1)->setLocked(true);
    auto *cmd = new UndoChangeShapeLocks(pick({0, 1, 2}), true);
    EXPECT_EQ(cmd->name(), QStringLiteral("Lock Shapes"));
    // Shape 1 was locked before, so it is left out. Were it recorded, the undo below would unlock
    // it as well.
    EXPECT_EQ(cmd->shapes, pick({0, 2}));
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010}));
    history().push(cmd);
    takeEvents();
    // Called on the command and not through the history, so the history's own events do not mix
    // with the two checked here. The command remains on the undo list until clear() deletes it.
    cmd->undo();
    EXPECT_FALSE(s.at(0)->isLocked());
    EXPECT_TRUE(s.at(1)->isLocked());
    EXPECT_FALSE(s.at(2)->isLocked());
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010}));
    history().clear();
    EXPECT_EQ(UndoChangeShapeLocks(pick({1}), false).name(), QStringLiteral("Unlock Shapes"));
}

TEST_F(OrderCommandTest, SelectionChangeLabelsAndUndo)
{
    // Selects shape 0 without a command, which gives the undo below a selection to return to.
    setSelectionAndNotify(pick({0}));
    takeEvents();
    auto *cmd = new UndoChangeSelection(pick({1, 2}));
    EXPECT_EQ(cmd->name(), QStringLiteral("Select objects"));
    EXPECT_EQ(currentSelection(), pick({1, 2}));
    EXPECT_TRUE(s.at(1)->isSelected());
    EXPECT_FALSE(s.at(0)->isSelected());
    EXPECT_EQ(takeEvents(), QList<int>{1013});
    history().push(cmd);
    history().undo();
    EXPECT_EQ(currentSelection(), pick({0}));
    // The name follows the number of shapes: none clears, one is an "object", more are "objects".
    EXPECT_EQ(UndoChangeSelection(QList<Shape *>{}).name(), QStringLiteral("Clear selection"));
    EXPECT_EQ(UndoChangeSelection(s.at(3)).name(), QStringLiteral("Select object"));
}

TEST_F(OrderCommandTest, LEEventsOnlySendEvents)
{
    UndoShapeLEEvents cmd;
    // Construction, undo and redo all send the same pair, so two calls after this one yield it
    // twice.
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010}));
    cmd.undo();
    cmd.redo();
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1010, 1014, 1010}));
    EXPECT_TRUE(cmd.name().isEmpty());
}

} // namespace
