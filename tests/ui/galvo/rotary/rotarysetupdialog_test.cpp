// The rotary set-up of G-code and DSP machines, against the recording
// protocol's rotary answers: load, calculator, step units, OK and the test
// frame, with the window's output mirror through a recording host.

#include "ui/galvo/rotary/rotarysetupdialog.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/laserdevice.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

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

// Stands in for the window behind the dialog and keeps the mirror values it is told, so a test can
// tell a call with false from no call at all.
struct MirrorHost : GalvoWindowHost
{
    void setRotaryOutputMirror(bool mirror) override { mirrors << mirror; }
    QList<bool> mirrors;
};

// A protocol whose writes succeed a set number of times, then fail.
struct LimitedWrites : RecordingProtocol
{
    int writesLeft = 1;
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override
    {
        // The answer is set before the base class handles the write. The counter goes on falling
        // below zero once it has run out, so a test sets writesLeft again before a click: with 1,
        // the first write succeeds (1 > 0) and the second fails (0 > 0).
        rotaryWriteAnswer = writesLeft-- > 0;
        return RecordingProtocol::setRotarySettings(enabled, axis, steps, diameter);
    }
};

class RotarySetup : public ::testing::Test
{
protected:
    void SetUp() override { setGalvoWindowHost(&host); }
    void TearDown() override
    {
        // The dialog goes before the host, the protocol and the device it works with. The host
        // pointer leads into this fixture and must be taken out before the fixture dies; units and
        // vendor keys are shared application state that would carry over into the next test.
        dialog.reset();
        setGalvoWindowHost(nullptr);
        appState().uiUnits.setMode(0);
        appState().vendorKeys.clear();
    }

    // Builds and shows the dialog over the protocol and device, as the
    // opener does, and lets the queued type handler run.
    RotarySetupDialog &open(Protocol *p, LaserDevice *d)
    {
        // The new dialog takes the place of the old one, which dies here together with any
        // reference from an earlier call. Protocol and device have to be set before show(), since
        // showing is what starts the read.
        dialog = std::make_unique<RotarySetupDialog>();
        dialog->protocol = p;
        dialog->device = d;
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    void clickOk() { QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); }

    MirrorHost host;
    RecordingProtocol protocol;
    LaserDevice device;
    std::unique_ptr<RotarySetupDialog> dialog;
};

bool hasKey(const LaserDevice &d, const char *key)
{
    return d.settings.contains(QLatin1String(key));
}

} // namespace

TEST_F(RotarySetup, WithoutADeviceItShowsTheDefaultsAndNeitherOkNorTestWrites)
{
    // Values a read would bring in, each different from what the form must show: on, axis 2, 800
    // and 70 against off, axis 1 (Y), 360 and 50. They prove that the protocol's values are not
    // used without a device.
    protocol.rotaryValues = RecordingProtocol::RotaryValues{true, 2, 800.0f, 70.0f};
    RotarySetupDialog &d = open(&protocol, nullptr);
    EXPECT_FALSE(d.cbEnableRotary->isChecked());
    EXPECT_TRUE(d.rb_AxisY->isChecked());
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), 360.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 50.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter_2->value(), 50.0);
    EXPECT_NEAR(d.sbCircumference->value(), 157.080, 0.0005);

    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    // With no device OK still accepts and closes, though nothing is written; the galvo dialog
    // stays open in the same case.
    clickOk();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_TRUE(protocol.rotaryWrites.isEmpty());
    EXPECT_TRUE(protocol.frames.isEmpty());
    EXPECT_TRUE(host.mirrors.isEmpty());
}

