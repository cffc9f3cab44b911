// The camera dock on the real window: shown from the Window menu, a camera
// chosen in its list with the keys, the device switch choosing the device's
// own camera, and Update Overlay for a camera on the head.

#include "ui_cameracontrolwidget.h"

#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/support/alertrecorder.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "app/core/progress.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/progressdialogs.h"
#include "vision/cameracap.h"

#include "ui_mainwindow.h"

#include <QJsonArray>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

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

TEST(CameraDockWindow, UpdateOverlayOnAHeadCameraJogsTheHeadAndLaysTheMosaicOnTheCanvas)
{
    AlertRecorder boxes;
    RecordingProtocol protocol; // outlives the window, which reads it to the end
    installProgressDialogs();
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    struct Restore
    {
        ~Restore()
        {
            appState().protocol = nullptr;
            appState().device = nullptr;
            appState().prefs->devices.clear();
            setProgressDialogFactory({});
        }
    } restore;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    FakeVisionWorker *camera = cameras->add("cam-h", "Head Cam");
    camera->modes.add(0, QSize(640, 480), "NV12", 30, false);
    window.show();
    CameraControlWidget *dock = window.cameraDock();
    ASSERT_NE(dock, nullptr);
    Ui::CameraControlWidget &form = *dock->form();

    // A 50 x 20 mm machine whose camera rides on the head and sees 40 x 30 mm.
    auto *machine = new LaserDevice;
    machine->name = QStringLiteral("Head Camera Machine");
    machine->connectionTypeId = 2;
    machine->lastCamera = QStringLiteral("cam-h");
    machine->width = 50;
    machine->height = 20;
    machine->settings.insert("isHeadCamera", true);
    machine->settings.insert("cameraScale", 4);
    machine->settings.insert("cameraOffsetX", 0);
    machine->settings.insert("cameraOffsetY", 0);
    machine->settings.insert("cameraResolutionX", 160);
    machine->settings.insert("cameraResolutionY", 120);
    machine->settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
    machine->settings.insert("cameraSizeX", 160);
    machine->settings.insert("cameraSizeY", 120);
    appState().prefs->devices.append(machine);
    ui.cbDeviceList->addItem(machine->name, int(appState().prefs->devices.size() - 1));
    ui.cbDeviceList->setCurrentIndex(ui.cbDeviceList->count() - 1);
    settle();
    ASSERT_EQ(appState().device, machine);
    ASSERT_EQ(dock->selectedCameraId(), "cam-h");
    protocol.device = machine;
    protocol.followJogs = true;
    protocol.head = ToolPosition(0, 0);
    appState().protocol = &protocol;
    window.applySimpleMode(false);
    appState().workspace.bedSize = Point2(50, 20);
    appState().workspace.alternateAreaSize = Point2(50, 20);
    dock->resetForDevice();
    ASSERT_TRUE(dock->isHeadCamera());
    if (!dock->isVisible())
        dock->toggleViewAction()->trigger();
    dock->raise();
    settle();
    ASSERT_TRUE(form.pbUpdateOverlay->isEnabled());

    // The camera answers every still with a plain green view; the capture's
    // dialog is the window's.
    QImage green(160, 120, QImage::Format_RGB32);
    green.fill(qRgb(20, 180, 40));
    bool dialogShown = false;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (QProgressDialog *d : window.findChildren<QProgressDialog *>())
            dialogShown = dialogShown || d->labelText() == "Capturing overlay...";
        if (dock->capturePending())
            offerImage(camera, 0, green);
    });
    feeder.start(2);
    QTest::mouseClick(form.pbUpdateOverlay, Qt::LeftButton);
    feeder.stop();

    // Two positions, 30 mm apart: the dock's first move, then the
    // machine-control service's.
    const QStringList jogs = protocol.calls.filter("JogXY");
    ASSERT_EQ(jogs.size(), 2) << jogs.join(" ").toStdString();
    EXPECT_TRUE(jogs[0].startsWith("JogXY(15, 11.25, ") && jogs[0].endsWith(", 0, 1)")) << jogs[0].toStdString();
    EXPECT_TRUE(jogs[1].startsWith("JogXY(45, 11.25, ")) << jogs[1].toStdString();
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(dock->streamRequest(CameraControlWidget::GridCaptureRequest));
    BitmapShape *overlay = window.canvas()->backgroundCapture;
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(ui.actionSave_Background_Capture->isEnabled());
    const QImage &picture = overlay->imageToSave();
    ASSERT_EQ(picture.size(), QSize(800, 320));
    EXPECT_EQ(picture.pixel(400, 160), qRgb(20, 180, 40));
}
