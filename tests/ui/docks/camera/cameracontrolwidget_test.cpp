// The camera dock: choosing cameras, when the live preview runs, the
// frame rate, the device's camera data and the context menu.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include "tests/support/modalhands.h"
#include "ui/docks/camera/defaultlens.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Adds nothing to CameraRig; the empty subclass gives these tests a suite name of their own while
// the rig supplies the dock, the fake device, the window host and the camera source they all use.
class CameraDock : public CameraRig
{
};

} // namespace

TEST_F(CameraDock, StartsWithTheDefaultLensNoCameraAndTheCaptureOff)
{
    EXPECT_EQ(dock->windowTitle(), "Camera Control");
    EXPECT_EQ(dock->contextMenuPolicy(), Qt::CustomContextMenu);
    // The row check has to abort the test, because at() on an empty or smaller matrix would read
    // outside its data. The same goes for the five distortion rows, where index 4 is the last
    // coefficient.
    const cv::Mat &m = dock->calibration().cameraMatrix;
    ASSERT_EQ(m.rows, 3);
    EXPECT_EQ(m.at<double>(0, 0), 1483.8502589088248);
    EXPECT_EQ(m.at<double>(1, 1), 1484.0865846660035);
    EXPECT_EQ(m.at<double>(0, 2), 1415.4422848922031);
    EXPECT_EQ(m.at<double>(1, 2), 1034.6199453259687);
    EXPECT_EQ(m.at<double>(2, 2), 1.0);
    ASSERT_EQ(dock->calibration().distortionMatrix.rows, 5);
    EXPECT_EQ(dock->calibration().distortionMatrix.at<double>(4), -0.0566932939336911);

    EXPECT_FALSE(form().pbUpdateOverlay->isEnabled());
    EXPECT_FALSE(form().pbTrace->isEnabled());
    EXPECT_TRUE(form().pbSave->isEnabled());
    EXPECT_TRUE(host.calls.contains("setCameraCaptureEnabled 0"));
    EXPECT_EQ(dock->settingsPollTimer().interval(), 500);
    // Polling for settings runs from the start, even though no camera is chosen.
    EXPECT_TRUE(dock->settingsPollTimer().isActive());
    EXPECT_EQ(form().twCameraOptions->currentIndex(), 0);
    EXPECT_EQ(form().sbXShift->minimum(), -500.0);
    EXPECT_EQ(form().sbWidth->maximum(), 50.0);
    EXPECT_EQ(form().sbWidth->suffix(), "%");
    // The third tab is labelled with one character, U+26A0, the warning sign.
    EXPECT_EQ(form().twCameraOptions->tabText(2), QString(QChar(0x26A0)));
    EXPECT_FALSE(dock->cameraAvailable());
    EXPECT_TRUE(dock->selectedCameraId().isEmpty());
}

TEST_F(CameraDock, ChoosingACameraStoresItOnTheDeviceAndNoneClearsIt)
{
    FakeVisionWorker *worker = camera("usb-1", "Bed Cam");
    dock->show();
    settle();
    dock->fillCameraList();
    QComboBox *list = form().cbCamera;
    // "None" takes index 0, so one attached camera makes two entries and the first camera sits at
    // index 1.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "None");
    list->setFocus();
    // A key press takes the path a user takes through the combo box, so it also emits the signals
    // that a plain setCurrentIndex leaves out. Down moves from "None" at 0 to the camera at 1, and
    // Up later moves back.
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(device.lastCamera, "usb-1");
    EXPECT_EQ(device.lastCameraName, "Bed Cam");
    EXPECT_TRUE(dock->cameraAvailable());
    EXPECT_EQ(dock->selectedCameraId(), "usb-1");
    // Ready: the buttons, the window's capture and the preview.
    EXPECT_TRUE(form().pbUpdateOverlay->isEnabled());
    EXPECT_TRUE(host.cameraCaptureEnabled);
    EXPECT_TRUE(dock->streaming());
    EXPECT_TRUE(worker->callNames().contains("start"));

    QTest::keyClick(list, Qt::Key_Up);
    settle();
    EXPECT_TRUE(device.lastCamera.isEmpty());
    EXPECT_TRUE(device.lastCameraName.isEmpty());
    EXPECT_FALSE(dock->cameraAvailable());
    EXPECT_FALSE(dock->streaming());
    EXPECT_FALSE(host.cameraCaptureEnabled);
    EXPECT_FALSE(form().pbUpdateOverlay->isEnabled());
}

