#pragma once

// The configured machines as the preferences keep them: the one owner of
// every device record in it and of the four layer lists of each.

#include <QJsonArray>
#include <QList>

class LaserDevice;

// Copies hold copies: every device and every layer of its lists is
// duplicated, so no two lists share a device or a CutSetting. Destroying
// the list frees the devices and their layers.
class DeviceList
{
public:
    DeviceList() = default;
    DeviceList(const DeviceList &other);
    DeviceList &operator=(const DeviceList &other);
    // Swaps: the moved-from list frees what this one held.
    DeviceList(DeviceList &&other) noexcept;
    DeviceList &operator=(DeviceList &&other) noexcept;
    ~DeviceList();

    // Frees every device and empties the list.
    void clear();
    // Takes ownership.
    void append(LaserDevice *device);
    // Replaces the contents by these devices (ownership taken); the old
    // ones are freed.
    void reset(const QList<LaserDevice *> &devices);

    const QList<LaserDevice *> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    LaserDevice *at(qsizetype i) const { return m_items.at(i); }

private:
    QList<LaserDevice *> m_items;
};

// A device record with copies of its four layer lists; the caller owns both.
LaserDevice *copyDevice(const LaserDevice &device);
// Frees the device and the layers of its four lists.
void deleteDevice(LaserDevice *device);

// The full profiles of the devices, in order, null entries skipped: the
// preferences' "DeviceList".
QJsonArray writeDeviceListJson(const QList<LaserDevice *> &devices);
