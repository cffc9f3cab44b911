// The galvo rotary set-up against the recording galvo protocol: its own
// defaults, the stored record kept whole on OK, the speed limits, the hidden
// enable switch and the motor test on a clock the test drives.

#include "ui/galvo/rotary/rotarysetupdialog_galvo.h"

#include "app/core/appstate.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/laserdevice.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A click on the radio's indicator, where a user clicks it (the middle of
// a wide radio is outside its hit area).
void clickRadio(QRadioButton *radio)
{
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// The galvo fake with its rotary record kept in memory (none: the read
// fails), so that fields no device key holds can be stored too.
struct StoredRotaryGalvo : RecordingGalvoProtocol
{
    // An empty optional makes the next read fail, which a test gets with reset(). Otherwise the
    // read hands out a copy.
    std::optional<GalvoRotaryConfig> stored = GalvoRotaryConfig();
    QList<GalvoRotaryConfig> writes;
    bool writeAnswer = true;
    bool galvoRotarySettings(GalvoRotaryConfig &config) override
    {
        if (!stored)
            return false;
        config = *stored;
        return true;
    }
    bool setGalvoRotarySettings(const GalvoRotaryConfig &config) override
    {
        // The attempt is recorded before the answer is given, so a refused write still counts in
        // writes. Only an accepted one replaces stored, and a later read after a refusal brings
        // back the old record.
        writes << config;
        if (writeAnswer)
            stored = config;
        return writeAnswer;
    }
};

class GalvoRotarySetup : public ::testing::Test
{
protected:
    void SetUp() override { protocol.setDevice(&device); }
    void TearDown() override
    {
        // The dialog goes first, while the protocol and device it points to still exist. The unit
        // mode is application-wide, so it is put back for the next test.
        dialog.reset();
        appState().uiUnits.setMode(0);
    }

    RotarySetupDialog_Galvo &open(Protocol *p, LaserDevice *d, bool fromRunner = false)
    {
        // Each call destroys the dialog before it, so a reference from an earlier call must not be
        // used afterwards, and clickOk() acts on the newest one. Protocol, device and clock are
        // set before show(), because the constructor receives none of them and the tests expect a
        // filled form once this returns.
        dialog = std::make_unique<RotarySetupDialog_Galvo>();
        dialog->protocol = p;
        dialog->device = d;
        dialog->hideEnableSwitch = fromRunner;
        // A clock that moves only when the test sleeps.
        dialog->timing.nowMs = [this] { return now; };
        // Sleeping is the one thing that advances now, so a wait of seconds takes no real time and
        // its length can be added up from sleeps. A wait loop that did not sleep would see a
        // standing clock and miss its time limit.
        dialog->timing.sleepMs = [this](int ms) {
            sleeps << ms;
            now += ms;
        };
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    void clickOk() { QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); }

    StoredRotaryGalvo protocol;
    LaserDevice device;
    std::unique_ptr<RotarySetupDialog_Galvo> dialog;
    qint64 now = 0;
    QList<int> sleeps;
};

} // namespace

TEST_F(GalvoRotarySetup, WithoutADeviceItShowsItsOwnDefaultsAndOkStaysOpen)
{
    protocol.setDevice(nullptr);
    RotarySetupDialog_Galvo &d = open(&protocol, nullptr);
    // These are not the defaults of GalvoRotaryConfig, which show up when a device is present but
    // the read fails: minimum speed 200 here against 500 there, output centre 0 against -1.
    EXPECT_TRUE(d.rb_AxisX->isChecked());
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), 5000.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 50.0);
    EXPECT_DOUBLE_EQ(d.sbMinSpeed->value(), 200.0);
    EXPECT_DOUBLE_EQ(d.sbMaxSpeed->value(), 3000.0);
    EXPECT_DOUBLE_EQ(d.sbAccelTime->value(), 100.0);
    EXPECT_DOUBLE_EQ(d.sbReturnSpeed->value(), 3000.0);
    EXPECT_TRUE(d.cbReturnToStart->isChecked());
    EXPECT_FALSE(d.cbReverseDirection->isChecked());
    EXPECT_FALSE(d.cbEnableRotary->isChecked());
    EXPECT_DOUBLE_EQ(d.sbSplitSize->value(), 5.0);
    EXPECT_DOUBLE_EQ(d.sbOverlap->value(), 0.1);
    EXPECT_FLOAT_EQ(d.config.outputCenter, 0.0f);
    EXPECT_FALSE(d.settingsRead);

    // The rotary flag cannot be written without a device.
    clickOk();
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    EXPECT_TRUE(protocol.moves.isEmpty());
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());

    // Without a protocol as well.
    RotarySetupDialog_Galvo &none = open(nullptr, nullptr);
    clickOk();
    EXPECT_TRUE(none.isVisible());
}