// With a camera ready, the preview runs when a grid capture asks for it, or when the dock is
// visible and the display awake. Visible but asleep gives false; hidden and asleep with a grid
// capture gives true.
TEST_F(CameraDock, ThePreviewRunsOnlyWhileReadyAndSeenOrCapturing)
{
    camera("usb-1", "Cam");
    choose("usb-1"); // ready, the dock not shown yet
    EXPECT_FALSE(dock->streaming());
    struct Case
    {
        bool visible, awake, grid, runs;
    };
    const Case cases[] = {
        {true, true, false, true},   {true, false, false, false}, {false, true, false, false},
        {false, false, true, true},  {true, false, true, true},   {false, true, true, true},
    };
    for (const Case &c : cases) {
        // Requests are set one by one and carry over from the row before, so the preview may
        // switch in between. Only the state after the third call is compared.
        dock->setStreamRequest(CameraControlWidget::DockVisibleRequest, c.visible);
        dock->setStreamRequest(CameraControlWidget::DisplayAwakeRequest, c.awake);
        dock->setStreamRequest(CameraControlWidget::GridCaptureRequest, c.grid);
        EXPECT_EQ(dock->streaming(), c.runs) << c.visible << c.awake << c.grid;
    }
    // The grid request goes first because it would keep the preview running by itself. Visible and
    // awake then both end up true, which leaves the missing ready request as the one reason for
    // the preview to be off.
    dock->setStreamRequest(CameraControlWidget::GridCaptureRequest, false);
    dock->setStreamRequest(CameraControlWidget::DisplayAwakeRequest, true);
    dock->setStreamRequest(CameraControlWidget::CameraReadyRequest, false);
    dock->setStreamRequest(CameraControlWidget::DockVisibleRequest, true);
    EXPECT_FALSE(dock->streaming()); // no camera ready, nothing runs
}

TEST_F(CameraDock, AHiddenDockKeepsItsPreviewForTheGraceTime)
{
    camera("usb-1", "Cam");
    dock->show();
    choose("usb-1");
    ASSERT_TRUE(dock->streaming());
    dock->hide();
    EXPECT_TRUE(dock->dockHiddenTimer().isActive());
    EXPECT_EQ(dock->dockHiddenTimer().interval(), 5000);
    EXPECT_TRUE(dock->dockHiddenTimer().isSingleShot());
    dock->show();
    EXPECT_FALSE(dock->dockHiddenTimer().isActive());
    EXPECT_TRUE(dock->streaming());

    // The shorter grace has to be set before hide(), which starts the timer. The first check comes
    // before any event is processed, so the 20 ms timer cannot have fired yet; the 80 ms wait then
    // lets it run out.
    dock->dockHiddenGraceMs = 20;
    dock->hide();
    EXPECT_TRUE(dock->streaming());
    QTest::qWait(80);
    EXPECT_FALSE(dock->streaming());
    dock->show();
    EXPECT_TRUE(dock->streaming());
}

