#include "platform/devicenodewatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

DeviceNodeWatch::DeviceNodeWatch(const QString &folder)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    // A node that appears, goes or gets its owner and mode (udev sets them
    // after the kernel made the node).
    const uint32_t events = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
    if (::inotify_add_watch(fd, QFile::encodeName(folder).constData(), events) < 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

DeviceNodeWatch::~DeviceNodeWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DeviceNodeWatch::changed()
{
    const bool first = !m_asked;
    m_asked = true;
    if (m_fd < 0)
        return true;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break; // EAGAIN: nothing more waiting
        any = true;
    }
    return first || any;
}
