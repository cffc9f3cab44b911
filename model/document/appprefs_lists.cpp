// The preferences' list operations the main window's project and device
// commands use: the recent-files rule, the device-list clean-up and the
// device-profile import, and the file-filter suffix rule.

#include "model/document/appprefs.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

void AppPrefs::addRecentFile(const QString &path)
{
    QString entry = path;
    entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (qsizetype i = recentFiles.size() - 1; i >= 0; --i) {
        if (recentFiles.at(i).compare(entry, Qt::CaseInsensitive) == 0)
            recentFiles.removeAt(i);
    }
    recentFiles.prepend(entry);
    while (recentFiles.size() > MaxRecentFiles)
        recentFiles.removeLast();
}

void AppPrefs::removeUnregisteredDevices()
{
    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    QList<LaserDevice *> kept;
    const QList<LaserDevice *> &items = devices.items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        LaserDevice *device = items.at(i);
        if (device && lookups.deviceTypeKnown && lookups.deviceTypeKnown(device->name))
            kept.prepend(device);
        else if (i == defaultDevice)
            defaultDevice = 0;
    }
    // reset frees the devices it no longer holds.
    if (kept.size() != items.size())
        devices.reset(kept);
}

LaserDevice *AppPrefs::importDevicesFromFile(const QString &path, QString *importedName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return nullptr;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Device profile parse error:" << error.errorString() << error.offset;
        return nullptr;
    }
    if (!doc.isObject())
        return nullptr;
    // A profile file holds a "DeviceList" array; a lone profile object is
    // taken as a list of one.
    const QJsonObject root = doc.object();
    QJsonArray list;
    const QJsonValue listValue = root.value(QLatin1String("DeviceList"));
    if (listValue.isArray())
        list = listValue.toArray();
    else if (root.contains(QLatin1String("Name")))
        list.append(root);
    QSet<QString> names;
    for (const LaserDevice *device : devices.items())
        names.insert(device->displayName);
    LaserDevice *last = nullptr;
    for (const QJsonValue &e : list) {
        if (!e.isObject())
            continue;
        auto *device = new LaserDevice;
        if (!device->readJson(e.toObject())) {
            deleteDevice(device);
            continue;
        }
        const QString fromFile = device->displayName;
        QString name = fromFile;
        for (int n = 1; names.contains(name); ++n)
            name = QStringLiteral("%1 (%2)").arg(fromFile).arg(n);
        device->displayName = name;
        names.insert(name);
        if (importedName)
            *importedName = fromFile;
        devices.append(device);
        last = device;
    }
    return last;
}

void applyFilterSuffix(QString &path, QString &suffix, const QString &filter)
{
    if (!suffix.isEmpty())
        return;
    const qsizetype start = filter.indexOf(QLatin1String("(*."));
    if (start < 0)
        return;
    const qsizetype from = start + 3;
    qsizetype end = filter.indexOf(QLatin1Char(')'), from);
    if (end < 0)
        return;
    // A filter of several patterns names its first extension only.
    const qsizetype blank = filter.indexOf(QLatin1Char(' '), from);
    if (blank >= 0 && blank < end)
        end = blank;
    const QString extension = filter.mid(from, end - from);
    if (!path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    path += extension;
    suffix = extension;
}
