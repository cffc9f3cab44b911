// V4L2 listing, format enumeration, memory-mapped streaming and picture
// controls.

#include "platform/capture/v4l2capture.h"

#include "platform/capture/udevwatcher.h"

#include <QDebug>

#include <linux/videodev2.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace capture {

// Finds cameras among the /dev/video* nodes, lists their formats and streams their frames without
// copying them. A camera id is resolved by a fresh listing when formats are listed or a stream is
// opened, and a format index counts into the order that enumerate gives. Opening builds a
// StreamCore with the descriptor and the mappings, which the stream and each frame then share. A
// buffer passes from the driver to the capture thread to a frame, and returns to the driver when
// that frame is destroyed. The core's mutex guards the streaming flag and the count of queued
// buffers.
int V4l2Kernel::open(const char *path, int flags)
{
    return ::open(path, flags);
}

int V4l2Kernel::close(int fd)
{
    return ::close(fd);
}

// Repeats a call that a signal cut short, so callers can take -1 as a real failure.
int V4l2Kernel::ioctl(int fd, unsigned long request, void *arg)
{
    int rc;
    do {
        rc = ::ioctl(fd, request, arg);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

void *V4l2Kernel::mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return ::mmap(addr, length, prot, flags, fd, offset);
}

int V4l2Kernel::munmap(void *addr, size_t length)
{
    return ::munmap(addr, length);
}

// Not repeated on EINTR: the capture loop handles that and checks the streaming flag before it
// waits again.
int V4l2Kernel::poll(pollfd *fds, nfds_t count, int timeoutMs)
{
    return ::poll(fds, count, timeoutMs);
}

std::string v4l2SubtypeText(uint32_t fourcc)
{
    if (fourcc == V4L2_PIX_FMT_GREY)
        return "L8";
    if (fourcc == V4L2_PIX_FMT_ABGR32)
        return "BGRA";
    // The first character sits in the lowest byte, so shifts of 0, 8, 16 and 24 read the code left
    // to right. Y16 has a blank as its fourth character and comes out as "Y16".
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += char((fourcc >> (8 * i)) & 0xFF);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

namespace {

// One entry of the flattened enumeration, with what S_FMT and S_PARM need.
struct FormatEntry
{
    CaptureFormat format;
    // Kept beside the text because S_FMT needs the exact code, which a renamed or trimmed subtype
    // no longer gives.
    uint32_t pixelFormat = 0;
    v4l2_fract interval{0, 0};
};

// Every pixel format, then each of its sizes (a range gives its largest),
// then each frame interval at that size (a range gives its shortest).
std::vector<FormatEntry> enumerate(V4l2Kernel &k, int fd)
{
    // The position in this list is the formatIndex of openStream, so a change of order or
    // filtering here changes what an index means. One format with two sizes and three intervals
    // each gives entries 0 to 5, the first size taking 0 to 2.
    std::vector<FormatEntry> out;
    for (uint32_t i = 0;; ++i) {
        v4l2_fmtdesc desc{};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The kernel marks the end of an enumeration by failing past the last index, so a failure
        // here ends the list and is not reported.
        if (k.ioctl(fd, VIDIOC_ENUM_FMT, &desc) != 0)
            break;
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (uint32_t j = 0;; ++j) {
            v4l2_frmsizeenum size{};
            size.index = j;
            size.pixel_format = desc.pixelformat;
            if (k.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) != 0)
                break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(size.discrete.width, size.discrete.height);
            } else {
                sizes.emplace_back(size.stepwise.max_width, size.stepwise.max_height);
                break;
            }
        }
        for (const auto &[w, h] : sizes) {
            std::vector<v4l2_fract> intervals;
            for (uint32_t n = 0;; ++n) {
                v4l2_frmivalenum ival{};
                ival.index = n;
                ival.pixel_format = desc.pixelformat;
                ival.width = w;
                ival.height = h;
                if (k.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) != 0)
                    break;
                if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
                    intervals.push_back(ival.discrete);
                } else {
                    // The smallest period is the highest rate: a range from 1/30 s to 1/5 s is
                    // listed as 30 frames per second.
                    intervals.push_back(ival.stepwise.min);
                    break;
                }
            }
            // Without this entry a size with no reported interval would vanish from the list and
            // could not be chosen.
            if (intervals.empty())
                intervals.push_back(v4l2_fract{0, 0}); // rate unknown
            for (const v4l2_fract &iv : intervals) {
                FormatEntry e;
                e.pixelFormat = desc.pixelformat;
                e.interval = iv;
                e.format.subtype = v4l2SubtypeText(desc.pixelformat);
                e.format.width = w;
                e.format.height = h;
                // V4L2 gives a period; the rate is its inverse.
                e.format.fpsNumerator = iv.denominator;
                // A period of 1/30 s becomes 30 over 1. An unknown interval gives 0 over 0, so
                // test the denominator before dividing.
                e.format.fpsDenominator = iv.numerator;
                e.format.compressed = (desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0;
                out.push_back(e);
            }
        }
    }
    return out;
}