TEST_F(CameraDock, TheListKeepsItsCameraByIdWhenCamerasComeAndGo)
{
    camera("a", "A");
    camera("b", "B");
    choose("b");
    ASSERT_EQ(form().cbCamera->currentIndex(), 2);
    // "a" goes: "b" moves up and stays chosen, with no reselection.
    VisionSourceList::freeDevices({source->devices.takeFirst()});
    // The spy is attached after choose(), so it counts only what the refill emits. The index moves
    // from 2 to 1 and the count must still be 0: refilling has to keep the combo box quiet, or the
    // move would look like a new choice.
    QSignalSpy selected(form().cbCamera, &QComboBox::currentIndexChanged);
    dock->fillCameraList();
    EXPECT_EQ(form().cbCamera->currentIndex(), 1);
    EXPECT_EQ(dock->selectedCameraId(), "b");
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(CameraDock, ARememberedCameraThatIsNotAttachedShowsNoneUntilItComes)
{
    dock->selectCameraById("usb-late");
    EXPECT_EQ(form().cbCamera->currentIndex(), 0);
    // The id is kept apart from the selection: the list shows "None" while the dock still knows
    // which camera to pick when it turns up.
    EXPECT_EQ(dock->rememberedCameraId(), "usb-late");
    EXPECT_FALSE(dock->cameraAvailable());

    camera("usb-late", "Late");
    // wait() succeeds only on a signal that arrives while it is waiting, so the test relies on the
    // change being delivered through the event loop and not from inside refresh().
    QSignalSpy changes(&cameraCap().sourceList, &VisionSourceList::deviceChange);
    source->refresh();
    ASSERT_TRUE(changes.wait(kHangMs));
    settle();
    EXPECT_TRUE(dock->cameraAvailable());
    EXPECT_EQ(dock->selectedCameraId(), "usb-late");

    // Found ignoring case.
    dock->selectCameraById(QString());
    // The empty id drops the camera first, so the next call has to find it again. The id reported
    // afterwards is the device's own spelling, not the one asked for.
    EXPECT_FALSE(dock->cameraAvailable());
    dock->selectCameraById("USB-LATE");
    settle();
    EXPECT_EQ(dock->selectedCameraId(), "usb-late");
}

TEST_F(CameraDock, AFrameRateWithoutARateRemovesThePreference)
{
    QComboBox *rates = form().cbCameraFPS;
    {
        // Adding the first item to an empty combo box moves its index from -1 to 0, which would
        // run the dock's handler before the cases start.
        const QSignalBlocker block(rates);
        rates->clear();
        rates->addItem("-");
        rates->addItem("0", QVariant::fromValue(0.0f));
        rates->addItem("15", QVariant::fromValue(15.0f));
    }
    // Index 0 has no data and index 1 holds a rate of 0; both must remove the key. Each follows a
    // stored 15, so there is something to remove, and no index repeats in a row, since setting the
    // same index again emits nothing.
    const struct
    {
        int index;
        bool stored;
    } cases[] = {{2, true}, {0, false}, {2, true}, {1, false}};
    for (const auto &c : cases) {
        host.laserEvents.clear();
        rates->setCurrentIndex(c.index);
        EXPECT_EQ(device.settings.contains("preferredCameraFPS"), c.stored) << c.index;
        if (c.stored) {
            EXPECT_EQ(device.settings.value("preferredCameraFPS").toDouble(), 15.0);
        }
        EXPECT_EQ(host.laserEvents, QList<int>{1035}) << c.index;
    }
}

TEST_F(CameraDock, DeviceDataTakesOnlyAFourValueAdjustmentAndTheHeadCameraKeys)
{
    const struct
    {
        QList<double> adjust;
        double width, yShift;
    } cases[] = {
        {{4, -3, 12.5, -7}, 4, -7},
        {{4, -3, 12.5}, 0, 0},
        {{4, -3, 12.5, -7, 1}, 0, 0},
    };
    for (const auto &c : cases) {
        // Starting from 9 shows that a list of the wrong length puts the boxes back to 0 and does
        // not just leave them alone. With four values, the first becomes the width (4) and the
        // last the vertical shift (-7).
        form().sbWidth->setValue(9);
        form().sbYShift->setValue(9);
        device.setSettingNumberList("backgroundAdjust", c.adjust);
        dock->applyDeviceCameraDefaults();
        EXPECT_EQ(form().sbWidth->value(), c.width) << c.adjust.size();
        EXPECT_EQ(form().sbYShift->value(), c.yShift) << c.adjust.size();
    }
    device.setSettingBool("isHeadCamera", true);
    dock->applyDeviceCameraDefaults();
    EXPECT_TRUE(dock->isHeadCamera());
    device.removeSetting("isHeadCamera");
    dock->resetForDevice();
    EXPECT_FALSE(dock->isHeadCamera());

    // Save stores the four as shown and tells the window.
    form().sbWidth->setValue(1.5);
    form().sbHeight->setValue(-2);
    form().sbXShift->setValue(3);
    form().sbYShift->setValue(-4.5);
    // Cleared after the boxes are filled, so that only what Save reports is compared.
    host.laserEvents.clear();
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    QList<double> saved;
    ASSERT_TRUE(device.getSettingNumberList("backgroundAdjust", saved));
    EXPECT_EQ(saved, (QList<double>{1.5, -2, 3, -4.5}));
    EXPECT_EQ(host.laserEvents, QList<int>{1003});
}

TEST_F(CameraDock, TheContextMenuOffersTheDataFileOnlyWithADevice)
{
    QAction chooser("Camera Selection Help"), lens("lens"), calibrate("calibrate"), align("align");
    host.cameraActionList = {&chooser, &lens, &calibrate, &align};
    // The actions the menu shows, a separator as null: separators belong to
    // the menu and go with it.
    const auto openMenu = [this] {
        QList<QAction *> shown;
        ModalHands hands;
        hands.answerMenu([&shown](QMenu &menu) {
            for (QAction *action : menu.actions())
                shown << (action->isSeparator() ? nullptr : action);
        });
        // The slot is called by name and returns once the menu has closed. The answer must
        // therefore be registered beforehand, and the list is complete by the time it is returned.
        QMetaObject::invokeMethod(dock.get(), "on_CameraControlWidget_customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint(5, 5)));
        return shown;
    };

    appState().device = nullptr;
    EXPECT_EQ(openMenu(), QList<QAction *>{&chooser});

    appState().device = &device;
    struct Case
    {
        QStringList keys;
        bool exportEnabled;
    };
    // The two matrices alone leave the export disabled. Both rows with "mapScale" enable it, the
    // last one without either matrix.
    const Case cases[] = {
        {{"cameraMatrix", "distortionMatrix"}, false},
        {{"cameraMatrix", "distortionMatrix", "mapScale"}, true},
        {{"inversePerspective", "mapScale", "cameraIsFisheye"}, true},
    };
    for (const Case &c : cases) {
        device.settings = {};
        for (const QString &key : c.keys)
            device.settings.insert(key, 1);
        const QList<QAction *> shown = openMenu();
        // Aborts before the indexing below could run past the end of a shorter menu. The entry at
        // index 4 is not compared.
        ASSERT_EQ(shown.size(), 8);
        EXPECT_EQ(shown[0], &chooser);
        EXPECT_EQ(shown[1], nullptr) << "a separator";
        EXPECT_EQ(shown[2], form().actionExport_Camera_Settings);
        EXPECT_EQ(shown[2]->isEnabled(), c.exportEnabled) << c.keys.join(",").toStdString();
        EXPECT_EQ(shown[3], form().actionImport_Camera_Settings);
        EXPECT_EQ(shown.mid(5), (QList<QAction *>{&lens, &calibrate, &align}));
    }
}

TEST_F(CameraDock, ARestartThatEndsAfterTheDockIsGoneDoesNothing)
{
    FakeVisionWorker *worker = camera("usb-1", "Cam");
    choose("usb-1");
    ASSERT_TRUE(dock->cameraAvailable());
    // Holding back the answer to stop leaves the restart half done, with its second step still
    // waiting for the worker to finish.
    worker->answerStop = false;
    dock->CameraPreferencesChanged();
    worker->clearCalls();
    // The dock is destroyed while the restart is pending, and the worker finishes only afterwards.
    // Whatever waits for that signal must end with the dock, or it would run on a deleted object
    // and start the camera again.
    dock.reset();
    worker->answerStop = true;
    worker->emitFinished();
    settle();
    EXPECT_FALSE(worker->callNames().contains("start"));

    // With the dock still there the restart opens the camera again.
    dock = std::make_unique<CameraControlWidget>();
    choose("usb-1");
    // Forgets the calls made while choosing, so a "start" found below can only come from the
    // restart. This time the worker answers the stop itself, which also shows that the check above
    // would have seen a start.
    worker->clearCalls();
    dock->CameraPreferencesChanged();
    settle();
    EXPECT_TRUE(worker->callNames().contains("start"));
    EXPECT_TRUE(dock->cameraAvailable());
}
