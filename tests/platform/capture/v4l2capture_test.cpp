// The V4L2 layer against a scripted device behind its table of kernel calls.

#include "platform/capture/v4l2capture.h"

#include "platform/capture/udevwatcher.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace capture;

namespace {

// One entry of the camera's format list. The order of entries, sizes and intervals is the order in
// which the enumeration calls report them. Sizes are width, then height.
struct ScriptedFormat
{
    uint32_t fourcc;
    uint32_t flags = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sizes; // discrete
    bool stepwiseSize = false;                        // then sizes[0] is the range's largest
    std::vector<v4l2_fract> intervals;                // discrete, at every size
    bool continuousInterval = false;                  // then intervals[0] is the shortest
};

// The query part is returned whole when the control is described, and `value` when it is read.
// With failRead set the description still succeeds and only the read gives EIO.
struct ScriptedControl
{
    v4l2_queryctrl query{};
    int32_t value = 0;
    bool failRead = false;
};

// One camera node as the driver would answer it.
struct ScriptedCamera
{
    std::string card = "Cam";
    // By default a plain capture node that can stream. A test replaces this to get a node that
    // exists but delivers no pictures.
    uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    bool denyOpen = false;
    bool busy = false; // another descriptor owns the buffers
    std::vector<ScriptedFormat> formats;
    uint32_t padBytesPerLine = 0; // what S_FMT adds to each line
    // Keyed by control id. An id that is not in the map is answered with EINVAL, as for a control
    // the camera does not have.
    std::map<uint32_t, ScriptedControl> controls;
    // The entries of the exposure menu this camera offers. The fully automatic one is left out by
    // default.
    std::set<uint32_t> exposureMenu{V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_APERTURE_PRIORITY};
    // Logs the control writes in order. They are not applied to the control's value.
    std::vector<std::pair<uint32_t, int32_t>> writes;

    // Stream state.
    v4l2_pix_format pix{};
    // The stream's mappings point straight into these vectors, so a camera has to outlive the
    // stream and the frames that read from it.
    std::vector<std::vector<uint8_t>> buffers;
    // Buffer indexes wait here to be filled, oldest first, and then in `done` until the stream
    // fetches them. An index in neither list is in the stream's hands or held by a frame.
    std::deque<uint32_t> queued;
    struct Done
    {
        uint32_t index, bytesused, flags;
    };
    std::deque<Done> done;
    bool streaming = false;
    // Makes poll report an error and the next fetch fail with ENODEV.
    bool vanished = false;
    int unmapped = 0;
    // Counts the buffers given to the driver over the camera's whole life, so a test can tell that
    // none was given back after a stop.
    int queueCalls = 0;
};

// Stands in for the kernel. Opening a path yields a made-up descriptor tied to a camera, and later
// calls find the camera through it. The capture thread and the test both come in here, so one
// mutex guards the maps and the stream state. It is not recursive: no method may call another
// locking method while holding it.
class ScriptedKernel : public V4l2Kernel
{
public:
    // Fds far above any real one, so poll can tell them apart.
    static constexpr int kFirstFd = 1 << 20;

    // Takes no lock and keeps only the pointer. Cameras are registered before any stream runs, and
    // the caller keeps them alive.
    void add(const std::string &path, ScriptedCamera *camera) { m_cameras[path] = camera; }
    // While set, no scripted device reports itself ready.
    std::atomic<bool> holdPoll{false};

    // Fills the oldest queued buffer and makes it ready; false when none is queued.
    bool fill(ScriptedCamera &c, uint32_t bytesused, uint32_t flags = 0, uint8_t pattern = 0x5A)
    {
        std::lock_guard lock(m_mutex);
        if (c.queued.empty())
            return false;
        const uint32_t index = c.queued.front();
        c.queued.pop_front();
        // The whole buffer gets the same byte, so a test can recognise a frame by its first byte.
        // `bytesused` is only reported and may be less than what was written, which is how a short
        // frame is played.
        std::fill(c.buffers[index].begin(), c.buffers[index].end(), pattern);
        c.done.push_back({index, bytesused, flags});
        return true;
    }
    void vanish(ScriptedCamera &c)
    {
        std::lock_guard lock(m_mutex);
        c.vanished = true;
    }
    size_t queuedCount(ScriptedCamera &c)
    {
        std::lock_guard lock(m_mutex);
        return c.queued.size();
    }
    int openFds()
    {
        std::lock_guard lock(m_mutex);
        return int(m_fds.size());
    }