TEST_F(RotarySetup, AControllerReadFillsTheFormOrReportsAndWritesNothing)
{
    // A controller rotary, unlike one kept in the profile, has the status line and the read
    // button. Switch, axis, steps and diameter come from the controller; the mirror, the type and
    // the object diameter come from the device settings.
    protocol.rotaryReadBack = true;
    device.setSettingBool("mirrorRotaryOutput", true);
    device.setSettingBool("rotaryIsChuck", false);
    device.setSettingFloat("rotaryObjDiameter", 30.0f);
    protocol.rotaryValues = RecordingProtocol::RotaryValues{true, 2, 400.0f, 80.0f};
    RotarySetupDialog &d = open(&protocol, &device);
    EXPECT_TRUE(d.lblStatus->isVisible());
    EXPECT_TRUE(d.pbReadSettings->isVisible());
    EXPECT_EQ(d.lblStatus->text(), "Settings read from controller successfully");
    EXPECT_TRUE(d.cbEnableRotary->isChecked());
    EXPECT_TRUE(d.cbMirrorOutput->isChecked());
    EXPECT_TRUE(d.rb_AxisZ->isChecked());
    EXPECT_TRUE(d.rbRollerRotary->isChecked());
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), 400.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 80.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter_2->value(), 30.0);
    EXPECT_NEAR(d.sbCircumference->value(), 94.248, 0.0005); // the object's, not the roller's
    EXPECT_EQ(d.lblDiameter->text(), "Roller Diameter");
    EXPECT_TRUE(d.sbDiameter_2->isVisible());

    // A failed read says so; OK then closes and writes nothing; the next
    // show reads again.
    protocol.rotaryValues.reset();
    QTest::mouseClick(d.pbReadSettings, Qt::LeftButton);
    EXPECT_EQ(d.lblStatus->text(), "Error: Settings could not be read from controller");
    device.settings = {};
    clickOk();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(protocol.rotaryWrites.isEmpty());
    EXPECT_TRUE(device.settings.isEmpty());
    protocol.rotaryValues = RecordingProtocol::RotaryValues{false, 3, 360.0f, 60.0f};
    // The same dialog is shown again without a new open(): the failed read does not stick, and the
    // result is checked right after show() without running the event loop.
    d.show();
    EXPECT_EQ(d.lblStatus->text(), "Settings read from controller successfully");
    EXPECT_TRUE(d.rb_AxisAU->isChecked());
}

TEST_F(RotarySetup, AProfileRotaryHidesTheStatusRowAndWrongTypedKeysKeepTheDefaults)
{
    // A string for a bool, a bool for a float and a number for a bool: a wrong type counts like a
    // missing key and leaves chuck, 50 and mirror off.
    device.settings.insert(QStringLiteral("rotaryIsChuck"), QStringLiteral("no"));
    device.settings.insert(QStringLiteral("rotaryObjDiameter"), true);
    device.settings.insert(QStringLiteral("mirrorRotaryOutput"), 12);
    RotarySetupDialog &d = open(&protocol, &device);
    EXPECT_FALSE(d.lblStatus->isVisible());
    EXPECT_FALSE(d.pbReadSettings->isVisible());
    EXPECT_TRUE(d.rbChuckRotary->isChecked());
    EXPECT_FALSE(d.cbMirrorOutput->isChecked());
    EXPECT_FLOAT_EQ(d.objectDiameter, 50.0f);
    EXPECT_TRUE(d.settingsRead);
}

TEST_F(RotarySetup, TheStepUnitOfTheAxisSetsTheStepsLabel)
{
    const struct
    {
        int unit;
        const char *label;
        bool enabled;
        // The protocol gives 200 steps each time. For degrees the form shows 360, a full turn, and
        // locks the box; the other two units keep the 200 and stay editable.
        double steps;
    } cases[] = {{0, "mm per rotation", true, 200.0},
                 {1, "degrees per rotation", false, 360.0},
                 {2, "steps per rotation", true, 200.0}};
    for (const auto &c : cases) {
        protocol.rotaryValues = RecordingProtocol::RotaryValues{false, 1, 200.0f, 50.0f};
        protocol.rotaryStepUnits = {{1, c.unit}};
        RotarySetupDialog &d = open(&protocol, &device);
        EXPECT_EQ(d.lblStepsPerRot->text(), c.label) << c.unit;
        EXPECT_EQ(d.sbStepsPerRotation->isEnabled(), c.enabled) << c.unit;
        EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), c.steps) << c.unit;
    }

    // The A axis is in degrees by default: whatever the box holds, 360 is
    // written.
    protocol.rotaryStepUnits.clear();
    protocol.rotaryValues = RecordingProtocol::RotaryValues{true, 1, 200.0f, 50.0f};
    RotarySetupDialog &d = open(&protocol, &device);
    clickRadio(d.rb_AxisAU);
    EXPECT_EQ(d.lblStepsPerRot->text(), "degrees per rotation");
    EXPECT_FALSE(d.sbStepsPerRotation->isEnabled());
    // setValue() works on a disabled box too, so this tries to get past the lock. The value behind
    // the form stays at 360, and that is what OK writes, with axis 3.
    d.sbStepsPerRotation->setValue(999.0);
    EXPECT_FLOAT_EQ(d.stepsPerRotation, 360.0f);
    clickOk();
    ASSERT_EQ(protocol.rotaryWrites.size(), 1);
    EXPECT_EQ(protocol.rotaryWrites[0], (RecordingProtocol::RotaryValues{true, 3, 360.0f, 50.0f}));
}

