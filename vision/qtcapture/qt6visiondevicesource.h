#pragma once

// The source of local cameras that Qt Multimedia lists. Every camera ever
// listed keeps its worker and device; a camera that goes away is only marked
// absent, and the same device comes back with it.

#include "vision/sources/visiondevicesource.h"

#include <QCameraDevice>
#include <QList>
#include <QMap>
#include <QMediaDevices>
#include <QString>

class QThread;
class Qt6VisionWorker;

// One listed camera: its id (the device id read as UTF-8) and description.
struct Qt6CameraEntry
{
    QString id;
    QString description;
    QCameraDevice device;
};

class Qt6VisionDeviceSource : public VisionDeviceSource
{
    Q_OBJECT
public:
    Qt6VisionDeviceSource();
    ~Qt6VisionDeviceSource() override;

    QString sourceName() override { return QStringLiteral("Qt6"); }
    void refresh() override { new_devices(false, true); }

    void new_devices(bool emitOnChange, bool emitAlways);
    // The reconciliation of one listing with the known workers; new_devices
    // feeds it Qt's cameras.
    void reconcile(const QList<Qt6CameraEntry> &cameras, bool emitOnChange, bool emitAlways);

    QMediaDevices mediaDevices;
    QThread *thread = nullptr; // owned; hosts every worker of this source
    QMap<QString, Qt6VisionWorker *> workers;

private slots:
    void inputsChanged() { new_devices(true, false); }
};
