// The preferences' list operations the main window's project and device
// commands use: the recent-files rule and the device-list clean-up.

#include "model/document/appprefs.h"

#include "platform/recentdocuments.h"

void AppPrefs::addRecentFile(const QString &path)
{
    QString entry = path;
    entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (qsizetype i = recentFiles.size() - 1; i >= 0; --i) {
        if (recentFiles.at(i).compare(entry, Qt::CaseInsensitive) == 0)
            recentFiles.removeAt(i);
    }
    recentFiles.prepend(entry);
    addToRecentDocuments(entry);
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
        else if (i < defaultDevice)
            --defaultDevice; // an entry before the current one: it stays on its device
    }
    // reset frees the devices it no longer holds.
    if (kept.size() != items.size())
        devices.reset(kept);
}