TEST_F(RotarySetup, TheAxisRadiosFollowTheMachineAndACustomProfileHidesThem)
{
    protocol.rotaryValues = RecordingProtocol::RotaryValues{};
    // Axis 1 is rb_AxisY, 2 rb_AxisZ, 3 rb_AxisAU and 4 rb_AxisBV. A radio for an axis the machine
    // lacks is disabled, except the fourth, which is hidden.
    protocol.rotaryAxes = {1, 4};
    RotarySetupDialog &d = open(&protocol, &device);
    EXPECT_TRUE(d.rb_AxisY->isEnabled());
    EXPECT_FALSE(d.rb_AxisZ->isEnabled());
    EXPECT_FALSE(d.rb_AxisAU->isEnabled());
    EXPECT_TRUE(d.rb_AxisBV->isVisible());
    EXPECT_FALSE(d.lblCustomAxis->isVisible());

    protocol.rotaryAxes = {1, 2, 3};
    // Reading again refreshes the axis radios as well, so the open dialog picks up the changed
    // machine without a new one being built.
    QTest::mouseClick(d.pbReadSettings, Qt::LeftButton);
    EXPECT_FALSE(d.rb_AxisBV->isVisible());
    EXPECT_TRUE(d.rb_AxisAU->isVisible());

    protocol.customGCode = true;
    QTest::mouseClick(d.pbReadSettings, Qt::LeftButton);
    EXPECT_TRUE(d.lblCustomAxis->isVisible());
    for (QRadioButton *r : {d.rb_AxisY, d.rb_AxisZ, d.rb_AxisAU, d.rb_AxisBV})
        EXPECT_FALSE(r->isVisible()) << r->objectName().toStdString();
}

TEST_F(RotarySetup, TheCalculatorDrivesTheDiameterTheRotaryTypeNames)
{
    protocol.rotaryValues = RecordingProtocol::RotaryValues{};
    RotarySetupDialog &d = open(&protocol, &device);
    // Chuck: the diameter and the circumference drive each other.
    d.sbDiameter->setValue(100.0);
    // 100 * 3.14159 = 314.159, and the other way 62.832 / 3.14159 = 20.000. The tolerance of
    // 0.0005 is half of the last of the three decimals the diameter box shows.
    EXPECT_NEAR(d.sbCircumference->value(), 314.159, 0.0005);
    d.sbCircumference->setValue(62.832);
    EXPECT_NEAR(d.sbDiameter->value(), 20.0, 0.0005);
    EXPECT_NEAR(d.diameter, 20.0f, 0.0005f);
    EXPECT_DOUBLE_EQ(d.sbCircumference->maximum(), 3150.0);

    // Roller: the circumference follows the object, never the roller.
    clickRadio(d.rbRollerRotary);
    // The roller's 40 must not reach the circumference, which follows the object's 10: 31.416.
    // Entering 314.159 sets the object to 100 and leaves the roller at 40.
    d.sbDiameter->setValue(40.0);
    d.sbDiameter_2->setValue(10.0);
    EXPECT_NEAR(d.sbCircumference->value(), 31.416, 0.0005);
    d.sbCircumference->setValue(314.159);
    EXPECT_NEAR(d.sbDiameter_2->value(), 100.0, 0.0005);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 40.0);
    EXPECT_NEAR(d.objectDiameter, 100.0f, 0.0005f);
    EXPECT_FLOAT_EQ(d.diameter, 40.0f);
}

