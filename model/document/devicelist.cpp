// Device records share their layer objects when copied as values, so every
// copy that outlives the statement making it duplicates them here.

#include "model/document/devicelist.h"
#include "model/document/randomidentifier.h"

#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace {

// Null entries are dropped, so the result can be shorter than the source. The new layers belong to
// whoever takes the list.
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
    // The value copy still points at the source's layers; the four assignments below replace those
    // pointers with duplicates. A further layer list in LaserDevice would need the same treatment
    // here and a matching release in deleteDevice, or two records would share its layers.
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
    // The layers go first because the record's lists are the way to reach them.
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
    // Without this test, assigning a list to itself would replace every record by a copy and free
    // the ones that pointers elsewhere still name.
    if (this == &other)
        return *this;
    // All copies are made before reset frees anything, so the old contents stay whole until their
    // replacements exist.
    QList<LaserDevice *> copies;
    for (const LaserDevice *device : other.m_items)
        copies.append(copyDevice(*device));
    reset(copies);
    return *this;
}

DeviceList::DeviceList(DeviceList &&other) noexcept
{
    m_items.swap(other.m_items);
}

DeviceList &DeviceList::operator=(DeviceList &&other) noexcept
{
    m_items.swap(other.m_items);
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
    // Null is ignored here, which keeps m_items free of null entries; the copy constructor and the
    // loops over items() dereference without a test.
    if (device)
        m_items.append(device);
}

void DeviceList::reset(const QList<LaserDevice *> &devices)
{
    const QList<LaserDevice *> old = m_items;
    m_items.clear();
    for (LaserDevice *device : devices)
        append(device);
    // A device found in both the old and the new contents survives: going from A, B to B, C frees
    // only A.
    for (LaserDevice *device : old) {
        if (!m_items.contains(device))
            deleteDevice(device);
    }
}

QJsonArray writeDeviceListJson(const QList<LaserDevice *> &devices)
{
    QJsonArray list;
    for (LaserDevice *device : devices) {
        if (!device)
            continue;
        QJsonObject profile;
        device->writeJson(profile, false);
        list.append(profile);
    }
    return list;
}

