// The scripted capture backend.

#include "fakes/vision/fakecapturebackend.h"

#include "fakes/http/fakehttpcamera.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace capture;

namespace {

// Plays the camera layer without hardware: scripted cameras are listed, opened as streams and
// watched for hot-plug. A stream encodes one test picture into its buffers when built; pushFrame()
// lends a buffer to the frame callback, and releasing the FakeFrameBuffer puts it back while
// streaming. The backend keeps plain pointers to streams and watcher callbacks, so both take
// themselves off its lists when they end. The backend's mutex guards the scripted state,
// m_pushLock the hand-over of frames, and the Memory mutex the free list.
uint8_t clamp8(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// BT.601 limited range, the inverse of the capture converters' formula.
void toYuv(QRgb c, int &y, int &u, int &v)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Adding 128 before the shift rounds to the nearest step. Pure red (255, 0, 0) gives y =
    // ((16830 + 128) >> 8) + 16 = 82, u = 90 and v = 240.
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

// NV12 counts as one byte because this sizes a line of its luma plane; encode() adds the chroma
// rows. Packed 4:2:2 formats fall through to two, so a YUYV line of 640 pixels takes 1280 bytes.
uint32_t bytesPerPixel(const std::string &subtype)
{
    if (subtype == "BGRA")
        return 4;
    if (subtype == "L8" || subtype == "NV12")
        return 1;
    return 2;
}

// The test image in the camera's own format.
std::vector<uint8_t> encode(const std::string &subtype, uint32_t w, uint32_t h, uint32_t bpl)
{
    const QImage image = FakeCaptureStream::testImage(w, h);
    if (subtype == "MJPG" || subtype == "JPEG") {
        const QByteArray jpeg = fakeCameraJpeg(QSize(int(w), int(h)));
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    }
    // NV12 appends one chroma line per two picture lines, rounded up: 480 lines need 720 rows, 3
    // lines need 5.
    const uint32_t rows = subtype == "NV12" ? h + (h + 1) / 2 : h;
    std::vector<uint8_t> out(size_t(bpl) * rows, 0);
    for (uint32_t yy = 0; yy < h; ++yy) {
        for (uint32_t x = 0; x < w; ++x) {
            const QRgb c = image.pixel(int(x), int(yy));
            int y, u, v;
            toYuv(c, y, u, v);
            uint8_t *row = out.data() + size_t(yy) * bpl;
            if (subtype == "YUYV" || subtype == "YUY2") {
                row[2 * x] = clamp8(y);
                // Two pixels share a U and a V. Clearing the low bit of x finds the start of the
                // pair: x = 5 has its luma at byte 10 and its chroma at bytes 9 and 11. Both
                // pixels write the chroma, so the right one's stays.
                row[(x & ~1u) * 2 + 1] = clamp8(u);
                row[(x & ~1u) * 2 + 3] = clamp8(v);
            } else if (subtype == "UYVY") {
                row[2 * x + 1] = clamp8(y);
                row[(x & ~1u) * 2] = clamp8(u);
                row[(x & ~1u) * 2 + 2] = clamp8(v);
            } else if (subtype == "NV12") {
                row[x] = clamp8(y);
                uint8_t *chroma = out.data() + size_t(bpl) * h + size_t(yy / 2) * bpl;
                chroma[(x & ~1u)] = clamp8(u);
                chroma[(x & ~1u) + 1] = clamp8(v);
            } else if (subtype == "L8") {
                row[x] = clamp8(qGray(c));
            } else if (subtype == "BGRA") {
                row[4 * x] = uint8_t(qBlue(c));
                row[4 * x + 1] = uint8_t(qGreen(c));
                row[4 * x + 2] = uint8_t(qRed(c));
                row[4 * x + 3] = 255;
            }
        }
    }
    return out;
}

} // namespace

// Buffer memory and its free list: freed when the stream and every buffer
// and keep-alive are gone.
struct FakeCaptureStream::Memory
{
    ~Memory() { --counters->liveMemory; }

