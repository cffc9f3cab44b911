// The convert-to-bitmap dialog: the resolution limits for the selection's
// size, the two controls kept in step with one render each, the notice of a
// render that cannot be allocated, and the renderer edited in place.

#include "ui/dialogs/shapes/convertbitmapdialog.h"

#include "job/preview/shapebitmaprenderer.h"
#include "support/linepath.h"
#include "support/memorylimit.h"
#include "support/waitfor.h"

#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the renders and refuses those above a resolution, as an
// allocation that fails would.
struct RenderProbe
{
    RenderProbe()
    {
        ConvertToBitmapDialog::setRenderFunction([this](ShapeBitmapRenderer &r, const QList<Shape *> &shapes) {
            ++renders;
            if (r.dpi > refuseAbove)
                return QImage();
            if (!realRender)
                return QImage(4, 4, QImage::Format_RGB32);
            return renderShapesToBitmap(r, shapes);
        });
    }
    ~RenderProbe() { ConvertToBitmapDialog::setRenderFunction({}); }
    int renders = 0;
    int refuseAbove = 1 << 30;
    bool realRender = true;
};

struct Picked
{
    explicit Picked(std::vector<Point2> points, bool closed = true)
        : shape(linePath(nullptr, points, closed))
    {
    }
    QList<Shape *> list() const { return {shape.get()}; }
    std::unique_ptr<PathShape> shape;
};

Picked rectangle(float w, float h)
{
    return Picked({{0, 0}, {w, 0}, {w, h}, {0, h}});
}

} // namespace

TEST(ConvertToBitmapDialog, TheResolutionLimitsFollowTheSelectionSize)
{
    struct Case
    {
        float w, h;
        int area, side, maximum;
    };
    const Case cases[] = {
        {100, 100, 8320, 8323, 2000},
        {1000, 1000, 830, 832, 830},
        {2000, 10, 5880, 416, 416},
        {100, 0, 2000, 8323, 2000}, // a straight line: the area sets no limit
        {0, 0, 2000, 2000, 2000},   // a point
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConvertToBitmapDialog::areaDpiCap(c.w, c.h), c.area) << c.w << " x " << c.h;
        EXPECT_EQ(ConvertToBitmapDialog::sideDpiCap(c.w, c.h), c.side) << c.w << " x " << c.h;
    }

    RenderProbe probe;
    probe.realRender = false; // only the limits matter here
    for (const Case &c : cases) {
        Picked s = c.h > 0 ? rectangle(c.w, c.h) : Picked({{0, 0}, {c.w, 0}}, false);
        ShapeBitmapRenderer renderer;
        renderer.dpi = 254;
        ConvertToBitmapDialog dialog;
        dialog.setup(&renderer, s.list());
        EXPECT_EQ(dialog.sliderDPI->maximum(), c.maximum) << c.w << " x " << c.h;
        EXPECT_EQ(dialog.sbDPI->maximum(), c.maximum);
        EXPECT_EQ(dialog.sbDPI->minimum(), 10);
        EXPECT_EQ(dialog.lblDPI_Min->text(), "10");
        EXPECT_EQ(dialog.lblDPI_Max->text(), QString::number(c.maximum));
        // 254 stays below the maximum.
        EXPECT_EQ(renderer.dpi, 254);
    }
    // Above the maximum the caller's resolution is lowered to it.
    Picked big = rectangle(2000, 10);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 600;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, big.list());
    EXPECT_EQ(renderer.dpi, 416);
    EXPECT_EQ(dialog.sbDPI->value(), 416);
}

TEST(ConvertToBitmapDialog, EachControlChangeRendersOnceAndKeepsTheOtherInStep)
{
    RenderProbe probe;
    Picked s = rectangle(20, 10);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    renderer.drawMode = 2;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, s.list());
    dialog.show();
    EXPECT_TRUE(dialog.rbRender_UseCuts->isChecked());
    EXPECT_EQ(probe.renders, 1);
    EXPECT_FALSE(dialog.preview().isNull());

    dialog.sliderDPI->setValue(100); // as a drag ends
    EXPECT_EQ(dialog.sbDPI->value(), 100);
    EXPECT_EQ(renderer.dpi, 100);
    EXPECT_TRUE(processUntil([&] { return probe.renders == 2; }, kHangMs));

    dialog.sbDPI->selectAll();
    QTest::keyClicks(dialog.sbDPI, "50");
    EXPECT_EQ(dialog.sliderDPI->value(), 50);
    EXPECT_EQ(renderer.dpi, 50);
    // "5" is below the minimum and changes nothing.
    EXPECT_TRUE(processUntil([&] { return probe.renders == 3; }, kHangMs));

    QTest::keyClick(dialog.rbRender_NoFill, Qt::Key_Space);
    EXPECT_EQ(renderer.drawMode, 0);
    QTest::keyClick(dialog.rbRender_FillAll, Qt::Key_Space);
    EXPECT_EQ(renderer.drawMode, 1);
    // The preview fills 98 % of the view, keeping the picture's shape.
    const QPixmap shown = qgraphicsitem_cast<QGraphicsPixmapItem *>(dialog.graphicsView->items().first())->pixmap();
    EXPECT_EQ(shown.width(), int(dialog.graphicsView->width() * 0.98));

    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(renderer.dpi, 50);
    EXPECT_EQ(renderer.drawMode, 1);
}