// Returns 0 where V4L2 has no such control; callers test for that before any ioctl.
uint32_t controlId(PictureControl c)
{
    switch (c) {
    case PictureControl::Contrast: return V4L2_CID_CONTRAST;
    case PictureControl::Brightness: return V4L2_CID_BRIGHTNESS;
    case PictureControl::Exposure: return V4L2_CID_EXPOSURE_ABSOLUTE;
    case PictureControl::WhiteBalance: return V4L2_CID_WHITE_BALANCE_TEMPERATURE;
    case PictureControl::Focus: return V4L2_CID_FOCUS_ABSOLUTE;
    case PictureControl::Pan: return V4L2_CID_PAN_ABSOLUTE;
    case PictureControl::Tilt: return V4L2_CID_TILT_ABSOLUTE;
    case PictureControl::Roll: return 0; // V4L2 has none
    case PictureControl::Zoom: return V4L2_CID_ZOOM_ABSOLUTE;
    case PictureControl::Hue: return V4L2_CID_HUE;
    }
    return 0;
}

// The companion control that switches automatic mode. For 0, readControl reports hasAuto false and
// setControlAuto refuses with EINVAL.
uint32_t autoControlId(PictureControl c)
{
    switch (c) {
    case PictureControl::Brightness: return V4L2_CID_AUTOBRIGHTNESS;
    case PictureControl::Exposure: return V4L2_CID_EXPOSURE_AUTO;
    case PictureControl::WhiteBalance: return V4L2_CID_AUTO_WHITE_BALANCE;
    case PictureControl::Focus: return V4L2_CID_FOCUS_AUTO;
    case PictureControl::Hue: return V4L2_CID_HUE_AUTO;
    default: return 0;
    }
}

// The memory and descriptor a stream's frames point into. It goes when the
// stream object, every frame buffer handed out and every keep-alive are gone.
struct StreamCore
{
    struct Mapped
    {
        void *start = nullptr;
        size_t length = 0;
    };

    // Runs when the last owner lets go, which may be a frame dropped after the stream has gone. It
    // also undoes a half-finished openStream, where only some mappings may exist.
    ~StreamCore()
    {
        for (const Mapped &m : buffers)
            if (m.start)
                kernel->munmap(m.start, m.length);
        if (fd >= 0)
            kernel->close(fd);
    }

    // Gives a buffer back for capture, only while the stream runs.
    void requeue(uint32_t index)
    {
        // Frames may be dropped on any thread, so the flag test, the ioctl and the count share one
        // lock and stop cannot slip in between. The caller must not hold the mutex, which is not
        // recursive.
        std::lock_guard lock(mutex);
        if (!streaming)
            return;
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = index;
        if (kernel->ioctl(fd, VIDIOC_QBUF, &b) == 0)
            ++queued;
    }

