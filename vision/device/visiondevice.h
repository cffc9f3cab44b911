#pragma once

// One camera as the program sees it. The device lives on the GUI thread and
// talks to its worker only by queued calls; it starts and stops the worker,
// keeps the streams of each worker format, hands frames to them under their
// skip, count and rate limits, and gives each frame back to the worker once
// the last consumer has dropped it.

#include "vision/device/visionframe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ModeList;
class QThread;
class VisionWorker;

// One frame stream. Destroying it does not end the stream: a registered
// streamer is held by the device and by its own stopFunction until stopped.
struct VisionStreamer
{
    // Ends the stream at most once; does nothing on a streamer never registered.
    void stop();

    std::function<void(VisionFrame)> frameCallback;
    std::function<void()> doneCallback;
    int32_t skip = 0;
    int32_t count = 0; // 0 or less: no limit
    int64_t intervalMs = 0;
    int64_t nextDueMs = 0; // wall clock, ms since the epoch
    int32_t format = -1;
    std::function<void()> stopFunction;
};

class VisionDevice : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Stopping = 1, Starting = 2, Running = 3 };

    // Neither pointer is owned. thread null: the worker stays where it was made.
    VisionDevice(VisionWorker *worker, QThread *thread);
    ~VisionDevice() override;

    void Start(std::function<void(ModeList *)> onStarted);
    void Stop(std::function<void()> onStopped);
    std::shared_ptr<VisionStreamer> Stream(int format, int skip, int count, float rate,
                                           std::function<void(VisionFrame)> onFrame,
                                           std::function<void()> onDone);
    std::shared_ptr<VisionStreamer> StreamMode(int modeIndex, float fps, int skip, int count,
                                               float rate,
                                               std::function<void(VisionFrame)> onFrame,
                                               std::function<void()> onDone);
    void RequestSettings(std::function<void(VisionCameraSettings)> onSettings);
    void UpdateSettings(VisionCameraSettings settings, std::function<void()> onQueued);

    // Writes this device's line of the camera diagnostics (nothing when idle).
    void diagnostics() const;

    ModeList *modes() const { return m_modes; }
    QString id() const { return m_id; }
    QString name() const { return m_name; }
    VisionWorker *worker() const { return m_worker; }
    QThread *workerThread() const { return m_thread; }
    int state() const { return m_state; }
    void setId(const QString &id) { m_id = id; }
    void setName(const QString &name) { m_name = name; }
    // Streams registered for a format (0 when none).
    int streamCount(int format) const;

public slots:
    void workerStarted(ModeList *modes);
    void workerCameraSettings(VisionCameraSettings settings);
    void workerFrameReady(int format, VisionFrame frame);
    void workerCaptureFailed(int format, QString message);
    void workerFinished();
    // The worker thread's run has ended (connected when the device has one).
    void threadFinished();

private:
    using StreamList = QList<std::shared_ptr<VisionStreamer>>;

    void endStream(const std::shared_ptr<VisionStreamer> &streamer, int format);
    void queue(const char *slot);
    void queueFormat(const char *slot, int format);

    QThread *m_thread;
    VisionWorker *m_worker;
    int32_t m_state = Idle;
    std::vector<std::function<void(ModeList *)>> m_startCallbacks;
    std::vector<std::function<void(VisionCameraSettings)>> m_settingsCallbacks;
    std::vector<std::function<void()>> m_stopCallbacks;
    // A format key exists only while its list is not empty.
    QMap<int, StreamList *> m_streams;
    ModeList *m_modes = nullptr;
    QString m_id;
    QString m_name;
};
