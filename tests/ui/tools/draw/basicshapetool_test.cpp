/*
 * Drives the shape-drawing tools with scripted pointer input and compares what lands in the
 * document, the selection and the undo history with worked values. A test builds a DrawRig for a
 * tool id, presses, moves and releases in design coordinates, then reads the outcome through
 * shapes(), selected(), undoCount() and the host's status text. The table-driven tests build the
 * rig inside the loop, so each case starts with a fresh document and history. The rig swaps the
 * palette and layers in the global appState() and restores them when destroyed, so two rigs must
 * not overlap. The last test skips the pointer, sets the tool's geometry directly and examines the
 * painted pixels.
 */
#include "ui/tools/draw/drawrig.h"

#include "model/shapes/rectshape.h"
#include "ui/tools/draw/basicshapetool.h"
#include "ui/tools/selectiontool.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {


TEST(BasicShapeTool, EachToolDrawsItsShapeOnTheCurrentLayerSelectedInOneUndoStep)
{
    struct Case
    {
        int tool;
        const char *toolName;
        ShapeType type;
        const char *undoName;
    };
    // Triangle and octagon share one tool name and shape type; the two stars differ in both, yet
    // share the undo name.
    const Case cases[] = {
        {ToolRect, "Rectangle", ShapeType::Rect, "Create Rect"},
        {ToolEllipse, "Ellipse", ShapeType::Ellipse, "Create Ellipse"},
        {ToolTriangle, "Polygon", ShapeType::Polygon, "Create Polygon"},
        {ToolOctagon, "Polygon", ShapeType::Polygon, "Create Polygon"},
        {ToolStar, "Star", ShapeType::Star, "Create Star"},
        {ToolDualStar, "Dual-Star", ShapeType::DualStar, "Create Star"},
    };
    for (const Case &c : cases) {
        DrawRig rig(c.tool);
        ASSERT_NE(rig.tool(), nullptr) << c.tool;
        EXPECT_STREQ(rig.tool()->name(), c.toolName);
        PathShape *before = rig.rect(300, 200, 20, 20);
        // With another shape selected beforehand, the test can see the drawing replace the
        // selection and undo bring it back. select() clears the history afterwards, so the count
        // of 1 below is the draw alone.
        rig.select({before});

        rig.drawHeld(Point2(100, 100), Point2(140, 120));
        ASSERT_EQ(rig.shapes().size(), 2) << c.tool;
        Shape *drawn = rig.shapes().last();
        EXPECT_EQ(drawn->type(), c.type) << c.tool;
        EXPECT_EQ(drawn->layer, rig.currentLayer()) << c.tool;
        EXPECT_EQ(rig.selected(), QList<Shape *>{drawn}) << c.tool;
        // The box is compared for the rectangle alone; the second operand passes the other types,
        // whose vertices need not reach all four sides of the dragged box.
        EXPECT_TRUE(nearRect(drawn->bounds(), Rect2(100, 100, 40, 20), 0.5f) || c.type != ShapeType::Rect);
        ASSERT_EQ(rig.undoCount(), 1);
        EXPECT_EQ(rig.newestUndo()->name(), QString::fromLatin1(c.undoName));

        appState().undoManager->undo();
        EXPECT_EQ(rig.shapes(), QList<Shape *>{before}) << c.tool;
        EXPECT_EQ(rig.selected(), QList<Shape *>{before}) << c.tool;
    }
}

TEST(BasicShapeTool, ShiftMakesASquareAndCtrlDrawsFromTheCentre)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        Point2 to;
        // Left, top, width, height. Shift takes the larger offset for both sides and keeps the
        // direction: to (70, 90) the offsets are -30 and -10, giving a 30 square from (70, 70).
        // Ctrl makes the press the centre, so offsets 40 and 20 become half sizes: (60, 80), 80 by
        // 40.
        Rect2 box;
    };
    // Pressed at (100, 100).
    const Case cases[] = {
        {{}, Point2(140, 120), Rect2(100, 100, 40, 20)},
        {{}, Point2(70, 90), Rect2(70, 90, 30, 10)}, // dragged down and to the left
        {Qt::ShiftModifier, Point2(140, 120), Rect2(100, 100, 40, 40)},
        {Qt::ShiftModifier, Point2(70, 90), Rect2(70, 70, 30, 30)},
        {Qt::ControlModifier, Point2(140, 120), Rect2(60, 80, 80, 40)},
        {Qt::ShiftModifier | Qt::ControlModifier, Point2(140, 120), Rect2(60, 60, 80, 80)},
    };
    for (const Case &c : cases) {
        DrawRig rig(ToolRect);
        rig.drawHeld(Point2(100, 100), c.to, c.mods);
        ASSERT_EQ(rig.shapes().size(), 1) << int(c.mods);
        EXPECT_TRUE(nearRect(rig.shapes().first()->bounds(), c.box)) << int(c.mods) << " to " << c.to.x;
        auto *rect = static_cast<RectShape *>(rig.shapes().first());
        EXPECT_EQ(rect->cornerRadius, 0.0f);
    }
}

