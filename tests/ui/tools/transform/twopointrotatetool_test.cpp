/*
 * Drives the rotate tool with simulated clicks, drags and key events, and checks the shape's
 * bounds, the undo count and the tool's stage. Each test first clicks the centre, which takes the
 * stage from 0 to 1, then presses a second point and drags it to turn the selection. The shape
 * changes live during the drag, but the undo entry appears at the release. The rectangle is
 * centred on the picked point (150, 125), so a quarter turn just swaps its width and height about
 * that point.
 */
#include "ui/tools/draw/drawrig.h"

#include "ui/tools/transform/twopointrotatetool.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {


// A 100 x 50 rectangle about (150, 125), selected before the tool starts;
// no snapping.
class RotateRig : public DrawRig
{
public:
    // Passing false leaves the rectangle in the drawing but unselected, for tests that need the
    // tool to start with an empty selection.
    explicit RotateRig(bool selectIt = true) : DrawRig(ToolSelection)
    {
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(false);
        shape = rect(100, 100, 100, 50);
        if (selectIt)
            select({shape});
        host->selectTool(ToolTwoPointRotate);
        // Drops what the setup recorded, so that later counts of "selectTool 1" start from zero.
        host->calls.clear();
    }
    // The cast is unchecked, so this may be called only while the rotate tool is the current one.
    TwoPointRotateTool *tool() const { return static_cast<TwoPointRotateTool *>(DrawRig::tool()); }
    void pickCentre() { click(Point2(150, 125)); }
    // The event carries `held` as its modifiers, so a test sets `held` before calling this.
    void shiftKey(QEvent::Type type)
    {
        QKeyEvent e(type, Qt::Key_Shift, held);
        QApplication::sendEvent(&canvas, &e);
        QCoreApplication::processEvents(); // the canvas asks the tool to refresh
    }

    PathShape *shape = nullptr;
};

TEST(TwoPointRotateTool, TheSecondDragTurnsTheSelectionWithThePointerInOneStep)
{
    RotateRig rig;
    EXPECT_STREQ(rig.tool()->name(), "Two Point Rotate");
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Select the first point - the center of rotation"));
    rig.pickCentre();
    EXPECT_EQ(rig.tool()->stage, 1);
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Click and drag the 2nd point, where you will rotate from"));

    // From east of the centre to north of it: a quarter turn anticlockwise.
    rig.press(Point2(200, 125));
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Drag the 2nd point to rotate, hold [Shift] to also scale"));
    // This point is off the circle through the grab point; the bounds after the next move still
    // come out as one clean quarter turn.
    rig.moveTo(Point2(190, 165));
    rig.moveTo(Point2(150, 175));
    EXPECT_TRUE(rig.tool()->isBusy());
    // The 100 x 50 box becomes 50 x 100 about (150, 125): x = 150 - 25 = 125, y = 125 - 50 = 75.
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(125, 75, 50, 100)));
    EXPECT_EQ(rig.undoCount(), 0); // live, not yet a step
    rig.release(Point2(150, 175));
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(125, 75, 50, 100)));
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestUndo()->name(), QStringLiteral("Rotate Selection"));
    EXPECT_EQ(rig.tool()->stage, 0);
    // Delivers whatever is still queued for the host, so that a deferred change of tool is
    // counted.
    QCoreApplication::sendPostedEvents(rig.host.get());
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 1);

    appState().undoManager->undo();
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
}

TEST(TwoPointRotateTool, ASecondClickWithoutMovingPushesNothingAndStays)
{
    RotateRig rig;
    rig.pickCentre();
    rig.click(Point2(200, 125));
    EXPECT_EQ(rig.undoCount(), 0);
    // The stage falls back to 0, so the centre has to be picked again, yet the tool itself stays
    // current.
    EXPECT_EQ(rig.tool()->stage, 0);
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
    // Without this flush a count of 0 could just mean that a request was still waiting.
    QCoreApplication::sendPostedEvents(rig.host.get());
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 0);
}

TEST(TwoPointRotateTool, ShiftScalesByTheDistanceAndSwitchesMidDrag)
{
    RotateRig rig;
    rig.pickCentre();
    rig.press(Point2(200, 125));
    rig.moveTo(Point2(150, 225)); // twice as far, a quarter turn
    // Without Shift the distance is ignored: 100 from the centre against 50 at the grab still
    // gives a plain turn.
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(125, 75, 50, 100)));
    rig.held = Qt::ShiftModifier;
    rig.shiftKey(QEvent::KeyPress);
    // The factor is 100 / 50 = 2, so the turned 50 x 100 box becomes 100 x 200 about the centre: x
    // = 150 - 50, y = 125 - 100. No mouse move is needed; the key alone makes the tool recompute.
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 25, 100, 200)));
    rig.held = {};
    rig.shiftKey(QEvent::KeyRelease);
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(125, 75, 50, 100)));
    rig.held = Qt::ShiftModifier;
    rig.shiftKey(QEvent::KeyPress);
    rig.release(Point2(150, 225), Qt::ShiftModifier);
    // Switching the scaling on and off during the drag still ends in a single step, holding the
    // state at the release.
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 25, 100, 200)));
    appState().undoManager->undo();
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
}

