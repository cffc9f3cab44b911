#pragma once

// Camera arrival, change and removal from a udev monitor of the
// video4linux subsystem, on a thread of its own. The monitor has no first
// enumeration, so it reports the enumeration complete as soon as it runs.
// Where no udev daemon runs (some containers) hot-plug is not seen; listing
// still works.

#include "platform/capture/capturebackend.h"

#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace capture {

class UdevWatcher : public DeviceWatcher
{
public:
    using IdForNode = std::function<std::string(const std::string &node)>;

    UdevWatcher(Callback callback, IdForNode idForNode);
    ~UdevWatcher() override;

    Status start() override;
    void stop() override;

private:
    void run();

    Callback m_callback;
    IdForNode m_idForNode;
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    int m_wake = -1;
    std::thread m_thread;
};

} // namespace capture
