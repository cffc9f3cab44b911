// The scan offset entry driven as a user drives it: the row shown in the
// chosen units, values typed into the boxes, OK or Cancel on the button box.

#include "ui/dialogs/job/reverseintervalitementry.h"

#include "app/core/appstate.h"
#include "app/core/units.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests switch the program's shared device units, so the mode found at the start is put back
// after each one.
class ScanOffsetEntry : public ::testing::Test
{
protected:
    void SetUp() override { savedMode = appState().deviceUnits.mode; }
    void TearDown() override { appState().deviceUnits.setMode(savedMode); }

    // Selecting the content first makes the keys replace the shown value instead of being inserted
    // into it. The text passes through the box's own validation, as real typing does.
    static void type(QDoubleSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void press(ReverseIntervalItemEntry &d, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(d.buttonBox->button(which), Qt::LeftButton);
    }

    int savedMode = 0;
};

// Stored mm/s and mm against what the boxes show, by unit mode.
TEST_F(ScanOffsetEntry, ShowsTheStoredRowInTheUnitsOfTheSet)
{
    struct Case
    {
        int mode;
        double speedShown, shiftShown, speedMax, shiftMin;
        const char *speedUnit, *lengthUnit;
    };
    // The stored row is 100 mm/s with shifts of 1 mm and -1 mm. Per-minute modes multiply speed by
    // 60, so 100 becomes 6000, and inch modes divide by 25.4. The limits scale the same way: 5000
    // mm/s is 300000 mm/min. Mode 4 mixes the two, with speed in millimetres and lengths in
    // inches.
    const Case cases[] = {
        {0, 100.0, 1.0, 5000.0, -50.0, "mm/s", "mm"},
        {1, 6000.0, 1.0, 300000.0, -50.0, "mm/m", "mm"},
        {2, 100.0 / 25.4, 1.0 / 25.4, 5000.0 / 25.4, -50.0 / 25.4, "in/s", "in"},
        {3, 6000.0 / 25.4, 1.0 / 25.4, 300000.0 / 25.4, -50.0 / 25.4, "in/m", "in"},
        {4, 100.0, 1.0 / 25.4, 5000.0, -50.0 / 25.4, "mm/s", "in"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        appState().deviceUnits.setMode(c.mode);
        ReverseIntervalItemEntry d;
        // Set between construction and show(), because the boxes are loaded from the entry when
        // the dialog is shown.
        d.entry = ScanOffset{100.0f, 1.0f, -1.0f};
        d.show();
        // A spin box rounds its value to its decimals, so converted figures are compared with a
        // tolerance.
        EXPECT_NEAR(d.sbSpeed->value(), c.speedShown, 0.05);
        EXPECT_NEAR(d.sbLineShift->value(), c.shiftShown, 0.0001);
        // The stored start offset is the negative of the line shift, so the sign must survive the
        // conversion.
        EXPECT_NEAR(d.sbStartOffset->value(), -c.shiftShown, 0.0001);
        EXPECT_NEAR(d.sbSpeed->maximum(), c.speedMax, 0.05);
        EXPECT_NEAR(d.sbLineShift->minimum(), c.shiftMin, 0.0001);
        EXPECT_NEAR(d.sbStartOffset->maximum(), -c.shiftMin, 0.0001);
        EXPECT_EQ(d.lblSpeedUnits->text(), QLatin1String(c.speedUnit));
        EXPECT_EQ(d.lblShiftUnits->text(), QLatin1String(c.lengthUnit));
        EXPECT_EQ(d.lblStartOffsetUnits->text(), QLatin1String(c.lengthUnit));
        d.close();
    }
}

TEST_F(ScanOffsetEntry, OkStoresTypedInchesAsMillimetres)
{
    appState().deviceUnits.setMode(2);
    ReverseIntervalItemEntry d;
    d.show();
    // The last of five decimals in inches is about 0.00025 mm.
    EXPECT_EQ(d.sbLineShift->decimals(), 5);
    type(d.sbLineShift, QStringLiteral("0.5"));
    type(d.sbStartOffset, QStringLiteral("-1"));
    type(d.sbSpeed, QStringLiteral("10"));
    press(d, QDialogButtonBox::Ok);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // 0.5 in × 25.4 = 12.7 mm. The speed converts by the same factor, from 10 in/s to 254 mm/s.
    EXPECT_NEAR(d.entry.lineShift, 12.7, 1e-4);
    EXPECT_NEAR(d.entry.startAdjust, -25.4, 1e-4);
    EXPECT_NEAR(d.entry.speed, 254.0, 1e-3);
}

TEST_F(ScanOffsetEntry, ANewRowOpensAt100AndNegativeShiftsReachMinus50)
{
    appState().deviceUnits.setMode(0);
    ReverseIntervalItemEntry d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Scan Offset Entry"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    d.show();
    // No entry was assigned, so these are the values of a default row.
    EXPECT_DOUBLE_EQ(d.sbSpeed->value(), 100.0);
    EXPECT_DOUBLE_EQ(d.sbLineShift->value(), 0.0);
    EXPECT_DOUBLE_EQ(d.sbStartOffset->value(), 0.0);
    EXPECT_DOUBLE_EQ(d.sbLineShift->minimum(), -50.0);
    // The lower limit itself has to be accepted, and so do the partial texts "-" and "-5" on the
    // way to it.
    type(d.sbLineShift, QStringLiteral("-50"));
    type(d.sbStartOffset, QStringLiteral("-49.75"));
    press(d, QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(d.entry.lineShift, -50.0f);
    EXPECT_FLOAT_EQ(d.entry.startAdjust, -49.75f);
    EXPECT_FLOAT_EQ(d.entry.speed, 100.0f);
}

TEST_F(ScanOffsetEntry, CancelKeepsTheRowAndEveryShowReloadsIt)
{
    appState().deviceUnits.setMode(1);
    ReverseIntervalItemEntry d;
    d.entry = ScanOffset{50.0f, 0.25f, 0.5f};
    d.show();
    // 900 mm/min would be 15 mm/s. Cancel has to leave the stored 50 untouched.
    type(d.sbSpeed, QStringLiteral("900"));
    type(d.sbLineShift, QStringLiteral("3"));
    press(d, QDialogButtonBox::Cancel);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(d.entry.speed, 50.0f);
    EXPECT_FLOAT_EQ(d.entry.lineShift, 0.25f);
    EXPECT_FLOAT_EQ(d.entry.startAdjust, 0.5f);

    // The same dialog is shown again after its entry changed. The speed box must give 20 × 60 =
    // 1200, and the shift box must drop the 3 typed before Cancel and return to 0.25.
    d.entry.speed = 20.0f;
    d.show();
    EXPECT_DOUBLE_EQ(d.sbSpeed->value(), 1200.0);
    EXPECT_DOUBLE_EQ(d.sbLineShift->value(), 0.25);
    press(d, QDialogButtonBox::Ok);
    // Accepting without edits converts 1200 back to the same 20 mm/s.
    EXPECT_FLOAT_EQ(d.entry.speed, 20.0f);
}

// A table in the interface units hands the entry that set, whatever the
// device units are.
TEST_F(ScanOffsetEntry, ShowsTheSetItsOwnerPasses)
{
    appState().deviceUnits.setMode(0);
    // The set is passed by address, so it is declared before the dialog and outlives it.
    Units inches;
    inches.setMode(2);
    ReverseIntervalItemEntry d(nullptr, &inches);
    // 25.4 mm/s shows as 1 in/s and 2.54 mm as 0.1 in, although the device units are metric.
    d.entry = ScanOffset{25.4f, 2.54f, 0.0f};
    d.show();
    EXPECT_NEAR(d.sbSpeed->value(), 1.0, 0.05);
    EXPECT_NEAR(d.sbLineShift->value(), 0.1, 1e-5);
    type(d.sbLineShift, QStringLiteral("0.2"));
    press(d, QDialogButtonBox::Ok);
    // 0.2 in × 25.4 = 5.08 mm. Reading the box in the device units would have stored 0.2.
    EXPECT_NEAR(d.entry.lineShift, 5.08, 1e-4);
}

} // namespace