    int open(const char *path, int) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cameras.find(path);
        if (it == m_cameras.end())
            return fail(ENOENT);
        if (it->second->denyOpen)
            return fail(EACCES);
        m_fds[m_next] = it->second;
        // Numbers only go up and are not used again, so a descriptor kept after its close cannot
        // reach a camera opened later.
        return m_next++;
    }
    int close(int fd) override
    {
        std::lock_guard lock(m_mutex);
        ScriptedCamera *c = m_fds[fd];
        // Only the descriptor that requested the buffers gives up its claim on them, after which
        // another one may request its own. The buffers themselves stay, because mappings remain
        // valid after a close.
        if (c && c->buffers.size() && m_owner[c] == fd) {
            c->streaming = false;
            m_owner.erase(c);
        }
        m_fds.erase(fd);
        return 0;
    }
    void *mmap(void *, size_t length, int, int, int fd, off_t offset) override
    {
        std::lock_guard lock(m_mutex);
        ScriptedCamera *c = m_fds.at(fd);
        // The offset only identifies a buffer: QUERYBUF hands out index * 4096, so 8192 means
        // buffer 2, however large the buffers are. The length must match the buffer exactly, or
        // the mapping fails.
        auto &b = c->buffers.at(size_t(offset) / 4096);
        return b.size() == length ? b.data() : MAP_FAILED;
    }
    // Frees nothing, as the memory belongs to the camera. The count lets a test see when the
    // stream lets go of its mappings.
    int munmap(void *, size_t) override
    {
        std::lock_guard lock(m_mutex);
        ++m_unmapped;
        return 0;
    }
    int unmapped()
    {
        std::lock_guard lock(m_mutex);
        return m_unmapped;
    }
    // Serves scripted and real descriptors in one call by checking them in turns about a
    // millisecond apart. The mutex is taken for one entry at a time and not during the sleep, so a
    // test can fill a buffer while the capture thread waits here. At least one round is made, even
    // when the timeout is 0.
    int poll(pollfd *fds, nfds_t count, int timeoutMs) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                fds[i].revents = 0;
                if (fds[i].fd >= kFirstFd) {
                    // The entry then counts as not ready, while real descriptors in the same call
                    // are still served.
                    if (holdPoll)
                        continue;
                    std::lock_guard lock(m_mutex);
                    ScriptedCamera *c = m_fds.at(fds[i].fd);
                    // Tested before the finished buffers, so a vanished camera reports an error
                    // even if frames are waiting.
                    if (c->vanished)
                        fds[i].revents = POLLERR;
                    else if (!c->done.empty())
                        fds[i].revents = POLLIN;
                } else {
                    // Real descriptors are asked without waiting, because a blocking call would
                    // miss changes in the scripted ones.
                    pollfd one = fds[i];
                    ::poll(&one, 1, 0);
                    fds[i].revents = one.revents;
                }
                ready += fds[i].revents != 0;
            }
            if (ready || std::chrono::steady_clock::now() >= until)
                return ready;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Answers the requests listed here and gives ENOTTY for others, as the kernel does for a
    // request a device does not know. Failures are -1 with errno set.
    int ioctl(int fd, unsigned long request, void *arg) override
    {
        std::lock_guard lock(m_mutex);
        ScriptedCamera &c = *m_fds.at(fd);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto *cap = static_cast<v4l2_capability *>(arg);
            // Leaves room for the terminating zero but does not write it, so the caller has to
            // pass a zeroed structure.
            std::memcpy(cap->card, c.card.c_str(), std::min(c.card.size(), sizeof cap->card - 1));
            // In V4L2 `capabilities` describes the whole device and `device_caps` only the opened
            // node. The second field counts only when the first carries the DEVICE_CAPS flag.
            cap->capabilities = c.deviceCaps | V4L2_CAP_DEVICE_CAPS | V4L2_CAP_META_CAPTURE;
            cap->device_caps = c.deviceCaps;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto *d = static_cast<v4l2_fmtdesc *>(arg);
            // EINVAL past the last index is how V4L2 ends an enumeration. The size and interval
            // requests below end the same way.
            if (d->index >= c.formats.size())
                return fail(EINVAL);
            d->pixelformat = c.formats[d->index].fourcc;
            d->flags = c.formats[d->index].flags;
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto *s = static_cast<v4l2_frmsizeenum *>(arg);
            const ScriptedFormat *f = find(c, s->pixel_format);
            // A range is reported as one single entry, so only index 0 is valid for it.
            if (!f || s->index >= (f->stepwiseSize ? 1 : f->sizes.size()))
                return fail(EINVAL);
            if (f->stepwiseSize) {
                s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
                // Smallest, largest and step, first for the width and then for the height: a
                // 1920x1080 entry reads as 16 to 1920 by 16 and 16 to 1080 by 16.
                s->stepwise = {16, f->sizes[0].first, 16, 16, f->sizes[0].second, 16};
            } else {
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete = {f->sizes[s->index].first, f->sizes[s->index].second};
            }
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto *iv = static_cast<v4l2_frmivalenum *>(arg);
            const ScriptedFormat *f = find(c, iv->pixel_format);
            // A continuous range is one entry too, or none when no interval was given, which keeps
            // intervals[0] below from reading an empty list.
            if (!f || iv->index >= (f->continuousInterval ? std::min<size_t>(1, f->intervals.size()) : f->intervals.size()))
                return fail(EINVAL);
            if (f->continuousInterval) {
                iv->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
                // Runs from the shortest interval, which is the highest frame rate, up to one
                // second.
                iv->stepwise = {f->intervals[0], {1, 1}, {1, 1000}};
            } else {
                iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                iv->discrete = f->intervals[iv->index];
            }
            return 0;
        }
        case VIDIOC_S_FMT: {
            auto *f = static_cast<v4l2_format *>(arg);
            // Bytes per pixel in the first plane. For NV12 that is the luma plane alone, hence 1.
            const uint32_t bpp = f->fmt.pix.pixelformat == V4L2_PIX_FMT_NV12 || f->fmt.pix.pixelformat == V4L2_PIX_FMT_GREY
                                     ? 1
                                 : f->fmt.pix.pixelformat == V4L2_PIX_FMT_ABGR32 ? 4
                                                                                 : 2;
            f->fmt.pix.bytesperline = f->fmt.pix.width * bpp + c.padBytesPerLine;
            // Twice the lines, so a buffer is larger than one frame. For 8x4 YUYV with 4 bytes of
            // padding a line has 20 bytes, a frame 80 and the buffer 160. A stream therefore has
            // to go by bytesused, not by the buffer length.
            f->fmt.pix.sizeimage = f->fmt.pix.bytesperline * f->fmt.pix.height * 2;
            // REQBUFS takes its buffer size from here, so the format has to be set first.
            c.pix = f->fmt.pix;
            return 0;
        }
        case VIDIOC_S_PARM:
            return 0;
        case VIDIOC_REQBUFS: {
            auto *r = static_cast<v4l2_requestbuffers *>(arg);
            // The buffers belong to one descriptor at a time. The same descriptor may request them
            // again, another one gets EBUSY.
            if (c.busy || (m_owner.count(&c) && m_owner[&c] != fd))
                return fail(EBUSY);
            m_owner[&c] = fd;
            c.buffers.assign(r->count, std::vector<uint8_t>(c.pix.sizeimage));
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto *b = static_cast<v4l2_buffer *>(arg);
            b->length = uint32_t(c.buffers.at(b->index).size());
            b->m.offset = b->index * 4096;
            return 0;
        }
        case VIDIOC_QBUF:
            ++c.queueCalls;
            c.queued.push_back(static_cast<v4l2_buffer *>(arg)->index);
            return 0;
        case VIDIOC_DQBUF: {
            // Nothing ready gives EAGAIN, as on a non-blocking descriptor, and that is no failure.
            // A vanished camera is checked first, since it will not deliver again.
            if (c.vanished)
                return fail(ENODEV);
            if (c.done.empty())
                return fail(EAGAIN);
            auto *b = static_cast<v4l2_buffer *>(arg);
            b->index = c.done.front().index;
            b->bytesused = c.done.front().bytesused;
            b->flags = c.done.front().flags;
            c.done.pop_front();
            return 0;
        }
        case VIDIOC_STREAMON:
            c.streaming = true;
            return 0;
        case VIDIOC_STREAMOFF:
            c.streaming = false;
            // Stopping takes every buffer away from the driver, filled or not, so all have to be
            // queued again before the next start.
            c.queued.clear();
            c.done.clear();
            return 0;
        case VIDIOC_QUERYCTRL: {
            auto *q = static_cast<v4l2_queryctrl *>(arg);
            auto it = c.controls.find(q->id);
            if (it == c.controls.end())
                return fail(EINVAL);
            *q = it->second.query;
            return 0;
        }
        case VIDIOC_QUERYMENU: {
            auto *m = static_cast<v4l2_querymenu *>(arg);
            // Only tells whether the exposure menu has the entry. Its name is not filled in.
            return m->id == V4L2_CID_EXPOSURE_AUTO && c.exposureMenu.count(m->index) ? 0 : fail(EINVAL);
        }
        case VIDIOC_G_CTRL: {
            auto *v = static_cast<v4l2_control *>(arg);
            auto it = c.controls.find(v->id);
            if (it == c.controls.end())
                return fail(EINVAL);
            if (it->second.failRead)
                return fail(EIO);
            v->value = it->second.value;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            auto *v = static_cast<v4l2_control *>(arg);
            c.writes.emplace_back(v->id, v->value);
            return 0;
        }
        }
        return fail(ENOTTY);
    }

