/*
 * Paints the slot resizer's overlay for one notched plate and checks the colours found at chosen
 * design points. The rig hands the tool a settings record once; the tests then rewrite that record
 * through slot(), paint with overlay() and probe the image with near(). The tool is also sent
 * mouse and key input, to show that it changes neither the drawing nor the selection.
 */
#include "ui/tools/draw/drawrig.h"

#include "geometry/slots/selectiontree.h"
#include "ui/tools/paths/slotresizertool.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A 100 x 50 plate at (100, 100) with a 20 mm wide, 20 mm deep notch cut
// up from its bottom edge; primitive 2 is the notch's inner end, from
// (140, 120) to (160, 120).
class SlotRig : public DrawRig
{
public:
    SlotRig() : DrawRig(ToolSlotResizer)
    {
        plate = new PathShape;
        for (const Point2 &q : {Point2(100, 100), Point2(140, 100), Point2(140, 120), Point2(160, 120),
                                Point2(160, 100), Point2(200, 100), Point2(200, 150), Point2(100, 150)})
            plate->verts.append(Vert(q.x, q.y));
        // Primitive i joins vertex i to the next, and the modulo closes the ring from 7 back to 0;
        // so 1 and 3 are the notch's sides and 2 its inner end.
        for (int i = 0; i < 8; ++i)
            plate->prims.append(Prim(Prim::Line, i, (i + 1) % 8));
        plate->layer = defaultLayer();
        plate->invalidate();
        appState().document->addShape(plate, false);
        select({plate});
        // The tool is given the record's address, so later changes to the record reach it without
        // another call.
        tool()->setSettings(&record);
    }
    SlotResizerTool *tool() const { return static_cast<SlotResizerTool *>(DrawRig::tool()); }
    // Replaces the list of matches rather than adding to it, so a second call within a test starts
    // afresh with one slot on primitive 2.
    void slot(uint8_t kind, float oldSize, float newSize)
    {
        record.oldSize = oldSize;
        record.newSize = newSize;
        record.mode = kind;
        SlotMatch match;
        match.shape = plate;
        match.index = 2;
        match.kind = kind;
        record.matches = {match};
    }
    QImage overlay(const Rect2 &visible = Rect2(0, 0, 400, 300))
    {
        QImage image(canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The overlay is painted straight onto an image, past the canvas's own painting, so the
        // visible area has to be filled in here, in design units.
        tool()->viewRect[0] = visible.x;
        tool()->viewRect[1] = visible.y;
        tool()->viewRect[2] = visible.width;
        tool()->viewRect[3] = visible.height;
        QPainter painter(&image);
        tool()->drawOverlay(&painter, canvas.viewTransform);
        return image;
    }
    // Whether a pen pixel of the colour lies within a pixel of p.
    bool near(const QImage &image, const Point2 &p, Qt::GlobalColor colour) const
    {
        // The three by three search absorbs the rounding to whole pixels, and the strict limits
        // keep pale blended edge pixels from counting.
        const QPoint c = px(p);
        for (int y = c.y() - 1; y <= c.y() + 1; ++y)
            for (int x = c.x() - 1; x <= c.x() + 1; ++x) {
                const QColor q = image.pixelColor(x, y);
                if (colour == Qt::red && q.red() > 200 && q.green() < 80 && q.blue() < 80)
                    return true;
                if (colour == Qt::blue && q.blue() > 200 && q.red() < 80 && q.green() < 80)
                    return true;
            }
        return false;
    }

    PathShape *plate = nullptr;
    SelectionTree record;
};

TEST(SlotResizerTool, AWidthSlotHasARedBottomBlueSidesAndHalfLengthArrows)
{
    SlotRig rig;
    EXPECT_STREQ(rig.tool()->name(), "SlotResizer");
    rig.slot(SelectionTree::SlotWidth, 30, 10); // 20 mm narrower
    const QImage image = rig.overlay();
    EXPECT_TRUE(rig.near(image, Point2(150, 120), Qt::red));
    EXPECT_TRUE(rig.near(image, Point2(140, 105), Qt::blue));
    EXPECT_TRUE(rig.near(image, Point2(160, 115), Qt::blue));
    // Each side's arrow runs 10 mm inwards from its middle.
    EXPECT_TRUE(rig.near(image, Point2(146, 110), Qt::blue));
    EXPECT_TRUE(rig.near(image, Point2(154, 110), Qt::blue));
    // The structure under it: the plate's outline in green.
    const QColor outline = image.pixelColor(rig.px(Point2(180, 150)));
    EXPECT_GT(outline.green(), outline.red() + 60);
}

// Blue marks the edges that the arrows start from, so against a width slot the two colours change
// places.
TEST(SlotResizerTool, ADepthSlotHasRedSidesABlueBottomAndOneFullLengthArrow)
{
    SlotRig rig;
    rig.slot(SelectionTree::SlotDepth, 30, 10);
    const QImage image = rig.overlay();
    EXPECT_TRUE(rig.near(image, Point2(140, 110), Qt::red));
    EXPECT_TRUE(rig.near(image, Point2(160, 110), Qt::red));
    EXPECT_TRUE(rig.near(image, Point2(145, 120), Qt::blue));
    // From the bottom's middle 20 mm towards the opening.
    EXPECT_TRUE(rig.near(image, Point2(150, 110), Qt::blue));
    // Two short of the opening at y 100. A half-length arrow would end at 110 and miss this point.
    EXPECT_TRUE(rig.near(image, Point2(150, 102), Qt::blue));
}

TEST(SlotResizerTool, EqualSizesDrawNoArrowsAndHiddenSlotsNothing)
{
    SlotRig rig;
    rig.slot(SelectionTree::SlotWidth, 20, 20);
    QImage image = rig.overlay();
    // The red bottom shows that the slot was drawn, so the missing blue is due to the zero
    // difference.
    EXPECT_TRUE(rig.near(image, Point2(150, 120), Qt::red));
    EXPECT_FALSE(rig.near(image, Point2(146, 110), Qt::blue));
    EXPECT_FALSE(rig.near(image, Point2(154, 110), Qt::blue));

    // The sizes differ again, so an empty image can be due to the view rectangle alone; the
    // transform still places the plate on the image.
    rig.slot(SelectionTree::SlotWidth, 30, 10);
    image = rig.overlay(Rect2(250, 200, 100, 80)); // the plate lies outside
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(coloured, 0);
}

TEST(SlotResizerTool, TakesNoInputAndKeepsEscapeUndoAndEditsAway)
{
    SlotRig rig;
    rig.slot(SelectionTree::SlotWidth, 30, 10);
    // Calls made while the rig was set up must not count against the input sent below.
    rig.host->calls.clear();
    EXPECT_FALSE(rig.tool()->allowsEditCommands());
    EXPECT_FALSE(rig.tool()->allowsUndo());
    EXPECT_FALSE(rig.tool()->allowsRedo());
    rig.drawHeld(Point2(150, 125), Point2(180, 140));
    QTest::keyClick(&rig.canvas, Qt::Key_Escape);
    QTest::keyClick(&rig.canvas, Qt::Key_Right);
    EXPECT_EQ(rig.host->count(QStringLiteral("selectTool 1")), 0);
    EXPECT_EQ(rig.selected(), QList<Shape *>{rig.plate});
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_EQ(rig.plate->bounds(), Rect2(100, 100, 100, 50));
}

} // namespace
