// The orientation chooser clicked as a user clicks it, its pictures read
// back, and the portrait swap from each origin corner over a real corner
// chooser and a device of the test's own.

#include "ui/dialogs/devicesettings/portraittolandscapechooser.h"

#include "model/document/laserdevice.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/widgets/cornerwidget.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Where the picture's red origin mark lies: -1, 0 or 1 for left, middle,
// right and top, middle, bottom.
QPoint originMark(const QImage &image)
{
    // Averages the coordinates of the strongly red, nearly opaque pixels to find the mark's
    // centre. The limits on green, blue and alpha keep other colours and faint edge pixels out of
    // the sums.
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // With no red pixel there is no mean to take. The point (99, 99) lies outside the -1 to 1
    // range, so the comparison with an expected place fails instead of dividing by zero.
    if (n == 0)
        return QPoint(99, 99);
    // Sorts a coordinate into thirds without division. At size 70, 23 gives 69 < 70 and so -1, 24
    // to 46 give 0, and 47 gives 141, past 140, and so 1.
    const auto third = [](qint64 v, int size) { return v * 3 < size ? -1 : (v * 3 < 2 * size ? 0 : 1); };
    return QPoint(third(sx / n, image.width()), third(sy / n, image.height()));
}

QImage iconImage(const QPushButton *b)
{
    // Rendered at the button's own icon size, so that the image's width and height tell whether
    // the picture stands or lies.
    return b->icon().pixmap(b->iconSize()).toImage();
}

TEST(PortraitChooser, TheFormAndItsExclusiveButtons)
{
    PortraitToLandscapeChooser d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Orientation"));
    EXPECT_EQ(d.label_3->text(), QStringLiteral("Choose the new orientation for your machine:"));
    EXPECT_EQ(d.pbOrig->minimumSize(), QSize(70, 130));
    EXPECT_EQ(d.pbCW->minimumSize(), QSize(130, 70));
    EXPECT_EQ(d.choice, 0);
    d.show();
    EXPECT_TRUE(d.pbOrig->isChecked());
    EXPECT_EQ(d.pbCCW->toolTip(), QStringLiteral("Counter-Clockwise 90"));
    EXPECT_TRUE(d.pbCCW->text().isEmpty());
    EXPECT_EQ(d.pbOrig->nextInFocusChain(), d.pbCCW);

    QTest::mouseClick(d.pbCW, Qt::LeftButton);
    EXPECT_EQ(d.choice, 1);
    EXPECT_FALSE(d.pbOrig->isChecked());
    QTest::mouseClick(d.pbCW, Qt::LeftButton); // already chosen: stays chosen
    EXPECT_TRUE(d.pbCW->isChecked());
    EXPECT_EQ(d.choice, 1);
    QTest::mouseClick(d.pbCCW, Qt::LeftButton);
    EXPECT_EQ(d.choice, -1);
    EXPECT_FALSE(d.pbCW->isChecked());
    QTest::mouseClick(d.pbOrig, Qt::LeftButton);
    EXPECT_EQ(d.choice, 0);
    EXPECT_FALSE(d.pbCCW->isChecked());

    // The tool tips survive a second show.
    d.hide();
    // Set while the dialog is hidden: show() has to bring the checked button into line with
    // choice, here from Original to counter-clockwise.
    d.choice = -1;
    d.show();
    EXPECT_TRUE(d.pbCCW->isChecked());
    EXPECT_EQ(d.pbCW->toolTip(), QStringLiteral("Clockwise 90"));
}

// "Original" stands, the turns lie, each with the origin where the machine
// has it and where a quarter turn puts it.
TEST(PortraitChooser, PicturesShowTheOriginWhereTheMachineHasIt)
{
    struct Case
    {
        bool mirrorX, mirrorY;
        // Places in originMark's terms, with y growing downwards.
        QPoint original, clockwise, counter;
    };
    // About the picture's centre a clockwise turn takes (x, y) to (-y, x) and a counter-clockwise
    // one to (y, -x). The unmirrored origin (-1, 1), bottom left, thus goes to (-1, -1), top left,
    // or to (1, 1), bottom right.
    const Case cases[] = {
        {false, false, {-1, 1}, {-1, -1}, {1, 1}},
        {true, false, {1, 1}, {-1, 1}, {1, -1}},
        {false, true, {-1, -1}, {1, -1}, {-1, 1}},
        {true, true, {1, -1}, {1, 1}, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mirrorX) * 2 + int(c.mirrorY));
        PortraitToLandscapeChooser d;
        d.mirrorX = c.mirrorX;
        d.mirrorY = c.mirrorY;
        d.show();
        const QImage orig = iconImage(d.pbOrig), cw = iconImage(d.pbCW), ccw = iconImage(d.pbCCW);
        EXPECT_GT(orig.height(), orig.width());
        EXPECT_LT(cw.height(), cw.width());
        EXPECT_EQ(cw.size(), ccw.size());
        EXPECT_EQ(originMark(orig), c.original);
        EXPECT_EQ(originMark(cw), c.clockwise);
        EXPECT_EQ(originMark(ccw), c.counter);
    }
}

