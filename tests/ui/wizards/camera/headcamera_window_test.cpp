// The head-camera alignment reached on the real window as a user reaches it:
// a fake camera chosen in the camera dock and a machine that communicates,
// Calibrate Camera Alignment, the head-mounted button of the camera-type
// chooser, the wizard walked over frames the camera delivers, Finish, and
// the dock's reload afterwards keeping what the wizard stored. The wizard's
// own pattern layers, edited and gone with it, leave the window's Undo to
// the design.

#include "tests/fakes/recordingprotocol.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/support/alertrecorder.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "camerawizardwalks.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "ui/dialogs/camera/cameratypechooser.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/wizards/camera/headcameraalignmentform.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"
#include "vision/cameracap.h"

#include "ui_cameratypechooser.h"
#include "ui_cutsettingedit.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using camerawalks::settle;

TEST(HeadCameraWindow, CalibrateCameraAlignmentAlignsTheHeadCameraAndTheDockKeepsIt)
{
    AlertRecorder boxes;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    FakeVisionWorker *camera = cameras->add("head-cam", "Head Cam");
    camera->modes.add(0, QSize(640, 480), "NV12", 30, false);
    window.show();

    auto *device = new LaserDevice;
    device->name = QStringLiteral("Head Camera Machine");
    device->connectionTypeId = 2;
    device->width = 600;
    device->height = 400;
    appState().prefs->devices.append(device);
    ui.cbDeviceList->addItem(device->name, int(appState().prefs->devices.size() - 1));
    ui.cbDeviceList->setCurrentIndex(ui.cbDeviceList->count() - 1);
    settle();
    ASSERT_EQ(appState().device, device);
    RecordingProtocol protocol;
    protocol.device = device;
    protocol.head = ToolPosition(300.0f, 200.0f);
    appState().protocol = &protocol;
    window.applySimpleMode(false);

    CameraControlWidget *dock = window.cameraDock();
    ASSERT_NE(dock, nullptr);
    dock->selectCameraById("head-cam");
    settle();
    ASSERT_TRUE(dock->cameraAvailable());

    ScriptedDialogs dialogs;
    dialogs.answer("CameraTypeChooser", camerawalks::chooseCameraType(true));
    bool walked = false;
    dialogs.answer("HeadCameraAlignmentWizard", [&](QDialog &d) {
        auto *w = qobject_cast<HeadCameraAlignmentWizard *>(&d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(QDialog::Rejected);
        EXPECT_EQ(w->cameraId(), "head-cam");
        EXPECT_EQ(w->device(), device);
        walked = true;
        return camerawalks::walkHeadCameraManual(*w, camera);
    });
    ui.actionCamera_Calibrate_Alignment->trigger();
    settle();
    EXPECT_TRUE(walked);
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "HeadCameraAlignmentWizard"}));
    EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();

    // On the device, and still there after the dock's reload.
    bool head = false;
    float scale = 0.0f;
    EXPECT_TRUE(device->getSettingBool("isHeadCamera", head) && head);
    EXPECT_TRUE(device->getSettingFloat("cameraScale", scale));
    EXPECT_FLOAT_EQ(scale, 10.0f);
    EXPECT_TRUE(dock->isHeadCamera());
    const QJsonArray stored = device->settings.value("inversePerspective").toArray();
    ASSERT_EQ(stored.size(), 9);
    const double identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(stored[i].toDouble(), identity[i], 1e-9) << i;
    EXPECT_EQ(device->settings.value("mapScale").toDouble(), 1.0);

    appState().protocol = nullptr;
    appState().device = nullptr;
    appState().prefs->devices.clear();
}

TEST(HeadCameraWindow, ThePatternLayersEditsGoWithTheWizardAndUndoStaysWithTheDesign)
{
    AlertRecorder boxes;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    auto *cameras = new HandSource; // the window's teardown frees the registry's sources
    cameraCap().sourceList.addSource(cameras);
    cameras->add("head-cam", "Head Cam")->modes.add(0, QSize(640, 480), "NV12", 30, false);
    window.show();
    LaserDevice device;
    device.width = 600;
    device.height = 400;
    RecordingProtocol protocol;
    protocol.device = &device;
    appState().device = &device;
    appState().protocol = &protocol;
    window.applySimpleMode(false);
    window.cameraDock()->selectCameraById("head-cam");
    settle();
    ASSERT_TRUE(window.cameraDock()->cameraAvailable());

    // The design's own step: a square flipped.
    PathShape *square = squareAt(10.0f, 10.0f);
    addToDocument({square});
    window.setSelectionAndNotify({square});
    const Matrix2 unflipped = square->transform;
    ui.actionFlip_Horizontal->trigger();
    ASSERT_EQ(undoDepth(), 1);
    ASSERT_FALSE(square->transform == unflipped);

    ScriptedDialogs dialogs;
    dialogs.answer("CameraTypeChooser", camerawalks::chooseCameraType(true));
    // Each editor the wizard opens: four passes (of a line or a scan), OK.
    dialogs.answer("CutSettingEdit", [](QDialog &d) {
        auto &editor = static_cast<CutSettingEdit &>(d);
        editor.form->sbNumPasses->setValue(4);
        editor.form->sbNumPasses_Scan->setValue(4);
        editor.form->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    });
    QList<int> passes;
    dialogs.answer("HeadCameraAlignmentWizard", [&](QDialog &d) {
        auto *w = qobject_cast<HeadCameraAlignmentWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        QTest::mouseClick(w->form()->pbEditLineMat, Qt::LeftButton);
        QTest::mouseClick(w->form()->pbEditFillMat, Qt::LeftButton);
        passes << w->lineSetting()->subLayer(0).numPasses << w->fillSetting()->subLayer(0).numPasses;
        // The user closes the wizard.
        QTest::keyClick(w, Qt::Key_Escape);
        return w->result();
    });
    ui.actionCamera_Calibrate_Alignment->trigger();
    settle();
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "HeadCameraAlignmentWizard", "CutSettingEdit",
                                                "CutSettingEdit"}));
    EXPECT_EQ(passes, (QList<int>{4, 4}));

    // The wizard is gone with its layers; Edit > Undo takes back the design's step.
    EXPECT_EQ(undoDepth(), 1);
    ui.actionUndo->trigger();
    settle();
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_TRUE(square->transform == unflipped);

    window.setSelectionAndNotify({});
    appState().protocol = nullptr;
    appState().device = nullptr;
}
