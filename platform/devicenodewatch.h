#pragma once

// Whether the nodes of a device folder ("/dev") came, went or changed since
// the last question: an inotify watch read without blocking, so a caller
// that lists devices over and over reads the system's tables only when
// there is something new. Where no watch can be set every question answers
// yes.

#include <QString>

class DeviceNodeWatch
{
public:
    explicit DeviceNodeWatch(const QString &folder = QStringLiteral("/dev"));
    ~DeviceNodeWatch();
    DeviceNodeWatch(const DeviceNodeWatch &) = delete;
    DeviceNodeWatch &operator=(const DeviceNodeWatch &) = delete;

    bool watching() const { return m_fd >= 0; }
    // True on the first question, after a change and without a watch.
    bool changed();

private:
    int m_fd = -1;
    bool m_asked = false;
};
