// Device Settings on the real window with a galvo marker: the menu entry,
// the tool-bar button and F3 open the real galvo dialog, and what is typed
// there reaches the device, the protocol and the frequency box.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "tests/support/modalhands.h"
#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the galvo settings dialog from a real window in three ways and follows the typed values to
// the device, the protocol and the frequency box. The fixture places its own device and recording
// protocol in the shared application state and takes them out again in TearDown. The dialog is
// modal, so its answer has to be registered before the action that opens it; control comes back to
// the test only after OK has closed it.
class MainWindowGalvoSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device.name = protocol.typeName = "JCZFiber";
        device.displayName = "Marker";
        device.width = device.height = 110;
        protocol.device = &device;
        appState().protocol = &protocol;
        appState().device = &device;
        // Enabled by hand, as triggering a disabled action does nothing.
        ui.actionDevice_Settings->setEnabled(true);
    }
    void TearDown() override
    {
        // The application state holds bare pointers to members of this fixture, so they are
        // cleared before those members are destroyed.
        appState().protocol = nullptr;
        appState().device = nullptr;
        appState().uiUnits.setMode(0);
    }

    // Answers the next modal galvo settings dialog with OK.
    void answerDialog(std::function<void(DeviceSettingsDialog_Galvo &)> act)
    {
        // The callback is captured by value because it runs after answerDialog has returned.
        hands.answer<DeviceSettingsDialog_Galvo>([act](DeviceSettingsDialog_Galvo &dialog) {
            act(dialog);
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        // With the old text selected, the keys replace it instead of adding to it; the Tab then
        // moves the focus on, which ends the editing.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Protocol and device are declared before the window's fixture, so they are destroyed after it
    // and the window never outlives them.
    RecordingGalvoProtocol protocol;
    LaserDevice device;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    ModalHands hands;
};

TEST_F(MainWindowGalvoSettings, EachRoadOpensTheGalvoDialogAndOkReachesTheDeviceAndTheFrequencyBox)
{
    window.show();
    window.activateWindow();
    // The F3 road relies on a shortcut, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *button = qobject_cast<QAbstractButton *>(ui.tbMain->widgetForAction(ui.actionDevice_Settings));
    ASSERT_NE(button, nullptr);
    const std::function<void()> roads[] = {
        [this] { ui.actionDevice_Settings->trigger(); },
        [button] { button->click(); },
        [this] { QTest::keyClick(&window, Qt::Key_F3); },
    };
    // Each road types another maximum, 60, 70 and then 80, so a value left from the road before
    // cannot pass for this one.
    int maxFreq = 60;
    for (const auto &road : roads) {
        SCOPED_TRACE(maxFreq);
        ui.actionDevice_Settings->setEnabled(true);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Empties the record, so the loadDeviceSettings() found below belongs to this round.
        protocol.take();
        answerDialog([maxFreq](DeviceSettingsDialog_Galvo &d) {
            EXPECT_EQ(d.windowTitle(), "Device settings for Marker");
            Ui::DeviceSettingsDialog_Galvo &form = *d.form();
            // The page is brought to the front first, because a field on a hidden page cannot take
            // the keyboard focus that type() asks for.
            form.twTabs->setCurrentWidget(form.tpBasicSettings);
            type(form.sbOffsetY, "-2.5");
            form.twTabs->setCurrentWidget(form.tbPortAndLaserSettings);
            type(form.sbMinFreq, "30");
            type(form.sbMaxFreq, QString::number(maxFreq));
        });
        road();
        EXPECT_TRUE(hands.answered());
        EXPECT_NEAR(device.settings.value("FieldOffsetY").toDouble(), -2.5, 1e-6);
        EXPECT_DOUBLE_EQ(ui.sbFrequency->minimum(), 30.0);
        EXPECT_DOUBLE_EQ(ui.sbFrequency->maximum(), double(maxFreq));
        EXPECT_TRUE(protocol.take().contains("loadDeviceSettings()"));
        EXPECT_FLOAT_EQ(appState().workspace.bedSize.x, 110.0f);
        maxFreq += 10;
    }
}

} // namespace