TEST_F(GalvoRotarySetup, TheStoredRecordFillsTheFormAndOkKeepsWhatItDoesNotShow)
{
    GalvoRotaryConfig s;
    s.axis = 1;
    s.stepsPerUnit = 6400.0f;
    s.minSpeed = 250;
    s.maxSpeed = 4000;
    s.accelTimeMs = 120;
    s.returnSpeed = 2000;
    s.reverseDirection = true;
    s.doReturn = false;
    s.isChuck = false;
    s.diameter = 30.0f;
    s.objDiameter = 80.0f;
    s.splitSize = 2.5f;
    s.splitOverlap = 0.2f;
    s.outputCenter = 12.0f;
    s.homeSpeed = 777;
    s.homeTimeout = 42;
    s.isRotary = false;
    s.doHome = true;
    s.splitByShape = true;
    s.runWholeSlice = true;
    s.maxShapeSize = 33.0f;
    s.enabled = true;
    protocol.stored = s;
    device.setSettingBool("rotaryMode", true);

    RotarySetupDialog_Galvo &d = open(&protocol, &device);
    EXPECT_TRUE(d.rb_AxisY->isChecked());
    EXPECT_TRUE(d.rbRollerRotary->isChecked());
    EXPECT_TRUE(d.cbEnableRotary->isChecked());
    EXPECT_TRUE(d.cbReverseDirection->isChecked());
    EXPECT_FALSE(d.cbReturnToStart->isChecked());
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), 6400.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 30.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter_2->value(), 80.0);
    // The stored type is a roller, so this is the object's circumference: 80 * 3.14159 = 251.327.
    // The roller's 30 would give 94.248.
    EXPECT_NEAR(d.sbCircumference->value(), 251.327, 0.0005);
    EXPECT_DOUBLE_EQ(d.sbMinSpeed->value(), 250.0);
    EXPECT_EQ(d.lblStepsPerRot->text(), "steps per rotation");
    EXPECT_FALSE(d.lblAxisIcon->pixmap().isNull());
    EXPECT_LE(d.lblAxisIcon->pixmap().width(), 96);
    EXPECT_LE(d.lblAxisIcon->pixmap().height(), 96);

    // Edits of the shown fields; the hidden ones stay as stored.
    clickRadio(d.rbChuckRotary);
    clickRadio(d.rb_AxisX);
    d.sbMinSpeed->setValue(300.0);
    d.sbSplitSize->setValue(7.5);
    d.sbDiameter->setValue(60.0);
    d.cbEnableRotary->setChecked(false);
    clickOk();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(protocol.writes.size(), 1);
    // Starting from the stored record lets the comparison catch a hidden field that was dropped or
    // reset, such as homeSpeed 777. Its enabled field stays true although the switch was turned
    // off: the switch goes to the device's rotaryMode setting and the record's own flag passes
    // through unchanged.
    GalvoRotaryConfig expected = s;
    expected.axis = 0;
    expected.isChuck = true;
    expected.minSpeed = 300;
    expected.splitSize = 7.5f;
    expected.diameter = 60.0f;
    EXPECT_EQ(protocol.writes[0], expected);
    bool on = true;
    device.getSettingBool("rotaryMode", on);
    EXPECT_FALSE(on);
}

