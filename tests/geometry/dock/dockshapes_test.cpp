/*
 * Runs whole dockings on a 100 × 100 bed and checks where shapes end up, which messages appear and
 * what the undo history holds. Shapes are added to the document first; those passed to
 * dockShapes() move, and the others stand in the way. Directions are 0 for right, 1 for left, 2
 * for up and 3 for down. The bed size, the message hook and the progress dialog factory are shared
 * state outside the fixture, so each is put back after use.
 */
#include "geometry/dock/dockshapes.h"

#include "geometry/dock/dockedge.h"
#include "geometry/dock/dockmessages.h"
#include "model/document/appprefs.h"
#include "model/undo/undotransformcommands.h"
#include "tests/model/undo/undocommandfixture.h"

#include "app/core/progress.h"

#include <memory>

namespace {

// Closed outline starting at (x, y) and running counter-clockwise with y upwards; the last line
// returns to vertex 0.
PathShape *rect(float x, float y, float w, float h)
{
    return makePath({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

// Cancels every dialog with this label.
class CancellingDialogs
{
public:
    explicit CancellingDialogs(std::string label)
    {
        // The factory runs long after the constructor has returned, so it holds its own copy of
        // the label. Dialogs with other labels get a sink too, one that never reports a cancel.
        setProgressDialogFactory([label](const ProgressDialogRequest &r) -> std::unique_ptr<Progress> {
            return std::make_unique<Sink>(label == r.label);
        });
    }
    // An empty factory ends the replacement, so later tests do not inherit the cancelling.
    ~CancellingDialogs() { setProgressDialogFactory({}); }

private:
    struct Sink : Progress
    {
        explicit Sink(bool cancel) : cancel(cancel) {}
        void setValue(int) override {}
        bool wasCanceled() const override { return cancel; }
        bool cancel;
    };
};

class DockShapesTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        savedBed = appState().workspace.bedSize;
        appState().workspace.bedSize = {100, 100};
        // The hook captures this, so TearDown() has to remove it before the fixture goes away.
        // Every message is also expected to be of kind 0.
        setDockMessageHook([this](const QString &text, int kind) {
            messages << text;
            EXPECT_EQ(kind, 0);
        });
        // Both options are on by default. They are switched off here so that shapes move one by
        // one unless a test asks otherwise.
        prefs.dockMoveAsGroup = false;
        prefs.dockLockInner = false;
    }
    void TearDown() override
    {
        setDockMessageHook({});
        appState().workspace.bedSize = savedBed;
        UndoCommandTest::TearDown();
    }

    PathShape *add(PathShape *p)
    {
        document->addShape(p, true);
        return p;
    }
    static float left(Shape *s) { return s->bounds().x; }
    static float bottom(Shape *s) { return s->bounds().y; }

    AppPrefs prefs;
    QStringList messages;
    Point2 savedBed;
};

} // namespace

TEST_F(DockShapesTest, DirectionsOfTheFourCommands)
{
    struct Case { bool rx, ry; int l, r, u, d; };
    // Reversing X swaps the directions of Left and Right and leaves Up and Down alone; reversing Y
    // does the opposite. With only X reversed, Left becomes 0 and Right 1.
    const Case cases[] = {{false, false, 1, 0, 2, 3}, {true, false, 0, 1, 2, 3},
                          {false, true, 1, 0, 3, 2}, {true, true, 0, 1, 3, 2}};
    for (const Case &c : cases) {
        prefs.axisReversedX = c.rx;
        prefs.axisReversedY = c.ry;
        EXPECT_EQ(dockCommandDirection(DockCommand::Left, prefs), c.l);
        EXPECT_EQ(dockCommandDirection(DockCommand::Right, prefs), c.r);
        EXPECT_EQ(dockCommandDirection(DockCommand::Up, prefs), c.u);
        EXPECT_EQ(dockCommandDirection(DockCommand::Down, prefs), c.d);
    }
    // The preferences' defaults.
    const AppPrefs fresh;
    EXPECT_TRUE(fresh.dockMoveAsGroup);
    EXPECT_TRUE(fresh.dockLockInner);
    EXPECT_EQ(fresh.dockPadding, 0.0f);
    EXPECT_FALSE(fresh.axisReversedX || fresh.axisReversedY);
}

TEST_F(DockShapesTest, ClosedShapesLeadWithTheirFrontEdgesOpenPathsWithAll)
{
    std::unique_ptr<PathShape> box(rect(10, 10, 5, 3));
    struct Case { int d; Point2 p0, p1; };
    // The leading edge is the side facing the motion: going right (0), the box from x = 10 to 15
    // leads with its side at x = 15.
    const Case cases[] = {{0, {15, 10}, {15, 13}}, {1, {10, 10}, {10, 13}},
                          {2, {10, 13}, {15, 13}}, {3, {10, 10}, {15, 10}}};
    for (const Case &c : cases) {
        QList<DockEdge *> edges = collectDockEdges(box.get(), c.d);
        ASSERT_EQ(edges.size(), 1) << c.d;
        EXPECT_EQ(edges[0]->p0, c.p0) << c.d;
        EXPECT_EQ(edges[0]->p1, c.p1) << c.d;
        EXPECT_EQ(edges[0]->direction, c.d);
        // The caller owns the collected edges.
        qDeleteAll(edges);
    }
    std::unique_ptr<PathShape> zigzag(makePath({{0, 0}, {5, 0}, {5, 5}, {9, 7}},
                                               {line(0, 1), line(1, 2), line(2, 3)}));
    // An open path has no front or back, so all three lines are collected in every direction, even
    // those parallel to the motion.
    for (int d = 0; d < 4; ++d) {
        QList<DockEdge *> edges = collectDockEdges(zigzag.get(), d);
        EXPECT_EQ(edges.size(), 3) << d;
        qDeleteAll(edges);
    }
}

TEST_F(DockShapesTest, OneShapeReachesTheBedEdgeOrStopsPaddingShort)
{
    PathShape *s = add(square(50));
    dockShapes({s}, 1, prefs);
    EXPECT_FLOAT_EQ(left(s), 0.0f);
    EXPECT_EQ(messages, (QStringList{"Docking 1 objects", "1 shapes docked"}));
    EXPECT_EQ(history().undoName(), "Dock Shapes");
    history().undo();
    EXPECT_FLOAT_EQ(left(s), 50.0f);

    // The padding is kept from the bed edge as well: 100 - 2 = 98 at the right and the top, 0 + 2
    // = 2 at the bottom.
    prefs.dockPadding = 2;
    dockShapes({s}, 0, prefs);
    EXPECT_FLOAT_EQ(s->bounds().right(), 98.0f);
    PathShape *t = add(rect(40, 40, 2, 2));
    dockShapes({t}, 2, prefs);
    EXPECT_FLOAT_EQ(t->bounds().top(), 98.0f);
    dockShapes({t}, 3, prefs);
    EXPECT_FLOAT_EQ(bottom(t), 2.0f);
}

TEST_F(DockShapesTest, ARowStacksOneByOneOrMovesAsOneBlock)
{
    PathShape *a = add(square(10));
    PathShape *b = add(square(30));
    PathShape *c = add(square(50));
    prefs.dockPadding = 1;
    // The selection is out of order on purpose: positions decide who goes first. With squares 1
    // wide and a padding of 1, a stops at 1, b at 2 + 1 = 3 and c at 4 + 1 = 5.
    dockShapes({c, a, b}, 1, prefs);
    EXPECT_FLOAT_EQ(left(a), 1.0f);
    EXPECT_FLOAT_EQ(left(b), 3.0f);
    EXPECT_FLOAT_EQ(left(c), 5.0f);
    EXPECT_EQ(messages.last(), "3 shapes docked");
    // One undo step takes the whole docking back.
    history().undo();
    EXPECT_FLOAT_EQ(left(a), 10.0f);
    EXPECT_FLOAT_EQ(left(b), 30.0f);
    EXPECT_FLOAT_EQ(left(c), 50.0f);
    EXPECT_FALSE(history().canUndo());

    // As a block, all move by what the first one can: a goes from 10 to 1, so b ends at 30 - 9 =
    // 21 and c at 50 - 9 = 41.
    prefs.dockMoveAsGroup = true;
    dockShapes({a, b, c}, 1, prefs);
    EXPECT_FLOAT_EQ(left(a), 1.0f);
    EXPECT_FLOAT_EQ(left(b), 21.0f);
    EXPECT_FLOAT_EQ(left(c), 41.0f);
    history().undo();

    // One member touching an obstacle holds the whole block.
    add(rect(48.5f, 0, 1, 1));
    messages.clear();
    // The obstacle ends at 49.5, only 0.5 from c and less than the padding of 1. So c cannot move,
    // and a and b stay with it although they have room. The shapes still count as docked, but no
    // undo step is made.
    dockShapes({a, b, c}, 1, prefs);
    EXPECT_FLOAT_EQ(left(a), 10.0f);
    EXPECT_FLOAT_EQ(left(c), 50.0f);
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(messages, (QStringList{"Docking 3 objects", "3 shapes docked"}));
}

TEST_F(DockShapesTest, AnInnerShapeRidesWithItsFrame)
{
    PathShape *frame = add(rect(20, 20, 10, 10));
    PathShape *inside = add(rect(24, 24, 1, 1));
    // The inner shape keeps its offset of 24 - 20 = 4 from the frame and is not counted as an
    // object of its own.
    prefs.dockLockInner = true;
    dockShapes({frame, inside}, 1, prefs);
    EXPECT_FLOAT_EQ(left(frame), 0.0f);
    EXPECT_FLOAT_EQ(left(inside), 4.0f);
    EXPECT_EQ(messages, (QStringList{"Docking 1 objects", "1 shapes docked"}));
    history().undo();
    EXPECT_FLOAT_EQ(left(inside), 24.0f);
}

// The obstacle spans x 10 to 11 and the square starts at 11. A move of zero counts as docked but
// leaves nothing to undo.
TEST_F(DockShapesTest, AShapeAlreadyTouchingStaysAndCounts)
{
    add(rect(10, 0, 1, 1));
    PathShape *s = add(square(11));
    dockShapes({s}, 1, prefs);
    EXPECT_FLOAT_EQ(left(s), 11.0f);
    EXPECT_EQ(messages.last(), "1 shapes docked");
    EXPECT_FALSE(history().canUndo());
}

TEST_F(DockShapesTest, CancellingTheDockingPutsEverythingBack)
{
    CancellingDialogs cancel("Docking objects...");
    PathShape *a = add(square(9));
    PathShape *b = add(square(29));
    // The user's own move just before: it must survive the cancel, however
    // soon the docking follows it.
    history().push(new UndoMoveShapes(QList<Shape *>{a, b}, {1, 0}));
    dockShapes({a, b}, 1, prefs);
    EXPECT_FLOAT_EQ(left(a), 10.0f);
    EXPECT_FLOAT_EQ(left(b), 30.0f);
    EXPECT_EQ(history().undoName(), "Move selection");
    // The cancelled docking is taken back by an undo, so it remains available as a redo, while the
    // move before it stays applied: 9 + 1 = 10 and 29 + 1 = 30.
    EXPECT_EQ(history().redoName(), "Dock Shapes");
    EXPECT_EQ(messages.last(), "Docking operation cancelled");
    history().clear();

    // Nothing moved yet: the history is as it was.
    history().clearRedo();
    add(rect(40, 0, 1, 1));
    PathShape *touching = add(square(41));
    // This shape already touches the obstacle ending at x = 41, so the cancel comes with no move
    // made and must not leave a redo entry either.
    dockShapes({touching}, 1, prefs);
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(messages.last(), "Docking operation cancelled");
}

TEST_F(DockShapesTest, CancellingTheAnalysisChangesNothing)
{
    CancellingDialogs cancel("Analyzing objects...");
    PathShape *a = add(square(10));
    dockShapes({a}, 1, prefs);
    EXPECT_FLOAT_EQ(left(a), 10.0f);
    // The analysis comes before the "Docking 1 objects" message, so a cancel there leaves the
    // cancel message alone.
    EXPECT_EQ(messages, QStringList{"Docking operation cancelled"});
    EXPECT_FALSE(history().canUndo() || history().canRedo());
}

TEST_F(DockShapesTest, AShapeOutsideItsZoneIsSkippedAndCounted)
{
    // Starts at x = 150, past the bed's right edge at 100. It is neither pulled back nor allowed
    // to hold up the other shape.
    PathShape *beyond = add(square(150));
    PathShape *onBed = add(rect(10, 50, 1, 1));
    dockShapes({beyond, onBed}, 0, prefs);
    EXPECT_FLOAT_EQ(left(beyond), 150.0f);
    EXPECT_FLOAT_EQ(onBed->bounds().right(), 100.0f);
    EXPECT_EQ(messages.last(), "1 shapes docked, 1 skipped");
}

TEST_F(DockShapesTest, OpenPathsBlockWithAnyEdge)
{
    // A horizontal open line across the way stops the square at its end.
    add(makePath({{10, 5}, {20, 5}}, {line(0, 1)}));
    // The square spans y 4.5 to 5.5, so the line at y = 5 lies in its path. The line runs along
    // the motion and has no extent across it, yet its right end at x = 20 must stop the square.
    PathShape *s = add(rect(30, 4.5f, 1, 1));
    dockShapes({s}, 1, prefs);
    EXPECT_FLOAT_EQ(left(s), 20.0f);
}

TEST_F(DockShapesTest, ObstaclesReachingOffTheBedDoNotStopAShapeOnIt)
{
    add(rect(20, 40, 1, 70)); // up to y = 110
    PathShape *s = add(rect(50, 50, 1, 1));
    // The first obstacle covers the square's height but reaches y = 110, past the bed's 100, so
    // the square passes it and gets to 0. The second one lies wholly on the bed, from x = 30 to
    // 31, and stops the square at 31.
    dockShapes({s}, 1, prefs);
    EXPECT_FLOAT_EQ(left(s), 0.0f);
    history().undo();

    add(rect(30, 45, 1, 10));
    dockShapes({s}, 1, prefs);
    EXPECT_FLOAT_EQ(left(s), 31.0f);
}

// An empty selection returns without even the opening message.
TEST_F(DockShapesTest, NothingForAnEmptySelection)
{
    dockShapes({}, 1, prefs);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(history().canUndo());
}
