/*
 * Checks the pick size, cursor scale and cursors that UITool gives out through static functions,
 * and a tool's answers about undo and redo. The statics are shared between tools and take up a
 * changed size preference when a tool is constructed, so the size test sets the preference first,
 * then makes a tool, then reads them.
 */
#include "canvasrig.h"
#include "tests/ui/canvas/refusingtool.h"

#include "ui/canvas/viewscale.h"
#include "ui/tools/baretools.h"

#include <QBitmap>

#include <gtest/gtest.h>

TEST(UITool, NodeCursorSizeSetsPickSizeAndCursorScaleAtTheNextTool)
{
    CanvasRig rig;
    struct Case
    {
        int size;
        float pick;
        float scale;
    };
    // 7 is no size: the values of the size before stay.
    const Case cases[] = {{1, 8, 0.75f}, {2, 10, 1.0f}, {7, 10, 1.0f}, {3, 14, 1.25f}, {0, 6, 0.66f}};
    for (const Case &c : cases) {
        rig.prefs.nodeCursorSize = c.size;
        ViewDragTool tool(&rig.canvas);
        // Size 7 runs straight after size 2, so it still reads 10 and 1.0.
        EXPECT_EQ(UITool::pickSize(), c.pick) << c.size;
        EXPECT_FLOAT_EQ(UITool::cursorScale(), c.scale) << c.size;
        const QCursor point = UITool::cursorFor(CursorPoint);
        // Products are cut, not rounded: at scale 0.66 the side is 21 (21.12) and the bend hot
        // spot's y is 6 (6.6).
        EXPECT_EQ(point.pixmap().size(), QSize(int(32 * c.scale), int(32 * c.scale))) << c.size;
        EXPECT_EQ(point.hotSpot(), QPoint(int(16 * c.scale), int(16 * c.scale))) << c.size;
        const QCursor bend = UITool::cursorFor(CursorBend);
        EXPECT_EQ(bend.hotSpot(), QPoint(int(16 * c.scale), int(10 * c.scale))) << c.size;
    }
    // The last case left the pick size at 6 pixels, so half a unit per pixel gives 3.
    setDesignUnitsPerPixel(0.5f);
    EXPECT_FLOAT_EQ(UITool::pickDistance(), 3.0f);
    setDesignUnitsPerPixel(1.0f);
}

TEST(UITool, CursorsFollowTheBackground)
{
    CanvasRig rig;
    ViewDragTool tool(&rig.canvas);
    EXPECT_EQ(UITool::cursorFor(CursorTextBeam).shape(), Qt::IBeamCursor);
    EXPECT_EQ(UITool::cursorFor(CursorArrow).shape(), Qt::ArrowCursor);
    // ARGB32 is not premultiplied, so the channels of the two cursors can be added up.
    const QImage plain = UITool::cursorFor(CursorPoint).pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    rig.prefs.darkBackground = true;
    const QImage dark = UITool::cursorFor(CursorPoint).pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    rig.prefs.darkBackground = false;
    ASSERT_EQ(plain.size(), dark.size());
    int inverted = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb a = plain.pixel(x, y);
            const QRgb b = dark.pixel(x, y);
            EXPECT_EQ(qAlpha(a), qAlpha(b));
            // The pixmaps hold premultiplied colour: a few steps of rounding.
            if (qAlpha(a) >= 128) {
                EXPECT_NEAR(qRed(a) + qRed(b), 255, 6) << x << "," << y;
                ++inverted;
            }
        }
    }
    // Keeps the loop from passing without having compared enough opaque pixels.
    EXPECT_GT(inverted, 10);
    tool.setCursorId(CursorLine);
    EXPECT_EQ(rig.canvas.cursor().hotSpot(), UITool::cursorFor(CursorLine).hotSpot());
}

TEST(UITool, UndoAndRedoFollowTheEditCommandAnswer)
{
    CanvasRig rig;
    ViewDragTool plain(&rig.canvas);
    RefusingTool refusing(&rig.canvas);
    EXPECT_TRUE(plain.allowsUndo() && plain.allowsRedo() && plain.allowsEditCommands());
    // RefusingTool overrides only allowsEditCommands(), so both refusals come through the base
    // class.
    EXPECT_FALSE(refusing.allowsUndo() || refusing.allowsRedo());
    EXPECT_EQ(plain.snap.kind, 0);
    EXPECT_EQ(plain.snap.index, -1);
    EXPECT_EQ(plain.snap.distance, 1e26f);
    EXPECT_STREQ(plain.name(), "ViewDrag");
}
