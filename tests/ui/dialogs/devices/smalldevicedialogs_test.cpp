// The first-device choice, the single-axis calibration and the checklist
// editor, driven offscreen through their buttons and fields.

#include "ui/dialogs/devices/smalldevicedialogs.h"

#include "model/document/laserdevice.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act once the dialog is up and returns exec's code.
int runWith(QDialog &dialog, std::function<void()> act)
{
    // A zero timer fires as soon as exec() runs its event loop, which is the earliest moment the
    // dialog can take input. act has to close the dialog, or exec() does not return.
    QTimer::singleShot(0, &dialog, [act] { act(); });
    return dialog.exec();
}

} // namespace

TEST(InitialDeviceDialog, EachButtonEndsWithItsCodeAndClosingCountsAsGoingBack)
{
    struct Case
    {
        const char *button;
        int code;
    };
    // A fresh dialog is built for each button, so a code left over from the run before cannot pass
    // for the right one.
    for (const Case c : {Case{"pbGoBack", 0}, Case{"pbNoDevice", 1}, Case{"pbQuit", 2}}) {
        InitialDeviceDialog d;
        EXPECT_EQ(runWith(d, [&] { QTest::mouseClick(d.findChild<QPushButton *>(c.button), Qt::LeftButton); }),
                  c.code)
            << c.button;
    }

    InitialDeviceDialog d;
    EXPECT_EQ(d.windowTitle(), "Device Setup Required");
    EXPECT_TRUE(d.lblMsg->text().contains("Vantor requires that you set up at least one machine profile"));
    EXPECT_EQ(d.pbQuit->text(), "Quit Vantor");
    EXPECT_EQ(d.pbNoDevice->text(), "I don't have a device yet\nCreate a dummy machine");
    EXPECT_EQ(d.pbGoBack->font().pointSize(), 12);
    // The title bar's close button.
    EXPECT_EQ(runWith(d, [&] { d.close(); }), InitialDeviceDialog::AskAgain);
    // Escape arrives as a key press and not as a close event, yet it must end with the same code.
    // The dialog is run a second time here, so exec() also has to work after an earlier close.
    EXPECT_EQ(runWith(d, [&] { QTest::keyClick(&d, Qt::Key_Escape); }), InitialDeviceDialog::AskAgain);
}

// Shown as it opens, on a 1366 x 768 screen or larger: the whole message
// and every button inside the dialog, none squeezed below its size.
TEST(InitialDeviceDialog, TheMessageAndTheButtonsFitAsItOpens)
{
    InitialDeviceDialog d;
    d.show();
    // The layout gives the widgets their final sizes when the window is shown, so measuring any
    // earlier would test the wrong numbers.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_LE(d.frameGeometry().height(), 768);
    EXPECT_LE(d.frameGeometry().width(), 1366);
    // heightForWidth is the height the wrapped message needs at its present width. A smaller label
    // would cut off its last lines.
    EXPECT_GE(d.lblMsg->height(), d.lblMsg->heightForWidth(d.lblMsg->width()));
    for (QPushButton *b : {d.pbGoBack, d.pbNoDevice, d.pbQuit}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_GE(b->height(), b->sizeHint().height());
        // geometry() is relative to a widget's parent, so it can be compared with the dialog's
        // rect as long as the buttons sit directly in the dialog.
        EXPECT_TRUE(d.rect().contains(b->geometry()));
        EXPECT_GE(b->geometry().top(), d.lblMsg->geometry().bottom());
    }
}

