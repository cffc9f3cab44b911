// Walks and searches the device-type registry and makes protocols by type
// name; the list itself and its rows are in protocoldescriptor_table.cpp.

#include "CoreGui/laser/protocoldescriptor.h"

#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"

#include <QFile>

// Each descriptor appends itself to the shared registry list while its base part is constructed,
// and lookups walk that list from the head, so registration order is also search order. The
// derived class fills in the remaining row values only after the entry is linked. The type name is
// the key: createProtocol, applyTypeDefaults and firstDevice all go through findByName, and each
// copes with a name that has no row.
ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       int connectionType, Factory factory)
    : name(name), iconPath(iconPath), connectionTypes{connectionType}, factory(factory)
{
    MinList &list = registry();
    list.insertAfter(list.tail, this);
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       int connectionType1, int connectionType2, Factory factory)
    : name(name), iconPath(iconPath), connectionTypes{connectionType1, connectionType2},
      factory(factory)
{
    MinList &list = registry();
    list.insertAfter(list.tail, this);
}

ProtocolDescriptor::~ProtocolDescriptor() = default;

QString ProtocolDescriptor::shownIconPath() const
{
    if (iconPath.isEmpty() || QFile::exists(iconPath))
        return iconPath;
    return QStringLiteral(":/res/icons/cnc-machine-128.png");
}

ProtocolDescriptor *ProtocolDescriptor::first()
{
    return static_cast<ProtocolDescriptor *>(registry().head);
}

ProtocolDescriptor *ProtocolDescriptor::nextDescriptor() const
{
    return static_cast<ProtocolDescriptor *>(next);
}

ProtocolDescriptor *ProtocolDescriptor::findByName(const QString &name)
{
    for (ProtocolDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (d->name == name)
            return d;
    }
    return nullptr;
}

Protocol *ProtocolDescriptor::createProtocol(const QString &name)
{
    const ProtocolDescriptor *d = findByName(name);
    return d && d->factory ? d->factory() : nullptr;
}

QString ProtocolDescriptor::categoryName() const
{
    if (dspController)
        return QStringLiteral("DSP");
    if (galvoController)
        return QStringLiteral("Galvo");
    // The fallback for rows with neither flag, so "No Machine" and "Tessaly 2" report GCode as
    // well.
    return QStringLiteral("GCode");
}

void ProtocolDescriptor::applyTypeDefaults(LaserDevice &device)
{
    const ProtocolDescriptor *type = findByName(device.name);
    if (!type)
        return;
    // Ruida is not homingConfigurable and defaults to true, so adding one turns homing on; GRBL
    // is, so the device keeps its own value.
    if (!type->homingConfigurable)
        device.homeOnStartup = type->homeOnStartupDefault;
    if (!type->zConfigurable)
        device.setSettingBool("EnableZ", type->enableZDefault);
    float finishX = 0.0f;
    // Only the presence of X is tested, and X and Y are then written as a pair; the value read is
    // not used.
    if (!device.getSettingFloat("UserFinishX", finishX)) {
        device.setSettingFloat("UserFinishX", type->defaultFinishX);
        device.setSettingFloat("UserFinishY", type->defaultFinishY);
    }
}

LaserDevice ProtocolDescriptor::firstDevice()
{
    LaserDevice device;
    device.name = QStringLiteral("No Machine");
    // The same key as None in the table's ConnectionId, so the two must change together.
    device.connectionTypeId = 10;
    if (const ProtocolDescriptor *type = findByName(device.name)) {
        device.width = type->defaultWidth;
        device.height = type->defaultHeight;
        device.homeOnStartup = type->homeOnStartupDefault;
    }
    return device;
}

void splitNameText(const QString &text, QString &first, QString &second)
{
    // "A/B/C" gives A and B and drops C, while "A/" makes second empty. Splitting before either
    // output is written lets text be the same string as first.
    const QStringList parts = text.split(QLatin1Char('/'));
    first = parts.value(0);
    if (parts.size() > 1)
        second = parts[1];
}
