#pragma once

// A capture backend installed behind the platform capture seam in place of
// V4L2: scripted cameras with their formats and picture controls, frames
// pushed by the test (or made on a thread of the fake's own), buffers held
// until released and counted, failures on demand, hot-plug events with a
// first enumeration, and a listing the test can hold.
//
// A stream's buffer memory follows the layer's rule: it is freed only when
// the stream has stopped and every buffer and keep-alive is gone, so a use
// after that shows under the sanitizer.

#include "platform/capture/capturebackend.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class FakeCaptureStream;

struct FakeCamera
{
    std::string id;
    std::string name;
    std::vector<capture::CaptureFormat> formats;
    std::map<capture::PictureControl, capture::ControlState> controls; // missing: unsupported
    std::set<capture::PictureControl> failingControls;                 // their reads fail
    bool refuseOpen = false;
};

// Counters shared with the streams and buffers, which may outlive the fake.
struct FakeCaptureCounters
{
    std::atomic<int> outstanding{0};     // buffers handed out, not yet back
    std::atomic<int> requeued{0};        // given back while streaming
    std::atomic<int> droppedAfterStop{0};
    std::atomic<int> liveMemory{0};      // streams whose memory still exists
};

class FakeCaptureBackend : public capture::CaptureBackend
{
public:
    // Installs itself; the destructor puts the previous backend back.
    FakeCaptureBackend();
    ~FakeCaptureBackend() override;

    // A camera of frames in a given format (index per entry).
    static capture::CaptureFormat format(const std::string &subtype, uint32_t w, uint32_t h, uint32_t fps = 30);
    static FakeCamera camera(const std::string &id, const std::string &name,
                             std::vector<capture::CaptureFormat> formats);

    void addCamera(FakeCamera camera);
    void removeCamera(const std::string &id);
    // Listed twice: one camera behind two entries.
    void listTwice(const std::string &id, bool twice);

    // Hot-plug through the watcher: add or remove, then report.
    void plug(FakeCamera camera);
    void unplug(const std::string &id);
    void update(const std::string &id);

    // Listings wait until released while held; waitForHeldListing is true
    // once one waits.
    void holdListings(bool hold);
    bool waitForHeldListing(int ms);
    int listings() const { return m_listings; }

    // The newest stream opened on a camera (null when none).
    FakeCaptureStream *stream(const std::string &id);
    int streamsOpened() const { return m_opened; }
    std::shared_ptr<FakeCaptureCounters> counters() const { return m_counters; }
    // "exposure auto 0", "exposure value 120", in the order written.
    QStringList controlWrites() const;

    capture::Status listCameras(std::vector<capture::CameraInfo> &cameras) override;
    capture::Status listFormats(const std::string &id, std::vector<capture::CaptureFormat> &formats) override;
    capture::Status openStream(const std::string &id, int formatIndex,
                               std::unique_ptr<capture::CaptureStream> &stream) override;
    std::unique_ptr<capture::DeviceWatcher> createWatcher(capture::DeviceWatcher::Callback callback) override;

    // Called by the fake's watchers and streams.
    void watcherStarted(capture::DeviceWatcher::Callback *callback);
    void watcherStopped(capture::DeviceWatcher::Callback *callback);
    void streamGone(FakeCaptureStream *stream);
    void recordWrite(const QString &write);

private:
    void report(capture::DeviceEvent event, const std::string &id);

    capture::CaptureBackend *m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<FakeCamera> m_cameras;
    std::set<std::string> m_twice;
    bool m_hold = false;
    bool m_waiting = false;
    std::atomic<int> m_listings{0};
    std::atomic<int> m_opened{0};
    std::vector<FakeCaptureStream *> m_streams;
    std::vector<capture::DeviceWatcher::Callback *> m_watchers;
    QStringList m_writes;
    std::shared_ptr<FakeCaptureCounters> m_counters = std::make_shared<FakeCaptureCounters>();
};

class FakeCaptureStream : public capture::CaptureStream
{
public:
    static constexpr int kBuffers = 4;

    FakeCaptureStream(FakeCaptureBackend *backend, FakeCamera camera, capture::CaptureFormat format);
    ~FakeCaptureStream() override;

    capture::CaptureFormat format() const override { return m_format; }
    uint32_t bytesPerLine() const override { return m_bytesPerLine; }
    capture::Status start(FrameCallback onFrame, FailureCallback onFailure) override;
    void stop() override;
    capture::Status readControl(capture::PictureControl control, capture::ControlState &state) override;
    capture::Status setControlAuto(capture::PictureControl control, bool on) override;
    capture::Status setControlValue(capture::PictureControl control, double value) override;

    // Hands one frame on from the calling thread (standing in for the
    // capture thread); false when no buffer is free or the capture ended.
    bool pushFrame();
    // Frames on a thread of the fake's own, every intervalMs.
    void produce(int intervalMs);
    // The camera goes away: the failure callback runs and the capture ends.
    void vanish();
    bool isRunning() const { return m_running; }
    const std::string &cameraId() const { return m_camera.id; }
    int framesPushed() const { return m_pushed; }
    // The picture every frame shows.
    static QImage testImage(uint32_t w, uint32_t h);

    struct Memory;

private:
    friend class FakeCaptureBackend;

    FakeCaptureBackend *m_backend;
    FakeCamera m_camera;
    capture::CaptureFormat m_format;
    uint32_t m_bytesPerLine = 0;
    std::shared_ptr<Memory> m_memory;
    FrameCallback m_onFrame;
    FailureCallback m_onFailure;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_pushed{0};
    std::mutex m_pushLock;
    std::atomic<bool> m_producing{false};
    std::thread m_producer;
};