// Runs applyPortraitSwap against a scripted chooser, a device and a corner widget that share no
// link but that call. A test sets the device's mirrors and the shown corner to agree, scripts the
// chooser with answer(), then calls tick() and reads the corner, the stored code and the swap
// count.
class PortraitSwap : public ::testing::Test
{
protected:
    // The chooser answered through its own buttons; null presses Cancel.
    void answer(QPushButton *PortraitToLandscapeChooser::*which)
    {
        // The lambda runs later, when the chooser is opened, so it takes the member pointer by
        // value. The cast relies on the name given here belonging to that dialog type.
        dialogs.answer("PortraitToLandscapeChooser", [this, which](QDialog &dd) {
            auto &d = static_cast<PortraitToLandscapeChooser &>(dd);
            // Recorded before any click, so it holds what the dialog was given by its caller.
            seenMirror = {d.mirrorX, d.mirrorY};
            d.show();
            if (!which) {
                QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                // The result comes from the button clicked, so the dialog's own wiring of OK and
                // Cancel is exercised too.
                return d.result();
            }
            QTest::mouseClick(d.*which, Qt::LeftButton);
            QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return d.result();
        });
    }
    bool tick(bool checked)
    {
        // Returns whether a swap took place, not the state of the tick box: a successful untick
        // gives true as well. The callback merely counts, standing where a form would exchange its
        // fields.
        return applyPortraitSwap(nullptr, device, &origin, checked, [this] { ++swaps; });
    }
    QPoint shownCorner() const
    {
        int column = -1, row = -1;
        origin.corner(column, row);
        return QPoint(column, row);
    }
    int stored() const
    {
        // No corner has the code -1, so a key that was never stored shows up as -1.
        int32_t code = -1;
        device.getSettingInt("PortraitDeviceOrigin", code);
        return code;
    }

    ScriptedDialogs dialogs;
    LaserDevice device;
    CornerWidget origin;
    int swaps = 0;
    std::pair<bool, bool> seenMirror;
};

// Corners as cwOrigin's column and row.
constexpr QPoint kLowerLeft(0, 2), kUpperLeft(0, 0), kUpperRight(2, 0), kLowerRight(2, 2);

TEST_F(PortraitSwap, ATurnMovesTheOriginAndUntickingBringsItBack)
{
    struct Case
    {
        bool mirrorX, mirrorY;
        bool clockwise;
        // The corner held before the turn, as twice mirrorX plus mirrorY: upper left, mirrored in
        // Y alone, is 1 and lower right is 2.
        int code;
        QPoint before, after;
    };
    const Case cases[] = {
        {false, false, true, 0, kLowerLeft, kUpperLeft},   {false, false, false, 0, kLowerLeft, kLowerRight},
        {false, true, true, 1, kUpperLeft, kUpperRight},   {false, true, false, 1, kUpperLeft, kLowerLeft},
        {true, true, true, 3, kUpperRight, kLowerRight},   {true, true, false, 3, kUpperRight, kUpperLeft},
        {true, false, true, 2, kLowerRight, kLowerLeft},   {true, false, false, 2, kLowerRight, kUpperRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code * 10 + int(c.clockwise));
        // A fresh device drops the corner code stored by the previous case.
        device = LaserDevice();
        device.mirrorX = c.mirrorX;
        device.mirrorY = c.mirrorY;
        origin.setCorner(c.before.x(), c.before.y());
        swaps = 0;
        answer(c.clockwise ? &PortraitToLandscapeChooser::pbCW : &PortraitToLandscapeChooser::pbCCW);
        EXPECT_TRUE(tick(true));
        EXPECT_EQ(seenMirror, std::make_pair(c.mirrorX, c.mirrorY));
        EXPECT_EQ(stored(), c.code);
        EXPECT_EQ(shownCorner(), c.after);
        EXPECT_EQ(swaps, 1);
        // Only the remembered corner reaches the device before the save.
        EXPECT_EQ(device.mirrorX, c.mirrorX);
        EXPECT_EQ(device.mirrorY, c.mirrorY);

        // No choice is scripted for the way back, as the corner comes from the stored code. After
        // lower left was turned clockwise, code 0 takes the widget from (0, 0) back to (0, 2), and
        // the fields are exchanged a second time.
        EXPECT_TRUE(tick(false));
        EXPECT_EQ(shownCorner(), c.before);
        EXPECT_EQ(swaps, 2);
    }
}

