// The registry's ownership, lookups, change coalescing and diagnostics.

#include "vision/sources/visionsourcelist.h"

#include "vision/device/visiondevice.h"
#include "vision/device/visionworker.h"
#include "vision/sources/visiondevicesource.h"

#include <QDebug>

#include <utility>

VisionSourceList::VisionSourceList()
{
    // Sources are connected to sourceListChanged, which starts this timer; its timeout is
    // forwarded straight as the deviceChange signal.
    changeTimer.setSingleShot(true);
    changeTimer.setTimerType(Qt::CoarseTimer);
    connect(&changeTimer, &QTimer::timeout, this, &VisionSourceList::deviceChange);
}

VisionSourceList::~VisionSourceList()
{
    // Must come first: clear() deletes the sources and moves their devices into m_kept, which the
    // next line empties and frees.
    clear();
    freeDevices(std::exchange(m_kept, {}));
}

void VisionSourceList::freeDevices(const QList<VisionDevice *> &devices)
{
    for (VisionDevice *device : devices) {
        // The worker is reached through the device, so it has to go before the device does.
        delete device->worker();
        delete device;
    }
}

void VisionSourceList::addSource(VisionDeviceSource *source)
{
    sources.append(source);
    connect(source, &VisionDeviceSource::deviceList, this, &VisionSourceList::sourceListChanged);
    // Adding a source counts as a change in itself, so deviceChange follows even if the source has
    // published nothing yet.
    if (!changeTimer.isActive())
        changeTimer.start(changeDelayMs);
}

void VisionSourceList::sourceListChanged(VisionDeviceSource *, QStringList, int)
{
    // A running timer is not restarted, so the window counts from the first change: lists at 0, 40
    // and 90 ms give one deviceChange at about 100 ms, and steady changes cannot keep postponing
    // it.
    if (!changeTimer.isActive())
        changeTimer.start(changeDelayMs);
}

void VisionSourceList::clear()
{
    const QList<VisionDeviceSource *> taken = std::exchange(sources, {});
    for (VisionDeviceSource *source : taken) {
        if (!source)
            continue;
        // The list is a member of the source, so it is copied out before the delete; the devices
        // themselves stay alive in m_kept.
        const QList<VisionDevice *> devices = source->devices;
        delete source;
        m_kept += devices;
    }
}

VisionDevice *VisionSourceList::findDevice(std::function<VisionDevice *(VisionDevice *)> predicate) const
{
    VisionDevice *found = nullptr;
    for (VisionDeviceSource *source : sources) {
        for (VisionDevice *device : std::as_const(source->devices)) {
            // The predicate returns a device to end the search or null to go on. Sources are
            // walked in the order added, so the earliest match wins; devices in m_kept are not
            // searched.
            found = predicate(device);
            if (found)
                break;
        }
        if (found)
            break;
    }
    predicate = nullptr;
    return found;
}

VisionDevice *VisionSourceList::FindDeviceId(const QString &id, bool exact) const
{
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Capturing id by reference is enough because findDevice calls the lambda only before it
    // returns.
    return findDevice([&id, cs](VisionDevice *device) {
        return device->id().compare(id, cs) == 0 ? device : nullptr;
    });
}

void VisionSourceList::diagnostics() const
{
    qDebug() << "Camera Diagnostics:";
    int counted = 0;
    for (VisionDeviceSource *source : sources) {
        for (VisionDevice *device : std::as_const(source->devices)) {
            ++counted;
            device->diagnostics();
        }
    }
    if (counted == 0)
        qDebug() << "  no camera devices";
}
