/*
 * Drags, clicks and hovers with two tools and compares the points they hand over: the measure tool
 * fills its dialog, the position laser sends points to the host. Both take the pointer through
 * snapping, which the rigs set to a 10 mm grid and Control bypasses. The measure tool also
 * remembers the outline segment last hovered, and a click without a drag shows that segment's
 * shape in the dialog.
 */
#include "ui/tools/draw/drawrig.h"

#include "ui/canvas/snapping.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/tools/measure/measuretool.h"
#include "ui/tools/measure/positionlasertool.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The measure tool with its dialog handed over, snapping to a 10 mm grid
// and to nothing else.
class MeasureRig : public DrawRig
{
public:
    // The dialog member is built after the DrawRig base and before this body runs, so its address
    // can be given to the tool here.
    MeasureRig() : DrawRig(ToolMeasure)
    {
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(true);
        prefs.setGridSnap(10.0f);
        tool()->setDialog(&dialog);
    }
    MeasureTool *tool() const { return static_cast<MeasureTool *>(DrawRig::tool()); }

    MeasureToolDialog dialog;
};

TEST(MeasureTool, ShiftHoldsTheDragToAnAxisOrTheDiagonal)
{
    struct Case
    {
        Point2 drag;
        Point2 measured;
    };
    // Near the diagonal both coordinates take the larger extent and keep their signs: (9, 10)
    // gives (10, 10) and (-7, -8) gives (-8, -8). Nearer an axis the smaller one becomes 0, as (3,
    // 10) gives (0, 10).
    const Case cases[] = {
        {Point2(3, 10), Point2(0, 10)},
        {Point2(9, 10), Point2(10, 10)},
        {Point2(-10, 2), Point2(-10, 0)},
        {Point2(-7, -8), Point2(-8, -8)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(constrainAngleKeepingExtent(c.drag), c.measured) << c.drag.x << ", " << c.drag.y;
        MeasureRig rig;
        // Off, because the 10 mm grid would move ends such as (193, 142) before they are compared.
        rig.prefs.setGridSnapEnabled(false);
        rig.drawHeld(Point2(200, 150), Point2(200, 150) + c.drag, Qt::ShiftModifier);
        EXPECT_EQ(rig.dialog.pointA, Point2(200, 150));
        EXPECT_EQ(rig.dialog.pointB, Point2(200, 150) + c.measured) << c.drag.x << ", " << c.drag.y;
    }
}

TEST(MeasureTool, ControlMeasuresUnsnappedPoints)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        Point2 a, b;
    };
    // On the grid 101 goes to 100, 133 to 130 and 127 to 130; with Control the raw points stay.
    const Case cases[] = {
        {{}, Point2(100, 100), Point2(130, 130)},
        {Qt::ControlModifier, Point2(101, 101), Point2(133, 127)},
    };
    for (const Case &c : cases) {
        MeasureRig rig;
        rig.drawHeld(Point2(101, 101), Point2(133, 127), c.mods);
        EXPECT_EQ(rig.dialog.pointA, c.a) << int(c.mods);
        EXPECT_EQ(rig.dialog.pointB, c.b) << int(c.mods);
    }
}

TEST(MeasureTool, HoverReportsTheSegmentAndAClickSwitchesToItsShape)
{
    MeasureRig rig;
    rig.prefs.setGridSnapEnabled(false);
    PathShape *a = rig.rect(100, 100, 100, 50); // segment 1 is the right side
    rig.moveTo(Point2(201, 125));
    EXPECT_EQ(rig.dialog.mode, MeasureToolDialog::SegmentMode);
    EXPECT_EQ(rig.dialog.shape, a);
    EXPECT_EQ(rig.dialog.segment, 1);
    const int refreshes = rig.dialog.refreshCount;

    // Empty space keeps the last segment.
    rig.moveTo(Point2(300, 250));
    EXPECT_EQ(rig.tool()->hoveredShape, a);
    EXPECT_EQ(rig.dialog.refreshCount, refreshes);
    // Beyond "ClickSelTolerance" pixels an outline within the pick size
    // does not count.
    rig.moveTo(Point2(150, 96));
    EXPECT_EQ(rig.tool()->hoveredSegment, 1);

    // Nothing is dragged, so start and end are equal and the dialog leaves segment mode. The click
    // lands on empty space, yet the dialog gets the shape last hovered.
    rig.click(Point2(300, 250));
    EXPECT_EQ(rig.tool()->start, rig.tool()->end);
    EXPECT_EQ(rig.dialog.mode, MeasureToolDialog::ShapeMode);
    EXPECT_EQ(rig.dialog.shape, a);
    EXPECT_FALSE(rig.tool()->measuring);
}