    std::shared_ptr<V4l2Kernel> kernel;
    int fd = -1;
    // The position equals the V4L2 buffer index, so an index from the driver selects its mapping
    // directly.
    std::vector<Mapped> buffers;
    std::mutex mutex;
    bool streaming = false;
    int queued = 0; // buffers with the driver
};

class V4l2FrameBuffer : public FrameBuffer
{
public:
    V4l2FrameBuffer(std::shared_ptr<StreamCore> core, uint32_t index) : m_core(std::move(core)), m_index(index) {}
    // A consumer that holds frames leaves fewer buffers for capture; with all of them held,
    // capture pauses.
    ~V4l2FrameBuffer() override { m_core->requeue(m_index); }
    // Keeps the memory mapped but does not reserve the buffer: once the frame buffer is destroyed,
    // the driver may fill the same memory again.
    std::shared_ptr<const void> keepAlive() const override { return m_core; }

private:
    std::shared_ptr<StreamCore> m_core;
    uint32_t m_index;
};

class V4l2Stream : public CaptureStream
{
public:
    V4l2Stream(std::shared_ptr<StreamCore> core, FormatEntry entry, v4l2_pix_format pix)
        : m_core(std::move(core)), m_entry(std::move(entry)), m_pix(pix)
    {
        // S_FMT may change what was asked for, so size and subtype come from the driver's answer.
        // The rate stays the listed one.
        m_entry.format.width = pix.width;
        m_entry.format.height = pix.height;
        m_entry.format.subtype = v4l2SubtypeText(pix.pixelformat);
    }
    ~V4l2Stream() override { stop(); }

    CaptureFormat format() const override { return m_entry.format; }
    uint32_t bytesPerLine() const override { return m_pix.bytesperline; }

    Status start(FrameCallback onFrame, FailureCallback onFailure) override
    {
        V4l2Kernel &k = *m_core->kernel;
        {
            std::lock_guard lock(m_core->mutex);
            // Every buffer is queued before STREAMON, so the driver has memory to fill from the
            // first frame.
            for (uint32_t i = 0; i < m_core->buffers.size(); ++i) {
                v4l2_buffer b{};
                b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                b.memory = V4L2_MEMORY_MMAP;
                b.index = i;
                if (k.ioctl(m_core->fd, VIDIOC_QBUF, &b) != 0)
                    return Status::error(errno, "VIDIOC_QBUF");
                ++m_core->queued;
            }
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (k.ioctl(m_core->fd, VIDIOC_STREAMON, &type) != 0)
                return Status::error(errno, "VIDIOC_STREAMON");
            // Must be set before the thread is created, because run returns at once when it finds
            // the flag false.
            m_core->streaming = true;
        }
        // Lets stop interrupt poll. If this fails, poll ignores the descriptor -1 and the thread
        // sees the cleared flag after its next timeout.
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // The callbacks move into the closure, so they live as long as the thread's function, and
        // both are called on that thread.
        m_thread = std::thread([this, onFrame = std::move(onFrame), onFailure = std::move(onFailure)] {
            run(onFrame, onFailure);
        });
        return {};
    }