TEST_F(PortraitSwap, CancelOrOriginalUntickAndChangeNothing)
{
    device.mirrorX = true;
    origin.setCorner(2, 2);
    answer(nullptr);
    EXPECT_FALSE(tick(true));
    // Accepting with Original chosen counts as no turn, just as Cancel does: the call returns
    // false and stores no corner.
    answer(&PortraitToLandscapeChooser::pbOrig);
    EXPECT_FALSE(tick(true));
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(shownCorner(), kLowerRight);
    EXPECT_EQ(stored(), -1);
}

TEST_F(PortraitSwap, UntickingReadsTheStoredCorner)
{
    struct Case
    {
        int code; // -1: no key
        QPoint corner;
    };
    // A missing key and the unknown code 7 both fall back to lower left, the corner of an
    // unmirrored machine.
    for (const Case &c : {Case{-1, kLowerLeft}, Case{0, kLowerLeft}, Case{1, kUpperLeft}, Case{3, kUpperRight},
                          Case{2, kLowerRight}, Case{7, kLowerLeft}}) {
        SCOPED_TRACE(c.code);
        device = LaserDevice();
        if (c.code >= 0)
            device.setSettingInt("PortraitDeviceOrigin", c.code);
        // Starting from the upper right shows that the lower-left fallback is set by the call and
        // not left over.
        origin.setCorner(2, 0);
        EXPECT_TRUE(tick(false));
        EXPECT_EQ(shownCorner(), c.corner);
    }
}

// A bed longer in Y: its finish Y beyond the width survives the turn and back.
TEST_F(PortraitSwap, TheExchangedPairsKeepTheirValues)
{
    QDoubleSpinBox width, height, finishX, finishY;
    for (QDoubleSpinBox *b : {&width, &height}) {
        b->setDecimals(1);
        b->setRange(10, 15000);
    }
    // The ranges differ on purpose. If values alone were exchanged, the finish Y of 500 would be
    // clamped to 300 in the finish X box and could not return.
    finishX.setRange(0, 300);
    finishY.setRange(0, 600);
    width.setValue(300);
    height.setValue(600);
    finishX.setValue(50);
    finishY.setValue(500);
    // Width goes with height and finish X with finish Y in one callback, so a turn never leaves
    // the bed and the finish position in different orientations.
    const auto swapFields = [&] {
        exchangeSpinBoxes(&width, &height);
        exchangeSpinBoxes(&finishX, &finishY);
    };
    answer(&PortraitToLandscapeChooser::pbCW);
    ASSERT_TRUE(applyPortraitSwap(nullptr, device, &origin, true, swapFields));
    EXPECT_DOUBLE_EQ(width.value(), 600.0);
    EXPECT_DOUBLE_EQ(height.value(), 300.0);
    EXPECT_DOUBLE_EQ(finishX.value(), 500.0);
    EXPECT_DOUBLE_EQ(finishY.value(), 50.0);
    ASSERT_TRUE(applyPortraitSwap(nullptr, device, &origin, false, swapFields));
    EXPECT_DOUBLE_EQ(width.value(), 300.0);
    EXPECT_DOUBLE_EQ(finishX.value(), 50.0);
    EXPECT_DOUBLE_EQ(finishY.value(), 500.0);
    // The limit has to come back along with the value, or later entries above 300 would be cut.
    EXPECT_DOUBLE_EQ(finishY.maximum(), 600.0);
}

} // namespace
