// The camera dock on the real window: shown from the Window menu, a camera
// chosen in its list with the keys, and the device switch choosing the
// device's own camera.

#include "ui_cameracontrolwidget.h"

#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/support/alertrecorder.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "vision/cameracap.h"

#include "ui_mainwindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(CameraDockWindow, ChosenWithKeysStoredOnTheDeviceAndFollowingTheDeviceSwitch)
{
    AlertRecorder boxes;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    cameras->add("cam-a", "Cam A")->modes.add(0, QSize(640, 480), "NV12", 30, false);
    cameras->add("cam-b", "Cam B")->modes.add(0, QSize(640, 480), "NV12", 30, false);
    window.show();
    CameraControlWidget *dock = window.cameraDock();
    ASSERT_NE(dock, nullptr);
    Ui::CameraControlWidget &form = *dock->form();

    // A device switch selects the device's remembered camera.
    auto *first = new LaserDevice;
    first->name = QStringLiteral("Camera Test Machine");
    first->connectionTypeId = 2;
    first->lastCamera = QStringLiteral("cam-b");
    appState().prefs->devices.append(first);
    ui.cbDeviceList->addItem(first->name, int(appState().prefs->devices.size() - 1));
    ui.cbDeviceList->setCurrentIndex(ui.cbDeviceList->count() - 1);
    settle();
    ASSERT_EQ(appState().device, first);
    EXPECT_EQ(dock->selectedCameraId(), "cam-b");
    EXPECT_TRUE(dock->cameraAvailable());

    // The dock from the Window menu, on a machine that communicates.
    RecordingProtocol protocol;
    protocol.device = first;
    appState().protocol = &protocol;
    window.applySimpleMode(false);
    dock->hide();
    QAction *toggle = dock->toggleViewAction();
    ASSERT_TRUE(ui.menuWindow->actions().contains(toggle));
    toggle->trigger();
    // It joins the right-hand tabs; the user brings its tab forward.
    dock->raise();
    settle();
    ASSERT_TRUE(dock->isVisible());
    ASSERT_TRUE(dock->isEnabled());

    // The user opens the list, then picks with the keys.
    form.cbCamera->showPopup();
    form.cbCamera->hidePopup();
    form.cbCamera->setFocus();
    QTest::keyClick(form.cbCamera, Qt::Key_Up);
    settle();
    EXPECT_EQ(dock->selectedCameraId(), "cam-a");
    EXPECT_EQ(first->lastCamera, "cam-a");
    EXPECT_EQ(first->lastCameraName, "Cam A");
    EXPECT_TRUE(dock->streaming());
    EXPECT_TRUE(ui.actionCapture_Camera_Image->isEnabled());

    appState().protocol = nullptr;
    appState().device = nullptr;
    appState().prefs->devices.clear();
}