    // Turns streaming off, then wakes and joins the thread. A repeated call has no effect, so the
    // destructor may follow an explicit stop. Call it from a thread other than the capture thread,
    // since a thread cannot join itself. Frames still held keep their memory through the core.
    void stop() override
    {
        {
            // The lock is released before the join, because run takes the same mutex and could not
            // finish otherwise.
            std::lock_guard lock(m_core->mutex);
            if (m_core->streaming) {
                int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                m_core->kernel->ioctl(m_core->fd, VIDIOC_STREAMOFF, &type);
                m_core->streaming = false;
                m_core->queued = 0; // the driver gives every buffer back
            }
        }
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
            m_thread.join();
        }
        if (m_wake >= 0) {
            ::close(m_wake);
            m_wake = -1;
        }
    }

    Status readControl(PictureControl c, ControlState &state) override
    {
        // Cleared first, so a control without a V4L2 id, or one the driver lacks, returns success
        // with supported false.
        state = ControlState();
        const uint32_t id = controlId(c);
        if (id == 0)
            return {};
        // A control the driver does not have (EINVAL) is unsupported, not an error.
        v4l2_queryctrl q{};
        if (query(id, q)) {
            state.supported = !(q.flags & V4L2_CTRL_FLAG_DISABLED);
            state.defaultValue = q.default_value;
            state.minimum = q.minimum;
            state.maximum = q.maximum;
            state.step = q.step;
        } else if (errno != EINVAL) {
            return Status::error(errno, "VIDIOC_QUERYCTRL");
        }
        v4l2_queryctrl qa{};
        // Looked up separately from the value control. Any failed query here simply means no
        // automatic mode.
        state.hasAuto = autoControlId(c) != 0 && query(autoControlId(c), qa) && !(qa.flags & V4L2_CTRL_FLAG_DISABLED);
        if (state.supported) {
            v4l2_control v{id, 0};
            if (m_core->kernel->ioctl(m_core->fd, VIDIOC_G_CTRL, &v) != 0)
                return Status::error(errno, "VIDIOC_G_CTRL");
            state.value = v.value;
        }
        if (state.hasAuto) {
            v4l2_control v{autoControlId(c), 0};
            if (m_core->kernel->ioctl(m_core->fd, VIDIOC_G_CTRL, &v) != 0)
                return Status::error(errno, "VIDIOC_G_CTRL");
            // Exposure is a menu, not a switch: V4L2_EXPOSURE_AUTO is 0 and V4L2_EXPOSURE_MANUAL
            // is 1, so a plain nonzero test would read both backwards.
            state.autoOn = c == PictureControl::Exposure ? v.value != V4L2_EXPOSURE_MANUAL : v.value != 0;
        }
        return {};
    }

    Status setControlAuto(PictureControl c, bool on) override
    {
        const uint32_t id = autoControlId(c);
        if (id == 0)
            return Status::error(EINVAL, "no automatic mode");
        int value = on ? 1 : 0;
        if (c == PictureControl::Exposure) {
            // The camera's automatic entry, else its aperture priority.
            value = V4L2_EXPOSURE_MANUAL;
            // QUERYMENU succeeds for an entry the camera offers, so its result picks the mode.
            // With on false the value stays manual.
            if (on) {
                v4l2_querymenu m{};
                m.id = id;
                m.index = V4L2_EXPOSURE_AUTO;
                value = m_core->kernel->ioctl(m_core->fd, VIDIOC_QUERYMENU, &m) == 0 ? V4L2_EXPOSURE_AUTO
                                                                                     : V4L2_EXPOSURE_APERTURE_PRIORITY;
            }
        }
        v4l2_control v{id, value};
        if (m_core->kernel->ioctl(m_core->fd, VIDIOC_S_CTRL, &v) != 0)
            return Status::error(errno, "VIDIOC_S_CTRL");
        return {};
    }

    Status setControlValue(PictureControl c, double value) override
    {
        const uint32_t id = controlId(c);
        if (id == 0)
            return Status::error(EINVAL, "no such control");
        // Rounds to the nearest integer, halves away from zero, so 2.5 is sent as 3. No range is
        // applied here, and the automatic mode is not switched off first.
        v4l2_control v{id, int32_t(std::lround(value))};
        if (m_core->kernel->ioctl(m_core->fd, VIDIOC_S_CTRL, &v) != 0)
            return Status::error(errno, "VIDIOC_S_CTRL");
        return {};
    }

