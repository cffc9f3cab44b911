#pragma once

// The device-type registry: one static entry per controller family, with its
// bed, origin and Z defaults, its connections and the factory of its protocol.

#include "app/core/minlist.h"

#include <QList>
#include <QString>

class LaserDevice;
class Protocol;

// One named model variant of a device type, with its own bed size in mm.
struct DeviceModel
{
    QString name;
    float width = 0;
    float height = 0;
};

// Splits a name text at '/': the first part into first, the second (when
// there is one) into second; without '/' second keeps its value.
void splitNameText(const QString &text, QString &first, QString &second);

// Each device type is a static object of its own descriptor class;
// constructing it appends it to the registry, so the registry is complete
// before the entry runs and never changes afterwards.
class ProtocolDescriptor : public MinNode
{
public:
    using Factory = Protocol *(*)();

    ProtocolDescriptor(const QString &name, const QString &iconPath, int connectionType,
                       Factory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, int connectionType1,
                       int connectionType2, Factory factory);
    ~ProtocolDescriptor() override;

    QString name; // what device profiles store; compared exactly
    QString iconPath;
    QList<int> connectionTypes; // preferred first
    QString description;        // translated in the context "Protocol"
    bool listed = true;
    float defaultWidth = 0; // mm
    float defaultHeight = 0;
    float defaultFinishX = 0; // written as "UserFinishX"/"UserFinishY" when missing
    float defaultFinishY = 0;
    QList<DeviceModel> models;
    bool originPreset = false;
    bool originEditable = true;
    bool defaultOriginRight = false;
    bool defaultOriginRear = false;
    bool fixedBedSize = false;
    bool homingConfigurable = false;
    bool homeOnStartupDefault = true;
    bool zConfigurable = true;
    bool enableZDefault = false;
    bool dspController = false;
    bool galvoController = false;
    Factory factory; // the caller owns what it makes

    // Created on first use; never owns (nor deletes) the static entries.
    static MinList &registry();
    static ProtocolDescriptor *first();
    ProtocolDescriptor *nextDescriptor() const;
    static ProtocolDescriptor *findByName(const QString &name);
    // A new protocol of the named type, owned by the caller; null for a name
    // that is not registered (a profile from another release, say).
    static Protocol *createProtocol(const QString &name);

    QString categoryName() const;
    // The picture lists and headings show: the type's own file, or the
    // generic machine when that file is not shipped (vendors' logos are not).
    QString shownIconPath() const;

    // A device being added to the devices list gets its type's home-on-start-up
    // (unless the user chooses it), "EnableZ" (unless the user chooses it) and
    // the finish position when it has none. An unregistered type changes nothing.
    static void applyTypeDefaults(LaserDevice &device);
    // The device made when none exists: a "No Machine" one.
    static LaserDevice firstDevice();
};