TEST_F(GalvoRotarySetup, AFailedWriteKeepsTheDialogOpenWithoutAMessage)
{
    protocol.writeAnswer = false;
    RotarySetupDialog_Galvo &d = open(&protocol, &device);
    clickOk();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(protocol.writes.size(), 1);
    // The flag depends on the record: when the record is refused, OK stops and rotaryMode is not
    // created, so the device setting does not run ahead of what the board holds.
    EXPECT_FALSE(device.settings.contains(QStringLiteral("rotaryMode")));

    // A failed read leaves the record's defaults, and still counts as read.
    protocol.stored.reset();
    protocol.writeAnswer = true;
    RotarySetupDialog_Galvo &fresh = open(&protocol, &device);
    EXPECT_TRUE(fresh.settingsRead);
    EXPECT_DOUBLE_EQ(fresh.sbMinSpeed->value(), 500.0);
    EXPECT_FLOAT_EQ(fresh.config.outputCenter, -1.0f);
}

TEST_F(GalvoRotarySetup, OpenedFromTheRunnerTheSwitchIsHiddenAndTheFlagKept)
{
    for (bool stored : {true, false}) {
        device.setSettingBool("rotaryMode", stored);
        RotarySetupDialog_Galvo &d = open(&protocol, &device, true);
        EXPECT_FALSE(d.cbEnableRotary->isVisible());
        clickOk();
        EXPECT_FALSE(d.isVisible());
        bool on = !stored;
        device.getSettingBool("rotaryMode", on);
        EXPECT_EQ(on, stored);
    }
}

TEST_F(GalvoRotarySetup, TheSpeedLimitsFollowEachOtherWhenEditingEnds)
{
    RotarySetupDialog_Galvo &d = open(&protocol, &device);
    // setValue() does not emit editingFinished, so the test emits it by hand. The box just edited
    // wins and the other one moves: minimum 4000 over maximum 3000 raises the maximum to 4000, and
    // later maximum 50 under minimum 100 lowers the minimum to 50.
    d.sbMaxSpeed->setValue(3000.0);
    d.sbMinSpeed->setValue(4000.0);
    EXPECT_DOUBLE_EQ(d.sbMaxSpeed->value(), 3000.0); // not before the edit ends
    emit d.sbMinSpeed->editingFinished();
    EXPECT_DOUBLE_EQ(d.sbMaxSpeed->value(), 4000.0);

    d.sbMinSpeed->setValue(100.0);
    d.sbMaxSpeed->setValue(50.0);
    emit d.sbMaxSpeed->editingFinished();
    EXPECT_DOUBLE_EQ(d.sbMinSpeed->value(), 50.0);
}

TEST_F(GalvoRotarySetup, TheMotorTestLimitIsOneTurnWithBothRampsAndAQuarterSecond)
{
    const struct
    {
        // The limit is steps / maximum speed in milliseconds, plus both ramps, plus 250, with the
        // fraction cut off: 5000 / 3000 gives 1666.67, and 200 and 250 more make 2116. A maximum
        // speed of 0 counts like 1, so 5000 steps take 5000000 plus 250.
        float steps;
        int maxSpeed, accel, limit;
    } cases[] = {{5000.0f, 3000, 100, 2116}, {1000.0f, 1000, 0, 1250}, {6400.5f, 3200, 50, 2350},
                 {0.0f, 3000, 0, 250},       {5000.0f, 0, 0, 5000250}};
    for (const auto &c : cases)
        EXPECT_EQ(RotarySetupDialog_Galvo::motorTestLimitMs(c.steps, c.maxSpeed, c.accel), c.limit)
            << c.steps << " " << c.maxSpeed;
}

