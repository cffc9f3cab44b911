// The external-axis set-up: the defaults without a device, the test move
// of the shown motor with its bounded wait, and both motors' edits kept
// across a switch and written on OK.

#include "ui/galvo/repeat/externalaxissetup_galvo.h"

#include "model/document/laserdevice.h"
#include "tests/fakes/recordinggalvoprotocol.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Runs the dialog against a recording protocol, so tests can compare the moves and axis writes it
// sent. The dialogs hold plain pointers to the protocol and the device. They are locals of the
// test bodies and so are gone before these members.
struct AxisSetup : ::testing::Test
{
    RecordingGalvoProtocol protocol;
    LaserDevice device;

    void SetUp() override
    {
        // The pause and the wait cap are static and shared by all dialogs. A pause of 0 keeps the
        // test moves quick, and TearDown restores both, with INT_MAX meaning that no cap applies
        // in practice.
        ExternalAxisSetup_Galvo::testPauseMs = 0;
        protocol.setDevice(&device);
    }
    void TearDown() override
    {
        ExternalAxisSetup_Galvo::testPauseMs = ExternalAxisSetup_Galvo::kTestPauseMs;
        ExternalAxisSetup_Galvo::testWaitCapMs = INT_MAX;
    }

    // A dialog shown once over the protocol (and the device, unless none).
    std::unique_ptr<ExternalAxisSetup_Galvo> open(int motor = 0, bool withDevice = true)
    {
        // The protocol, device and motor are set before show(), since tests read the filled-in
        // controls directly afterwards.
        auto d = std::make_unique<ExternalAxisSetup_Galvo>();
        d->protocol = &protocol;
        d->device = withDevice ? &device : nullptr;
        d->motor = motor;
        d->show();
        return d;
    }
};

void expectDefaults(const ExternalAxisSetup_Galvo &d)
{
    EXPECT_EQ(d.sbStepsPerUnit->value(), 5000.0);
    EXPECT_EQ(d.sbMinSpeed->value(), 500);
    EXPECT_EQ(d.sbMaxSpeed->value(), 3000);
    EXPECT_EQ(d.sbAccelTime->value(), 100);
    EXPECT_EQ(d.sbReturnSpeed->value(), 3000);
    EXPECT_EQ(d.sbHomeSpeed->value(), 500);
    EXPECT_EQ(d.sbHomeTimeout->value(), 10);
    EXPECT_TRUE(d.rbRotating->isChecked());
    EXPECT_FALSE(d.cbReverseAxis->isChecked());
    EXPECT_TRUE(d.cbReturnToStart->isChecked());
    EXPECT_FALSE(d.cbHomeAxis->isChecked());
    // The home speed is disabled because homing is off by default.
    EXPECT_FALSE(d.sbHomeSpeed->isEnabled());
    EXPECT_EQ(d.lblStepsPerUnit->text(), QStringLiteral("Steps per rotation"));
}

} // namespace

TEST_F(AxisSetup, WithoutADeviceBothMotorsShowTheDefaultsAndTestDoesNothing)
{
    // The device is taken from the protocol as well as from the dialog, so neither can supply
    // stored values.
    protocol.setDevice(nullptr);
    auto d = open(0, false);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("External Axis Setup"));
    EXPECT_EQ(d->size(), QSize(580, 348));
    EXPECT_EQ(d->sbStepsPerUnit->decimals(), 1);
    EXPECT_EQ(d->sbStepsPerUnit->maximum(), 256000.0);
    EXPECT_EQ(d->sbHomeTimeout->maximum(), 60);
    EXPECT_EQ(d->sbAccelTime->maximum(), 3000);
    expectDefaults(*d);
    d->rbMotor2->click();
    EXPECT_EQ(d->motor, 1);
    expectDefaults(*d);
    d->pbTest->click();
    EXPECT_TRUE(protocol.moves.isEmpty());
    d->accept(); // nothing to write to
    // The recorder still counts two axis writes, although there is no device to hold them.
    EXPECT_EQ(protocol.writtenAxes.size(), 2);
}

