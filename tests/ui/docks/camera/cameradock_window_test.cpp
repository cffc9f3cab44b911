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
#include "model/shapes/bitmapshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "vision/cameracap.h"

#include "ui_mainwindow.h"

#include <QJsonArray>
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
    FakeVisionWorker *camA = cameras->add("cam-a", "Cam A");
    camA->modes.add(0, QSize(640, 480), "NV12", 30, false);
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

    // Capture Camera Image (its tool-bar button) lays the aligned still on the canvas.
    first->width = 200;
    first->height = 150;
    first->settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
    first->settings.insert("cameraSizeX", 640);
    first->settings.insert("cameraSizeY", 480);
    dock->resetForDevice();
    ASSERT_EQ(window.canvas()->backgroundCapture, nullptr);
    ui.actionCapture_Camera_Image->trigger();
    settle();
    EXPECT_TRUE(dock->capturePending());
    QImage still(640, 480, QImage::Format_RGB32);
    still.fill(Qt::gray);
    emitImage(camA, 0, still);
    settle();
    EXPECT_FALSE(dock->capturePending());
    ASSERT_NE(window.canvas()->backgroundCapture, nullptr);
    EXPECT_TRUE(ui.actionSave_Background_Capture->isEnabled());
    // 640 wide: 1432 dots per metre; the 200 x 150 mm bed is 286 x 214 px.
    EXPECT_EQ(window.canvas()->backgroundCapture->imageToSave().size(), QSize(286, 214));

    appState().protocol = nullptr;
    appState().device = nullptr;
    appState().prefs->devices.clear();
}