TEST(MeasureTool, NothingHappensBeforeTheDialogExists)
{
    // A plain DrawRig gives the tool no dialog. The pointer then goes right onto the outline at x
    // = 200, where a tool with a dialog would take up the shape.
    DrawRig rig(ToolMeasure);
    rig.rect(100, 100, 100, 50);
    rig.moveTo(Point2(200, 125));
    auto *tool = static_cast<MeasureTool *>(rig.tool());
    EXPECT_EQ(tool->hoveredShape, nullptr);
    rig.click(Point2(200, 125));
    EXPECT_EQ(rig.undoCount(), 0);
}

// ---- position laser ----

class LaserRig : public DrawRig
{
public:
    LaserRig() : DrawRig(ToolPositionLaser)
    {
        prefs.setObjSnapEnabled(true);
        prefs.setGridSnapEnabled(true);
        prefs.setGridSnap(10.0f);
    }
    // The list must not be empty. The release repeats the last point, so a tool that did not
    // compare it with the point sent before would send it twice.
    void dragThrough(const QList<Point2> &points, Qt::KeyboardModifiers mods = {})
    {
        held = mods;
        press(points.first(), mods);
        for (const Point2 &p : points.mid(1))
            moveTo(p, mods);
        release(points.last(), mods);
        held = {};
    }
};

TEST(PositionLaserTool, EachSnappedPointIsSentOnceWhileTheButtonIsHeld)
{
    {
        LaserRig rig;
        EXPECT_STREQ(rig.tool()->name(), "PositionLaser");
        EXPECT_TRUE(showsCursor(rig.canvas, CursorArrow));
        rig.click(Point2(101, 99));
        EXPECT_EQ(rig.host->laserPositions, QList<Point2>{Point2(100, 100)});
    }
    {
        LaserRig rig;
        // (102, 100) and (99, 101) both snap to (100, 100), which was just sent, and (108, 100)
        // repeats the (110, 100) from (112, 100). Five points thus give two sends.
        rig.dragThrough({Point2(100, 100), Point2(102, 100), Point2(99, 101), Point2(112, 100), Point2(108, 100)});
        EXPECT_EQ(rig.host->laserPositions, (QList<Point2>{Point2(100, 100), Point2(110, 100)}));
    }
    {
        LaserRig rig;
        rig.dragThrough({Point2(101, 101), Point2(103, 101), Point2(103, 101)}, Qt::ControlModifier);
        EXPECT_EQ(rig.host->laserPositions, (QList<Point2>{Point2(101, 101), Point2(103, 101)}));
    }
}

TEST(PositionLaserTool, HoveringNeverMovesTheHeadButTheCursorFollowsTheSnap)
{
    LaserRig rig;
    // With the grid off only the outlines can change the cursor; object snapping stays on from the
    // constructor.
    rig.prefs.setGridSnapEnabled(false);
    rig.rect(100, 100, 100, 50);
    rig.moveTo(Point2(101, 101)); // the corner: two outlines cross there
    EXPECT_TRUE(showsCursor(rig.canvas, CursorIntersection));
    rig.moveTo(Point2(120, 101));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorLine));
    rig.moveTo(Point2(300, 250));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorArrow));
    EXPECT_TRUE(rig.host->laserPositions.isEmpty());
}

} // namespace

namespace {

// A hovered shape that an undo takes away is forgotten, not drawn or
// handed to the dialog.
TEST(MeasureTool, AHoveredShapeThatGoesIsForgotten)
{
    MeasureRig rig;
    rig.prefs.setGridSnapEnabled(false);
    PathShape *a = rig.rect(100, 100, 100, 50);
    rig.moveTo(Point2(201, 125));
    ASSERT_EQ(rig.tool()->hoveredShape, a);
    // The shape is freed after the tool took it as hovered, so drawing the overlay must not read
    // through the old pointer.
    appState().document->removeShape(a, false);
    delete a;
    QImage image(rig.canvas.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    rig.tool()->drawOverlay(&painter, rig.canvas.viewTransform);
    painter.end();
    EXPECT_EQ(rig.tool()->hoveredShape, nullptr);
    // A click hands the last hovered shape to the dialog, so null here shows that neither still
    // refers to the deleted one.
    rig.click(Point2(300, 250));
    EXPECT_EQ(rig.dialog.shape, nullptr);
}

} // namespace