private:
    bool query(uint32_t id, v4l2_queryctrl &q)
    {
        q = v4l2_queryctrl{};
        q.id = id;
        return m_core->kernel->ioctl(m_core->fd, VIDIOC_QUERYCTRL, &q) == 0;
    }

    // The bytes an uncompressed frame needs.
    size_t needed() const
    {
        // NV12 has a full luma plane and half as many chroma rows, rounded up. At 640 by 480 with
        // 640 bytes a line that is 307200 + 153600 = 460800 bytes.
        const size_t bpl = m_pix.bytesperline;
        const size_t h = m_pix.height;
        if (m_pix.pixelformat == V4L2_PIX_FMT_NV12)
            return bpl * h + bpl * ((h + 1) / 2);
        // The minimum of 1 refuses an empty buffer even when the driver reports 0 bytes per line.
        return std::max<size_t>(1, bpl * h);
    }

    bool usable(const v4l2_buffer &b) const
    {
        // Decides whether a dequeued buffer may become a frame. The index check protects frameOf,
        // which uses it to address the mappings. Compressed frames vary in length, so any data
        // will do; an uncompressed one must be complete.
        if (b.flags & V4L2_BUF_FLAG_ERROR)
            return false;
        if (b.index >= m_core->buffers.size())
            return false;
        return m_entry.format.compressed ? b.bytesused > 0 : b.bytesused >= needed();
    }

    void run(const FrameCallback &onFrame, const FailureCallback &onFailure)
    {
        // Each round waits, drains and delivers at most one frame. The thread ends after
        // onFailure, but streaming stays on until stop is called.
        V4l2Kernel &k = *m_core->kernel;
        for (;;) {
            int queued;
            {
                std::lock_guard lock(m_core->mutex);
                if (!m_core->streaming)
                    return;
                queued = m_core->queued;
            }
            pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_core->fd, POLLIN, 0}};
            // With every buffer out the driver has nothing to fill: wait
            // for a stop or a buffer coming back.
            const nfds_t count = queued > 0 ? 2 : 1;
            // A returned buffer does not wake poll, so with none queued the wait is only 5 ms
            // before the count is read again.
            const int rc = k.poll(fds, count, queued > 0 ? kV4l2PollMs : 5);
            // After EINTR both revents are zero, so the loop starts over.
            if (rc < 0 && errno != EINTR) {
                onFailure(Status::error(errno, "poll"));
                return;
            }
            if (fds[0].revents & POLLIN)
                return;
            // Error events also go on to DQBUF, whose errno then tells what happened.
            if (count < 2 || fds[1].revents == 0)
                continue;
            // Drain what is ready, keep only the newest.
            std::vector<v4l2_buffer> ready;
            // The descriptor is non-blocking, so EAGAIN marks the end of the ready buffers. If 1,
            // 2 and 3 are ready, 1 and 2 go straight back and 3 is delivered, so a slow consumer
            // does not fall behind.
            for (;;) {
                v4l2_buffer b{};
                b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                b.memory = V4L2_MEMORY_MMAP;
                if (k.ioctl(m_core->fd, VIDIOC_DQBUF, &b) != 0) {
                    if (errno == EAGAIN)
                        break;
                    // Saved before the requeue calls, whose ioctl may overwrite errno.
                    const int error = errno;
                    for (const v4l2_buffer &r : ready)
                        m_core->requeue(r.index);
                    onFailure(Status::error(error, "VIDIOC_DQBUF"));
                    return;
                }
                {
                    // Frames dropped on other threads raise the same count. The lock ends with
                    // this block because requeue takes it again.
                    std::lock_guard lock(m_core->mutex);
                    --m_core->queued;
                }
                if (!usable(b))
                    m_core->requeue(b.index);
                else
                    ready.push_back(b);
            }
            if (ready.empty())
                continue;
            for (size_t i = 0; i + 1 < ready.size(); ++i)
                m_core->requeue(ready[i].index);
            // Called with no lock held, so the callback can drop the frame at once without a
            // deadlock.
            onFrame(frameOf(ready.back()));
        }
    }

    CaptureFrame frameOf(const v4l2_buffer &b)
    {
        CaptureFrame f;
        f.width = m_pix.width;
        f.height = m_pix.height;
        f.subtype = m_entry.format.subtype;
        uint8_t *base = static_cast<uint8_t *>(m_core->buffers[b.index].start);
        // Limits the plane to the mapping, whatever length the driver reports.
        const uint32_t used = std::min<uint32_t>(b.bytesused, uint32_t(m_core->buffers[b.index].length));
        if (m_pix.pixelformat == V4L2_PIX_FMT_NV12) {
            // One buffer, two planes: the luma and the interleaved chroma after it.
            const uint32_t bpl = m_pix.bytesperline;
            // Odd sizes round up: 641 by 481 gives 321 by 241 chroma samples.
            const uint32_t rows = (m_pix.height + 1) / 2;
            f.planes.push_back({m_pix.width, m_pix.height, bpl, bpl * m_pix.height, base});
            f.planes.push_back({(m_pix.width + 1) / 2, rows, bpl, bpl * rows, base + bpl * m_pix.height});
        } else {
            f.planes.push_back({m_pix.width, m_pix.height, m_pix.bytesperline, used, base});
        }
        f.buffer = std::make_unique<V4l2FrameBuffer>(m_core, b.index);
        return f;
    }

    std::shared_ptr<StreamCore> m_core;
    FormatEntry m_entry;
    v4l2_pix_format m_pix;
    int m_wake = -1;
    std::thread m_thread;
};

