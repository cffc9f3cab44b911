#pragma once

// The V4L2 form of the capture seam. Cameras are the /dev/video* nodes that
// capture video (single-planar); formats are the driver's own enumeration,
// flattened over sizes and frame intervals; a stream owns memory-mapped
// buffers, and its capture thread hands on only the newest ready frame.
//
// The kernel is reached through a small table of calls so that a test can
// answer them with a scripted device.

#include "platform/capture/capturebackend.h"

#include <poll.h>
#include <sys/types.h>

#include <memory>
#include <string>

namespace capture {

// Buffers a stream maps, and how long the capture thread waits in poll
// before it looks for a stop again.
constexpr int kV4l2BufferCount = 4;
constexpr int kV4l2PollMs = 200;

class V4l2Kernel
{
public:
    virtual ~V4l2Kernel() = default;
    // As the system calls: -1 with errno set on failure.
    virtual int open(const char *path, int flags);
    virtual int close(int fd);
    virtual int ioctl(int fd, unsigned long request, void *arg);
    virtual void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
    virtual int munmap(void *addr, size_t length);
    virtual int poll(pollfd *fds, nfds_t count, int timeoutMs);
};

struct V4l2Paths
{
    std::string devices = "/dev";
    std::string byId = "/dev/v4l/by-id";
    std::string byPath = "/dev/v4l/by-path";
};

// The subtype text of a pixel format: its four characters (trailing blanks
// cut), except GREY "L8" and AR24 (bytes B, G, R, A) "BGRA".
std::string v4l2SubtypeText(uint32_t fourcc);

class V4l2CaptureBackend : public CaptureBackend
{
public:
    explicit V4l2CaptureBackend(std::shared_ptr<V4l2Kernel> kernel = std::make_shared<V4l2Kernel>(),
                                V4l2Paths paths = {});

    Status listCameras(std::vector<CameraInfo> &cameras) override;
    Status listFormats(const std::string &id, std::vector<CaptureFormat> &formats) override;
    Status openStream(const std::string &id, int formatIndex, std::unique_ptr<CaptureStream> &stream) override;
    std::unique_ptr<DeviceWatcher> createWatcher(DeviceWatcher::Callback callback) override;

    // The id of a node as the listing forms it.
    std::string idForNode(const std::string &node) const;

private:
    struct Node
    {
        std::string path;
        CameraInfo info;
    };
    std::vector<Node> nodes();
    bool nodeForId(const std::string &id, std::string &path);

    std::shared_ptr<V4l2Kernel> m_kernel;
    V4l2Paths m_paths;
};

} // namespace capture