private:
    static int fail(int error)
    {
        errno = error;
        return -1;
    }
    static const ScriptedFormat *find(const ScriptedCamera &c, uint32_t fourcc)
    {
        for (const ScriptedFormat &f : c.formats)
            if (f.fourcc == fourcc)
                return &f;
        return nullptr;
    }

    std::mutex m_mutex;
    std::map<std::string, ScriptedCamera *> m_cameras;
    std::map<int, ScriptedCamera *> m_fds;
    // Which descriptor holds a camera's buffers. There is no entry while nobody has requested any.
    std::map<ScriptedCamera *, int> m_owner;
    int m_next = kFirstFd;
    int m_unmapped = 0;
};

// Default and current value are separate, so a test can tell which of the two was read.
ScriptedControl control(uint32_t id, int32_t min, int32_t max, int32_t step, int32_t def, int32_t value,
                        uint32_t flags = 0)
{
    ScriptedControl c;
    c.query.id = id;
    c.query.minimum = min;
    c.query.maximum = max;
    c.query.step = step;
    c.query.default_value = def;
    c.query.flags = flags;
    c.value = value;
    return c;
}

// A /dev of files and links, and the kernel that answers for them.
struct Rig
{
    // Builds the directory tree inside a temporary directory, so the backend scans these files and
    // not the machine's own devices. The folders must exist before links are put into them.
    Rig()
    {
        paths.devices = dir.path().toStdString() + "/dev";
        paths.byId = paths.devices + "/v4l/by-id";
        paths.byPath = paths.devices + "/v4l/by-path";
        fs::create_directories(paths.byId);
        fs::create_directories(paths.byPath);
        backend = std::make_unique<V4l2CaptureBackend>(kernel, paths);
    }
    // The file makes the node visible to a directory scan, and the registration makes it open. The
    // returned path also serves as the camera's id while no link points to it.
    std::string node(const std::string &name, ScriptedCamera *camera)
    {
        const std::string path = paths.devices + "/" + name;
        std::ofstream(path).put('\0');
        kernel->add(path, camera);
        return path;
    }
    void link(const std::string &dir, const std::string &name, const std::string &target)
    {
        // The target is relative: from v4l/by-id two levels up is the device folder. Only the file
        // name of `target` is used.
        fs::create_symlink("../../" + fs::path(target).filename().string(), dir + "/" + name);
    }

