// Device listing, mode listing and the device watcher of the local capture
// backend, and its camera source.

#include "vision/rtcapture/rtvisiondevices.h"

#include "platform/capture/capturebackend.h"
#include "vision/device/visiondevice.h"
#include "vision/rtcapture/rtvisionworker.h"
#include "vision/tasks/programtaskqueue.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThread>

#include <atomic>
#include <memory>
#include <set>

// Turns what the platform capture layer knows about cameras into records, and keeps the source's
// workers and devices in step with it. A watcher event reaches groupChanged() through a queued
// call, which starts a listing on the task queue; the result ends in reconcile(), which adds
// workers or flips their present flag and emits deviceList. refresh() takes the same path but
// emits whether or not something changed. Failures of the capture layer inside a queue job are
// thrown as RTPlatformError. The watcher's callback holds a bare pointer to the source, so the
// observers have to stop before the source is gone.
RTPlatformError::RTPlatformError(const capture::Status &status) : std::runtime_error(status.text), code(status.code)
{
}

namespace {

// The one device watcher of the process; touched on the GUI thread only.
std::unique_ptr<capture::DeviceWatcher> &watcher()
{
    static std::unique_ptr<capture::DeviceWatcher> w;
    return w;
}

// Read by the watcher's thread, written by it and by the starting thread.
std::atomic<bool> initialEnumeration{false};

} // namespace

namespace RTVisionAPI {

QVariantMap RT_deviceRecord(const capture::CameraInfo &camera)
{
    return {{QStringLiteral("id"), QString::fromStdString(camera.id)},
            {QStringLiteral("name"), QString::fromStdString(camera.name)}};
}

void RT_enumerateDevices(std::function<void(QList<QVariantMap>)> done)
{
    // Shared by the work and the completion, so it goes also when the queue
    // discards the job.
    auto list = std::make_shared<QList<QVariantMap>>();
    programTaskQueue.post(
        [list]() -> void * {
            RT_initThreadApartment();
            std::vector<capture::CameraInfo> cameras;
            const capture::Status s = capture::captureBackend().listCameras(cameras);
            if (!s.ok())
                throw RTPlatformError(s);
            QSet<QString> seen;
            for (const capture::CameraInfo &camera : cameras) {
                const QString id = QString::fromStdString(camera.id);
                // The first record wins when the backend reports an id twice, since the id is the
                // key of the source's worker map.
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                list->append(RT_deviceRecord(camera));
            }
            return nullptr;
        },
        [list, done](void *, bool, uint32_t) {
            // Reached after a failure too: a failing listCameras throws before anything is
            // appended, so done then gets an empty list.
            if (done)
                done(*list);
        });
}

// Lists the cameras afresh on each call, so the answer holds for that moment. A failed listing
// throws, which keeps it apart from the empty result for an id no camera has; the callers run this
// inside a queue job that takes the exception.
RTFrameSource RT_findFrameSource(const QString &id)
{
    std::vector<capture::CameraInfo> cameras;
    const capture::Status s = capture::captureBackend().listCameras(cameras);
    if (!s.ok())
        throw RTPlatformError(s);
    for (const capture::CameraInfo &camera : cameras)
        if (QString::fromStdString(camera.id) == id)
            return {id, QString::fromStdString(camera.name)};
    return {};
}

void RT_enumerateModes(const QString &id, std::function<void(QList<QVariantMap>)> done)
{
    auto list = std::make_shared<QList<QVariantMap>>();
    programTaskQueue.runNow(
        [id, list]() -> void * {
            // A camera that is gone is no error here: the job ends normally and done gets an empty
            // list.
            if (RT_findFrameSource(id).isEmpty())
                return nullptr;
            std::vector<capture::CaptureFormat> formats;
            const capture::Status s = capture::captureBackend().listFormats(id.toStdString(), formats);
            if (!s.ok())
                throw RTPlatformError(s);
            // A position in the backend's full list, which is why it also advances for skipped
            // formats. YUYV, MJPG, NV12 give records with index 0 and 2, not 0 and 1.
            int index = 0;
            for (const capture::CaptureFormat &f : formats) {
                const QString subtype = QString::fromStdString(f.subtype);
                // 30000 over 1001 gives about 29.97; a zero denominator gives 0 instead of a
                // division by zero.
                const float fps = f.fpsDenominator ? float(f.fpsNumerator) / float(f.fpsDenominator) : 0.0f;
                if (subtype != QLatin1String("MJPG"))
                    list->append({{QStringLiteral("index"), index},
                                  {QStringLiteral("frameSize"), QSize(int(f.width), int(f.height))},
                                  {QStringLiteral("mediaType"), subtype},
                                  {QStringLiteral("fps"), fps}});
                ++index;
            }
            return nullptr;
        },
        [list, done](void *, bool, uint32_t) {
            if (done)
                done(*list);
        });
}

void RT_initThreadApartment() {}

void RT_startDeviceObservers(std::function<void(QString id, bool added)> changed)
{
    // Set before the new watcher exists, so that the events for cameras already plugged in are
    // swallowed until EnumerationCompleted clears it.
    initialEnumeration = true;
    std::unique_ptr<capture::DeviceWatcher> made = capture::captureBackend().createWatcher(
        [changed](capture::DeviceEvent event, const std::string &id) {
            // Keeps an exception from changed or from the string conversion out of the backend's
            // thread.
            try {
                switch (event) {
                // An update is passed on like an arrival; groupChanged() lists again in either
                // case.
                case capture::DeviceEvent::Added:
                case capture::DeviceEvent::Updated:
                    if (changed && !initialEnumeration)
                        changed(QString::fromStdString(id), true);
                    break;
                case capture::DeviceEvent::Removed:
                    if (changed && !initialEnumeration)
                        changed(QString::fromStdString(id), false);
                    break;
                case capture::DeviceEvent::EnumerationCompleted:
                    initialEnumeration = false;
                    break;
                }
            } catch (...) {
            }
        });
    std::unique_ptr<capture::DeviceWatcher> previous = std::exchange(watcher(), std::move(made));
    previous.reset(); // stopped and joined
    // A failed start is only logged. The watcher stays stored, so the matching
    // RT_stopDeviceObservers() still finds one to stop.
    const capture::Status s = watcher()->start();
    if (!s.ok())
        qDebug().noquote() << "VISION_WINRT: device watcher:" << QString::fromStdString(s.text);
}

// Stops before destroying, and leaves the holder empty, by which a second call is recognised and
// does nothing but log.
void RT_stopDeviceObservers()
{
    if (!watcher()) {
        qDebug() << "VISION_WINRT: double stop of device observers";
        return;
    }
    watcher()->stop();
    watcher().reset();
}

} // namespace RTVisionAPI

