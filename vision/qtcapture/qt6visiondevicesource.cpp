// Listing Qt Multimedia's cameras and keeping their devices.

#include "vision/qtcapture/qt6visiondevicesource.h"

#include "vision/device/visiondevice.h"
#include "vision/qtcapture/qt6visionworker.h"

#include <QThread>

#include <set>

// Turns Qt's camera listing into workers and devices keyed by camera id, and announces the names
// of those available. The constructor takes a first, silent listing; later ones come from Qt's
// change signal or a refresh, and all pass through new_devices into reconcile. That step creates
// what is new, flips the present flag of what came or went, and may then emit deviceList.
Qt6VisionDeviceSource::Qt6VisionDeviceSource() : thread(new QThread)
{
    thread->start(QThread::InheritPriority);
    new_devices(false, false);
    connect(&mediaDevices, &QMediaDevices::videoInputsChanged, this,
            &Qt6VisionDeviceSource::inputsChanged);
}

Qt6VisionDeviceSource::~Qt6VisionDeviceSource()
{
    // The workers and devices stay: the registry frees them.
    thread->quit();
    // Destroying a QThread that still runs aborts the program, so this wait has no time limit.
    thread->wait(QDeadlineTimer(QDeadlineTimer::Forever));
    delete thread;
}

void Qt6VisionDeviceSource::new_devices(bool emitOnChange, bool emitAlways)
{
    QList<Qt6CameraEntry> cameras;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        cameras.append({QString::fromUtf8(device.id()), device.description(), device});
    reconcile(cameras, emitOnChange, emitAlways);
}

void Qt6VisionDeviceSource::reconcile(const QList<Qt6CameraEntry> &cameras, bool emitOnChange,
                                      bool emitAlways)
{
    std::set<QString> missing; // walked in ascending id order
    for (auto it = workers.cbegin(); it != workers.cend(); ++it)
        missing.insert(it.key());
    bool changed = false;
    for (const Qt6CameraEntry &camera : cameras) {
        // With A and B known and B and C listed, B is left alone, C gets a worker and a device,
        // and A remains in missing to be marked absent below. An id listed twice finds the worker
        // made the first time.
        if (Qt6VisionWorker *worker = workers.value(camera.id)) {
            if (!worker->present) {
                worker->present = true;
                changed = true;
            }
        } else {
            auto *made = new Qt6VisionWorker(camera.device);
            made->present = true;
            workers.insert(camera.id, made);
            auto *device = new VisionDevice(made, thread);
            device->setId(camera.id);
            device->setName(camera.description);
            devices.append(device);
            changed = true;
        }
        missing.erase(camera.id);
    }
    for (const QString &id : missing) {
        Qt6VisionWorker *worker = workers.value(id);
        if (worker->present) {
            worker->present = false;
            changed = true;
        }
    }
    if ((changed && emitOnChange) || emitAlways) {
        QStringList present;
        for (VisionDevice *device : std::as_const(devices))
            if (device->worker()->isAvailable())
                present << device->name();
        // Stored before the signal, so a slot that reads names already sees the new list.
        names = present;
        emit deviceList(this, names, -1);
    }
}
