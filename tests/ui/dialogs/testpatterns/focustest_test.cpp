// The focus test dialog offscreen, driven through its own controls: the
// settings read from and stored on the device, the machine's effect on the
// form, the Z-axis and no-device warnings, and what the run and frame
// buttons hand the window's job road (the recording host) with the run
// options switched off around each run.

#include "ui/dialogs/testpatterns/focustest.h"

#include "app/core/appstate.h"
#include "fakes/recordingjobroadhost.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class FocusTestDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedUnits = appState().uiUnits.mode;
        appState().uiUnits.setMode(0);
        savedArea = std::exchange(appState().workspace.activeSize, Point2{400.0f, 300.0f});
        setJobRoadHost(&host);
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r.title + QLatin1Char('|') + r.text;
            return 0;
        });
        device.setSettingBool("EnableZ", true);
        protocol.fileType = QStringLiteral("RD file");
    }
    void TearDown() override
    {
        dialog.reset();
        setJobRoadHost(nullptr);
        setAlertHandler({});
        appState().prefs = savedPrefs;
        appState().uiUnits.setMode(savedUnits);
        appState().workspace.activeSize = savedArea;
    }
    FocusTest &open(Protocol *p, LaserDevice *d)
    {
        dialog = std::make_unique<FocusTest>(nullptr, p, d);
        dialog->show();
        return *dialog;
    }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    int savedUnits = 0;
    Point2 savedArea;
    RecordingJobRoadHost host;
    RecordingProtocol protocol;
    LaserDevice device;
    QStringList boxes;
    std::unique_ptr<FocusTest> dialog;
};

} // namespace