TEST_F(RotarySetup, InchUnitsShowTheDiameterConvertedAndStoreMillimetres)
{
    appState().uiUnits.setMode(2);
    protocol.rotaryValues = RecordingProtocol::RotaryValues{true, 1, 360.0f, 50.0f};
    RotarySetupDialog &d = open(&protocol, &device);
    EXPECT_EQ(d.sbDiameter->decimals(), 5);
    // The protocol gives millimetres and the box shows inches with five decimals: 50 / 25.4 =
    // 1.96850.
    EXPECT_TRUE(d.sbDiameter->text().startsWith(QStringLiteral("1.96850"))) << d.sbDiameter->text().toStdString();
    EXPECT_EQ(d.sbDiameter->suffix(), appState().uiUnits.lengthAbbrev);
    d.sbCircumference->setValue(10.0); // inches
    // The dialog's own diameter stays in millimetres: a circumference of 10 inches is 254 mm,
    // which divided by pi gives 80.851. OK writes this value, so the protocol sees no inches.
    EXPECT_NEAR(d.diameter, 10.0f * 25.4f / 3.1415927f, 0.001f);
    clickOk();
    ASSERT_EQ(protocol.rotaryWrites.size(), 1);
    EXPECT_NEAR(protocol.rotaryWrites[0].diameter, 80.851f, 0.001f);
}

TEST_F(RotarySetup, OkWritesTheKeysTheRotaryAndTheOutputMirror)
{
    const struct
    {
        // The last flag is what the host must be told: the mirror counts only while the rotary is
        // enabled, so it is true just for enabled and mirror together.
        bool roller, enabled, mirror, mirrored;
    } cases[] = {{false, true, true, true}, {true, false, true, false}, {true, true, false, false}};
    for (const auto &c : cases) {
        // Cleared for each case, as a rotaryObjDiameter left by a roller case would make a chuck
        // case after it look as if it had written one.
        device.settings = {};
        protocol.rotaryValues = RecordingProtocol::RotaryValues{};
        protocol.rotaryWrites.clear();
        host.mirrors.clear();
        RotarySetupDialog &d = open(&protocol, &device);
        if (c.roller)
            clickRadio(d.rbRollerRotary);
        d.cbEnableRotary->setChecked(c.enabled);
        d.cbMirrorOutput->setChecked(c.mirror);
        d.sbDiameter_2->setValue(44.0);
        clickOk();
        EXPECT_FALSE(d.isVisible());
        bool b = !c.mirror;
        EXPECT_TRUE(device.getSettingBool("mirrorRotaryOutput", b));
        EXPECT_EQ(b, c.mirror);
        EXPECT_TRUE(device.getSettingBool("rotaryIsChuck", b));
        EXPECT_EQ(b, !c.roller);
        float objectDiameter = 0.0f;
        EXPECT_EQ(device.getSettingFloat("rotaryObjDiameter", objectDiameter), c.roller); // a chuck leaves it alone
        if (c.roller) {
            EXPECT_FLOAT_EQ(objectDiameter, 44.0f);
        }
        ASSERT_EQ(protocol.rotaryWrites.size(), 1);
        EXPECT_EQ(protocol.rotaryWrites[0].enabled, c.enabled);
        EXPECT_EQ(host.mirrors, QList<bool>{c.mirrored});
    }
}

