// The axis calibration typed into as a user does: the new step value from
// the two distances, the queue across axes, one write of every change, and
// the remembered axis and distances; once against the fake GRBL.

#include "ui/dialogs/devices/calibrateaxis.h"

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/appstate.h"
#include "fakes/fakegrbl.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/gcodestreamready.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/dialogs/devices/editgenericnumberdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Swaps in preferences and a unit mode of its own and puts the old ones back on destruction. The
// dialog works with the rig's protocol and preferences, so a test declares the rig first and the
// dialog after it, which destroys the dialog earlier.
struct CalibrationRig
{
    CalibrationRig() : savedPrefs(appState().prefs), savedUnits(appState().uiUnits.mode)
    {
        appState().prefs = &prefs;
        // Without remembered distances the dialog falls back to its starting distance for each
        // axis.
        prefs.calibrationValues.clear();
        appState().uiUnits.setMode(0);
    }
    ~CalibrationRig()
    {
        appState().prefs = savedPrefs;
        appState().uiUnits.setMode(savedUnits);
    }
    // The three maps belong together: an axis letter leads to a setting number in one and to a
    // title in another, and the number leads to the current value. The dialog is shown rather than
    // executed, so the test goes on running while it is open.
    std::unique_ptr<CalibrateAxis> open(Protocol *p)
    {
        const QMap<int, QVariant> values{{100, 80.0}, {101, 80.0}, {102, 400.0}};
        const QMap<QString, int> axes{{"Y", 101}, {"X", 100}, {"Z", 102}};
        const QMap<QString, QString> titles{{"X", "X steps/mm"}, {"Y", "Y steps/mm"}, {"Z", "Z steps/mm"}};
        auto dialog = std::make_unique<CalibrateAxis>(values, axes, titles, p);
        dialog->show();
        return dialog;
    }
    // Selecting the text first makes the typing replace it. The box is not left afterwards, so
    // whatever a test reads next has followed the typing itself.
    static void type(QDoubleSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Reads the rows of the change list from top to bottom. With no changes queued this still
    // gives one row, the dialog's notice that there are none.
    static QStringList lines(const CalibrateAxis &d)
    {
        QStringList out;
        for (int i = 0; i < d.listChanges->count(); ++i)
            out << d.listChanges->item(i)->text();
        return out;
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs;
    int savedUnits;
    RecordingProtocol protocol;
};

} // namespace

// Requested and actual distance scale the current value in opposite directions for the two kinds
// of controller. For 80 with 200 requested and 190 measured, steps per distance give 80 * 200 /
// 190 = 84.2105, and distance per step gives 80 * 190 / 200 = 76.
TEST(CalibrateAxis, TheNewStepValueFollowsTheControllerKind)
{
    struct Case
    {
        bool distancePerStep;
        const char *value;
    };
    for (const Case &c : {Case{false, "84.2105"}, Case{true, "76"}}) {
        // A rig for each case, so that nothing remembered in the first reaches the second.
        CalibrationRig rig;
        rig.protocol.distancePerStep = c.distancePerStep;
        auto d = rig.open(&rig.protocol);
        EXPECT_EQ(d->windowTitle(), "Calibrate Axis");
        EXPECT_EQ(d->cbAxis->currentText(), "X"); // "X" is remembered by default
        EXPECT_EQ(d->dsReqDist->value(), 200.0);
        EXPECT_EQ(d->dsActDist->value(), 200.0);
        EXPECT_EQ(d->dsActDist->decimals(), 4);
        EXPECT_EQ(d->dsActDist->minimum(), 0.1);
        EXPECT_EQ(d->dsActDist->maximum(), 5000.0);
        EXPECT_EQ(d->lblCurStepsHeader->text(), "Current X steps/mm");
        EXPECT_EQ(d->lblNewStepsHeader->text(), "New X steps/mm");
        // Requested equal to actual: nothing to write.
        EXPECT_FALSE(d->pbWrite->isEnabled());
        EXPECT_EQ(rig.lines(*d), QStringList{"No Current Calibration Changes"});

        rig.type(d->dsActDist, "190");
        EXPECT_EQ(d->lblCurSteps->text(), "80");
        EXPECT_EQ(d->lblNewSteps->text(), c.value);
        EXPECT_EQ(rig.lines(*d), QStringList{QStringLiteral("X: 80 -> ") + c.value});
        EXPECT_TRUE(d->pbWrite->isEnabled());
    }
}

// Each axis keeps its distances while another one is shown, and Write sends all pending changes
// together. Y asks for 100 and measures 125, which gives 80 * 100 / 125 = 64.
TEST(CalibrateAxis, ChangesOfTwoAxesGoOutInOneWriteAndCancelWritesNothing)
{
    CalibrationRig rig;
    {
        auto d = rig.open(&rig.protocol);
        rig.type(d->dsActDist, "190");
        d->cbAxis->setCurrentIndex(d->cbAxis->findText("Y"));
        EXPECT_EQ(d->dsActDist->value(), 200.0); // Y has no actual distance yet
        EXPECT_EQ(d->lblCurStepsHeader->text(), "Current Y steps/mm");
        rig.type(d->dsReqDist, "100");
        rig.type(d->dsActDist, "125");
        EXPECT_EQ(rig.lines(*d), (QStringList{"X: 80 -> 84.2105", "Y: 80 -> 64"}));
        // Back on X, its measured distance is still there.
        d->cbAxis->setCurrentIndex(d->cbAxis->findText("X"));
        EXPECT_EQ(d->dsActDist->value(), 190.0);
        // Y is selected again because the axis shown when the dialog closes is the one remembered.
        d->cbAxis->setCurrentIndex(d->cbAxis->findText("Y"));

        QTest::mouseClick(d->pbWrite, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        ASSERT_EQ(rig.protocol.settingsWritten.size(), 1);
        const QMap<int32_t, QVariant> &written = rig.protocol.settingsWritten.first().values;
        ASSERT_EQ(written.keys(), (QList<int32_t>{100, 101}));
        EXPECT_EQ(written.value(100).typeId(), QMetaType::Double);
        // The narrow tolerance shows that the full value is written and not the 84.2105 rounded
        // for display.
        EXPECT_NEAR(written.value(100).toDouble(), 80.0 * 200.0 / 190.0, 1e-9);
        EXPECT_EQ(written.value(101), QVariant(64.0));
        EXPECT_EQ(rig.prefs.calibrationAxis, "Y");
        EXPECT_EQ(rig.prefs.calibrationValues.value("Y"), 100.0);
        // What is remembered is the requested distance, 200 for X, and not the 190 that was
        // measured.
        EXPECT_EQ(rig.prefs.calibrationValues.value("X"), 200.0);
    }
    {
        // The next opening starts on the remembered axis and distance.
        auto d = rig.open(&rig.protocol);
        EXPECT_EQ(d->cbAxis->currentText(), "Y");
        EXPECT_EQ(d->dsReqDist->value(), 100.0);
        d->cbAxis->setCurrentIndex(d->cbAxis->findText("Z"));
        rig.type(d->dsActDist, "20");
        QTest::mouseClick(d->pbCancel, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(rig.protocol.settingsWritten.size(), 1);
        // Cancel writes nothing to the controller, yet the axis last shown is still remembered.
        EXPECT_EQ(rig.prefs.calibrationAxis, "Z");
    }
}

// A write the controller refuses keeps the dialog open with the failure
// shown; Write again once the controller takes it.
TEST(CalibrateAxis, ARefusedWriteKeepsTheDialogOpenWithTheFailureShown)
{
    CalibrationRig rig;
    rig.protocol.writeSettingsAnswer = false;
    auto d = rig.open(&rig.protocol);
    EXPECT_FALSE(d->lblStatus->isVisible());
    rig.type(d->dsActDist, "190");
    QTest::mouseClick(d->pbWrite, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    // A test reading just the visibility could miss a dialog that had already been accepted, so
    // the result is checked too.
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(d->lblStatus->isVisible());
    EXPECT_EQ(d->lblStatus->text(), "Controller settings failed to write");
    EXPECT_TRUE(d->pbWrite->isEnabled());
    EXPECT_EQ(rig.lines(*d), QStringList{"X: 80 -> 84.2105"});

    rig.protocol.writeSettingsAnswer = true;
    QTest::mouseClick(d->pbWrite, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The protocol records each attempt, so the refused write counts as the first of the two.
    EXPECT_EQ(rig.protocol.settingsWritten.size(), 2);
}

// The starting distance is a round number in the unit on display, and Z gets a shorter one than
// the other axes: 25 against 200 in mode 1, 1 against 8 in modes 2 and 5. Units and axis are set
// before the dialog is opened, which is when it reads them.
TEST(CalibrateAxis, TheStartingDistanceFollowsTheDisplayUnits)
{
    struct Case
    {
        int units;
        double z, others;
    };
    for (const Case &c : {Case{1, 25.0, 200.0}, Case{2, 1.0, 8.0}, Case{5, 1.0, 8.0}}) {
        CalibrationRig rig;
        appState().uiUnits.setMode(c.units);
        rig.prefs.calibrationAxis = "Z";
        auto d = rig.open(&rig.protocol);
        EXPECT_EQ(d->dsReqDist->value(), c.z) << c.units;
        d->cbAxis->setCurrentIndex(d->cbAxis->findText("Y"));
        EXPECT_EQ(d->dsReqDist->value(), c.others) << c.units;
    }
}

// exec() has to return by itself here, as nobody is there to press a button.
TEST(CalibrateAxis, WithoutAProtocolTheDialogClosesAtOnce)
{
    CalibrationRig rig;
    CalibrateAxis dialog({{100, 80.0}}, {{"X", 100}}, {{"X", "X steps/mm"}}, nullptr);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

// The whole way through a serial connection to the simulated controller. Neither axis gets a typed
// request, so both use 200: X becomes 80 * 200 / 190 = 84.2105 and Y becomes 80 * 200 / 160 = 100.
TEST(CalibrateAxis, TwoAxesReachTheGrblControllerInOneWrite)
{
    CalibrationRig rig;
    FakeGrblPty fake;
    fake.injectAsOnlyPort();
    fake.grbl.settings.insert(100, "80.000");
    fake.grbl.settings.insert(101, "80.000");
    LaserDevice device;
    // Homing at startup and the position timer are switched off to keep the exchange down to
    // connecting and writing settings.
    device.homeOnStartup = false;
    device.positionTimerEnable = false;
    device.width = 400.0f;
    device.height = 300.0f;
    gcodetest::Owner<Protocol_GRBL> grbl;
    grbl.setDevice(&device);
    Connection_Serial_Async connection;
    ASSERT_TRUE(gcodetest::connectAndWaitIdle(grbl, connection));

    auto d = rig.open(&grbl);
    rig.type(d->dsActDist, "190");
    d->cbAxis->setCurrentIndex(d->cbAxis->findText("Y"));
    rig.type(d->dsActDist, "160");
    QTest::mouseClick(d->pbWrite, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Compared by its beginning, since the controller stores text and may have received more
    // digits.
    EXPECT_TRUE(fake.grbl.settings.value(100).startsWith("84.2105")) << fake.grbl.settings.value(100).constData();
    EXPECT_EQ(fake.grbl.settings.value(101).toDouble(), 100.0);

    // The protocol's thread is stopped before the connection closes, so that it does not work on a
    // closed port.
    grbl.stopThread();
    connection.close();
    setSerialPortLister({});
}

TEST(EditGenericNumberDialog, TheEntryHoldsItsRangeAndAnswersThroughItsButtons)
{
    EditGenericNumberDialog entry;
    EXPECT_EQ(entry.windowTitle(), "Dialog");
    EXPECT_EQ(entry.lblNumberLabel->text(), "Label");
    EXPECT_EQ(entry.sbValue->decimals(), 1);
    entry.setLabel("Offset");
    entry.setRange(-10.0f, 15.0f);
    const std::pair<float, float> typedAndHeld[] = {{20.0f, 15.0f}, {-12.5f, -10.0f}, {3.25f, 3.3f}};
    for (const auto &[typed, held] : typedAndHeld) {
        entry.setValue(typed);
        EXPECT_FLOAT_EQ(entry.value(), held);
    }
    entry.show();
    entry.sbValue->selectAll();
    QTest::keyClicks(entry.sbValue, "-2.5");
    QTest::mouseClick(entry.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(entry.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(entry.value(), -2.5f);
    entry.show();
    QTest::mouseClick(entry.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(entry.result(), QDialog::Rejected);
}