int nodeNumber(const std::string &name)
{
    // Skips the five letters of "video"; nodes has already checked that digits follow.
    return std::atoi(name.c_str() + 5);
}

} // namespace

V4l2CaptureBackend::V4l2CaptureBackend(std::shared_ptr<V4l2Kernel> kernel, V4l2Paths paths)
    : m_kernel(std::move(kernel)), m_paths(std::move(paths))
{
}

std::string V4l2CaptureBackend::idForNode(const std::string &node) const
{
    // Prefers a by-id link, then a by-path link, then the node itself. A node that no longer
    // exists cannot be resolved, so its path is returned as the id.
    std::error_code ec;
    const fs::path target = fs::canonical(node, ec);
    if (ec)
        return node;
    for (const std::string &dir : {m_paths.byId, m_paths.byPath}) {
        std::vector<std::string> links;
        for (const fs::directory_entry &e : fs::directory_iterator(dir, ec))
            links.push_back(e.path().string());
        // Directory order is not fixed; sorting makes the same link win each time when several
        // point at one node.
        std::sort(links.begin(), links.end());
        for (const std::string &link : links) {
            std::error_code lec;
            if (fs::canonical(link, lec) == target && !lec)
                return link;
        }
    }
    return node;
}

std::vector<V4l2CaptureBackend::Node> V4l2CaptureBackend::nodes()
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(m_paths.devices, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 5 && name.compare(0, 5, "video") == 0
            && std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.push_back(name);
    }
    // Ordered by number, not text, so video2 comes before video10.
    std::sort(found.begin(), found.end(),
              [](const std::string &a, const std::string &b) { return nodeNumber(a) < nodeNumber(b); });
    std::vector<Node> out;
    for (const std::string &name : found) {
        const std::string path = (fs::path(m_paths.devices) / name).string();
        const int fd = m_kernel->open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened or queried is skipped, so one bad device does not hide the
        // others.
        if (fd < 0) {
            qDebug().noquote() << "capture: cannot open" << QString::fromStdString(path) << std::strerror(errno);
            continue;
        }
        v4l2_capability cap{};
        const bool queried = m_kernel->ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        m_kernel->close(fd);
        if (!queried)
            continue;
        // capabilities describes the whole device, device_caps this node alone. Without the choice
        // a camera's metadata node could pass as a capture node.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue; // metadata nodes and outputs
        Node n;
        n.path = path;
        n.info.id = idForNode(path);
        // The length is bounded by the field, in case the name fills it without a terminating
        // zero.
        n.info.name = std::string(reinterpret_cast<const char *>(cap.card),
                                  strnlen(reinterpret_cast<const char *>(cap.card), sizeof cap.card));
        out.push_back(std::move(n));
    }
    return out;
}