    QTemporaryDir dir;
    V4l2Paths paths;
    std::shared_ptr<ScriptedKernel> kernel = std::make_shared<ScriptedKernel>();
    std::unique_ptr<V4l2CaptureBackend> backend;
};

// Three formats of one size and rate each, so the format indexes are 0 for YUYV, 1 for NV12 and 2
// for MJPEG, and 3 is the first invalid one.
ScriptedCamera yuyvCamera()
{
    ScriptedCamera c;
    c.formats = {{V4L2_PIX_FMT_YUYV, 0, {{8, 4}}, false, {{1, 30}}},
                 {V4L2_PIX_FMT_NV12, 0, {{8, 4}}, false, {{1, 30}}},
                 {V4L2_PIX_FMT_MJPEG, V4L2_FMT_FLAG_COMPRESSED, {{8, 4}}, false, {{1, 30}}}};
    return c;
}

// Frames the stream hands on, collected on the capture thread.
struct Catcher
{
    // Every frame kept here also keeps its buffer away from the driver. Tests pass the catcher
    // with std::ref, as the mutex makes it impossible to copy and the frames have to arrive in
    // this object.
    void operator()(CaptureFrame f)
    {
        std::lock_guard lock(mutex);
        frames.push_back(std::move(f));
        cv.notify_all();
    }
    bool waitFor(size_t n, int ms = kHangMs)
    {
        std::unique_lock lock(mutex);
        // The condition is also checked before waiting, so frames that came earlier count.
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return frames.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<CaptureFrame> frames;
};

} // namespace

// Mostly the letters of the format code itself. GREY and ABGR32 get names of their own, and Y16
// loses the blank that pads its code to four characters.
TEST(V4l2Capture, SubtypeTexts)
{
    const struct
    {
        uint32_t fourcc;
        const char *text;
    } cases[] = {{V4L2_PIX_FMT_YUYV, "YUYV"}, {V4L2_PIX_FMT_UYVY, "UYVY"}, {V4L2_PIX_FMT_NV12, "NV12"},
                 {V4L2_PIX_FMT_MJPEG, "MJPG"}, {V4L2_PIX_FMT_JPEG, "JPEG"}, {V4L2_PIX_FMT_GREY, "L8"},
                 {V4L2_PIX_FMT_ABGR32, "BGRA"}, {V4L2_PIX_FMT_Y16, "Y16"}, {V4L2_PIX_FMT_H264, "H264"}};
    for (const auto &c : cases)
        EXPECT_EQ(v4l2SubtypeText(c.fourcc), c.text);
}

