#pragma once

// A kind of camera source: it presents each camera it finds as one
// VisionDevice, for the rest of its life, and publishes the names of the
// cameras that are present.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class VisionDevice;

class VisionDeviceSource : public QObject
{
    Q_OBJECT
public:
    explicit VisionDeviceSource(QObject *parent = nullptr);

    // "Qt6", "WinRT" or "HTTP".
    virtual QString sourceName() = 0;
    // Lists again and always publishes.
    virtual void refresh() = 0;

    // Every device made, in creation order. Devices are never removed and the
    // source does not delete them: the registry keeps them (and their
    // workers) after the source has gone.
    QList<VisionDevice *> devices;
    QStringList names; // as last published

signals:
    // Declared for listeners of a single source; the registry folds the
    // sources' deviceList into its own deviceChange.
    void deviceChange();
    void deviceList(VisionDeviceSource *source, QStringList names, int index);
};

Q_DECLARE_METATYPE(VisionDeviceSource *)