bool V4l2CaptureBackend::nodeForId(const std::string &id, std::string &path)
{
    // Each lookup lists and opens the nodes afresh, so it follows a camera whose node has changed.
    // path is untouched when nothing matches.
    for (const Node &n : nodes()) {
        if (n.info.id == id) {
            path = n.path;
            return true;
        }
    }
    return false;
}

Status V4l2CaptureBackend::listCameras(std::vector<CameraInfo> &cameras)
{
    // Finding no camera is still success, with an empty list.
    cameras.clear();
    for (Node &n : nodes())
        cameras.push_back(std::move(n.info));
    return {};
}

Status V4l2CaptureBackend::listFormats(const std::string &id, std::vector<CaptureFormat> &formats)
{
    formats.clear();
    std::string path;
    if (!nodeForId(id, path))
        return Status::error(ENODEV, id);
    // A descriptor of its own: this works while another one streams.
    const int fd = m_kernel->open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Status::error(errno, path);
    for (const FormatEntry &e : enumerate(*m_kernel, fd))
        formats.push_back(e.format);
    m_kernel->close(fd);
    return {};
}

Status V4l2CaptureBackend::openStream(const std::string &id, int formatIndex, std::unique_ptr<CaptureStream> &stream)
{
    stream.reset();
    std::string path;
    if (!nodeForId(id, path))
        return Status::error(ENODEV, id);
    // From here an early return drops the core, whose destructor unmaps and closes. The status is
    // built before that, so it carries the errno of the failed call.
    auto core = std::make_shared<StreamCore>();
    core->kernel = m_kernel;
    core->fd = m_kernel->open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (core->fd < 0)
        return Status::error(errno, path);
    const std::vector<FormatEntry> entries = enumerate(*m_kernel, core->fd);
    if (formatIndex < 0 || size_t(formatIndex) >= entries.size())
        return Status::error(EINVAL, "format index " + std::to_string(formatIndex));
    const FormatEntry &entry = entries[size_t(formatIndex)];

    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = entry.format.width;
    fmt.fmt.pix.height = entry.format.height;
    fmt.fmt.pix.pixelformat = entry.pixelFormat;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver writes the format it settled on back into fmt, and the stream is built from that
    // answer.
    if (m_kernel->ioctl(core->fd, VIDIOC_S_FMT, &fmt) != 0)
        return Status::error(errno, "VIDIOC_S_FMT");
    if (entry.interval.numerator > 0 && entry.interval.denominator > 0) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe = entry.interval;
        m_kernel->ioctl(core->fd, VIDIOC_S_PARM, &parm); // a driver may keep its own rate
    }

    // The buffers belong to this descriptor, so another program's stream of
    // the camera is refused (EBUSY) until this one has gone.
    v4l2_requestbuffers req{};
    req.count = kV4l2BufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (m_kernel->ioctl(core->fd, VIDIOC_REQBUFS, &req) != 0)
        return Status::error(errno, "VIDIOC_REQBUFS");
    if (req.count == 0)
        return Status::error(ENOMEM, "VIDIOC_REQBUFS");
    // req.count now holds the number the driver granted, which may differ from the number
    // requested.
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (m_kernel->ioctl(core->fd, VIDIOC_QUERYBUF, &b) != 0)
            return Status::error(errno, "VIDIOC_QUERYBUF");
        void *start = m_kernel->mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, core->fd, b.m.offset);
        if (start == MAP_FAILED)
            return Status::error(errno, "mmap");
        // Recorded only after mmap succeeded, so the destructor never meets MAP_FAILED, which is
        // not null.
        core->buffers.push_back({start, b.length});
    }
    stream = std::make_unique<V4l2Stream>(core, entry, fmt.fmt.pix);
    return {};
}

std::unique_ptr<DeviceWatcher> V4l2CaptureBackend::createWatcher(DeviceWatcher::Callback callback)
{
    // The lambda holds a plain pointer to this backend, so the backend must outlive any use of it
    // by the watcher.
    return std::make_unique<UdevWatcher>(std::move(callback),
                                         [this](const std::string &node) { return idForNode(node); });
}

} // namespace capture