TEST(BasicShapeTool, AClickOrAShortDragSelectsLikeTheSelectionToolAndDrawsNothing)
{
    DrawRig rig(ToolEllipse);
    PathShape *a = rig.rect(100, 100, 50, 50);
    rig.click(Point2(100, 125)); // on its outline
    EXPECT_EQ(rig.shapes().size(), 1);
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});

    // Below "DragSelThreshold" pixels the press stays a click: on empty
    // space it clears the selection.
    const float under = float(rig.prefs.dragSelThreshold) - 1.0f;
    // The press is clear of the rectangle, and the selection it must clear is the one the click
    // above made.
    rig.drawHeld(Point2(300, 50), Point2(300 + under, 50));
    EXPECT_EQ(rig.shapes().size(), 1);
    EXPECT_TRUE(rig.selected().isEmpty());
}

TEST(BasicShapeTool, APressOnAHandleScalesTheSelectionInsteadOfDrawing)
{
    DrawRig rig(ToolRect);
    PathShape *a = rig.rect(100, 100, 100, 50);
    rig.select({a});
    auto *tool = static_cast<SelectionTool *>(rig.tool());
    // The selection was pushed without any pointer event, so the handles are rebuilt here before
    // they are searched.
    tool->rebuildHandles(false);
    const SelectionHandle *corner = nullptr;
    for (const SelectionHandle &h : tool->handles)
        if (h.kind == HandleScale && h.sides == 9) // top right
            corner = &h;
    ASSERT_NE(corner, nullptr);
    // Copied by value, because the drag may rebuild the list that corner points into.
    const Point2 from = corner->position;
    rig.drawHeld(from, from + Point2(50, 0));
    EXPECT_EQ(rig.shapes(), QList<Shape *>{a});
    // Width 100 grows to 150, a factor of 1.5, and the height follows from 50 to 75 although the
    // pointer moved in x alone. The opposite corner (100, 100) stays put.
    EXPECT_TRUE(nearRect(a->bounds(), Rect2(100, 100, 150, 75)));
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_NE(rig.newestUndo()->name(), QStringLiteral("Create Rect"));
}

TEST(BasicShapeTool, TheSizeTextShowsFromTheStartAndFollowsTheDraw)
{
    // Fixes the decimal point, so the literal texts below match on any machine.
    QLocale::setDefault(QLocale::c());
    DrawRig rig(ToolRect);
    rig.moveTo(Point2(50, 50));
    EXPECT_TRUE(rig.host->positionText.endsWith(QStringLiteral("w: 0.00,  h: 0.00"))) << rig.host->positionText.toStdString();

    rig.press(Point2(100, 100));
    rig.moveTo(Point2(125, 112));
    EXPECT_TRUE(rig.host->positionText.endsWith(QStringLiteral("w: 25.00,  h: 12.00"))) << rig.host->positionText.toStdString();
    // press() and moveTo() leave held alone, so the key is set here as well as passed with the
    // event.
    rig.held = Qt::ShiftModifier;
    rig.moveTo(Point2(125, 112), Qt::ShiftModifier);
    // A square has one side to show: the larger of the offsets 25 and 12.
    EXPECT_TRUE(rig.host->positionText.endsWith(QStringLiteral("s: 25.00"))) << rig.host->positionText.toStdString();
    rig.release(Point2(125, 112), Qt::ShiftModifier);
}

// The preview outlines through an identity view into a small image: the
// triangle's bottom edge is flat (both lower corners on one row) unless
// the device mirrors y, which stands it on its tip.
TEST(BasicShapeTool, TheTrianglePreviewHasAFlatBottomUnlessMirrored)
{
    for (const bool mirrorY : {false, true}) {
        DrawRig rig(ToolTriangle);
        rig.prefs.mirrorY = mirrorY;
        auto *tool = static_cast<PolygonTool *>(rig.tool());
        tool->centre = Point2(50, 50);
        tool->size = Point2(80, 80);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Width 0 is a one-pixel cosmetic pen in Qt, and without antialiasing its pixels are plain
        // black.
        painter.setPen(QPen(Qt::black, 0));
        tool->drawPreview(&painter, QTransform());
        painter.end();
        // Design y grows with the image row here: the vertices lie at
        // y = 50 - cos(a) * 40 * fy: a = 60 and 300 degrees give 30, 180 gives 90.
        const int flatRow = mirrorY ? 70 : 30;
        const int tipRow = mirrorY ? 10 : 90;
        // The edge lies on a whole coordinate: either neighbouring row may
        // take it.
        int dark = 0;
        for (int row = flatRow - 1; row <= flatRow; ++row) {
            int inRow = 0;
            // The edge runs from about x = 15.4 to 84.6, so these 61 columns lie inside it and a
            // straight edge darkens nearly all of them.
            for (int x = 20; x <= 80; ++x)
                inRow += qGray(image.pixel(x, row)) < 128;
            dark = std::max(dark, inRow);
        }
        EXPECT_GT(dark, 50) << mirrorY; // a straight edge of about 69 pixels
        EXPECT_LT(std::min(qGray(image.pixel(50, tipRow)), qGray(image.pixel(50, tipRow - 1))), 128) << mirrorY;
        // Ten columns inside the box, the tip's rows are still white: a point, not a second edge.
        EXPECT_EQ(qGray(image.pixel(20, tipRow)), 255) << mirrorY;
        EXPECT_EQ(qGray(image.pixel(20, tipRow - 1)), 255) << mirrorY;
    }
}

} // namespace
