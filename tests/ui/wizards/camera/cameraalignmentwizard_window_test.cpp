// The overhead alignment reached as a user reaches it on the real window:
// Calibrate Camera Alignment with a camera chosen in the camera dock and a
// machine that communicates, the type chooser's overhead button, the wizard
// driven to Finish; the device then holds the alignment. Without a camera
// the action only asks for one.

#include "ui_cameratypechooser.h"
#include "ui_mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/support/alertrecorder.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "camerawizardwalks.h"
#include "ui/dialogs/camera/cameratypechooser.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "vision/cameracap.h"

#include <QJsonArray>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using camerawalks::settle;

TEST(CameraAlignmentWindow, CalibrateCameraAlignmentStoresTheOverheadAlignment)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    FakeVisionWorker *camera = cameras->add("bed-cam", "Bed cam");
    camera->modes.add(0, QSize(1000, 1000), "NV12", 30, false);
    window.show();

    LaserDevice device;
    device.width = 300;
    device.height = 200;
    device.settings.insert("cameraMatrix", QJsonArray{800.0, 0, 0, 0, 800.0, 0, 500.0, 500.0, 1.0});
    device.settings.insert("distortionMatrix", QJsonArray{0, 0, 0, 0, 0});
    device.settings.insert("cameraSizeX", 1000);
    device.settings.insert("cameraSizeY", 1000);
    RecordingProtocol protocol;
    protocol.device = &device;
    appState().protocol = &protocol;
    appState().device = &device;
    window.applySimpleMode(false);
    CameraAlignmentWizard::targetScale = 1.0f;
    CameraAlignmentWizard::targetScaleInitialised = true;

    ScriptedDialogs dialogs;
    // No camera chosen yet: the action asks for one and opens nothing.
    {
        AlertRecorder boxes;
        ui.actionCamera_Calibrate_Alignment->trigger();
        EXPECT_EQ(boxes.titles, QStringList{"Choose Camera First"});
        EXPECT_TRUE(dialogs.made().isEmpty());
    }

    window.cameraDock()->selectCameraById("bed-cam");
    settle();
    ASSERT_TRUE(window.cameraDock()->cameraAvailable());
    dialogs.answer("CameraTypeChooser", camerawalks::chooseCameraType(false));
    dialogs.answer("CameraAlignmentWizard", [camera](QDialog &d) {
        auto &wizard = static_cast<CameraAlignmentWizard &>(d);
        EXPECT_EQ(wizard.cameraId(), "bed-cam");
        return camerawalks::walkOverheadAlignment(wizard, camera, QSize(1000, 1000),
                                                  {{100, -100}, {900, -100}, {900, -900}, {100, -900}});
    });
    ui.actionCamera_Calibrate_Alignment->trigger();
    settle();
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "CameraAlignmentWizard"}));
    EXPECT_EQ(device.settings.value("inversePerspective").toArray().size(), 9);
    // 800 pixels for 180 mm: 4.444 px/mm at 1000 / 2592 x 5800 dots per metre.
    EXPECT_NEAR(device.settings.value("mapScale").toDouble(), (800.0 / 180.0 * 1000.0) / (1000.0 / 2592.0 * 5800.0),
                1e-3);
    EXPECT_EQ(device.settings.value("isHeadCamera"), QJsonValue(false));

    appState().protocol = nullptr;
    appState().device = nullptr;
}