TEST_F(AxisSetup, TheTestMovesTheShownMotorOneRotationOrFiftyMillimetresAndBack)
{
    struct Case
    {
        const char *name;
        int motor;
        bool rotary, reverse;
        double steps;
        // The limit is the travel time at full speed plus two acceleration times, cut to whole
        // milliseconds, plus 250. The linear case moves 50 mm x 80 = 4000 steps, so 1333.33 + 200
        // gives 1533 and then 1783. For 6400.5 the steps are cut to 6400 first, and 2333 + 250 =
        // 2583. A reversed move keeps the limit of its forward twin, as the sign does not count.
        int out, limit; // first move, wait limit in ms
    };
    const Case cases[] = {
        // 5000 / 3000 s + 2 x 100 ms = 1866.67 -> 1866, + 250.
        {"rotating", 0, true, false, 5000.0, 5000, 2116},
        {"linear, 80 per mm", 0, false, false, 80.0, 4000, 1783},
        {"reversed", 0, true, true, 5000.0, -5000, 2116},
        {"fraction truncated", 0, true, false, 6400.5, 6400, 2583},
        {"motor 2 moves motor 2", 1, true, false, 5000.0, 5000, 2116},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The protocol belongs to the fixture and keeps its record between cases, while the dialog
        // is new for each case.
        protocol.moves.clear();
        auto d = open(c.motor);
        (c.rotary ? d->rbRotating : d->rbLinear)->click();
        d->cbReverseAxis->setChecked(c.reverse);
        d->sbStepsPerUnit->setValue(c.steps);
        d->pbTest->click();
        // The click returns after both moves have been sent, so no event loop has to run before
        // this check.
        ASSERT_EQ(protocol.moves.size(), 2);
        for (const GalvoAxisMove &m : protocol.moves) {
            EXPECT_EQ(m.axis, c.motor);
            EXPECT_EQ(m.minSpeed, 500);
            EXPECT_EQ(m.maxSpeed, 3000);
            EXPECT_EQ(m.accelTimeMs, 100);
            EXPECT_TRUE(m.relative);
        }
        EXPECT_EQ(protocol.moves[0].target, c.out);
        // Moves are relative, so the negated step count brings the axis back to where it started.
        EXPECT_EQ(protocol.moves[1].target, -c.out);
        EXPECT_EQ(d->lastTestLimitMs, c.limit);
    }
}

TEST_F(AxisSetup, TheTestWaitIsBoundedAndARefusedMoveEndsIt)
{
    auto d = open();
    // An axis that never reports done: the wait ends at its limit (capped here).
    protocol.axisMovingQueries = 1 << 30;
    // Replaces the limit of 2116 ms that the default values would give.
    ExternalAxisSetup_Galvo::testWaitCapMs = 30;
    d->pbTest->click();
    // Running into the limit does not cancel the way back; the second move is still sent.
    EXPECT_EQ(protocol.moves.size(), 2);

    protocol.moves.clear();
    protocol.moveAnswer = false;
    d->pbTest->click();
    // A refused move is recorded in calls but not in moves.
    EXPECT_TRUE(protocol.moves.isEmpty());
    EXPECT_EQ(protocol.calls.count(QStringLiteral("moveGalvoAxis refused")), 1); // no way back sent
}

TEST_F(AxisSetup, EditsSurviveAMotorSwitchAndOkWritesBoth)
{
    // Motor 2 gets stored values that differ from the defaults, so the test can tell loading from
    // the device apart from falling back to defaults.
    ExternalAxisConfig second = ExternalAxisSetup_Galvo::defaultConfig();
    second.Steps = 80.0f;
    second.IsRotary = false;
    ASSERT_TRUE(writeExternalAxis(&device, second, 1));

    auto d = open(0);
    d->sbMaxSpeed->setValue(4000);
    d->cbHomeAxis->setChecked(true);
    EXPECT_TRUE(d->sbHomeSpeed->isEnabled()); // follows its switch at once
    // The switch has to keep motor 1's unsaved edits before it fills the controls for motor 2; the
    // way back below checks that they return.
    d->rbMotor2->click();
    EXPECT_EQ(d->sbStepsPerUnit->value(), 80.0);
    EXPECT_EQ(d->lblStepsPerUnit->text(), QStringLiteral("Steps per mm"));
    d->sbMinSpeed->setValue(700);
    d->rbMotor1->click();
    EXPECT_EQ(d->sbMaxSpeed->value(), 4000);
    EXPECT_TRUE(d->cbHomeAxis->isChecked());
    EXPECT_EQ(d->lblStepsPerUnit->text(), QStringLiteral("Steps per rotation"));
    d->rbMotor2->click();
    // OK is pressed with motor 2 showing, so motor 1's values must come from what was kept at the
    // switch.
    d->accept();
    EXPECT_EQ(d->motor, 1);

    // Zeroed first, so the values checked below can only come from the device.
    ExternalAxisConfig one{}, two{};
    ASSERT_TRUE(readExternalAxis(&device, one, 0));
    ASSERT_TRUE(readExternalAxis(&device, two, 1));
    EXPECT_EQ(one.MaxSpeed, 4000);
    EXPECT_TRUE(one.DoHome);
    EXPECT_EQ(two.MinSpeed, 700);
    // Steps and the axis type were not edited, so this checks that writing keeps motor 2's stored
    // values instead of resetting them.
    EXPECT_EQ(two.Steps, 80.0f);
    EXPECT_FALSE(two.IsRotary);
}

TEST_F(AxisSetup, TheAxisTypeRelabelsAtOnceAndTheReturnSpeedFollowsItsSwitch)
{
    auto d = open();
    d->rbLinear->click();
    EXPECT_EQ(d->lblStepsPerUnit->text(), QStringLiteral("Steps per mm"));
    // edited() reflects the controls at once, without OK.
    EXPECT_FALSE(d->edited().IsRotary);
    d->rbRotating->click();
    EXPECT_EQ(d->lblStepsPerUnit->text(), QStringLiteral("Steps per rotation"));
    d->cbReturnToStart->setChecked(false);
    EXPECT_FALSE(d->sbReturnSpeed->isEnabled());
    d->reject(); // Cancel writes nothing
    EXPECT_TRUE(protocol.writtenAxes.isEmpty());
}
