// The udev monitor behind the camera watcher.

#include "platform/capture/udevwatcher.h"

#include <QDebug>

#include <libudev.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

namespace capture {

UdevWatcher::UdevWatcher(Callback callback, IdForNode idForNode)
    : m_callback(std::move(callback)), m_idForNode(std::move(idForNode))
{
}

UdevWatcher::~UdevWatcher()
{
    stop();
}

Status UdevWatcher::start()
{
    stop();
    if (::access("/run/udev/control", F_OK) != 0)
        qDebug() << "capture: no udev daemon runs; cameras plugged in or out are not seen";
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "video4linux", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        qDebug() << "capture: no udev monitor; cameras plugged in or out are not seen";
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
    return {};
}

void UdevWatcher::stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

void UdevWatcher::run()
{
    if (m_callback)
        m_callback(DeviceEvent::EnumerationCompleted, std::string());
    const int monitorFd = m_monitor ? udev_monitor_get_fd(m_monitor) : -1;
    for (;;) {
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {monitorFd, POLLIN, 0}};
        const int rc = ::poll(fds, monitorFd >= 0 ? 2 : 1, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0 || (fds[0].revents & POLLIN))
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        udev_device *device = udev_monitor_receive_device(m_monitor);
        if (!device)
            continue;
        const char *action = udev_device_get_action(device);
        const char *node = udev_device_get_devnode(device);
        if (action && node && m_callback) {
            // A removed node's links are already gone: its id is its path.
            const std::string id = m_idForNode ? m_idForNode(node) : std::string(node);
            if (std::strcmp(action, "add") == 0)
                m_callback(DeviceEvent::Added, id);
            else if (std::strcmp(action, "change") == 0)
                m_callback(DeviceEvent::Updated, id);
            else if (std::strcmp(action, "remove") == 0)
                m_callback(DeviceEvent::Removed, id);
        }
        udev_device_unref(device);
    }
}

} // namespace capture