    std::shared_ptr<FakeCaptureCounters> counters;
    std::vector<std::vector<uint8_t>> buffers;
    std::mutex mutex;
    std::vector<int> free;
    bool streaming = false;
};

namespace {

class FakeFrameBuffer : public FrameBuffer
{
public:
    FakeFrameBuffer(std::shared_ptr<FakeCaptureStream::Memory> memory, int index)
        : m_memory(std::move(memory)), m_index(index)
    {
        ++m_memory->counters->outstanding;
    }
    ~FakeFrameBuffer() override
    {
        // The guard ends with this body, before the m_memory member is released, so the mutex
        // still exists when it is unlocked even if this was the last holder.
        std::lock_guard lock(m_memory->mutex);
        --m_memory->counters->outstanding;
        if (m_memory->streaming) {
            m_memory->free.push_back(m_index);
            ++m_memory->counters->requeued;
        } else {
            ++m_memory->counters->droppedAfterStop;
        }
    }
    std::shared_ptr<const void> keepAlive() const override { return m_memory; }

private:
    std::shared_ptr<FakeCaptureStream::Memory> m_memory;
    int m_index;
};

class FakeWatcher : public DeviceWatcher
{
public:
    FakeWatcher(FakeCaptureBackend *backend, Callback callback) : m_backend(backend), m_callback(std::move(callback)) {}
    ~FakeWatcher() override { stop(); }
    // Runs the first enumeration on the calling thread through listCameras(), so it counts as a
    // listing, waits while listings are held, and reports a camera listed twice as two Added
    // events.
    Status start() override
    {
        // The cameras present now are the first enumeration.
        std::vector<CameraInfo> cameras;
        m_backend->listCameras(cameras);
        for (const CameraInfo &c : cameras)
            m_callback(DeviceEvent::Added, c.id);
        m_callback(DeviceEvent::EnumerationCompleted, std::string());
        // Registered last, so plug() and unplug() reach this callback only after
        // EnumerationCompleted.
        m_backend->watcherStarted(&m_callback);
        m_started = true;
        return {};
    }
    void stop() override
    {
        if (m_started)
            m_backend->watcherStopped(&m_callback);
        m_started = false;
    }

private:
    FakeCaptureBackend *m_backend;
    Callback m_callback;
    bool m_started = false;
};

} // namespace

FakeCaptureBackend::FakeCaptureBackend()
{
    m_previous = setCaptureBackend(this);
}

FakeCaptureBackend::~FakeCaptureBackend()
{
    setCaptureBackend(m_previous);
    std::lock_guard lock(m_mutex);
    for (FakeCaptureStream *s : m_streams) {
        s->stop();
        s->m_backend = nullptr; // a stream that outlives the fake stops reporting to it
    }
}

CaptureFormat FakeCaptureBackend::format(const std::string &subtype, uint32_t w, uint32_t h, uint32_t fps)
{
    CaptureFormat f;
    f.subtype = subtype;
    f.width = w;
    f.height = h;
    f.fpsNumerator = fps;
    f.fpsDenominator = 1;
    f.compressed = subtype == "MJPG" || subtype == "JPEG";
    return f;
}

FakeCamera FakeCaptureBackend::camera(const std::string &id, const std::string &name,
                                      std::vector<CaptureFormat> formats)
{
    FakeCamera c;
    c.id = id;
    c.name = name;
    c.formats = std::move(formats);
    return c;
}

void FakeCaptureBackend::addCamera(FakeCamera camera)
{
    std::lock_guard lock(m_mutex);
    m_cameras.push_back(std::move(camera));
}

void FakeCaptureBackend::removeCamera(const std::string &id)
{
    std::lock_guard lock(m_mutex);
    // Streams already open hold their own copy of the camera and go on running; vanish() is what
    // makes one fail.
    m_cameras.erase(std::remove_if(m_cameras.begin(), m_cameras.end(),
                                   [&](const FakeCamera &c) { return c.id == id; }),
                    m_cameras.end());
}

void FakeCaptureBackend::listTwice(const std::string &id, bool twice)
{
    std::lock_guard lock(m_mutex);
    if (twice)
        m_twice.insert(id);
    else
        m_twice.erase(id);
}

void FakeCaptureBackend::report(DeviceEvent event, const std::string &id)
{
    std::vector<DeviceWatcher::Callback *> watchers;
    {
        // Copied so that the lock is free during the callbacks, which may then list cameras or
        // open streams on this backend without a deadlock.
        std::lock_guard lock(m_mutex);
        watchers = m_watchers;
    }
    for (DeviceWatcher::Callback *cb : watchers)
        (*cb)(event, id);
}

void FakeCaptureBackend::plug(FakeCamera camera)
{
    // Taken before the camera is moved away. The camera joins the list before Added is reported,
    // so a callback that lists cameras finds it.
    const std::string id = camera.id;
    addCamera(std::move(camera));
    report(DeviceEvent::Added, id);
}

void FakeCaptureBackend::unplug(const std::string &id)
{
    removeCamera(id);
    report(DeviceEvent::Removed, id);
}

void FakeCaptureBackend::update(const std::string &id)
{
    report(DeviceEvent::Updated, id);
}

void FakeCaptureBackend::holdListings(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_hold = hold;
    m_cv.notify_all();
}

bool FakeCaptureBackend::waitForHeldListing(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_waiting; });
}

