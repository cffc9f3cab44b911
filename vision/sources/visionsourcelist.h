#pragma once

// The camera source registry: owns the sources in the order added, finds a
// device by id, folds the sources' list changes into one deviceChange per
// 100 ms window and writes the camera diagnostics.
//
// Devices and workers outlive their source: a late frame release or a queued
// call may still reach them. The registry keeps those of every source it has
// deleted and frees them when it goes itself, after every source and its
// thread are gone.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class VisionDevice;
class VisionDeviceSource;

class VisionSourceList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChangeDelayMs = 100;

    VisionSourceList();
    ~VisionSourceList() override;
    VisionSourceList(const VisionSourceList &) = delete;
    VisionSourceList &operator=(const VisionSourceList &) = delete;

    // Takes ownership.
    void addSource(VisionDeviceSource *source);
    // Empties the list first and then deletes each source, so a source's
    // destructor never finds itself listed.
    void clear();
    bool isEmpty() const { return sources.isEmpty(); }

    VisionDevice *findDevice(std::function<VisionDevice *(VisionDevice *)> predicate) const;
    VisionDevice *FindDeviceId(const QString &id, bool exact) const;
    void diagnostics() const;

    // Deletes each device's worker and then the device.
    static void freeDevices(const QList<VisionDevice *> &devices);

    QList<VisionDeviceSource *> sources;
    QTimer changeTimer;
    int changeDelayMs = kChangeDelayMs;

signals:
    void deviceChange();

private:
    void sourceListChanged(VisionDeviceSource *source, QStringList names, int index);

    QList<VisionDevice *> m_kept; // of deleted sources
};
