#pragma once

// The camera dock over hand-made cameras: the program's camera front end
// with a source of fake workers on the GUI thread, a device and preferences
// of the test's own, and a canvas whose host records what the dock asks of
// the window.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingcanvashost.h"
#include "tests/fakes/vision/handcamerasource.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "vision/cameracap.h"

// The including test puts "ui_cameracontrolwidget.h" first (the form generator reads only sources).

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

class CameraRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = appState().device;
        m_prefs = appState().prefs;
        m_protocol = appState().protocol;
        appState().device = &device;
        appState().prefs = &prefs;
        appState().protocol = nullptr;
        prefs.cameraPreviewFps = 0;
        device.width = 600;
        device.height = 400;
        setProgramCanvas(&canvas);
        source = new HandSource;
        cameraCap().sourceList.addSource(source);
        dock = std::make_unique<CameraControlWidget>();
    }
    void TearDown() override
    {
        dock.reset();
        cameraCap().closeCamera();
        cameraCap().sourceList.clear();
        setProgramCanvas(nullptr);
        appState().device = m_device;
        appState().prefs = m_prefs;
        appState().protocol = m_protocol;
    }

    FakeVisionWorker *camera(const QString &id, const QString &name)
    {
        FakeVisionWorker *worker = source->add(id, name);
        worker->modes.add(0, QSize(640, 480), "NV12", 30, false);
        return worker;
    }
    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    Ui::CameraControlWidget &form() { return *dock->form(); }
    // Chooses the camera's entry in the list, as the user does.
    void choose(const QString &id)
    {
        dock->fillCameraList();
        QComboBox *list = form().cbCamera;
        for (int i = 0; i < list->count(); ++i)
            if (list->itemData(i).value<VTCamInfo>().id == id)
                list->setCurrentIndex(i);
        settle();
    }

    LaserDevice device;
    AppPrefs prefs;
    EditWindow canvas;
    RecordingCanvasHost host{&canvas};
    HandSource *source = nullptr; // owned by the front end's registry
    std::unique_ptr<CameraControlWidget> dock;

private:
    LaserDevice *m_device = nullptr;
    AppPrefs *m_prefs = nullptr;
    Protocol *m_protocol = nullptr;
};
