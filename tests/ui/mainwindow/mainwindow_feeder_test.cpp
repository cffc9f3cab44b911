// Feeder Setup on the real window with a feeder controller: the menu entry
// opens the real dialog, what is typed there reaches the device, and the
// laser status line's "(Auto Feed)" follows the switch.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/appstate.h"
#include "CoreGui/laserstatus.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/modalhands.h"
#include "ui/dialogs/devicesettings/feederoptions.h"

#include "ui_feederoptions.h"
#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// SetUp runs after the members are built, so the window already exists when the feeder controller
// and the device are put in place. On destruction the fixture with its window goes before the
// device and the protocol, which are declared first.
class MainWindowFeeder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        protocol.feeder = true;
        appState().protocol = &protocol;
        appState().device = &device;
    }
    void TearDown() override
    {
        appState().protocol = nullptr;
        appState().device = nullptr;
    }

    // Answers the next modal feeder dialog through its own widgets.
    void answer(std::function<void(Ui::FeederOptions &)> act)
    {
        // The lambda keeps its own copy of `act`, because it runs later, inside the trigger that
        // opens the modal dialog. Call answer() before that trigger.
        hands.answer<FeederOptions>([act](FeederOptions &dialog) {
            act(*dialog.form());
            QTest::mouseClick(dialog.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    }

    RecordingProtocol protocol;
    LaserDevice device;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    ModalHands hands;
};

TEST_F(MainWindowFeeder, FeederSetupStoresTheKeysAndSwitchesTheAutoFeedNotice)
{
    window.show();
    // A disabled QAction ignores trigger(), so the entry is enabled by hand.
    ui.actionFeeder_Setup->setVisible(true);
    ui.actionFeeder_Setup->setEnabled(true);
    // The click flips the switch instead of setting it, so the same steps turn feeding on in the
    // first round and off in the second.
    const auto toggle = [](Ui::FeederOptions &f) {
        QTest::mouseClick(f.cbEnableFeeding, Qt::LeftButton, {}, QPoint(8, f.cbEnableFeeding->height() / 2));
        f.sbRepeatCount->setFocus();
        // Selecting the old count lets the typed 2 replace it instead of joining its digits, and
        // Tab leaves the box to finish the edit.
        f.sbRepeatCount->selectAll();
        QTest::keyClicks(f.sbRepeatCount, "2");
        QTest::keyClick(f.sbRepeatCount, Qt::Key_Tab);
    };
    answer(toggle);
    ui.actionFeeder_Setup->trigger();
    ASSERT_TRUE(hands.answered());
    EXPECT_EQ(device.settings.value("Feeder_Enable"), true);
    EXPECT_EQ(device.settings.value("Feeder_RepeatCount"), 2);
    EXPECT_TRUE(ui.lsLaserStatus->lblStatus->text().endsWith("(Auto Feed)"))
        << ui.lsLaserStatus->lblStatus->text().toStdString();
    EXPECT_TRUE(appState().document->feederSettings.enable);

    // This round ends at false only if the dialog opens with the stored true, since its click
    // flips whatever is shown.
    answer(toggle);
    ui.actionFeeder_Setup->trigger();
    ASSERT_TRUE(hands.answered());
    EXPECT_EQ(device.settings.value("Feeder_Enable"), false);
    EXPECT_FALSE(ui.lsLaserStatus->lblStatus->text().contains("Auto Feed"));
}

} // namespace
