// The File List dock on the real window: shown for a device whose
// controller keeps files, filled from the controller when the device is
// applied, and Start runs the row the user picked.

#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/controllerfile.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/machine/core_machinecontrol.h"

#include "ui_laserfileswidget.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class MainWindowFileList : public DeviceWindowTest
{
};

TEST_F(MainWindowFileList, TheDockListsTheControllersFilesAndStartRunsTheChosenOne)
{
    CapabilityDeviceType type;
    LaserDevice *device = addDevice(CapabilityDeviceType::kName, 10);
    type.setUp([](RecordingProtocol &p) {
        p.controllerFiles = true;
        p.files = {{"FIRST", "0:05.000"}, {"SECOND", "1:00.250"}};
    });
    activate(device);
    auto *dock = window().findChild<LaserFilesWidget *>();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isEnabled());
    Ui::LaserFilesWidget &f = *dock->form();
    EXPECT_TRUE(f.container->isEnabled());
    EXPECT_EQ(f.pbRun->text(), "Start");
    ASSERT_EQ(f.twFiles->topLevelItemCount(), 2);
    EXPECT_EQ(f.twFiles->topLevelItem(1)->text(2), "1:00.250");

    window().show();
    dock->show();
    RecordingProtocol &protocol = *CapabilityDeviceType::last();
    protocol.take();
    QTest::mouseClick(f.twFiles->viewport(), Qt::LeftButton, {},
                      f.twFiles->visualItemRect(f.twFiles->topLevelItem(1)).center());
    QTest::mouseClick(f.pbRun, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), QStringList{"runControllerFileByIndex(1)"});

    // With the test fire on, Start switches it off first, as the window's
    // own Run File does.
    protocol.canFire = true;
    appState().machineControl->Fire_clicked();
    ASSERT_TRUE(appState().toolModel.state().isLaserOn());
    protocol.take();
    QTest::mouseClick(f.pbRun, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), (QStringList{"sendCommand(FIRE OFF, wait)", "runControllerFileByIndex(1)"}));
    EXPECT_FALSE(appState().toolModel.state().isLaserOn());

    // A Faelite Pro queues its files.
    type.setUp([](RecordingProtocol &p) { p.controllerFiles = true; }, QStringLiteral("Faelite Pro"));
    activate(device);
    EXPECT_EQ(f.pbRun->text(), "Queue");

    // A controller without files greys the list; Start and Upload stay on.
    type.setUp([](RecordingProtocol &) {});
    activate(device);
    EXPECT_FALSE(f.container->isEnabled());
    EXPECT_TRUE(f.pbUpload->isEnabledTo(f.container));
}

} // namespace
