#pragma once

// The capture worker of one camera of the local capture backend: it lists
// the camera's formats on start, opens one stream at a time through
// RT_startCapture, turns each captured frame into a VisionFrameData with
// lazy converters, and closes the stream through RT_stopCapture. Every open
// stream is kept in a process-wide table keyed by device id and format index.
//
// Frame planes point into the capture layer's buffers: a frame's buffer goes
// back when the frame is accepted, and the layer keeps the memory until the
// stream has stopped and every buffer handed out is back.

#include "vision/device/modelist.h"
#include "vision/device/visionworker.h"

#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace capture {
class CaptureStream;
class FrameBuffer;
} // namespace capture

// One delivered frame's buffer: the frame's handle until accepted.
struct RTFrameBuffer
{
    std::unique_ptr<capture::FrameBuffer> buffer;
    // Gives the buffer back and frees the record; null does nothing.
    static void release(void *handle);
};

using RTFrameCallback = std::function<void(uint frameNumber, QString subtype, QSize size, VisionPlaneList planes,
                                           void *handle)>;

// One open stream; owned by the stream table until its stop completes.
struct RTStreamEntry
{
    std::unique_ptr<capture::CaptureStream> stream;
    RTFrameCallback frameCallback;
    uint32_t frameCount = 0; // touched on the capture thread only
};

namespace RTVisionAPI {

// In place, on the calling thread, through the program-wide queue's runNow:
// started runs whether the start worked, found nothing or failed, and says
// which (with the reason when no stream runs). onFailure runs on the
// capture thread when a running capture ends by itself (the camera went).
void RT_startCapture(const QString &id, int format, RTFrameCallback frameCallback,
                     std::function<void(QString why)> onFailure,
                     std::function<void(bool running, QString why)> started);
// A stop without a stream completes at once, so the worker never waits.
void RT_stopCapture(const QString &id, int format, std::function<void()> done);
RTStreamEntry *RT_getStream(const QString &id, int format);
// An entry replaced by a second registration is stopped and freed: it would
// keep the camera busy otherwise.
void RT_setStream(const QString &id, int format, RTStreamEntry *entry);

} // namespace RTVisionAPI

class RTVisionWorker : public VisionWorker
{
    Q_OBJECT
public:
    enum State { Idle = 0, Stopping = 1, Starting = 2, Streaming = 3, Finishing = 4 };

    RTVisionWorker();
    // Closes a stream still open and gives back every buffer it still holds
    // (frames queued to it and never delivered): the registry frees workers
    // only when nothing can reach them any more.
    ~RTVisionWorker() override;

    bool isAvailable() override { return present; }

    int activeFormat = -1;
    int state = Idle;
    int droppedFrames = 0;
    ModeList modes;
    QString deviceId;
    QString deviceName;
    QVariantMap deviceRecord;
    // Set and cleared by the source on the GUI thread.
    std::atomic<bool> present{false};

public slots:
    void frameChanged(int format, uint frameNumber, QString subtype, QSize size, VisionPlaneList planes,
                      void *handle);
    void startMode(int format) override;
    void stopStream(bool finish);
    void stopStream() { stopStream(false); }
    void stopMode(int format) override;
    void requestSettings() override;
    void updateSettings(const VisionCameraSettings &settings) override;
    void start() override;
    void stop() override;
    void accepted(void *handle) override;
    // Queued from the capture thread: the capture of format ended by itself.
    void captureEnded(int format, QString why);

private:
    void track(void *handle);
    void releaseHandle(void *handle);

    QMutex m_handlesLock;
    QSet<void *> m_handles; // handed out or queued to this worker, not yet back
};
