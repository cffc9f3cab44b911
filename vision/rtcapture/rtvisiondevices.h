#pragma once

// The local capture backend's device side: listing cameras and their modes,
// finding a camera's frame source and watching cameras come and go, over the
// platform capture layer, and the camera source built on them.
//
// The names follow the backend they were first written for; here the
// platform layer is V4L2 (platform/capture/). A platform failure inside these
// functions raises RTPlatformError, which the task queue turns into its
// failed flag; none leaves vision/.

#include "vision/sources/visiondevicesource.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>
#include <string>

class QThread;
class RTVisionWorker;

namespace capture {
struct CameraInfo;
struct Status;
} // namespace capture

class RTPlatformError : public std::runtime_error
{
public:
    explicit RTPlatformError(const capture::Status &status);
    int code;
};

// The camera behind a device id: empty when no camera has it.
struct RTFrameSource
{
    QString id;
    QString name;
    bool isEmpty() const { return id.isEmpty(); }
};

namespace RTVisionAPI {

// "id" and "name".
QVariantMap RT_deviceRecord(const capture::CameraInfo &camera);
// Returns at once; the listing runs on the program-wide task queue and done
// gets what was listed (also after a failure) on the queue owner's thread.
void RT_enumerateDevices(std::function<void(QList<QVariantMap>)> done);
// In place, on the calling thread: "index", "frameSize", "mediaType", "fps"
// per format, MJPG left out but counted.
void RT_enumerateModes(const QString &id, std::function<void(QList<QVariantMap>)> done);
RTFrameSource RT_findFrameSource(const QString &id);
// Nothing to do on this platform.
void RT_initThreadApartment();
// changed runs on the watcher's thread, only for changes after the first
// enumeration.
void RT_startDeviceObservers(std::function<void(QString id, bool added)> changed);
void RT_stopDeviceObservers();

} // namespace RTVisionAPI

class RTVisionDeviceSource : public VisionDeviceSource
{
    Q_OBJECT
public:
    RTVisionDeviceSource();
    // Stops the observers and joins the thread; the workers and devices stay
    // for the registry to free.
    ~RTVisionDeviceSource() override;

    QString sourceName() override { return QStringLiteral("WinRT"); }
    void refresh() override { new_devices(false, true); }

    void new_devices(bool emitOnChange, bool emitAlways);
    void reconcile(const QList<QVariantMap> &records, bool emitOnChange, bool emitAlways);

    QThread *thread = nullptr; // owned; hosts every worker of this source
    QMap<QString, RTVisionWorker *> workers;

public slots:
    void groupChanged(QString id, bool added);
};