FakeCaptureStream *FakeCaptureBackend::stream(const std::string &id)
{
    std::lock_guard lock(m_mutex);
    // Streams are appended as they open, so a search from the back meets the newest first. The
    // caller does not own the result, which lives only as long as the stream.
    for (auto it = m_streams.rbegin(); it != m_streams.rend(); ++it)
        if ((*it)->cameraId() == id)
            return *it;
    return nullptr;
}

QStringList FakeCaptureBackend::controlWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void FakeCaptureBackend::recordWrite(const QString &write)
{
    std::lock_guard lock(m_mutex);
    m_writes << write;
}

Status FakeCaptureBackend::listCameras(std::vector<CameraInfo> &cameras)
{
    std::unique_lock lock(m_mutex);
    ++m_listings;
    // The wait releases m_mutex, so a test can change the cameras during a hold; the list is built
    // afterwards and shows those changes.
    if (m_hold) {
        m_waiting = true;
        m_cv.notify_all();
        // Bounded: a test that forgets to release does not hang the run.
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return !m_hold; });
        m_waiting = false;
    }
    cameras.clear();
    for (const FakeCamera &c : m_cameras) {
        cameras.push_back({c.id, c.name});
        if (m_twice.count(c.id))
            cameras.push_back({c.id, c.name});
    }
    return {};
}

Status FakeCaptureBackend::listFormats(const std::string &id, std::vector<CaptureFormat> &formats)
{
    std::lock_guard lock(m_mutex);
    for (const FakeCamera &c : m_cameras) {
        if (c.id == id) {
            formats = c.formats;
            return {};
        }
    }
    return Status::error(ENODEV, id);
}

Status FakeCaptureBackend::openStream(const std::string &id, int formatIndex, std::unique_ptr<CaptureStream> &stream)
{
    std::lock_guard lock(m_mutex);
    for (const FakeCamera &c : m_cameras) {
        if (c.id != id)
            continue;
        if (c.refuseOpen)
            return Status::error(EBUSY, id);
        if (formatIndex < 0 || size_t(formatIndex) >= c.formats.size())
            return Status::error(EINVAL, "format index " + std::to_string(formatIndex));
        auto made = std::make_unique<FakeCaptureStream>(this, c, c.formats[size_t(formatIndex)]);
        // The caller owns the stream; this pointer is taken off the list by streamGone() from the
        // stream's destructor.
        m_streams.push_back(made.get());
        ++m_opened;
        stream = std::move(made);
        return {};
    }
    return Status::error(ENODEV, id);
}

