// Device records share their layer objects when copied as values, so every
// copy that outlives the statement making it duplicates them here.

#include "model/document/devicelist.h"

#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

namespace {

QList<CutSetting *> copyLayers(const QList<CutSetting *> &layers)
{
    QList<CutSetting *> copies;
    copies.reserve(layers.size());
    for (const CutSetting *layer : layers) {
        if (layer)
            copies.append(new CutSetting(*layer));
    }
    return copies;
}

} // namespace

LaserDevice *copyDevice(const LaserDevice &device)
{
    auto *copy = new LaserDevice(device);
    copy->defaultVectorCuts = copyLayers(device.defaultVectorCuts);
    copy->defaultImageCuts = copyLayers(device.defaultImageCuts);
    copy->jczVectorCuts = copyLayers(device.jczVectorCuts);
    copy->jczImageCuts = copyLayers(device.jczImageCuts);
    return copy;
}

void deleteDevice(LaserDevice *device)
{
    if (!device)
        return;
    qDeleteAll(device->defaultVectorCuts);
    qDeleteAll(device->defaultImageCuts);
    qDeleteAll(device->jczVectorCuts);
    qDeleteAll(device->jczImageCuts);
    delete device;
}

DeviceList::DeviceList(const DeviceList &other)
{
    for (const LaserDevice *device : other.m_items)
        m_items.append(copyDevice(*device));
}

DeviceList &DeviceList::operator=(const DeviceList &other)
{
    if (this == &other)
        return *this;
    QList<LaserDevice *> copies;
    for (const LaserDevice *device : other.m_items)
        copies.append(copyDevice(*device));
    reset(copies);
    return *this;
}

DeviceList::~DeviceList()
{
    clear();
}

void DeviceList::clear()
{
    for (LaserDevice *device : std::as_const(m_items))
        deleteDevice(device);
    m_items.clear();
}

void DeviceList::append(LaserDevice *device)
{
    if (device)
        m_items.append(device);
}

void DeviceList::reset(const QList<LaserDevice *> &devices)
{
    const QList<LaserDevice *> old = m_items;
    m_items.clear();
    for (LaserDevice *device : devices)
        append(device);
    for (LaserDevice *device : old) {
        if (!m_items.contains(device))
            deleteDevice(device);
    }
}