TEST(TwoPointRotateTool, EscapeMidDragRestoresTheShapesAndKeepsTheCentre)
{
    RotateRig rig;
    rig.pickCentre();
    rig.press(Point2(200, 125));
    rig.moveTo(Point2(150, 175));
    QTest::keyClick(&rig.canvas, Qt::Key_Escape);
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
    EXPECT_EQ(rig.tool()->stage, 1);
    EXPECT_EQ(rig.tool()->centre, Point2(150, 125));
    EXPECT_FALSE(rig.tool()->pressed);
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 0);
    // Escape has already cleared `pressed`, so the release that follows must not push a step.
    rig.release(Point2(150, 175));
    EXPECT_EQ(rig.undoCount(), 0);
}

// A grab on the centre has neither an angle nor a factor, and a pointer on
// the centre with Shift would collapse the selection for good.
TEST(TwoPointRotateTool, PointsOnTheCentreGiveNoNonFiniteOrZeroFactor)
{
    {
        RotateRig rig;
        rig.pickCentre();
        rig.held = Qt::ShiftModifier;
        rig.press(Point2(150, 125), Qt::ShiftModifier);
        // The grab distance is 0 here, so a scale factor would divide by zero; the drag has to
        // leave the shape alone.
        rig.moveTo(Point2(200, 160), Qt::ShiftModifier);
        rig.release(Point2(200, 160), Qt::ShiftModifier);
        EXPECT_EQ(rig.undoCount(), 0);
        EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
    }
    {
        RotateRig rig;
        rig.pickCentre();
        rig.held = Qt::ShiftModifier;
        rig.press(Point2(200, 125), Qt::ShiftModifier);
        rig.moveTo(Point2(150, 125), Qt::ShiftModifier);
        // A distance of 0 against 50 at the grab would scale by 0, from which no later factor
        // could bring the shape back.
        const Rect2 b = rig.shape->bounds();
        EXPECT_TRUE(std::isfinite(b.width) && std::isfinite(b.height));
        EXPECT_GT(b.width, 1.0f);
        EXPECT_GT(b.height, 1.0f);
        rig.moveTo(Point2(250, 125), Qt::ShiftModifier); // and it scales again
        // Back at 100 from the centre the factor is 2 with no turn: 200 x 100 about (150, 125), so
        // x = 50 and y = 75.
        EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(50, 75, 200, 100)));
    }
}

TEST(TwoPointRotateTool, AnEmptySelectionStillPushesTheStep)
{
    RotateRig rig(false);
    rig.pickCentre();
    rig.press(Point2(200, 125));
    rig.moveTo(Point2(150, 175));
    rig.release(Point2(150, 175));
    EXPECT_EQ(rig.undoCount(), 1);
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
}

} // namespace

#include "model/undo/undoaddshapes.h"

namespace {

// The turn acts on the selection at the press: a shape an undo took out of
// the drawing after the tool started is not turned behind the user's back.
TEST(TwoPointRotateTool, TheTurnTakesTheSelectionAsItIsAtThePress)
{
    // Nothing is selected at first, so undoing the group below returns to an empty selection.
    RotateRig rig(false);
    auto *made = new PathShape;
    for (const Point2 &q : {Point2(250, 100), Point2(300, 100), Point2(300, 120)})
        made->verts.append(Vert(q.x, q.y));
    made->prims.append(Prim(Prim::Line, 0, 1));
    made->prims.append(Prim(Prim::Line, 1, 2));
    made->layer = rig.defaultLayer();
    made->invalidate();
    UndoManager *undo = appState().undoManager;
    // Grouping lets one undo take back both the shape and its selection.
    undo->beginGroup();
    undo->push(new UndoImportShape(made, QStringLiteral("Create"), nullptr));
    undo->push(new UndoChangeSelection(made));
    undo->endGroup();
    rig.host->selectTool(ToolTwoPointRotate); // the tool starts with it selected
    undo->undo();
    ASSERT_TRUE(rig.selected().isEmpty());
    rig.pickCentre();
    rig.press(Point2(200, 125));
    rig.moveTo(Point2(150, 175));
    // The redo entry still owns the shape at this point, so its bounds can be read; after the
    // release `made` must not be touched.
    EXPECT_TRUE(nearRect(made->bounds(), Rect2(250, 100, 50, 20)));
    // The step is still pushed, which drops the creation's redo entry and
    // the shape with it.
    rig.release(Point2(150, 175));
    EXPECT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(undo->redoList.count, 0);
}

} // namespace