TEST_F(RotarySetup, AFailedControllerWriteKeepsTheDialogOpenWithTheKeysWritten)
{
    protocol.rotaryReadBack = true;
    protocol.rotaryValues = RecordingProtocol::RotaryValues{};
    protocol.rotaryWriteAnswer = false;
    RotarySetupDialog &d = open(&protocol, &device);
    clickRadio(d.rbRollerRotary);
    d.cbMirrorOutput->setChecked(true);
    clickOk();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.lblStatus->text(), "Error: Settings could not be written to controller");
    // OK writes the device keys before it tries the rotary, and tells the host of the mirror only
    // after that write succeeds. A refusal ends it there: the keys are not taken back and the host
    // hears nothing.
    EXPECT_TRUE(hasKey(device, "mirrorRotaryOutput"));
    EXPECT_TRUE(hasKey(device, "rotaryIsChuck"));
    EXPECT_TRUE(hasKey(device, "rotaryObjDiameter"));
    EXPECT_TRUE(host.mirrors.isEmpty());
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(RotarySetup, TheTestFrameRunsWithTheRotaryOnAndPutsTheSettingsBack)
{
    const RecordingProtocol::RotaryValues stored{false, 1, 360.0f, 50.0f};
    protocol.rotaryValues = stored;
    RotarySetupDialog &d = open(&protocol, &device);
    // Chosen in the form and not saved, so the frame has to take axis 2 from the form while the
    // stored values still say 1.
    clickRadio(d.rb_AxisZ);
    QTest::mouseClick(d.pbTest, Qt::LeftButton);

    ASSERT_EQ(protocol.frames.size(), 1);
    const RecordingProtocol::FrameCall &f = protocol.frames[0];
    // The frame is 20 wide and one circumference high, 50 * 3.14159 = 157.08, so it covers one
    // full turn of the object.
    const float c = 50.0f * 3.1415927f;
    ASSERT_EQ(f.points.size(), 4);
    const Point2 corners[] = {{0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, c}, {0.0f, c}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(f.points[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(f.points[i].y, corners[i].y) << i;
    }
    EXPECT_EQ(f.options.mode, 0);
    EXPECT_FLOAT_EQ(f.options.startX, 0.0f);
    EXPECT_FLOAT_EQ(f.options.startY, 0.0f);
    EXPECT_TRUE(f.options.rotaryOn);
    EXPECT_EQ(f.options.rotaryAxis, 2);
    EXPECT_FLOAT_EQ(f.options.rotaryTravel, 360.0f);
    EXPECT_FLOAT_EQ(f.options.rotaryDiameter, 50.0f);
    EXPECT_FLOAT_EQ(f.speed, 30.0f);
    EXPECT_FLOAT_EQ(f.power, 0.0f);
    EXPECT_FALSE(f.laserOn);
    EXPECT_FALSE(f.wait);
    // Two writes surround the frame: the form's values with the rotary on, although its switch is
    // off, then the stored values again.
    EXPECT_EQ(protocol.rotaryWrites,
              (QList<RecordingProtocol::RotaryValues>{{true, 2, 360.0f, 50.0f}, stored}));
    EXPECT_EQ(*protocol.rotaryValues, stored);
}

TEST_F(RotarySetup, TheTestFrameReportsEachFailedWrite)
{
    LimitedWrites limited;
    limited.rotaryReadBack = true;
    limited.rotaryValues = RecordingProtocol::RotaryValues{};
    // The three runs move the failure along the sequence of enable, frame and restore. With 0
    // writes the enabling fails and no frame is sent; with 1 the frame goes out and the restore
    // fails; with 2 both writes succeed and the refused frame is what gets reported.
    limited.writesLeft = 0;
    RotarySetupDialog &d = open(&limited, &device);
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    EXPECT_EQ(d.lblStatus->text(), "Error: Settings could not be written to controller");
    EXPECT_TRUE(limited.frames.isEmpty());

    limited.writesLeft = 1;
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    EXPECT_EQ(limited.frames.size(), 1);
    EXPECT_EQ(d.lblStatus->text(), "Error: Settings could not be restored to controller after test run");

    // A refused frame is said once the settings are back.
    limited.writesLeft = 2;
    limited.frameAnswer = false;
    QTest::mouseClick(d.pbTest, Qt::LeftButton);
    EXPECT_EQ(limited.frames.size(), 2);
    EXPECT_EQ(d.lblStatus->text(), "Error: The controller did not take the test frame");
}

TEST_F(RotarySetup, ThePictureFollowsTheTypeAndThePartnerKey)
{
    const struct
    {
        bool partner, roller;
        const char *picture;
    } cases[] = {{false, false, ":/res/graphics/ChuckRotary.png"},
                 {false, true, ":/res/graphics/RollerRotary.png"},
                 {true, false, ":/res/graphics/ChuckRotary-Marrowind.png"},
                 {true, true, ":/res/graphics/RollerRotary-Marrowind.png"}};
    for (const auto &c : cases) {
        appState().vendorKeys = c.partner ? QStringList{QStringLiteral("Marrowind")} : QStringList{};
        EXPECT_EQ(rotaryTypePicture(!c.roller), QLatin1String(c.picture));
        const QImage expected = QPixmap(QLatin1String(c.picture)).toImage();
        // A picture missing from the resources loads as a null image, and two null images compare
        // equal, so the comparison below could pass without showing anything.
        ASSERT_FALSE(expected.isNull()) << c.picture;
        protocol.rotaryValues = RecordingProtocol::RotaryValues{};
        RotarySetupDialog &d = open(&protocol, &device);
        if (c.roller)
            clickRadio(d.rbRollerRotary);
        // Compared as images, since QPixmap has no comparison of its content.
        EXPECT_EQ(d.lblRotaryImage->pixmap().toImage(), expected) << c.picture;
    }
}

TEST_F(RotarySetup, TheFormCarriesItsTitleSizeAndSwitchLook)
{
    RotarySetupDialog d;
    EXPECT_EQ(d.windowTitle(), "Rotary Setup");
    EXPECT_EQ(d.size(), QSize(464, 464));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_TRUE(d.styleSheet().contains("width: 16px; height: 16px;"));
    for (const char *picture : {":/res/icons/switch-on-128-g.png", ":/res/icons/switch-off-128-r.png",
                                ":/res/icons/switch-on-128-disabled.png", ":/res/icons/switch-off-128-disabled.png"})
        EXPECT_TRUE(d.styleSheet().contains(QLatin1String(picture))) << picture;
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->maximum(), 1000000.0);
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->singleStep(), 20.0);
    EXPECT_EQ(d.sbDiameter->decimals(), 3);
    // The largest diameter gives 1000 * 3.14159 = 3141.59, which fits under the 3150 the
    // circumference box allows.
    EXPECT_DOUBLE_EQ(d.sbDiameter->maximum(), 1000.0);
}