// The device's values come up in the controls (defaults for the keys it
// lacks or holds with the wrong type); OK writes all seven keys as typed,
// Cancel writes nothing.
TEST_F(FocusTestDialog, OkStoresTheSevenKeysAndCancelNothing)
{
    device.setSettingFloat("FocusTest_StartZ", 2.0f);
    device.setSettingString("FocusTest_EndZ", QStringLiteral("deep")); // ill-typed: the default 10
    device.setSettingInt("FocusTest_Steps", 4);
    FocusTest &d = open(&protocol, &device);
    EXPECT_DOUBLE_EQ(d.sbStart->value(), 2.0);
    EXPECT_DOUBLE_EQ(d.sbEnd->value(), 10.0);
    EXPECT_DOUBLE_EQ(d.sbSpeed->value(), 50.0);
    EXPECT_DOUBLE_EQ(d.sbMinPower->value(), 10.0);
    EXPECT_DOUBLE_EQ(d.sbMaxPower->value(), 20.0);
    EXPECT_EQ(d.sbSteps->value(), 4);
    EXPECT_FALSE(d.cbHighPowerLaser->isChecked());

    type(d.sbEnd, QStringLiteral("6"));
    type(d.sbSpeed, QStringLiteral("30"));
    type(d.sbMaxPower, QStringLiteral("40"));
    type(d.sbMinPower, QStringLiteral("12"));
    type(d.sbSteps, QStringLiteral("8"));
    QTest::mouseClick(d.cbHighPowerLaser, Qt::LeftButton);

    LaserDevice untouched;
    untouched.setSettingBool("EnableZ", true);
    auto other = std::make_unique<FocusTest>(nullptr, &protocol, &untouched);
    other->show();
    type(other->sbSteps, QStringLiteral("9"));
    QTest::mouseClick(other->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(other->result(), int(QDialog::Rejected));
    EXPECT_EQ(untouched.settings.keys(), QStringList{"EnableZ"});

    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    float f = 0.0f;
    int32_t n = 0;
    bool b = false;
    const struct
    {
        const char *key;
        float value;
    } floats[] = {{"FocusTest_StartZ", 2.0f}, {"FocusTest_EndZ", 6.0f},     {"FocusTest_Speed", 30.0f},
                  {"FocusTest_MinPower", 12.0f}, {"FocusTest_MaxPower", 40.0f}};
    for (const auto &row : floats) {
        ASSERT_TRUE(device.getSettingFloat(row.key, f)) << row.key;
        EXPECT_FLOAT_EQ(f, row.value) << row.key;
    }
    ASSERT_TRUE(device.getSettingInt("FocusTest_Steps", n));
    EXPECT_EQ(n, 8);
    ASSERT_TRUE(device.getSettingBool("FocusTest_HPLaser", b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(device.getSettingBool("EnableZ", b));
    EXPECT_TRUE(b) << "read only";
    EXPECT_TRUE(boxes.isEmpty());
}

// The form follows the machine: the Save caption names its file type (the
// form's "Save" without a machine) and is hidden in simple mode; G-code
// hides the minimum power, and on the two Faelite machines Z spans -15 to 50.
TEST_F(FocusTestDialog, TheFormFollowsTheMachine)
{
    struct Case
    {
        const char *name;
        bool gcode, simple, withProtocol;
        const char *save;
        bool minPowerShown;
        double zMin, zMax;
    } cases[] = {
        {"DSP", false, false, true, "Save RD file", true, 0, 100},
        {"Recording", true, false, true, "Save RD file", false, 0, 100},
        {"Faelite Pro", true, false, true, "Save RD file", false, -15, 50},
        {"Faelite 2 / Core", true, true, true, "Save RD file", false, -15, 50},
        {"none", false, false, false, "Save", true, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.simpleMode = c.simple;
        RecordingProtocol p{QString::fromLatin1(c.name)};
        p.gcodeDialect = c.gcode;
        p.fileType = QStringLiteral("RD file");
        FocusTest &d = open(c.withProtocol ? &p : nullptr, &device);
        EXPECT_EQ(d.pbSave->text(), QString::fromLatin1(c.save));
        EXPECT_EQ(d.pbSave->isVisible(), !c.simple);
        EXPECT_EQ(d.sbMinPower->isVisible(), c.minPowerShown);
        EXPECT_EQ(d.lblMinPower->isVisible(), c.minPowerShown);
        EXPECT_EQ(d.sbStart->minimum(), c.zMin);
        EXPECT_EQ(d.sbEnd->maximum(), c.zMax);
        EXPECT_EQ(d.windowTitle(), "Focus Test");
        dialog.reset();
    }
}

// High-power mode caps the steps at 15 on a machine outside the G-code
// family (a value of 30 drops to 15) and unchecking gives 30 back; a G-code
// machine keeps 30. A stored high-power flag caps it as the dialog opens.
TEST_F(FocusTestDialog, HighPowerModeCapsTheStepsOffGCode)
{
    for (bool gcode : {false, true}) {
        SCOPED_TRACE(gcode);
        protocol.gcodeDialect = gcode;
        FocusTest &d = open(&protocol, &device);
        type(d.sbSteps, QStringLiteral("30"));
        QTest::mouseClick(d.cbHighPowerLaser, Qt::LeftButton);
        EXPECT_EQ(d.sbSteps->maximum(), gcode ? 30 : 15);
        EXPECT_EQ(d.sbSteps->value(), gcode ? 30 : 15);
        QTest::mouseClick(d.cbHighPowerLaser, Qt::LeftButton);
        EXPECT_EQ(d.sbSteps->maximum(), 30);
        dialog.reset();
    }
    protocol.gcodeDialect = false;
    device.setSettingBool("FocusTest_HPLaser", true);
    EXPECT_EQ(open(&protocol, &device).sbSteps->maximum(), 15);
}

// Without an enabled Z axis (or without a device) the dialog warns and
// closes right after it appeared; Preview without a device warns and hands
// nothing on.
TEST_F(FocusTestDialog, WithoutAZAxisTheDialogWarnsAndCloses)
{
    const QString zWarning = QStringLiteral("Z axis is not enabled|For the focus test to work, Z axis must be "
                                            "enabled in Edit > Device Settings.");
    LaserDevice noZ;
    for (LaserDevice *d : {&noZ, static_cast<LaserDevice *>(nullptr)}) {
        boxes.clear();
        dialog = std::make_unique<FocusTest>(nullptr, &protocol, d);
        EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
        EXPECT_EQ(boxes, QStringList{zWarning});
    }
    boxes.clear();
    dialog = std::make_unique<FocusTest>(nullptr, &protocol, nullptr);
    dialog->show();
    dialog->pbPreview->click();
    EXPECT_EQ(boxes, (QStringList{zWarning, QStringLiteral("No device selected|In order to perform this operation, "
                                                           "you need to set up and select a device.")}));
    EXPECT_TRUE(host.calls.isEmpty());
}

// Preview, Start and Save run the generated test through the road in modes
// 4, 1 and 3 with Cut Selected, Optimize and the three preferences off, all
// restored afterwards; Frame traces the test's bounds once at power 0.
TEST_F(FocusTestDialog, TheButtonsHandTheTestToTheJobRoad)
{
    prefs.optimizeCuts = true;
    prefs.showLaserPosition = true;
    host.cutSelected = true;
    host.optimizeCuts = true;
    device.setSettingInt("FocusTest_Steps", 2);
    FocusTest &d = open(&protocol, &device);
    const struct
    {
        QPushButton *button;
        int mode;
    } rows[] = {{d.pbPreview, 4}, {d.pbStart, 1}, {d.pbSave, 3}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        host.calls.clear();
        host.prefsAtRun.clear();
        QTest::mouseClick(row.button, Qt::LeftButton);
        const Rect2 b = d.pattern().bounds;
        const QString bounds = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
        EXPECT_EQ(host.calls, (QStringList{"setCutSelected(off)", "swapOptimizeCuts(off)",
                                           QStringLiteral("runJob(6 shapes, %1, %2, null, parent)").arg(bounds).arg(row.mode),
                                           "swapOptimizeCuts(on)", "setCutSelected(on)"}));
        EXPECT_EQ(host.prefsAtRun, QStringList{"000"});
        EXPECT_TRUE(host.cutSelected);
        EXPECT_TRUE(host.optimizeCuts);
        EXPECT_TRUE(prefs.optimizeCuts);
        EXPECT_TRUE(prefs.showLaserPosition);
        EXPECT_FALSE(prefs.simpleMode);
        // Three lines 20 mm long at 197, 200 and 203 (0 to 10 in two steps).
        ASSERT_EQ(host.shapes.size(), 6);
        EXPECT_FLOAT_EQ(host.shapes[0]->bounds().x, 197.0f);
        EXPECT_FLOAT_EQ(host.shapes[4]->bounds().x, 203.0f);
        EXPECT_FLOAT_EQ(host.shapes[2]->layer->subLayer(0).zOffset, -5.0f);
    }
    host.calls.clear();
    QTest::mouseClick(d.pbFrame, Qt::LeftButton);
    const Rect2 b = d.pattern().bounds;
    const QString bounds = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("frameRectangle(%1, %1, 0, once)").arg(bounds)});
    EXPECT_TRUE(boxes.isEmpty());
}