// Three of the six nodes are listed: video1 has no picture capture, video2 cannot be opened and
// videoX has no number. The order is numeric, as plain text order would put video10 before video3.
// The id is the by-id link if there is one, else the by-path link, else the node's own path.
TEST(V4l2Capture, ListsCaptureNodesInOrderWithTheirStableIds)
{
    Rig rig;
    ScriptedCamera usb, meta, denied, noSerial, plain;
    usb.card = "USB Camera";
    meta.deviceCaps = V4L2_CAP_META_CAPTURE;
    denied.denyOpen = true;
    noSerial.card = "Port Camera";
    plain.card = "Plain";
    const std::string v0 = rig.node("video0", &usb);
    rig.node("video1", &meta);
    rig.node("video2", &denied);
    const std::string v3 = rig.node("video3", &plain);
    const std::string v10 = rig.node("video10", &noSerial);
    rig.node("videoX", &plain); // not a node name
    rig.link(rig.paths.byId, "usb-Maker_USB_Camera_123-video-index1", v0); // sorted after index0
    rig.link(rig.paths.byId, "usb-Maker_USB_Camera_123-video-index0", v0);
    rig.link(rig.paths.byPath, "pci-0000:00:14.0-usb-0:1:1.0-video-index0", v0);
    rig.link(rig.paths.byPath, "pci-0000:00:14.0-usb-0:2:1.0-video-index0", v10);

    std::vector<CameraInfo> cameras;
    ASSERT_TRUE(rig.backend->listCameras(cameras).ok());
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0].id, rig.paths.byId + "/usb-Maker_USB_Camera_123-video-index0");
    EXPECT_EQ(cameras[0].name, "USB Camera");
    EXPECT_EQ(cameras[1].id, v3);
    EXPECT_EQ(cameras[2].id, rig.paths.byPath + "/pci-0000:00:14.0-usb-0:2:1.0-video-index0");
    EXPECT_EQ(cameras[2].name, "Port Camera");
    EXPECT_EQ(rig.backend->idForNode(v0), cameras[0].id);
    // A path that no link points to comes back unchanged.
    EXPECT_EQ(rig.backend->idForNode("/gone/video9"), "/gone/video9");
    EXPECT_EQ(rig.kernel->openFds(), 0);
}

// Each combination of format, size and interval becomes one row, with the interval turned over
// into a rate: 2/15 of a second is 15/2 frames per second. A range gives a single row with its
// largest size and highest rate, and a size without intervals gives 0/0.
TEST(V4l2Capture, FormatsAreFlattenedInEnumerationOrder)
{
    Rig rig;
    ScriptedCamera cam;
    cam.formats = {
        {V4L2_PIX_FMT_MJPEG, V4L2_FMT_FLAG_COMPRESSED, {{1920, 1080}}, true, {{1, 60}}, true},
        {V4L2_PIX_FMT_YUYV, 0, {{640, 480}, {320, 240}}, false, {{1, 30}, {1, 15}}},
        {V4L2_PIX_FMT_GREY, 0, {{160, 120}}, false, {{2, 15}}},
        {V4L2_PIX_FMT_ABGR32, 0, {{64, 48}}, false, {}},
    };
    // The scripted kernel knows only the node's own path, so the backend has to follow the link
    // before opening it.
    rig.link(rig.paths.byId, "cam", rig.node("video0", &cam));
    std::vector<CaptureFormat> formats;
    ASSERT_TRUE(rig.backend->listFormats(rig.paths.byId + "/cam", formats).ok());
    const struct
    {
        const char *subtype;
        uint32_t w, h, num, den;
        bool compressed;
    } expected[] = {{"MJPG", 1920, 1080, 60, 1, true}, {"YUYV", 640, 480, 30, 1, false},
                    {"YUYV", 640, 480, 15, 1, false},  {"YUYV", 320, 240, 30, 1, false},
                    {"YUYV", 320, 240, 15, 1, false},  {"L8", 160, 120, 15, 2, false},
                    {"BGRA", 64, 48, 0, 0, false}};
    ASSERT_EQ(formats.size(), std::size(expected));
    for (size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(formats[i].subtype, expected[i].subtype);
        EXPECT_EQ(formats[i].width, expected[i].w);
        EXPECT_EQ(formats[i].height, expected[i].h);
        EXPECT_EQ(formats[i].fpsNumerator, expected[i].num);
        EXPECT_EQ(formats[i].fpsDenominator, expected[i].den);
        EXPECT_EQ(formats[i].compressed, expected[i].compressed);
    }
    EXPECT_FALSE(rig.backend->listFormats("/no/such", formats).ok());
}