TEST(ConvertToBitmapDialog, ARenderThatCannotBeAllocatedShowsTheNoticeAndLowersTheMaximum)
{
    RenderProbe probe;
    probe.refuseAbove = 300;
    Picked s = rectangle(20, 10);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, s.list());
    dialog.show();
    QPushButton *ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());

    dialog.sliderDPI->setValue(400);
    EXPECT_TRUE(processUntil([&] { return !ok->isEnabled(); }, kHangMs));
    EXPECT_EQ(dialog.sliderDPI->maximum(), 400);
    EXPECT_EQ(dialog.lblDPI_Max->text(), "400");
    // The notice: white, 1024 square, two lines of black text about the
    // middle and nothing near the corners.
    const QImage notice = dialog.preview().toImage();
    ASSERT_EQ(notice.size(), QSize(1024, 1024));
    EXPECT_EQ(notice.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(notice.pixelColor(1018, 1018), QColor(Qt::white));
    int darkAbove = 0, darkBelow = 0;
    for (int y = 300; y < 724; ++y)
        for (int x = 0; x < 1024; x += 2)
            if (qGray(notice.pixel(x, y)) < 128)
                ++(y < 512 ? darkAbove : darkBelow);
    EXPECT_GT(darkAbove, 100);
    EXPECT_GT(darkBelow, 100);

    // A lower resolution renders again and gives OK back.
    dialog.sliderDPI->setValue(200);
    EXPECT_TRUE(processUntil([&] { return ok->isEnabled(); }, kHangMs));
    EXPECT_NE(dialog.preview().size(), QSize(1024, 1024));
}

// A slider dragged over many steps renders once, after the last, and OK
// pressed before that render takes the last step's result.
TEST(ConvertToBitmapDialog, SliderStepsMergeIntoOneRender)
{
    RenderProbe probe;
    probe.refuseAbove = 300;
    Picked s = rectangle(20, 10);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, s.list());
    dialog.show();
    ASSERT_EQ(probe.renders, 1);
    for (int dpi = 100; dpi <= 190; dpi += 10)
        dialog.sliderDPI->setValue(dpi);
    EXPECT_EQ(probe.renders, 1);
    EXPECT_TRUE(processUntil([&] { return probe.renders == 2; }, kHangMs));
    processFor(2 * ConvertToBitmapDialog::kRenderDelayMs);
    EXPECT_EQ(probe.renders, 2);

    // Too fine a step, and OK at once: it renders, refuses and stays open.
    dialog.sliderDPI->setValue(400);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(probe.renders, 3);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
}

// At the top of the slider a metre-square design would need gigabytes:
// with less memory than that the dialog says so before OK, while the
// preview of a lower resolution stays at screen size within it.
TEST(ConvertToBitmapDialog, TheTopOfTheSliderForALargeDesignIsRefusedBeforeOk)
{
    if (!memorylimit::inChildUnder(qint64(3) << 30))
        return;
    Picked s = rectangle(1000, 1000);
    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    renderer.drawMode = 1;
    ConvertToBitmapDialog dialog;
    dialog.setup(&renderer, s.list());
    dialog.show();
    QPushButton *ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    // 10 000 pixels a side at 254 DPI: 600 MB to convert, the preview a
    // screen's worth.
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_LE(std::max(dialog.preview().width(), dialog.preview().height()), dialog.previewSide());

    // 32 677 pixels a side at 830 DPI: 6.4 GB.
    ASSERT_EQ(dialog.sliderDPI->maximum(), 830);
    dialog.sliderDPI->setValue(830);
    EXPECT_TRUE(processUntil([&] { return !ok->isEnabled(); }, kHangMs));
    EXPECT_EQ(dialog.preview().size(), QSize(1024, 1024)) << "the notice";
    EXPECT_EQ(dialog.sliderDPI->maximum(), 830);
}