std::unique_ptr<DeviceWatcher> FakeCaptureBackend::createWatcher(DeviceWatcher::Callback callback)
{
    return std::make_unique<FakeWatcher>(this, std::move(callback));
}

void FakeCaptureBackend::watcherStarted(DeviceWatcher::Callback *callback)
{
    std::lock_guard lock(m_mutex);
    m_watchers.push_back(callback);
}

void FakeCaptureBackend::watcherStopped(DeviceWatcher::Callback *callback)
{
    std::lock_guard lock(m_mutex);
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), callback), m_watchers.end());
}

void FakeCaptureBackend::streamGone(FakeCaptureStream *stream)
{
    std::lock_guard lock(m_mutex);
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}

FakeCaptureStream::FakeCaptureStream(FakeCaptureBackend *backend, FakeCamera camera, CaptureFormat format)
    : m_backend(backend), m_camera(std::move(camera)), m_format(std::move(format))
{
    m_bytesPerLine = m_format.compressed ? 0 : m_format.width * bytesPerPixel(m_format.subtype);
    m_memory = std::make_shared<Memory>();
    m_memory->counters = backend->counters();
    ++m_memory->counters->liveMemory;
    // Encoded once and copied into each buffer, so a push needs no conversion. A compressed format
    // has 0 bytes per line, and encode() ignores the value then.
    const std::vector<uint8_t> picture = encode(m_format.subtype, m_format.width, m_format.height,
                                                std::max<uint32_t>(1, m_bytesPerLine));
    for (int i = 0; i < kBuffers; ++i) {
        m_memory->buffers.push_back(picture);
        m_memory->free.push_back(i);
    }
}

FakeCaptureStream::~FakeCaptureStream()
{
    stop();
    if (m_backend)
        m_backend->streamGone(this);
}

// Red grows from left to right and green from top to bottom, so a flipped picture looks different.
// Across 5 pixels red runs 0, 63, 127, 191, 255; max() keeps a width or height of 1 from dividing
// by zero.
QImage FakeCaptureStream::testImage(uint32_t w, uint32_t h)
{
    QImage image(int(w), int(h), QImage::Format_RGB32);
    for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x)
            image.setPixel(x, y, qRgb(255 * x / std::max(1, int(w) - 1), 255 * y / std::max(1, int(h) - 1), 96));
    return image;
}

Status FakeCaptureStream::start(FrameCallback onFrame, FailureCallback onFailure)
{
    m_onFrame = std::move(onFrame);
    m_onFailure = std::move(onFailure);
    {
        std::lock_guard lock(m_memory->mutex);
        m_memory->streaming = true;
    }
    // Set last, since pushFrame() checks this flag before it uses the callbacks and the free list.
    m_running = true;
    return {};
}

void FakeCaptureStream::stop()
{
    m_producing = false;
    // Joined before m_pushLock is taken: the producer takes that lock in pushFrame(), so joining
    // it with the lock held could wait forever. A frame callback must not call stop() either, as
    // it runs under that lock.
    if (m_producer.joinable())
        m_producer.join();
    std::lock_guard push(m_pushLock); // no frame is being handed on
    m_running = false;
    std::lock_guard lock(m_memory->mutex);
    // Buffers still held now count as droppedAfterStop when released, and their indexes do not
    // return to the free list.
    m_memory->streaming = false;
}