using namespace RTVisionAPI;

RTVisionDeviceSource::RTVisionDeviceSource() : thread(new QThread)
{
    thread->start(QThread::InheritPriority);
    // The watcher is stopped (its thread joined) before this source goes,
    // and Qt drops calls queued to a deleted object.
    RT_startDeviceObservers([this](QString id, bool added) {
        // The callback runs on the watcher's thread; the queued call moves the work to the
        // source's own thread, where workers and devices are changed.
        QMetaObject::invokeMethod(this, "groupChanged", Qt::QueuedConnection, Q_ARG(QString, id),
                                  Q_ARG(bool, added));
    });
}

RTVisionDeviceSource::~RTVisionDeviceSource()
{
    RT_stopDeviceObservers();
    thread->quit();
    // quit() merely asks the event loop to end. Qt does not allow a QThread to be deleted while it
    // still runs, hence the wait without a limit.
    thread->wait(QDeadlineTimer(QDeadlineTimer::Forever));
    // Deleted here rather than later: after the event loop has ended a later
    // deletion would never run. The workers keep their thread's data.
    delete thread;
}

// The event serves as a cue: id and added are just logged, and the whole list is read again. An
// event that leaves the set of cameras as it was emits nothing.
void RTVisionDeviceSource::groupChanged(QString id, bool added)
{
    qDebug().noquote() << "VISION_WINRT: source group change" << id << added;
    new_devices(true, false);
}

void RTVisionDeviceSource::new_devices(bool emitOnChange, bool emitAlways)
{
    // The listing completes later; a source deleted meanwhile is left alone.
    const QPointer<RTVisionDeviceSource> self(this);
    RT_enumerateDevices([self, emitOnChange, emitAlways](QList<QVariantMap> records) {
        if (self)
            self->reconcile(records, emitOnChange, emitAlways);
    });
}

// Compares the listed cameras with the known workers. With A and B known and B and C listed, B
// stays, C gets a worker and a device, and A is marked as not present. Workers are not removed, so
// pointers to them and their devices stay valid, and a camera that returns gets its old worker
// back.
void RTVisionDeviceSource::reconcile(const QList<QVariantMap> &records, bool emitOnChange, bool emitAlways)
{
    // Starts with all known ids; each listed one is struck out below, and what is left has
    // disappeared.
    std::set<QString> unseen;
    for (auto it = workers.cbegin(); it != workers.cend(); ++it)
        unseen.insert(it.key());
    bool changed = false;
    for (const QVariantMap &record : records) {
        const QString id = record.value(QStringLiteral("id")).toString();
        if (RTVisionWorker *worker = workers.value(id)) {
            if (!worker->present) {
                worker->present = true;
                changed = true;
            }
        } else {
            auto *made = new RTVisionWorker;
            made->deviceId = id;
            made->deviceName = record.value(QStringLiteral("name")).toString();
            made->deviceRecord = record;
            made->present = true;
            workers.insert(id, made);
            auto *device = new VisionDevice(made, thread);
            device->setId(id);
            device->setName(made->deviceName);
            devices.append(device);
            changed = true;
        }
        unseen.erase(id);
    }
    // A worker already marked as absent does not count as a change, so a camera that stays away is
    // reported once.
    for (const QString &id : unseen) {
        RTVisionWorker *worker = workers.value(id);
        if (worker->present) {
            worker->present = false;
            changed = true;
        }
    }
    if ((changed && emitOnChange) || emitAlways) {
        QStringList present;
        // Names follow the order in which devices were first seen, not the order of the listing,
        // and absent ones are left out.
        for (VisionDevice *device : std::as_const(devices)) {
            auto *worker = static_cast<RTVisionWorker *>(device->worker());
            if (worker->present)
                present << worker->deviceRecord.value(QStringLiteral("name")).toString();
        }
        names = present;
        emit deviceList(this, names, -1);
    }
}