// The G-code family keeps the four rotary values in the device profile.
TEST_F(RotarySetup, AGCodeMachineReadsAndWritesItsProfileKeys)
{
    Protocol_GRBL gcode;
    gcode.setDevice(&device);
    device.setSettingBool("rotaryMode", true);
    device.setSettingInt("rotaryAxis", 2);
    // This key alone falls back: the steps show 360, while the switch, axis 2 and diameter 75 come
    // from the profile. OK later replaces the string with the number 3200.
    device.settings.insert(QStringLiteral("rotarySteps"), QStringLiteral("many")); // wrong type: default kept
    device.setSettingFloat("rotaryDiameter", 75.0f);
    RotarySetupDialog &d = open(&gcode, &device);
    EXPECT_TRUE(d.cbEnableRotary->isChecked());
    EXPECT_TRUE(d.rb_AxisZ->isChecked());
    EXPECT_DOUBLE_EQ(d.sbStepsPerRotation->value(), 360.0);
    EXPECT_DOUBLE_EQ(d.sbDiameter->value(), 75.0);
    EXPECT_FALSE(d.lblStatus->isVisible());

    d.sbStepsPerRotation->setValue(3200.0);
    d.sbDiameter->setValue(60.0);
    clickRadio(d.rb_AxisY);
    clickOk();
    EXPECT_FALSE(d.isVisible());
    int32_t axis = 0;
    float steps = 0.0f, diameter = 0.0f;
    EXPECT_TRUE(device.getSettingInt("rotaryAxis", axis));
    EXPECT_TRUE(device.getSettingFloat("rotarySteps", steps));
    EXPECT_TRUE(device.getSettingFloat("rotaryDiameter", diameter));
    EXPECT_EQ(axis, 1);
    EXPECT_FLOAT_EQ(steps, 3200.0f);
    EXPECT_FLOAT_EQ(diameter, 60.0f);

    Protocol_GCode_Custom custom;
    custom.setDevice(&device);
    // The same swap of the radios for lblCustomAxis as with the fake's customGCode flag, here
    // brought about by a real protocol class.
    RotarySetupDialog &c = open(&custom, &device);
    EXPECT_TRUE(c.lblCustomAxis->isVisible());
    EXPECT_FALSE(c.rb_AxisY->isVisible());
}
