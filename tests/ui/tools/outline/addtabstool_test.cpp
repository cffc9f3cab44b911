/*
 * Sends mouse events through a canvas to the tab tool, then reads the result from the shape's
 * active tabs, the undo stack, the cursor, the selection and the repaint events. Most tests start
 * from TabRig, a selected 50 by 50 square with the tool already current, so a click at y = 100
 * between x = 100 and 150 lies on its outline. The undo manager and the document are reached
 * through appState(), while the tool's own state is read where a gesture has to be caught half
 * way. Counts of undo entries and repaints are compared with a value taken just before the action.
 */
#include "ui/tools/outline/outlinerig.h"

#include "app/core/laserevent.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/undo/undomanager.h"
#include "ui/tools/outline/addtabstool.h"
#include "ui/tools/selectiontool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kCursorInvalid = 10;
constexpr int kCursorInsertTab = 11;

// The axes are compared separately, so 0.04 off on both passes although the distance is about
// 0.057. A NaN coordinate fails, as it compares false with everything.
bool near(const Point2 &a, const Point2 &b, float tol = 0.05f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

QList<Point2> tabsOf(Shape *s)
{
    return s->activeTabs();
}

// The square spans (100, 100) to (150, 150). It has to exist before use() is called, which selects
// it and then switches to the tool.
struct TabRig : OutlineRig
{
    PathShape *shape = nullptr;
    AddTabsTool *tabs = nullptr;
    explicit TabRig(CutSetting *onLayer = nullptr)
    {
        shape = rect(100, 100, 50, 50, onLayer);
        tabs = use<AddTabsTool>(ToolAddTabs, {shape});
    }
};

TEST(AddTabsTool, AClickOnTheOutlineAddsATab)
{
    TabRig rig;
    ASSERT_STREQ(rig.tabs->name(), "AddTabs");
    rig.click({125, 100});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Add tab"));
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    // Tab positions come back in the same coordinates as the clicks, so the two compare directly.
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {125, 100}));
    EXPECT_TRUE(rig.shape->activeTabsManual());
    // Shift on outline without a tab near places one too.
    rig.click({100, 130}, Qt::ShiftModifier);
    EXPECT_EQ(tabsOf(rig.shape).size(), 2);
    // Takes back the second click alone, so the two tabs are separate entries.
    appState().undoManager->undo();
    EXPECT_EQ(tabsOf(rig.shape).size(), 1);
}

TEST(AddTabsTool, ALayerWithoutALineSubLayerTakesNoTab)
{
    OutlineRig base;
    CutSetting *scan = base.layer(QColor(9, 9, 9), {CutType_Fill});
    PathShape *p = base.rect(100, 100, 50, 50, scan);
    base.use<AddTabsTool>(ToolAddTabs, {p});
    base.prefs.setObjSnapEnabled(true);
    base.hover({125, 100});
    EXPECT_TRUE(showsCursor(base.canvas, kCursorInvalid));
    const int before = base.undoCount();
    base.click({125, 100});
    EXPECT_EQ(base.undoCount(), before);
    EXPECT_TRUE(tabsOf(p).isEmpty());

    // Same tool and canvas but without the fill layer: the cursor now offers a tab, so the refusal
    // above came from the layer.
    PathShape *lined = base.rect(200, 100, 50, 50);
    base.hover({225, 100});
    EXPECT_TRUE(showsCursor(base.canvas, kCursorInsertTab));
    (void)lined;
}

TEST(AddTabsTool, ShiftRemovesOneAndCtrlRemovesAllInOneStep)
{
    TabRig rig;
    rig.click({110, 100});
    rig.click({140, 100});
    rig.click({150, 125});
    ASSERT_EQ(tabsOf(rig.shape).size(), 3);
    // Lands on the second tab, so Shift removes here instead of placing.
    rig.click({140, 100}, Qt::ShiftModifier);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Remove tab"));
    EXPECT_EQ(tabsOf(rig.shape).size(), 2);
    const int before = rig.undoCount();
    // No tab lies at (125, 150): Ctrl clears the whole shape wherever its outline is clicked. The
    // two tabs left go in one entry, so one undo brings both back.
    rig.click({125, 150}, Qt::ControlModifier);
    EXPECT_EQ(rig.undoCount(), before + 1);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Remove all tabs"));
    EXPECT_TRUE(tabsOf(rig.shape).isEmpty());
    appState().undoManager->undo();
    EXPECT_EQ(tabsOf(rig.shape).size(), 2);
}

TEST(AddTabsTool, ATabDragsAlongTheOutlineAndStaysWhenDroppedFarAway)
{
    TabRig rig;
    rig.click({110, 100});
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    rig.drawHeld({110, 100}, {130, 100});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Move tab"));
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {130, 100}));
    appState().undoManager->undo();
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {110, 100}));

    // Dropped far from every outline (the drag never came near one): where
    // it was, no entry.
    const int before = rig.undoCount();
    // The tab is out of the shape's list while it moves, so a drop 80 away from the outline has to
    // put it back, not just skip the undo entry.
    rig.drawHeld({110, 100}, {110, 20});
    EXPECT_EQ(rig.undoCount(), before);
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {110, 100}));
}

