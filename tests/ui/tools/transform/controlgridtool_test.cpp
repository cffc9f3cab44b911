#include "ui/tools/draw/drawrig.h"

#include "ui/tools/transform/controlgridtool.h"

#include "tests/model/undo/undotestkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {


// A 100 x 50 rectangle at (100, 100) selected, then the warp or deform tool;
// no snapping.
class GridRig : public DrawRig
{
public:
    explicit GridRig(int toolId, bool horizontalLine = false) : DrawRig(ToolSelection)
    {
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(false);
        shape = horizontalLine ? line(Point2(100, 100), Point2(200, 100)) : rect(100, 100, 100, 50);
        select({shape});
        host->selectTool(toolId);
    }
    ControlGridTool *tool() const { return static_cast<ControlGridTool *>(DrawRig::tool()); }
    Rect2 selectionBounds() const { return boundsOfShapes(selected()); }
    QString newest() const { return undoCount() ? newestUndo()->name() : QString(); }

    PathShape *shape = nullptr;
};

// A click on a point that never passes the drag threshold leaves it where
// it was, with snapping off or with the point off the snap grid: no step,
// no preview, the shape itself still in the drawing; a drag moves it.
TEST(ControlGridTool, AClickOnAPointMovesNothingAndRecordsNothing)
{
    struct Case
    {
        const char *name;
        int toolId;
        bool snapping;
        Point2 press; // the rectangle's lower-left corner is (103, 103)
    };
    const Case cases[] = {
        {"warp, snapping off, beside the corner", ToolWarp, false, Point2(105, 101)},
        {"warp, grid snap, on the corner", ToolWarp, true, Point2(103, 103)},
        {"deform, snapping off, beside the corner", ToolDeform, false, Point2(105, 101)},
        {"deform, grid snap, on the corner", ToolDeform, true, Point2(103, 103)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawRig rig(ToolSelection);
        rig.prefs.setObjSnapEnabled(c.snapping);
        rig.prefs.setGridSnapEnabled(c.snapping);
        rig.prefs.setGridSpacing(10.0f);
        PathShape *shape = rig.rect(103, 103, 100, 50);
        rig.select({shape});
        rig.host->selectTool(c.toolId);
        auto *tool = static_cast<ControlGridTool *>(rig.tool());
        const QList<Point2> home = tool->points;
        ASSERT_EQ(tool->points.at(0), Point2(103, 103));

        rig.press(c.press);
        EXPECT_EQ(tool->points, home);
        rig.release(c.press);
        EXPECT_EQ(tool->points, home);
        EXPECT_EQ(rig.undoCount(), 0);
        EXPECT_EQ(rig.selected(), QList<Shape *>{shape});
        EXPECT_EQ(rig.shapes(), QList<Shape *>{shape});

        rig.canvas.setTool(ToolSelection);
        EXPECT_EQ(rig.undoCount(), 0);
        EXPECT_EQ(rig.shapes(), QList<Shape *>{shape});
        EXPECT_TRUE(nearRect(shape->bounds(), Rect2(103, 103, 100, 50)));
    }
    // A press away from every point does nothing either.
    GridRig rig(ToolWarp);
    rig.click(Point2(150, 125));
    EXPECT_EQ(rig.undoCount(), 0);
}

TEST(WarpTool, ShiftAndAltMirrorTheDraggedCorner)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        Point2 expected[4]; // storage order (x, y), (x, y + h), (x + w, y), (x + w, y + h)
    };
    const Case cases[] = {
        {{}, {Point2(110, 100), Point2(100, 150), Point2(200, 100), Point2(200, 150)}},
        {Qt::ShiftModifier, {Point2(110, 100), Point2(100, 150), Point2(190, 100), Point2(200, 150)}},
        {Qt::AltModifier, {Point2(110, 100), Point2(110, 150), Point2(200, 100), Point2(200, 150)}},
        {Qt::ShiftModifier | Qt::AltModifier,
         {Point2(110, 100), Point2(110, 150), Point2(190, 100), Point2(190, 150)}},
    };
    for (const Case &c : cases) {
        GridRig rig(ToolWarp);
        rig.drawHeld(Point2(100, 100), Point2(110, 100), c.mods);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rig.tool()->points.at(k), c.expected[k]) << int(c.mods) << " corner " << k;
        EXPECT_EQ(rig.undoCount(), 1);
    }
}

TEST(WarpTool, MovesUnderTheDragThresholdLeaveTheCorner)
{
    GridRig rig(ToolWarp);
    rig.press(Point2(100, 100));
    rig.moveTo(Point2(101, 100)); // under "DragSelThreshold" (2 pixels)
    EXPECT_EQ(rig.tool()->points.at(0), Point2(100, 100));
    rig.moveTo(Point2(104, 100));
    EXPECT_EQ(rig.tool()->points.at(0), Point2(104, 100));
    rig.release(Point2(104, 100));
}

