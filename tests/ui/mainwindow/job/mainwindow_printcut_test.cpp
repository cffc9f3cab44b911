// Print-and-cut alignment in the window: the output transform from the
// registration and the two actions, the status line, the process offset,
// and the rotary state read back from the machine.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laserstatus.h"
#include "geometry/printcut/printcutregistration.h"
#include "job/joboptions.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class PrintCutAlignTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        setPrintCutRegistration(&registration);
        appState().device = &device;
        // No job time: the line has room for the print-and-cut mark.
        window().ui->lsLaserStatus->setTimes(-1.0f, -1.0f);
    }
    void TearDown() override
    {
        setPrintCutRegistration(nullptr);
        appState().device = nullptr;
        appState().protocol = nullptr;
        WindowTest::TearDown();
    }
    // Both targets set: the design centres and the head positions.
    void setTargets(Point2 design1, Point2 design2, Point2 laser1, Point2 laser2)
    {
        registration.firstTarget = design1;
        registration.secondTarget = design2;
        registration.firstActual = laser1;
        registration.secondActual = laser2;
        registration.firstValid = registration.secondValid = true;
    }
    void align(bool scaled, bool unscaled)
    {
        window().ui->actionAlign_Output_to_Targets->setChecked(scaled);
        window().ui->actionAlign_Output_to_Targets_no_scaling->setChecked(unscaled);
        window().updatePrintAndCutAlignment();
    }
    Point2 out(Point2 p) { return window().outputTransform().map(p); }
    QString status() { return window().ui->lsLaserStatus->lblStatus->text(); }

    PrintCutRegistration registration;
    LaserDevice device;
};

void expectNear(Point2 got, Point2 want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
}

} // namespace

TEST_F(PrintCutAlignTest, TheTwoActionsChooseScalingAndTheStatusLineShowsIt)
{
    // The laser distance is twice the design distance.
    setTargets({0, 0}, {10, 0}, {5, 5}, {25, 5});

    align(true, false);
    expectNear(out({10, 10}), {25, 25});
    EXPECT_TRUE(status().contains("(Print & Cut)"));
    EXPECT_FALSE(status().contains("(Unscaled)"));
    EXPECT_TRUE(registration.alignScaled);

    align(false, true);
    expectNear(out({10, 10}), {15, 15});
    EXPECT_TRUE(status().contains("(Unscaled)"));
    EXPECT_FALSE(window().ui->actionAlign_Output_to_Targets->isChecked());
    EXPECT_TRUE(registration.alignUnscaled);
    EXPECT_FALSE(registration.alignScaled);

    // Both checked: no scaling, and the scaling action keeps its state.
    align(true, true);
    expectNear(out({10, 10}), {15, 15});
    EXPECT_TRUE(window().ui->actionAlign_Output_to_Targets->isChecked());

    // Neither: the identity, and the mark goes.
    align(false, false);
    EXPECT_TRUE(window().outputTransform().isIdentity());
    EXPECT_FALSE(status().contains("(Print & Cut)"));
}

TEST_F(PrintCutAlignTest, ATurnedSheetPutsBothTargetsOnTheirMarks)
{
    // The printed sheet lies turned by 90 degrees counter-clockwise.
    setTargets({10, 10}, {30, 10}, {100, 50}, {100, 70});
    align(false, true);
    expectNear(out({10, 10}), {100, 50});
    expectNear(out({30, 10}), {100, 70});
    expectNear(out({10, 20}), {90, 50});
}

TEST_F(PrintCutAlignTest, TheProcessOffsetShiftsEveryAlignedPoint)
{
    setTargets({0, 0}, {10, 0}, {20, 20}, {30, 20});
    device.setSettingBool("EnableProcessOffset", false);
    device.setSettingFloat("ProcessOffsetX", 3.0f);
    device.setSettingFloat("ProcessOffsetY", -2.0f);
    align(true, false);
    expectNear(out({5, 5}), {25, 25});
    device.setSettingBool("EnableProcessOffset", true);
    window().updatePrintAndCutAlignment();
    expectNear(out({5, 5}), {28, 23});
    expectNear(out({0, 0}), {23, 18});
}

TEST_F(PrintCutAlignTest, IncompleteTargetsUncheckBothActionsAndLeaveTheIdentity)
{
    setTargets({0, 0}, {10, 0}, {5, 5}, {25, 5});
    registration.secondValid = false;
    align(true, false);
    EXPECT_TRUE(window().outputTransform().isIdentity());
    EXPECT_FALSE(window().ui->actionAlign_Output_to_Targets->isChecked());
    EXPECT_FALSE(window().ui->actionAlign_Output_to_Targets_no_scaling->isChecked());
    EXPECT_FALSE(registration.alignScaled);
    EXPECT_FALSE(status().contains("(Print & Cut)"));
}

TEST_F(PrintCutAlignTest, AligningSwitchesToAbsoluteCoords)
{
    QComboBox *origin = window().ui->cbCutOrigin;
    origin->clear();
    origin->addItem(QStringLiteral("Current Position"), 0);
    origin->addItem(QStringLiteral("Absolute Coords"), 2);
    origin->setCurrentIndex(0);
    setTargets({0, 0}, {10, 0}, {5, 5}, {15, 5});
    align(true, false);
    EXPECT_EQ(window().startFromMode(), int(StartFromMode::AbsoluteCoords));
}

TEST_F(PrintCutAlignTest, TheRotaryStateIsReadBackWithoutSwitchingTheMachineAgain)
{
    RecordingProtocol protocol;
    appState().protocol = &protocol;
    AppPrefs &prefs = *appState().prefs;
    prefs.showRotaryOnMain = true;
    prefs.simpleMode = false;
    protocol.rotaryOn = true;
    protocol.take();
    window().ui->actionAlign_Output_to_Targets->setChecked(true);
    window().applyRotaryState(true);
    EXPECT_TRUE(window().ui->cbRotaryEnabled->isChecked());
    EXPECT_FALSE(window().ui->actionAlign_Output_to_Targets->isChecked());
    // Read, never written back through the box's handler; a rotary that is
    // on switches cylinder correction off, as it excludes the rotary.
    EXPECT_EQ(protocol.take(), (QStringList{"rotaryEnabled()", "setCylinderCorrectionEnabled(off)"}));

    protocol.rotaryOn = false;
    window().applyRotaryState(false);
    EXPECT_FALSE(window().ui->cbRotaryEnabled->isChecked());

    // In simple mode the box is left alone; a protocol without a rotary is not asked.
    prefs.simpleMode = true;
    protocol.rotaryOn = true;
    window().applyRotaryState(false);
    EXPECT_FALSE(window().ui->cbRotaryEnabled->isChecked());
    protocol.rotary = false;
    protocol.take();
    window().applyRotaryState(true);
    EXPECT_TRUE(protocol.take().isEmpty());
    prefs.simpleMode = false;
    prefs.showRotaryOnMain = false;
}