// The result is requested / measured * current. A measured size of 0 cannot be divided by and
// gives 0 instead.
TEST(CalibrateSingleAxisDialog, AdjustsByRequestedOverMeasuredAndGivesZeroForNoMeasure)
{
    CalibrateSingleAxisDialog d;
    EXPECT_EQ(d.windowTitle(), "Calibrate Axis");
    EXPECT_TRUE(d.lblTitle->text().isEmpty());
    EXPECT_EQ(d.sbRequested->value(), 100.0);
    EXPECT_EQ(d.sbMeasured->value(), 100.0);
    EXPECT_FALSE(d.sbAdjusted->isEnabled());
    d.setTitle("Calibrate Galvo 1 (X axis)");
    EXPECT_EQ(d.lblTitle->text(), "Calibrate Galvo 1 (X axis)");
    // Both sizes still stand at 100, so the factor is 1 and the current value comes back
    // unchanged.
    d.setCurrent(1.5);
    EXPECT_DOUBLE_EQ(d.adjusted(), 1.5);

    // Typed as the user does: 98 into the measured size.
    d.sbMeasured->selectAll();
    QTest::keyClicks(d.sbMeasured, "98");
    // adjusted() keeps the full 1.5306... while the field shows two decimals. Reading the value
    // back from the field would lose the rest.
    EXPECT_DOUBLE_EQ(d.adjusted(), 100.0 / 98.0 * 1.5); // 1.530612...
    EXPECT_EQ(d.sbAdjusted->text(), "1.53");

    d.sbMeasured->setValue(0.0);
    EXPECT_EQ(d.adjusted(), 0.0);
    EXPECT_EQ(d.sbAdjusted->value(), 0.0);

    // 25 / 50 * 1.5 = 0.75. The current value is still 1.5 here, so the 0 shown just before did
    // not overwrite it.
    d.sbMeasured->setValue(50.0);
    d.sbRequested->setValue(25.0);
    EXPECT_DOUBLE_EQ(d.adjusted(), 0.75);
    EXPECT_EQ(runWith(d, [&] { d.buttonBox->button(QDialogButtonBox::Ok)->click(); }), QDialog::Accepted);
}

TEST(ChecklistEditDialog, CancelKeepsTheDeviceTextAndAnUntouchedOkIsNoChange)
{
    // The dialogs are given a pointer to this device, so it is declared ahead of them and outlives
    // them.
    LaserDevice device;
    device.checklist = "Water on\nAir on";

    ChecklistEditDialog d;
    EXPECT_EQ(d.windowTitle(), "Job Checklist");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    d.setDevice(&device);
    EXPECT_EQ(d.teChecklist->toPlainText(), device.checklist);
    EXPECT_EQ(runWith(d,
                      [&] {
                          // The cursor goes to the end first, so that the new line lands after
                          // "Air on" and not in front of the existing text.
                          d.teChecklist->moveCursor(QTextCursor::End);
                          QTest::keyClick(d.teChecklist, Qt::Key_Return);
                          QTest::keyClicks(d.teChecklist, "Lid closed");
                          // The change is noticed while the dialog is still open. Cancel then
                          // leaves both the dialog's checklist and the device's as they were.
                          EXPECT_TRUE(d.isChanged());
                          d.buttonBox->button(QDialogButtonBox::Cancel)->click();
                      }),
              QDialog::Rejected);
    EXPECT_EQ(d.checklist, "Water on\nAir on");
    EXPECT_EQ(device.checklist, "Water on\nAir on");

    // OK alone does not mean an edit: exec() answers Accepted, and isChanged() is what tells the
    // caller that there is nothing to store.
    ChecklistEditDialog untouched;
    untouched.setDevice(&device);
    EXPECT_EQ(runWith(untouched, [&] { untouched.buttonBox->button(QDialogButtonBox::Ok)->click(); }),
              QDialog::Accepted);
    EXPECT_FALSE(untouched.isChanged());
    EXPECT_EQ(untouched.checklist, device.checklist);

    ChecklistEditDialog edited;
    edited.setDevice(&device);
    EXPECT_EQ(runWith(edited,
                      [&] {
                          edited.teChecklist->selectAll();
                          QTest::keyClicks(edited.teChecklist, "Goggles");
                          edited.buttonBox->button(QDialogButtonBox::Ok)->click();
                      }),
              QDialog::Accepted);
    EXPECT_TRUE(edited.isChanged());
    EXPECT_EQ(edited.checklist, "Goggles");
    // Even after OK the device holds its old text. The dialog hands the new one back in checklist,
    // and copying it to the device is left to the caller.
    EXPECT_EQ(device.checklist, "Water on\nAir on");
}
