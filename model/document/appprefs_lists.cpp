// The preferences' list operations the main window's project and device
// commands use: the recent-files rule, the device-list clean-up and the
// file-filter suffix rule.

#include "model/document/appprefs.h"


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

bool AppPrefs::recentFile(int index, QString &path) const
{
    if (index < 0 || index >= recentFiles.size())
        return false;
    path = recentFiles.at(index);
    return true;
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
