#pragma once

// The program's seam over the local camera service: listing cameras and
// their formats, streaming one format with frames on the layer's own capture
// thread, reading and writing a stream's picture controls, and watching for
// cameras that come and go. Everything goes through one installed backend
// (V4L2 unless a test installed another), so tests can put scripted cameras
// behind it. Failures come back as a status with the errno text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace capture {

struct Status
{
    int code = 0; // 0 or an errno value
    std::string text;

    bool ok() const { return code == 0; }
    // text: what, ": ", and the errno text.
    static Status error(int code, const std::string &what);
};

struct CameraInfo
{
    std::string id; // stable: a by-id link, else a by-path link, else the node
    std::string name;
};

// One pixel format at one frame size and frame rate; its position in the
// camera's list is the format index.
struct CaptureFormat
{
    std::string subtype; // "YUYV", "NV12", "MJPG", "L8", "BGRA", ...
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fpsNumerator = 0; // frames per second = numerator / denominator
    uint32_t fpsDenominator = 1;
    bool compressed = false;
};

struct FramePlane
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t size = 0;
    uint8_t *data = nullptr;
};

// A captured frame's buffer, held until destroyed (on any thread). While the
// stream runs, destroying it gives the buffer back for capture.
class FrameBuffer
{
public:
    virtual ~FrameBuffer() = default;
    // Keeps the memory the planes point into alive while held, also after
    // the stream has stopped.
    virtual std::shared_ptr<const void> keepAlive() const = 0;
};

struct CaptureFrame
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::string subtype;
    std::vector<FramePlane> planes;
    std::unique_ptr<FrameBuffer> buffer;
};

enum class PictureControl { Contrast, Brightness, Exposure, WhiteBalance, Focus, Pan, Tilt, Roll, Zoom, Hue };

struct ControlState
{
    bool supported = false; // exists and is not disabled
    bool hasAuto = false;
    double defaultValue = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    double value = 0;    // when supported
    bool autoOn = false; // when hasAuto
};

class CaptureStream
{
public:
    // Both run on the capture thread; the capture ends after a failure.
    using FrameCallback = std::function<void(CaptureFrame frame)>;
    using FailureCallback = std::function<void(const Status &status)>;

    // Stops the capture when it still runs.
    virtual ~CaptureStream() = default;
    // The format as the driver took it (it may adjust the size).
    virtual CaptureFormat format() const = 0;
    virtual uint32_t bytesPerLine() const = 0;
    virtual Status start(FrameCallback onFrame, FailureCallback onFailure) = 0;
    // Ends the capture and joins its thread; no callback runs after it.
    virtual void stop() = 0;
    virtual Status readControl(PictureControl control, ControlState &state) = 0;
    virtual Status setControlAuto(PictureControl control, bool on) = 0;
    // Rounded to the nearest step of the driver's integer value.
    virtual Status setControlValue(PictureControl control, double value) = 0;
};

enum class DeviceEvent { Added, Updated, Removed, EnumerationCompleted };

class DeviceWatcher
{
public:
    // On the watcher's own thread; id as the listing forms it.
    using Callback = std::function<void(DeviceEvent event, const std::string &id)>;

    // Stops the watcher when it still runs.
    virtual ~DeviceWatcher() = default;
    virtual Status start() = 0;
    // Joins the watcher's thread; no callback runs after it.
    virtual void stop() = 0;
};

class CaptureBackend
{
public:
    virtual ~CaptureBackend() = default;

    virtual Status listCameras(std::vector<CameraInfo> &cameras) = 0;
    virtual Status listFormats(const std::string &id, std::vector<CaptureFormat> &formats) = 0;
    // Opens a stream of the format at formatIndex, not yet capturing.
    virtual Status openStream(const std::string &id, int formatIndex, std::unique_ptr<CaptureStream> &stream) = 0;
    virtual std::unique_ptr<DeviceWatcher> createWatcher(DeviceWatcher::Callback callback) = 0;
};

// The installed backend: V4L2 unless a test installed another.
CaptureBackend &captureBackend();
// Installs a backend (null puts V4L2 back); returns the one it replaces. The
// caller keeps ownership.
CaptureBackend *setCaptureBackend(CaptureBackend *backend);

} // namespace capture