TEST(WarpTool, UndoReachesOnlyPointMovesAndLeavingLeavesOneStep)
{
    GridRig rig(ToolWarp);
    const int before = rig.undoCount();
    rig.drawHeld(Point2(100, 100), Point2(90, 90));
    rig.drawHeld(Point2(200, 150), Point2(210, 160));
    EXPECT_TRUE(rig.tool()->allowsUndo());
    EXPECT_FALSE(rig.tool()->allowsEditCommands());
    appState().undoManager->undo();
    EXPECT_EQ(rig.tool()->points.at(3), Point2(200, 150));
    EXPECT_TRUE(rig.tool()->allowsRedo());
    appState().undoManager->redo();
    EXPECT_EQ(rig.tool()->points.at(3), Point2(210, 160));
    EXPECT_TRUE(nearRect(rig.selectionBounds(), Rect2(90, 90, 120, 70)));

    // The arrow keys and other edit commands leave the preview copies alone.
    QTest::keyClick(&rig.canvas, Qt::Key_Right);
    EXPECT_TRUE(nearRect(rig.selectionBounds(), Rect2(90, 90, 120, 70)));
    EXPECT_EQ(rig.undoCount(), before + 2);

    rig.canvas.setTool(ToolSelection);
    ASSERT_EQ(rig.undoCount(), before + 1);
    EXPECT_EQ(rig.newest(), QStringLiteral("Warp shapes"));
    EXPECT_TRUE(nearRect(rig.selectionBounds(), Rect2(90, 90, 120, 70)));
    appState().undoManager->undo();
    EXPECT_TRUE(rig.shapes().contains(rig.shape));
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
    appState().undoManager->redo();
    EXPECT_FALSE(rig.shapes().contains(rig.shape));
}

// A point move buried under another entry when the tool ends must not stay
// behind pointing at the ended tool: undoing and redoing everything
// afterwards reaches no freed tool or shape (run under the sanitizer).
TEST(WarpTool, NoPointMoveOutlivesTheTool)
{
    UndoJournal journal; // outlives the rig, which clears the history
    GridRig rig(ToolWarp);
    rig.drawHeld(Point2(100, 100), Point2(90, 90));
    // An entry of no shapes: one naming the preview copies would outlive
    // them by design, as they are remade at every drag.
    appState().undoManager->push(new DummyCommand(journal, QStringLiteral("Other")));
    rig.drawHeld(Point2(200, 150), Point2(210, 160));
    appState().undoManager->undo(); // a redo entry of the tool's
    rig.canvas.setTool(ToolSelection);
    for (MinNode *n = appState().undoManager->undoList.head; n; n = n->next)
        EXPECT_NE(static_cast<UndoNode *>(n)->mergeId(), UndoMerge_WarpPoints);
    EXPECT_EQ(appState().undoManager->redoList.count, 0);
    while (appState().undoManager->canUndo())
        appState().undoManager->undo();
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
    while (appState().undoManager->canRedo())
        appState().undoManager->redo();
}

TEST(WarpTool, ADoubleClickSendsACornerAndItsMirrorsHomeInOneStep)
{
    GridRig rig(ToolWarp);
    rig.drawHeld(Point2(100, 100), Point2(110, 100), Qt::ShiftModifier);
    EXPECT_EQ(rig.tool()->points.at(2), Point2(190, 100));
    rig.held = Qt::ShiftModifier;
    QTest::mouseDClick(&rig.canvas, Qt::LeftButton, Qt::ShiftModifier, rig.px(Point2(110, 100)));
    rig.held = {};
    EXPECT_EQ(rig.tool()->points.at(0), Point2(100, 100));
    EXPECT_EQ(rig.tool()->points.at(2), Point2(200, 100));
    EXPECT_EQ(rig.newest(), QStringLiteral("Move Warp Points"));
    appState().undoManager->undo();
    EXPECT_EQ(rig.tool()->points.at(2), Point2(190, 100));
}

TEST(WarpTool, LeavingWithoutAPressOrWithAFlatSelectionAddsNothing)
{
    for (const bool flat : {false, true}) {
        GridRig rig(ToolWarp, flat);
        if (flat) {
            EXPECT_TRUE(rig.tool()->points.isEmpty());
            rig.drawHeld(Point2(100, 100), Point2(110, 110));
        }
        rig.canvas.setTool(ToolSelection);
        EXPECT_EQ(rig.undoCount(), 0) << flat;
        EXPECT_EQ(rig.shapes(), QList<Shape *>{rig.shape}) << flat;
    }
}

TEST(DeformTool, AnInnerPointDragIsOneStepAndTheToolEndsAsDeformShapes)
{
    GridRig rig(ToolDeform);
    EXPECT_STREQ(rig.tool()->name(), "Deform");
    ASSERT_EQ(rig.tool()->points.size(), 16);
    // Point (1, 1), element 4i + j = 5, is at one third across and up.
    EXPECT_NEAR(rig.tool()->points.at(5).x, 100 + 100 / 3.0f, 1e-3f);
    EXPECT_NEAR(rig.tool()->points.at(5).y, 100 + 50 / 3.0f, 1e-3f);
    // Point (1, 0), element 4, on the bottom edge: dragged 20 mm down, the
    // edge follows by the Bernstein weight 3 t (1 - t)^2 = 4/9 at t = 1/3.
    const Point2 from(133, 100);
    rig.drawHeld(from, from + Point2(0, -20));
    EXPECT_EQ(rig.newest(), QStringLiteral("Move Deform Points"));
    EXPECT_NEAR(rig.tool()->points.at(4).y, 80.0f, 1e-3f);
    EXPECT_LT(rig.selectionBounds().y, 100.0f - 20.0f * 4.0f / 9.0f + 0.5f);
    EXPECT_GT(rig.selectionBounds().y, 80.0f);
    QString status;
    bool replace = true;
    EXPECT_TRUE(rig.tool()->statusText(status, replace));
    EXPECT_FALSE(replace);
    EXPECT_EQ(status, QStringLiteral("Drag points to deform.  Hold Shift or Ctrl for symmetry"));
    rig.canvas.setTool(ToolSelection);
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newest(), QStringLiteral("Deform shapes"));
    appState().undoManager->undo();
    EXPECT_TRUE(nearRect(rig.shape->bounds(), Rect2(100, 100, 100, 50)));
}

} // namespace
