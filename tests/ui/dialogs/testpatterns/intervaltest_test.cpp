// The interval test dialog offscreen, driven through its own controls: the
// settings read from and stored on the device, the unit labels, the fill
// choice that every opening resets, and what the run and frame buttons hand
// the window's job road (the recording host), with only the three
// preferences switched off around a run.

#include "ui/dialogs/testpatterns/intervaltest.h"

#include "app/core/appstate.h"
#include "fakes/recordingjobroadhost.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class IntervalTestDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedUnits = appState().uiUnits.mode;
        appState().uiUnits.setMode(0);
        savedArea = std::exchange(appState().workspace.activeSize, Point2{400.0f, 300.0f});
        setJobRoadHost(&host);
    }
    void TearDown() override
    {
        dialog.reset();
        setJobRoadHost(nullptr);
        appState().prefs = savedPrefs;
        appState().uiUnits.setMode(savedUnits);
        appState().workspace.activeSize = savedArea;
    }
    IntervalTest &open(LaserDevice *d)
    {
        dialog = std::make_unique<IntervalTest>(nullptr, d);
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
    LaserDevice device;
    std::unique_ptr<IntervalTest> dialog;
};

} // namespace

// Without a device the table's defaults show and OK stores nothing; with
// one its values show, OK writes the six keys as typed and Cancel nothing.
TEST_F(IntervalTestDialog, OkStoresTheSixKeysAndCancelNothing)
{
    IntervalTest &bare = open(nullptr);
    EXPECT_DOUBLE_EQ(bare.sbMinInterval->value(), 0.07);
    EXPECT_DOUBLE_EQ(bare.sbMaxInterval->value(), 0.15);
    EXPECT_DOUBLE_EQ(bare.sbSpeed->value(), 70.0);
    EXPECT_DOUBLE_EQ(bare.sbPower->value(), 20.0);
    EXPECT_EQ(bare.sbSteps->value(), 10);
    EXPECT_DOUBLE_EQ(bare.sbSize->value(), 15.0);
    EXPECT_EQ(bare.lblSizeUnit->text(), appState().uiUnits.lengthAbbrev);
    EXPECT_EQ(bare.lblSpeedUnit->text(), appState().uiUnits.speedAbbrev);
    QTest::mouseClick(bare.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(bare.result(), int(QDialog::Accepted));

    device.setSettingFloat("IntervalTest_Power", 35.0f);
    device.setSettingInt("IntervalTest_Steps", 7);
    IntervalTest &cancelled = open(&device);
    EXPECT_DOUBLE_EQ(cancelled.sbPower->value(), 35.0);
    EXPECT_EQ(cancelled.sbSteps->value(), 7);
    type(cancelled.sbSteps, QStringLiteral("12"));
    QTest::mouseClick(cancelled.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(device.settings.size(), 2);

    IntervalTest &d = open(&device);
    type(d.sbMinInterval, QStringLiteral("0.05"));
    type(d.sbMaxInterval, QStringLiteral("0.2"));
    type(d.sbSpeed, QStringLiteral("120"));
    type(d.sbSteps, QStringLiteral("12"));
    type(d.sbSize, QStringLiteral("8"));
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    const struct
    {
        const char *key;
        float value;
    } floats[] = {{"IntervalTest_MinInterval", 0.05f}, {"IntervalTest_MaxInterval", 0.2f},
                  {"IntervalTest_Speed", 120.0f},      {"IntervalTest_Power", 35.0f},
                  {"IntervalTest_Size", 8.0f}};
    float f = 0.0f;
    for (const auto &row : floats) {
        ASSERT_TRUE(device.getSettingFloat(row.key, f)) << row.key;
        EXPECT_FLOAT_EQ(f, row.value) << row.key;
    }
    int32_t n = 0;
    ASSERT_TRUE(device.getSettingInt("IntervalTest_Steps", n));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(device.settings.size(), 6);
}

// Preview, Start, Save and Send go to the road in modes 4, 1, 3 and 2 with
// the three preferences off and restored, the window's Cut Selected and
// Optimize switches left alone; Frame traces the bounds once at power 0.
// "Dithered Image" doubles the layers; a new opening starts with the fill.
TEST_F(IntervalTestDialog, TheButtonsHandTheTestToTheJobRoad)
{
    prefs.optimizeCuts = true;
    prefs.simpleMode = true;
    device.setSettingInt("IntervalTest_Steps", 5);
    IntervalTest &d = open(&device);
    EXPECT_TRUE(d.rbFill->isChecked());
    const struct
    {
        QPushButton *button;
        int mode;
    } rows[] = {{d.pbPreview, 4}, {d.pbStart, 1}, {d.pbSave, 3}, {d.pbSend, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        host.calls.clear();
        host.prefsAtRun.clear();
        QTest::mouseClick(row.button, Qt::LeftButton);
        const Rect2 b = d.pattern().bounds;
        const QString bounds = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
        EXPECT_EQ(host.calls,
                  QStringList{QStringLiteral("runJob(10 shapes, %1, %2, null, parent)").arg(bounds).arg(row.mode)});
        EXPECT_EQ(host.prefsAtRun, QStringList{"000"});
        EXPECT_TRUE(prefs.optimizeCuts);
        EXPECT_TRUE(prefs.simpleMode);
        EXPECT_EQ(d.pattern().layers.size(), 5u);
    }
    host.calls.clear();
    QTest::mouseClick(d.pbFrame, Qt::LeftButton);
    const Rect2 b = d.pattern().bounds;
    const QString bounds = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("frameRectangle(%1, %1, 0, once)").arg(bounds)});

    QTest::mouseClick(d.rbDither, Qt::LeftButton);
    QTest::mouseClick(d.pbStart, Qt::LeftButton);
    ASSERT_EQ(d.pattern().layers.size(), 10u);
    EXPECT_EQ(d.pattern().layers[1]->subLayer(0).type, int(CutType_Image));
    EXPECT_EQ(open(&device).rbFill->isChecked(), true);
}