TEST(V4l2Capture, StreamsHandOnTheNewestFrameAndKeepMemoryWhileHeld)
{
    Rig rig;
    ScriptedCamera cam = yuyvCamera();
    cam.padBytesPerLine = 4;
    const std::string id = rig.node("video0", &cam);
    std::unique_ptr<CaptureStream> stream;
    ASSERT_TRUE(rig.backend->openStream(id, 0, stream).ok());
    EXPECT_EQ(stream->format().subtype, "YUYV");
    EXPECT_EQ(stream->bytesPerLine(), 8u * 2 + 4);
    Catcher caught;
    std::atomic<int> failures{0};
    ASSERT_TRUE(stream->start(std::ref(caught), [&](const Status &) { ++failures; }).ok());
    EXPECT_EQ(rig.kernel->queuedCount(cam), size_t(kV4l2BufferCount));

    const uint32_t full = 20 * 4;
    // Both ready at once: only the newer is handed on, the older goes back.
    rig.kernel->holdPoll = true;
    // While poll is held back, both buffers become ready before the capture thread looks again.
    // Without that it could fetch the first one alone and hand on two frames.
    ASSERT_TRUE(rig.kernel->fill(cam, full, 0, 1));
    ASSERT_TRUE(rig.kernel->fill(cam, full, 0, 2));
    EXPECT_EQ(rig.kernel->queuedCount(cam), size_t(kV4l2BufferCount - 2));
    rig.kernel->holdPoll = false;
    ASSERT_TRUE(caught.waitFor(1));
    {
        std::lock_guard lock(caught.mutex);
        ASSERT_EQ(caught.frames.size(), 1u);
        const CaptureFrame &f = caught.frames.back();
        EXPECT_EQ(f.planes[0].data[0], 2);
        // One buffer is missing from the queue, the one held by the caught frame. The older one,
        // with pattern 1, is already back.
        EXPECT_EQ(rig.kernel->queuedCount(cam), size_t(kV4l2BufferCount - 1));
        EXPECT_EQ(f.width, 8u);
        EXPECT_EQ(f.height, 4u);
        ASSERT_EQ(f.planes.size(), 1u);
        EXPECT_EQ(f.planes[0].bytesPerLine, 20u);
        EXPECT_EQ(f.planes[0].size, full);
    }
    // Error-flagged and short buffers go back at once and are not counted.
    const size_t before = caught.frames.size();
    ASSERT_TRUE(rig.kernel->fill(cam, full, V4L2_BUF_FLAG_ERROR));
    ASSERT_TRUE(rig.kernel->fill(cam, full - 1));
    // A good frame sent after the two bad ones serves as a marker. Once it arrives the bad ones
    // have been dealt with, so a count of one more shows that neither was handed on.
    ASSERT_TRUE(rig.kernel->fill(cam, full, 0, 3));
    ASSERT_TRUE(caught.waitFor(before + 1));
    EXPECT_EQ(caught.frames.size(), before + 1);
    EXPECT_EQ(caught.frames.back().planes[0].data[0], 3);

    // A released buffer goes back while the stream runs.
    const size_t queued = rig.kernel->queuedCount(cam);
    // Letting go of the buffer queues it again on this very thread, so the count can be checked
    // without waiting.
    caught.frames.front().buffer.reset();
    EXPECT_EQ(rig.kernel->queuedCount(cam), queued + 1);

    // After the stop a buffer is only dropped, and the memory stays while
    // anything holds it.
    std::shared_ptr<const void> keep = caught.frames.back().buffer->keepAlive();
    // From here on the memory is held by the caught frames and by `keep`, not by a running stream.
    stream->stop();
    stream.reset();
    const int calls = cam.queueCalls;
    caught.frames.clear();
    EXPECT_EQ(cam.queueCalls, calls);
    EXPECT_EQ(rig.kernel->unmapped(), 0);
    // The last holder is gone, and now all buffers are unmapped, not just the one that was held.
    keep.reset();
    EXPECT_EQ(rig.kernel->unmapped(), kV4l2BufferCount);
    EXPECT_EQ(rig.kernel->openFds(), 0);
    EXPECT_EQ(failures.load(), 0);
}