bool FakeCaptureStream::pushFrame()
{
    std::lock_guard push(m_pushLock);
    if (!m_running || !m_onFrame)
        return false;
    int index;
    {
        // Held only to take an index: the callback may release the frame at once, and the buffer's
        // destructor locks this same mutex. With all four buffers held by receivers, a fifth push
        // returns false.
        std::lock_guard lock(m_memory->mutex);
        if (m_memory->free.empty())
            return false;
        index = m_memory->free.front();
        m_memory->free.erase(m_memory->free.begin());
    }
    std::vector<uint8_t> &bytes = m_memory->buffers[size_t(index)];
    CaptureFrame f;
    f.width = m_format.width;
    f.height = m_format.height;
    f.subtype = m_format.subtype;
    if (m_format.subtype == "NV12") {
        const uint32_t rows = (f.height + 1) / 2;
        f.planes.push_back({f.width, f.height, m_bytesPerLine, m_bytesPerLine * f.height, bytes.data()});
        // At 640 x 480 the chroma plane starts at byte 307200 and has 240 lines of 640 bytes, each
        // with 320 pairs of U and V.
        f.planes.push_back({(f.width + 1) / 2, rows, m_bytesPerLine, m_bytesPerLine * rows,
                            bytes.data() + m_bytesPerLine * f.height});
    } else {
        f.planes.push_back({f.width, f.height, m_bytesPerLine, uint32_t(bytes.size()), bytes.data()});
    }
    f.buffer = std::make_unique<FakeFrameBuffer>(m_memory, index);
    ++m_pushed;
    m_onFrame(std::move(f));
    return true;
}

// A push that finds no buffer is skipped and tried again after the interval. Frames flow only
// after start(), and a second call needs a stop() first, since assigning to a std::thread that is
// still joinable terminates the program.
void FakeCaptureStream::produce(int intervalMs)
{
    m_producing = true;
    m_producer = std::thread([this, intervalMs] {
        while (m_producing) {
            pushFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
    });
}

void FakeCaptureStream::vanish()
{
    std::lock_guard push(m_pushLock);
    if (!m_running)
        return;
    // Cleared before the callback, so a second vanish() does nothing and no more frames go out.
    // The memory still counts as streaming until stop(), so buffers released in between are
    // requeued.
    m_running = false;
    if (m_onFailure)
        m_onFailure(Status::error(ENODEV, "VIDIOC_DQBUF"));
}

Status FakeCaptureStream::readControl(PictureControl control, ControlState &state)
{
    // Reset first, so a control the camera lacks returns success with a default state, and a
    // failing one leaves no old values behind.
    state = ControlState();
    if (m_camera.failingControls.count(control))
        return Status::error(EIO, "VIDIOC_G_CTRL");
    const auto it = m_camera.controls.find(control);
    if (it != m_camera.controls.end())
        state = it->second;
    return {};
}

namespace {

const char *controlName(PictureControl c)
{
    switch (c) {
    case PictureControl::Contrast: return "contrast";
    case PictureControl::Brightness: return "brightness";
    case PictureControl::Exposure: return "exposure";
    case PictureControl::WhiteBalance: return "whitebalance";
    case PictureControl::Focus: return "focus";
    case PictureControl::Pan: return "pan";
    case PictureControl::Tilt: return "tilt";
    case PictureControl::Roll: return "roll";
    case PictureControl::Zoom: return "zoom";
    case PictureControl::Hue: return "hue";
    }
    return "?";
}

} // namespace

// Only records the write: the camera's ControlState is unchanged, and a later readControl()
// returns the scripted values. Once the backend is gone nothing is recorded, yet the call still
// succeeds.
Status FakeCaptureStream::setControlAuto(PictureControl control, bool on)
{
    if (m_backend)
        m_backend->recordWrite(QStringLiteral("%1 auto %2").arg(controlName(control)).arg(on ? 1 : 0));
    return {};
}

Status FakeCaptureStream::setControlValue(PictureControl control, double value)
{
    if (m_backend)
        m_backend->recordWrite(QStringLiteral("%1 value %2").arg(controlName(control)).arg(value));
    return {};
}