namespace {

// Device type names of older versions and the types that replaced them.
QString currentTypeName(const QString &stored)
{
    // Looked up once and by the exact name; a name without an entry is returned as it came.
    static const QHash<QString, QString> renamed = {
        {QStringLiteral("Smoothie"), QStringLiteral("Smoothieware")},
        {QStringLiteral("Cohesion3D (Smoothie)"), QStringLiteral("Smoothieware")},
        {QStringLiteral("Cohesion3D (GRBL)"), QStringLiteral("GRBL-LPC")},
        {QStringLiteral("Gerbil (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("Gistroy (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("Due (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("LaserLine NX-01"), QStringLiteral("GRBL")},
        {QStringLiteral("Kent Lasers Solo-SE"), QStringLiteral("Trocen-AWC")},
        {QStringLiteral("Marrowind - HP"), QStringLiteral("Trocen-AWC")},
        {QStringLiteral("LaserUp (Ruida)"), QStringLiteral("Ruida")},
        {QStringLiteral("Marrowind"), QStringLiteral("Ruida")},
        {QStringLiteral("Faelite 2"), QStringLiteral("Faelite 2 / Core")},
    };
    return renamed.value(stored, stored);
}

} // namespace

void AppPrefs::clearDevices()
{
    devices.clear();
}

// The records are not put into devices; the caller owns them. A value that is no array gives an
// empty list, and entries that are no objects are passed over.
QList<LaserDevice *> AppPrefs::readDeviceList(const QJsonValue &value) const
{
    QList<LaserDevice *> result;
    if (!value.isArray())
        return result;
    for (const QJsonValue &e : value.toArray()) {
        if (!e.isObject())
            continue;
        auto *device = new LaserDevice;
        // Profiles of connection types this build does not know are left out.
        if (!device->readJson(e.toObject())) {
            // Freed through deleteDevice so that layers already attached to the refused record go
            // with it.
            deleteDevice(device);
            continue;
        }
        // Renamed before the comparison below, so a profile stored as "Faelite 2" also gets
        // homeOnStartup switched off, whatever it had stored.
        device->name = currentTypeName(device->name);
        if (device->name == QLatin1String("Faelite 2 / Core"))
            device->homeOnStartup = false;
        // The identifier names the device's backup folder: one of another
        // form than the program's own (a path, a separator) is not kept.
        if (!isRandomIdentifierForm(device->guid))
            device->guid = newUniqueId();
        // Two records of one file can still carry the same identifier at this point; importDevices
        // and makeDeviceIdsUnique deal with that.
        result.append(device);
    }
    return result;
}

QString AppPrefs::newUniqueId() const
{
    // Only devices already in the list count as taken; a record that has been read but not
    // appended is not seen.
    QSet<QString> taken;
    for (const LaserDevice *device : devices.items())
        taken.insert(device->guid);
    QString id;
    do {
        id = newRandomIdentifier();
    } while (taken.contains(id));
    return id;
}

void AppPrefs::makeDeviceIdsUnique()
{
    QSet<QString> seen;
    for (LaserDevice *device : devices.items()) {
        // The first holder of an identifier keeps it: A, A, B becomes A, a new one, B. newUniqueId
        // looks at the whole list, so the new one cannot match a device further down either.
        if (device->guid.isEmpty() || seen.contains(device->guid))
            device->guid = newUniqueId();
        seen.insert(device->guid);
    }
}

LaserDevice *AppPrefs::importDevices(const QJsonObject &object)
{
    const QJsonValue listValue = object.value(QLatin1String("DeviceList"));
    if (listValue.isUndefined())
        return nullptr;
    const QList<LaserDevice *> imported = readDeviceList(listValue);
    if (imported.isEmpty())
        return nullptr;
    // Both sets start with the present devices and grow with each imported one, so clashes inside
    // the file are resolved in the same way as clashes with the list.
    QSet<QString> names;
    QSet<QString> ids;
    for (const LaserDevice *device : devices.items()) {
        names.insert(device->displayName);
        ids.insert(device->guid);
    }
    for (LaserDevice *device : imported) {
        if (ids.contains(device->guid))
            device->guid = newUniqueId();
        ids.insert(device->guid);
        const QString fromFile = device->displayName;
        QString name = fromFile;
        // The number is always added to the name from the file, so suffixes do not pile up. With
        // "Laser" and "Laser (1)" taken, n = 1 gives a taken name and n = 2 gives "Laser (2)";
        // nameBeforeImport then holds "Laser".
        for (int n = 1; names.contains(name); ++n) {
            name = QStringLiteral("%1 (%2)").arg(fromFile).arg(n);
            device->nameBeforeImport = fromFile;
        }
        device->displayName = name;
        names.insert(name);
        // Appended before the next round because newUniqueId compares only with the devices in the
        // list. From here the list owns the record.
        devices.append(device);
    }
    // The last device imported, since at least one was appended above.
    return devices.items().last();
}

LaserDevice *AppPrefs::importDevicesFromFile(const QString &path, QString *importedName, QString *problem)
{
    // Gives the reason if the caller asked for one and returns the null result, so each failed
    // check below ends in one statement.
    const auto refuse = [problem](const QString &why) -> LaserDevice * {
        if (problem)
            *problem = why;
        return nullptr;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(tr("The file could not be opened: %1.").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return refuse(tr("The file is empty."));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Device profile parse error:" << error.errorString() << error.offset;
        return refuse(tr("It is not a device profile: %1 at character %2.").arg(error.errorString()).arg(error.offset));
    }
    // A document whose top level is an array yields an empty object and is refused here too. The
    // check also keeps a missing list apart from a list without a usable device, which
    // importDevices answers alike with null.
    if (!doc.object().value(QLatin1String("DeviceList")).isArray())
        return refuse(tr("It holds no device list."));
    LaserDevice *last = importDevices(doc.object());
    if (!last)
        return refuse(tr("It holds no device this program can use."));
    // Reports the name as the file had it, even if the device was renamed on import; written only
    // on success.
    if (importedName)
        *importedName = last->nameBeforeImport.isEmpty() ? last->displayName : last->nameBeforeImport;
    return last;
}