TEST(V4l2Capture, Nv12FramesHaveALumaAndAChromaPlane)
{
    Rig rig;
    ScriptedCamera cam = yuyvCamera();
    const std::string id = rig.node("video0", &cam);
    std::unique_ptr<CaptureStream> stream;
    ASSERT_TRUE(rig.backend->openStream(id, 1, stream).ok());
    Catcher caught;
    ASSERT_TRUE(stream->start(std::ref(caught), nullptr).ok());
    // An 8x4 frame needs 32 bytes of luma and 16 of chroma, 48 in all. This one has 47 and must be
    // dropped, or it would be the first frame caught.
    ASSERT_TRUE(rig.kernel->fill(cam, 8 * 4 + 8 * 2 - 1)); // one byte short
    ASSERT_TRUE(rig.kernel->fill(cam, 8 * 4 + 8 * 2));
    ASSERT_TRUE(caught.waitFor(1));
    const CaptureFrame &f = caught.frames[0];
    EXPECT_EQ(f.subtype, "NV12");
    ASSERT_EQ(f.planes.size(), 2u);
    EXPECT_EQ(f.planes[0].size, 32u);
    // Chroma follows directly after the luma bytes in the same buffer and has half the lines.
    EXPECT_EQ(f.planes[1].data, f.planes[0].data + 32);
    EXPECT_EQ(f.planes[1].height, 2u);
    EXPECT_EQ(f.planes[1].size, 16u);
    caught.frames.clear();
    // The stream calls the catcher by reference, and the catcher, declared later, would be
    // destroyed first. Ending the stream here avoids a call into a dead object.
    stream.reset();
}

// The code is the errno value and the text names the step that failed, followed by the system's
// message.
TEST(V4l2Capture, OpenFailuresComeBackWithTheErrnoText)
{
    Rig rig;
    ScriptedCamera cam = yuyvCamera(), busy = yuyvCamera();
    busy.busy = true;
    const std::string id = rig.node("video0", &cam);
    const std::string busyId = rig.node("video1", &busy);
    std::unique_ptr<CaptureStream> stream;
    Status s = rig.backend->openStream(id, 3, stream); // three entries only
    EXPECT_EQ(s.code, EINVAL);
    EXPECT_EQ(s.text, std::string("format index 3: ") + std::strerror(EINVAL));
    EXPECT_FALSE(stream);
    // This failure comes after the node was opened, so the descriptor has to be closed again. The
    // check for 0 open descriptors at the end covers it.
    s = rig.backend->openStream(busyId, 0, stream);
    EXPECT_EQ(s.code, EBUSY);
    EXPECT_EQ(s.text, std::string("VIDIOC_REQBUFS: ") + std::strerror(EBUSY));
    // A missing path is reported as ENODEV, although the kernel call itself gives ENOENT.
    EXPECT_EQ(rig.backend->openStream("/nothing", 0, stream).code, ENODEV);
    EXPECT_EQ(rig.kernel->openFds(), 0);
}

TEST(V4l2Capture, AVanishedCameraEndsTheCaptureWithAFailure)
{
    Rig rig;
    ScriptedCamera cam = yuyvCamera();
    const std::string id = rig.node("video0", &cam);
    std::unique_ptr<CaptureStream> stream;
    ASSERT_TRUE(rig.backend->openStream(id, 0, stream).ok());
    std::mutex m;
    std::condition_variable cv;
    std::string failure;
    ASSERT_TRUE(stream->start([](CaptureFrame) {}, [&](const Status &s) {
                          std::lock_guard lock(m);
                          failure = s.text;
                          cv.notify_all();
                      }).ok());
    // Poll reports the error, the stream then tries to fetch a buffer, and the text of that failed
    // fetch reaches the callback.
    rig.kernel->vanish(cam);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !failure.empty(); }));
    EXPECT_EQ(failure, std::string("VIDIOC_DQBUF: ") + std::strerror(ENODEV));
    // The callback takes the same mutex. Holding it during stop could block both threads if stop
    // waits for the capture thread.
    lock.unlock();
    stream->stop();
}

