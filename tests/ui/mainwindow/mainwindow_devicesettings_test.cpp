// Device Settings on the real window with the real dialog: the menu entry,
// the tool-bar button and F3 open it, OK reaches the device and the window,
// Cancel after a unit preview leaves the window's units as they were.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/modalhands.h"
#include "ui/dialogs/devicesettings/devicesettingsdialog.h"

#include "ui_devicesettingsdialog.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Filters the events of one target and logs three of the application's own event types in the
// order they arrive. Qt drops a destroyed filter by itself, so a log may go out of scope before
// the object it watches.
struct EventLog : QObject
{
    explicit EventLog(QObject *target) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counted from QEvent::User, so an event of type User + 39 is logged as 1039, the form the
        // expected list uses.
        const int type = int(event->type()) - QEvent::User + 1000;
        if (type == 1001 || type == 1003 || type == 1039)
            types << type;
        // False passes the event on, so the window still handles what is logged.
        return false;
    }
    QList<int> types;
};

class MainWindowDeviceSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device.name = "GRBL";
        device.displayName = "Diode";
        device.width = 300;
        device.height = 200;
        protocol.device = &device;
        protocol.gcodeDialect = true;
        protocol.grbl = true;
        protocol.baud = true;
        appState().protocol = &protocol;
        appState().device = &device;
        // A disabled action ignores trigger(), so it is enabled by hand here.
        ui.actionDevice_Settings->setEnabled(true);
    }
    void TearDown() override
    {
        // The app state holds plain pointers to members of this fixture, so they are cleared
        // before those members are destroyed.
        appState().protocol = nullptr;
        appState().device = nullptr;
        appState().uiUnits.setMode(0);
    }

    // Answers the next modal device settings dialog: act on it, then OK or
    // Cancel on its button box.
    void answerDialog(std::function<void(DeviceSettingsDialog &)> act, QDialogButtonBox::StandardButton button)
    {
        // The handler is set before the dialog opens and runs while the opening call is still
        // blocked, so act is captured by value: the parameter is gone by then.
        hands.answer<DeviceSettingsDialog>([act, button](DeviceSettingsDialog &dialog) {
            act(dialog);
            QTest::mouseClick(dialog.form()->buttonBox->button(button), Qt::LeftButton);
        });
    }

    // Members are destroyed in reverse order, so the protocol and the device outlive the window in
    // the fixture below them.
    RecordingProtocol protocol{QStringLiteral("GRBL")};
    LaserDevice device;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    ModalHands hands;
};

TEST_F(MainWindowDeviceSettings, EachRoadOpensTheRealDialogAndOkReachesTheDeviceAndTheWindow)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *button = qobject_cast<QAbstractButton *>(ui.tbMain->widgetForAction(ui.actionDevice_Settings));
    ASSERT_NE(button, nullptr);
    const std::function<void()> roads[] = {
        [this] { ui.actionDevice_Settings->trigger(); },
        [button] { button->click(); },
        [this] { QTest::keyClick(&window, Qt::Key_F3); },
    };
    // Takes 400, 450 and 500 in turn, so each round asks for a width the device does not have yet.
    float width = 400;
    for (const auto &road : roads) {
        SCOPED_TRACE(width);
        // The click toggles the box, so the expected value is the opposite of the stored one; a
        // missing key reads as false.
        const bool coordinates = !device.settings.value("UseMachineCoordinates").toBool();
        // A new log for each road, so events of an earlier round cannot satisfy this one.
        EventLog events(&window);
        // As the device's capabilities leave it after the previous OK.
        ui.actionDevice_Settings->setEnabled(true);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        answerDialog(
            [width](DeviceSettingsDialog &d) {
                EXPECT_EQ(d.windowTitle(), "Device settings for Diode");
                Ui::DeviceSettingsDialog &form = *d.form();
                form.sbPageWidth->setValue(width);
                QTest::mouseClick(form.cbMachineCoordinates, Qt::LeftButton);
            },
            QDialogButtonBox::Ok);
        road();
        EXPECT_TRUE(hands.answered());
        EXPECT_FLOAT_EQ(device.width, width);
        EXPECT_EQ(device.settings.value("UseMachineCoordinates").toBool(), coordinates);
        EXPECT_FLOAT_EQ(appState().workspace.alternateAreaSize.x, width);
        EXPECT_FLOAT_EQ(appState().workspace.alternateAreaSize.y, 200.0f);
        EXPECT_TRUE(protocol.take().contains("loadDeviceSettings()"));
        // Delivers what is still posted to the window before the log is compared.
        QCoreApplication::sendPostedEvents();
        // The whole list is compared, so a repeated event or another order fails too.
        EXPECT_EQ(events.types, (QList<int>{1003, 1001, 1039}));
        width += 50;
    }
}

TEST_F(MainWindowDeviceSettings, CancelAfterAUnitPreviewLeavesTheUnitsAndTheDevice)
{
    appState().prefs->setUnits(0);
    appState().uiUnits.setMode(0);
    answerDialog(
        [](DeviceSettingsDialog &d) {
            QTest::mouseClick(d.form()->rbInMin, Qt::LeftButton);
            // Checked inside the handler, before Cancel is clicked: the preview changes the live
            // units while the dialog is open.
            EXPECT_EQ(appState().uiUnits.mode, 3);
            // Gives Cancel an edit to discard; the device must still be 300 wide afterwards.
            d.form()->sbPageWidth->setValue(20);
        },
        QDialogButtonBox::Cancel);
    ui.actionDevice_Settings->trigger();
    EXPECT_TRUE(hands.answered());
    EXPECT_EQ(appState().uiUnits.mode, 0);
    EXPECT_EQ(appState().prefs->units(), 0);
    EXPECT_FLOAT_EQ(device.width, 300.0f);
    EXPECT_FALSE(protocol.take().contains("loadDeviceSettings()"));
}

} // namespace
