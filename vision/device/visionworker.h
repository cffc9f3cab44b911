#pragma once

// The contract every capture backend keeps. A VisionDevice reaches these
// slots only by queued calls (by name, in the order made); the worker runs
// them on its own thread and answers with its signals. At most maxFramesOut
// frames are in flight between a worker and its consumers.

#include "vision/device/visionframe.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class ModeList;

class VisionWorker : public QObject
{
    Q_OBJECT
public:
    explicit VisionWorker(QObject *parent = nullptr);

    // The camera is in its source's latest listing.
    virtual bool isAvailable() = 0;

    // Takes one place of the frame budget; false (nothing taken) when it is full.
    bool reserveFrame();

    // Read by the diagnostics on the GUI thread while this thread changes it.
    std::atomic<uint32_t> framesOut{0};
    uint32_t maxFramesOut = 2;

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void startMode(int format) = 0;
    virtual void stopMode(int format) = 0;
    // A frame has been consumed: frees its place in the budget.
    virtual void accepted(void *handle);
    virtual void requestSettings() = 0;
    virtual void updateSettings(const VisionCameraSettings &settings) = 0;

signals:
    void started(ModeList *modes);
    void cameraSettings(VisionCameraSettings settings);
    void frameReady(int format, VisionFrame frame);
    // The capture of format ended or never began (the camera went, or
    // could not be opened): the worker no longer streams it.
    void captureFailed(int format, QString message);
    void finished();
};