TEST(V4l2Capture, PictureControlsMapToV4l2Controls)
{
    Rig rig;
    ScriptedCamera cam = yuyvCamera();
    cam.controls[V4L2_CID_BRIGHTNESS] = control(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0, 12);
    cam.controls[V4L2_CID_CONTRAST] = control(V4L2_CID_CONTRAST, 0, 95, 1, 32, 40, V4L2_CTRL_FLAG_DISABLED);
    cam.controls[V4L2_CID_EXPOSURE_ABSOLUTE] = control(V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 1, 250, 300);
    cam.controls[V4L2_CID_EXPOSURE_AUTO] = control(V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, 3, V4L2_EXPOSURE_APERTURE_PRIORITY);
    // Only the automatic switch exists here, without a value control, so white balance reads as
    // unsupported but with an automatic mode.
    cam.controls[V4L2_CID_AUTO_WHITE_BALANCE] = control(V4L2_CID_AUTO_WHITE_BALANCE, 0, 1, 1, 1, 0);
    cam.controls[V4L2_CID_FOCUS_ABSOLUTE] = control(V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 5, 0, 10);
    cam.controls[V4L2_CID_FOCUS_ABSOLUTE].failRead = true;
    const std::string id = rig.node("video0", &cam);
    std::unique_ptr<CaptureStream> stream;
    ASSERT_TRUE(rig.backend->openStream(id, 0, stream).ok());

    ControlState s;
    ASSERT_TRUE(stream->readControl(PictureControl::Brightness, s).ok());
    EXPECT_TRUE(s.supported);
    EXPECT_FALSE(s.hasAuto);
    EXPECT_EQ(s.minimum, -64);
    EXPECT_EQ(s.maximum, 64);
    EXPECT_EQ(s.value, 12);
    ASSERT_TRUE(stream->readControl(PictureControl::Contrast, s).ok());
    EXPECT_FALSE(s.supported); // disabled
    ASSERT_TRUE(stream->readControl(PictureControl::Exposure, s).ok());
    EXPECT_TRUE(s.supported);
    EXPECT_TRUE(s.hasAuto);
    EXPECT_TRUE(s.autoOn); // aperture priority is automatic
    EXPECT_EQ(s.defaultValue, 250);
    ASSERT_TRUE(stream->readControl(PictureControl::WhiteBalance, s).ok());
    EXPECT_FALSE(s.supported);
    EXPECT_TRUE(s.hasAuto);
    EXPECT_FALSE(s.autoOn);
    ASSERT_TRUE(stream->readControl(PictureControl::Roll, s).ok());
    EXPECT_FALSE(s.supported);
    EXPECT_FALSE(s.hasAuto);
    // A control that exists but cannot be read is an error. One that is missing or disabled is a
    // successful answer saying it is not supported.
    EXPECT_EQ(stream->readControl(PictureControl::Focus, s).code, EIO);
    ASSERT_TRUE(stream->readControl(PictureControl::Zoom, s).ok());
    EXPECT_FALSE(s.supported);

    // Automatic exposure takes the camera's automatic entry, else aperture priority.
    EXPECT_TRUE(stream->setControlAuto(PictureControl::Exposure, true).ok());
    cam.exposureMenu.insert(V4L2_EXPOSURE_AUTO);
    EXPECT_TRUE(stream->setControlAuto(PictureControl::Exposure, true).ok());
    EXPECT_TRUE(stream->setControlAuto(PictureControl::Exposure, false).ok());
    // Values are rounded to whole numbers: 12.6 is written as 13.
    EXPECT_TRUE(stream->setControlValue(PictureControl::Exposure, 12.6).ok());
    EXPECT_TRUE(stream->setControlAuto(PictureControl::WhiteBalance, true).ok());
    EXPECT_FALSE(stream->setControlAuto(PictureControl::Pan, true).ok());
    EXPECT_FALSE(stream->setControlValue(PictureControl::Roll, 1).ok());
    using W = std::pair<uint32_t, int32_t>;
    // Five writes for seven calls: the two that were refused must not reach the camera.
    EXPECT_EQ(cam.writes, (std::vector<W>{{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY},
                                          {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO},
                                          {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                                          {V4L2_CID_EXPOSURE_ABSOLUTE, 13},
                                          {V4L2_CID_AUTO_WHITE_BALANCE, 1}}));
}

// Talks to the udev of the running machine, so nothing is assumed about its devices, only that the
// first event reports the end of the enumeration. The callback's mutex is released before stop.
TEST(UdevWatcher, ReportsTheEnumerationAtOnceAndStops)
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<DeviceEvent> events;
    UdevWatcher watcher(
        [&](DeviceEvent e, const std::string &) {
            std::lock_guard lock(m);
            events.push_back(e);
            cv.notify_all();
        },
        nullptr);
    ASSERT_TRUE(watcher.start().ok());
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !events.empty(); }));
        EXPECT_EQ(events.front(), DeviceEvent::EnumerationCompleted);
    }
    watcher.stop();
    watcher.stop(); // a second stop does nothing
}

TEST(V4l2Capture, RealCamera)
{
    // Only when asked for, on a machine with a camera.
    if (qEnvironmentVariableIsEmpty("VT_REAL_CAMERA"))
        GTEST_SKIP() << "set VT_REAL_CAMERA=1 to try the cameras of this machine";
    // Built without arguments, so it works on the real device folder and kernel calls, not on the
    // scripted ones.
    V4l2CaptureBackend backend;
    std::vector<CameraInfo> cameras;
    ASSERT_TRUE(backend.listCameras(cameras).ok());
    if (cameras.empty())
        GTEST_SKIP() << "no capture node";
    std::vector<CaptureFormat> formats;
    ASSERT_TRUE(backend.listFormats(cameras[0].id, formats).ok());
    ASSERT_FALSE(formats.empty());
    std::unique_ptr<CaptureStream> stream;
    ASSERT_TRUE(backend.openStream(cameras[0].id, 0, stream).ok());
    Catcher caught;
    ASSERT_TRUE(stream->start(std::ref(caught), nullptr).ok());
    EXPECT_TRUE(caught.waitFor(3, kHangMs));
    // Dropping the frames gives their buffers back while the stream is still running.
    caught.frames.clear();
    stream->stop();
}
