#pragma once

// The head-camera wizard with no camera and no machine: a recording machine
// whose head follows its jogs, the machine-control service over it, a
// recording window (canvas host and job road), preferences, a bed of
// 600 × 400 mm and a device of the test's own. Frames are handed to the
// wizard as a camera delivers them.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingcanvashost.h"
#include "tests/fakes/recordingjobroadhost.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/alertrecorder.h"
#include "ui/canvas/editwindow.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/camera/headcameraalignmentform.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

// Relative jogs move the head by their step, absolute ones put it there;
// pause and resume switch a paused flag.
class FollowingHeadProtocol : public RecordingProtocol
{
public:
    FollowingHeadProtocol() { head = ToolPosition(300.0f, 200.0f); }
    bool JogXY(float x, float y, float speed, float power, int kind) override
    {
        if (onJog)
            onJog();
        RecordingProtocol::JogXY(x, y, speed, power, kind);
        if (head) {
            const float z = head->isValid(ToolPosition::Z) ? head->z() : 0.0f;
            ToolPosition next = kind == Relative ? ToolPosition(head->x() + x, head->y() + y) : ToolPosition(x, y);
            if (head->isValid(ToolPosition::Z))
                next.set(ToolPosition::Z, z);
            head = next;
        }
        return true;
    }
    bool JogZ(float z, float speed, float power, int kind) override
    {
        if (onJog)
            onJog();
        return RecordingProtocol::JogZ(z, speed, power, kind);
    }
    bool homeAxis(int axis, float speed) override
    {
        if (onJog)
            onJog();
        return RecordingProtocol::homeAxis(axis, speed);
    }
    bool home(float speed) override
    {
        if (onJog)
            onJog();
        return RecordingProtocol::home(speed);
    }
    bool isPaused() const override { return paused; }
    bool pause() override
    {
        paused = pauses;
        return true;
    }
    bool resume() override
    {
        paused = false;
        return true;
    }

    std::function<void()> onJog; // runs as each move reaches the machine
    bool paused = false;
    bool pauses = true; // whether a pause takes
};

class HeadCameraRig : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppState &s = appState();
        m_device = std::exchange(s.device, &device);
        m_prefs = std::exchange(s.prefs, &prefs);
        m_protocol = std::exchange(s.protocol, &protocol);
        m_control = std::exchange(s.machineControl, &control);
        m_area = std::exchange(s.workspace.activeSize, Point2(600.0f, 400.0f));
        m_units = s.uiUnits.mode;
        s.uiUnits.setMode(0);
        device.width = 600;
        device.height = 400;
        protocol.device = &device;
        // Positions a machine of an earlier test reported would clamp this
        // test's jogs to the bed.
        s.toolModel.state().forgetPositions(nullptr);
        setProgramCanvas(&canvas);
        setJobRoadHost(&road);
        s.toolModel.settings().setJogDistance(7.0f, nullptr);
        s.toolModel.settings().setJogZDistance(0.5f, nullptr);
    }
    void TearDown() override
    {
        wizard.reset();
        setJobRoadHost(nullptr);
        setProgramCanvas(nullptr);
        AppState &s = appState();
        s.device = m_device;
        s.prefs = m_prefs;
        s.protocol = m_protocol;
        s.machineControl = m_control;
        s.workspace.activeSize = m_area;
        s.uiUnits.setMode(m_units);
    }

    HeadCameraAlignmentWizard &open(LaserDevice *target = nullptr)
    {
        wizard.reset();
        wizard = std::make_unique<HeadCameraAlignmentWizard>(nullptr, target ? target : &device,
                                                             QStringLiteral("head-cam"));
        wizard->show();
        return *wizard;
    }
    HeadCameraAlignmentForm &form() { return *wizard->form(); }

    // One frame as the camera delivers it; waits (bounded) for its job.
    void deliver(const QImage &picture)
    {
        auto data = std::make_shared<VisionFrameData>();
        data->size = picture.size();
        data->cachedImage = picture;
        wizard->processCapturedFrame(VisionFrame{data}, Cancellable());
        settle();
    }
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while ((!wizard->taskQueue().isIdle() || timer.elapsed() < 20) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
    // A double-click on the preview at a content point, as the view reports it.
    void doubleClick(QPointF p) { emit form().bmPreview->imageDoubleClicked(p); }

    AlertRecorder boxes;
    LaserDevice device;
    AppPrefs prefs;
    FollowingHeadProtocol protocol;
    Core_MachineControl control;
    EditWindow canvas;
    RecordingCanvasHost host{&canvas};
    RecordingJobRoadHost road;
    std::unique_ptr<HeadCameraAlignmentWizard> wizard;

private:
    LaserDevice *m_device = nullptr;
    AppPrefs *m_prefs = nullptr;
    Protocol *m_protocol = nullptr;
    Core_MachineControl *m_control = nullptr;
    Point2 m_area;
    int m_units = 0;
};
