#pragma once

// The overhead camera alignment wizard over hand-made parts: a device and
// preferences of the test's own, a machine whose head follows its jogs, the
// program's camera front end with one fake camera, a canvas whose host
// records what the wizard asks of the window, a recording job-road host,
// the layer lists the target is read onto, and shortened waits.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "tests/fakes/recordingcanvashost.h"
#include "tests/fakes/recordingjobroadhost.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/support/alertrecorder.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "vision/cameracap.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

// A recording machine whose head goes where it is jogged (relative jogs
// add, the others set).
class FollowingProtocol : public RecordingProtocol
{
public:
    using RecordingProtocol::RecordingProtocol;
    bool JogXY(float x, float y, float speed, float power, int kind) override
    {
        RecordingProtocol::JogXY(x, y, speed, power, kind);
        ToolPosition at = head ? *head : ToolPosition(0.0f, 0.0f);
        head = kind == Relative ? ToolPosition(at.x() + x, at.y() + y) : ToolPosition(x, y);
        return jogXYAnswer;
    }
};

class AlignmentRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &s = appState();
        m_saved = {s.device, s.prefs, s.protocol, s.document, s.machineControl};
        m_workspace = s.workspace.activeSize;
        s.device = &device;
        s.prefs = &prefs;
        s.protocol = &protocol;
        s.document = m_first = new ProjectDocument;
        s.machineControl = &control;
        protocol.device = &device;
        protocol.head = ToolPosition(0.0f, 0.0f);
        // Positions a card machine of an earlier test reported would steer
        // this test's jogs.
        s.toolModel.state().forgetPositions(nullptr);
        prefs.cameraPreviewFps = 0;
        device.width = 600;
        device.height = 400;
        s.workspace.activeSize = Point2(600, 400);
        setProgramCanvas(&canvas);
        setJobRoadHost(&road);
        source = new HandSource;
        cameraCap().sourceList.addSource(source);
        worker = source->add("cam", "Bed cam");
        worker->modes.add(0, QSize(2592, 1944), "NV12", 30, false);
        ASSERT_TRUE(cameraCap().SelectCamera(source->devices[0]));
        settle();
        CameraAlignmentWizard::targetScale = 1.0f;
        CameraAlignmentWizard::targetScaleInitialised = false;
        CameraAlignmentWizard::parkSettleMs = 1;
        CameraAlignmentWizard::parkPollMs = 1;
        CameraAlignmentWizard::parkTimeoutMs = 200;
        CameraAlignmentWizard::autoCaptureDelayMs = 0;
    }
    void TearDown() override
    {
        wizard.reset();
        settle();
        cameraCap().closeCamera();
        cameraCap().sourceList.clear();
        setJobRoadHost(nullptr);
        setProgramCanvas(nullptr);
        AppState &s = appState();
        // The recording host closes nothing: the wizard's target replaced
        // the first document without freeing it.
        if (s.document != m_first)
            delete m_first;
        delete s.document;
        s.device = m_saved.device;
        s.prefs = m_saved.prefs;
        s.protocol = m_saved.protocol;
        s.document = m_saved.document;
        s.machineControl = m_saved.control;
        s.workspace.activeSize = m_workspace;
        CameraAlignmentWizard::parkSettleMs = CameraAlignmentWizard::kParkSettleMs;
        CameraAlignmentWizard::parkPollMs = CameraAlignmentWizard::kParkPollMs;
        CameraAlignmentWizard::parkTimeoutMs = CameraAlignmentWizard::kParkTimeoutMs;
        CameraAlignmentWizard::autoCaptureDelayMs = CameraAlignmentWizard::kAutoCaptureDelayMs;
    }

    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    // A lens without distortion for frames of w x h, stored on the device.
    void storeLens(int w = 2592, int h = 1944)
    {
        device.settings.insert("cameraMatrix", QJsonArray{1000.0, 0, 0, 0, 1000.0, 0, w / 2.0, h / 2.0, 1.0});
        device.settings.insert("distortionMatrix", QJsonArray{0, 0, 0, 0, 0});
        device.settings.insert("cameraSizeX", w);
        device.settings.insert("cameraSizeY", h);
    }
    CameraAlignmentWizard &open()
    {
        wizard = std::make_unique<CameraAlignmentWizard>(nullptr, &device, appState().protocol, "cam");
        wizard->show();
        settle();
        return *wizard;
    }
    CameraAlignmentWizardForm &form() { return *wizard->form(); }
    int page() const { return wizard->form()->stackedWidget->currentIndex(); }
    // The camera's next frame.
    void deliver(const QImage &image)
    {
        emitImage(worker, 0, image);
        settle();
    }

    ScopedLayerLists layers;
    LaserDevice device;
    AppPrefs prefs;
    FollowingProtocol protocol;
    Core_MachineControl control;
    EditWindow canvas;
    RecordingCanvasHost host{&canvas};
    RecordingJobRoadHost road;
    HandSource *source = nullptr; // owned by the front end's registry
    FakeVisionWorker *worker = nullptr;
    std::unique_ptr<CameraAlignmentWizard> wizard;

private:
    struct Saved
    {
        LaserDevice *device;
        AppPrefs *prefs;
        Protocol *protocol;
        ProjectDocument *document;
        Core_MachineControl *control;
    } m_saved{};
    Point2 m_workspace;
    ProjectDocument *m_first = nullptr;
};