TEST_F(GalvoRotarySetup, TheMotorTestTurnsMotorZeroRoundAndBackWithinItsLimit)
{
    // The clock is not set back between the passes: the second starts at 2616 (2116 polled plus
    // the pause of 500), so the limit has to be measured from the start of the turn and not from
    // zero.
    for (bool reverse : {false, true}) {
        protocol.moves.clear();
        sleeps.clear();
        protocol.axisMovingQueries = 1 << 30; // never reports the turn done
        RotarySetupDialog_Galvo &d = open(&protocol, &device);
        clickRadio(d.rb_AxisY); // the test ignores the axis
        d.sbStepsPerRotation->setValue(5000.0);
        d.sbMinSpeed->setValue(200.0);
        d.sbMaxSpeed->setValue(3000.0);
        d.sbAccelTime->setValue(100.0);
        // A value that must not turn up in the moves: the one back is also expected to run at the
        // maximum speed of 3000.
        d.sbReturnSpeed->setValue(1234.0);
        d.cbReverseDirection->setChecked(reverse);
        QTest::mouseClick(d.pbTest, Qt::LeftButton);

        ASSERT_EQ(protocol.moves.size(), 2);
        const int first = reverse ? -5000 : 5000;
        for (int i = 0; i < 2; ++i) {
            const GalvoAxisMove &m = protocol.moves[i];
            EXPECT_EQ(m.axis, 0);
            EXPECT_EQ(m.minSpeed, 200);
            EXPECT_EQ(m.maxSpeed, 3000);
            EXPECT_EQ(m.accelTimeMs, 100);
            EXPECT_EQ(m.target, i == 0 ? first : -first);
            EXPECT_TRUE(m.relative);
        }
        ASSERT_FALSE(sleeps.isEmpty());
        EXPECT_EQ(sleeps.last(), 500);
        int polled = 0;
        // The last entry is the fixed pause and is left out. The others add up to one limit,
        // although there are two moves, so a single turn is polled. As 2116 is not a multiple of
        // 10, at least one sleep is shorter than 10 to end exactly on it.
        for (int i = 0; i + 1 < sleeps.size(); ++i) {
            EXPECT_LE(sleeps[i], 10);
            polled += sleeps[i];
        }
        EXPECT_EQ(polled, 2116);
    }
}

TEST_F(GalvoRotarySetup, TheMotorTestWaitsOnlyWhileTheMotorMovesAndStopsOnARefusedMove)
{
    // Three answers of moving and then two of busy make five polls of 10 before the pause of 500.
    protocol.axisMovingQueries = 3;
    protocol.busyQueries = 2; // then the board is idle too
    RotarySetupDialog_Galvo &d = open(&protocol, &device);
    d.sbStepsPerRotation->setValue(6400.7);
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    ASSERT_EQ(protocol.moves.size(), 2);
    // The steps are cut to a whole number, not rounded: 6400.7 gives 6400.
    EXPECT_EQ(protocol.moves[0].target, 6400);
    EXPECT_EQ(sleeps, (QList<int>{10, 10, 10, 10, 10, 500}));

    protocol.moves.clear();
    sleeps.clear();
    protocol.moveAnswer = false;
    // Empties the call log, so the count below covers just the second click. One refusal means
    // that the move back was not tried after the first was refused.
    protocol.take();
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    EXPECT_TRUE(protocol.moves.isEmpty());
    EXPECT_EQ(protocol.take().count(QStringLiteral("moveGalvoAxis refused")), 1);
    EXPECT_TRUE(sleeps.isEmpty());
}

TEST_F(GalvoRotarySetup, TheFormCarriesItsTitleSizeAndRanges)
{
    RotarySetupDialog_Galvo d;
    EXPECT_EQ(d.windowTitle(), "Rotary Setup");
    EXPECT_EQ(d.size(), QSize(550, 569));
    EXPECT_DOUBLE_EQ(d.sbCircumference->maximum(), 3142.0);
    EXPECT_DOUBLE_EQ(d.sbSplitSize->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(d.sbSplitSize->singleStep(), 2.5);
    EXPECT_EQ(d.sbSplitSize->decimals(), 3);
    EXPECT_DOUBLE_EQ(d.sbOverlap->maximum(), 5.0);
    EXPECT_EQ(d.sbMinSpeed->decimals(), 0);
    EXPECT_DOUBLE_EQ(d.sbMinSpeed->maximum(), 100000.0);
    EXPECT_EQ(d.rb_AxisX->toolTip(), "X Axis is wrapped around the object");
    EXPECT_EQ(d.cbReturnToStart->toolTip(),
              "When rotary marking is complete, reset the rotary to the starting position");
}