TEST(AddTabsTool, ADoubleClickRemovesATabAndItsReleaseDoesNothing)
{
    TabRig rig;
    rig.click({110, 100});
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    const int before = rig.undoCount();
    // Sends press, release, double-click, release. The first pair must leave the tab and the undo
    // stack alone, and the last release must be swallowed, or it could count as a click on the
    // outline and place a tab again.
    rig.doubleClickAt({110, 100});
    EXPECT_TRUE(tabsOf(rig.shape).isEmpty());
    EXPECT_EQ(rig.undoCount(), before + 1);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Remove tab"));
    EXPECT_FALSE(rig.tabs->swallowRelease);
    EXPECT_EQ(rig.tabs->mode, AddTabsTool::Idle);
    appState().undoManager->undo();
    EXPECT_EQ(tabsOf(rig.shape).size(), 1);
}

TEST(AddTabsTool, ATabBeingMovedSurvivesTheToolsEnd)
{
    TabRig rig;
    rig.click({110, 100});
    rig.press({110, 100});
    rig.moveTo({120, 100});
    EXPECT_TRUE(rig.tabs->moving);
    // During the move the tab is held by the tool and not by the shape, so a tool that ends now
    // has to hand it back.
    EXPECT_TRUE(tabsOf(rig.shape).isEmpty());
    // Space takes the view drag while the button is held: the tool goes.
    rig.host->selectTool(ToolViewDrag);
    // Reaches the view drag tool. The tab is back at its starting place, not at (120, 100) where
    // the pointer had taken it.
    rig.release({120, 100});
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {110, 100}));
}

TEST(AddTabsTool, ABandOfOnlyBitmapsAndBarcodesLeavesTheSelection)
{
    TabRig rig;
    auto *bitmap = new BitmapShape;
    bitmap->halfWidth = bitmap->halfHeight = 10;
    bitmap->transform = Matrix2::fromTranslation({210, 110});
    bitmap->layer = rig.defaultLayer();
    bitmap->invalidate();
    appState().document->addShape(bitmap, false);
    // A band round the bitmap alone (which the selection tool would take)
    // leaves the selection as it was.
    ASSERT_EQ(SelectionTool::pickShapes({190, 90}, {230, 130}, 56.0f), QList<Shape *>{bitmap});
    rig.drawHeld({190, 90}, {230, 130});
    EXPECT_EQ(rig.selected(), QList<Shape *>{rig.shape});
    // One round a rectangle as well selects the rectangle without the bitmap.
    PathShape *other = rig.rect(240, 100, 20, 20);
    // Reaches from x = 190 to 270, round the bitmap (200 to 220) and the rectangle (240 to 260).
    rig.drawHeld({190, 90}, {270, 130});
    EXPECT_EQ(rig.selected(), QList<Shape *>{other});
}

TEST(AddTabsTool, OverlayDrawsTheDragCircleAndTheTabs)
{
    TabRig rig;
    rig.click({110, 100});
    rig.press({110, 100});
    rig.moveTo({130, 100});
    const QImage image = rig.overlay();
    // Taken before the release, while the drag circle is drawn. The point is 2 off the outline,
    // and untouched white would fail, having equal blue and red.
    const QRgb c = rig.at(image, {130, 102});
    EXPECT_GT(qBlue(c), qRed(c));
    rig.release({130, 100});
}

} // namespace

// Hovering changes only the cursor: the overlay (the selected shapes' tabs)
// stays as it is and nothing is repainted, while a tab dragged along the
// outline repaints at each new place.
TEST(AddTabsTool, HoveringRepaintsNothingAndADragRepaintsAsItMoves)
{
    TabRig rig;
    rig.prefs.setObjSnapEnabled(true);
    // use() does not clear these events, so the tests below compare with a count taken beforehand.
    auto repaints = [&] { return int(rig.host->laserEvents.count(RepaintCanvas)); };
    const int idle = repaints();
    for (const Point2 &p : {Point2(125, 100), Point2(126, 100), Point2(300, 250), Point2(100, 120)})
        rig.hover(p);
    EXPECT_EQ(repaints(), idle);
    EXPECT_TRUE(showsCursor(rig.canvas, kCursorInsertTab));

    rig.prefs.setObjSnapEnabled(false); // the drag follows the pointer exactly
    // There is no tab here yet: the press on bare outline starts a new one that follows the
    // pointer until the release. The count is read after the press, so a repaint of its own does
    // not matter.
    rig.press({125, 100});
    const int pressed = repaints();
    rig.moveTo({130, 100});
    EXPECT_EQ(repaints(), pressed + 1);
    rig.moveTo({135, 100});
    EXPECT_EQ(repaints(), pressed + 2);
    rig.release({135, 100});
    ASSERT_EQ(tabsOf(rig.shape).size(), 1);
    EXPECT_TRUE(near(tabsOf(rig.shape)[0], {135, 100}));
}
