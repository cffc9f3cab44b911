#include "app/core/startupsettings.h"

#include <QFile>
#include <QSettings>

namespace {
const QString kReuseKey = QStringLiteral("ReuseSingleInstance");
}

QString startupSettingsPath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("/startup.ini");
}

bool startupSettingsExist(const QString &settingsFolder)
{
    return QFile::exists(startupSettingsPath(settingsFolder));
}

StartupSettings readStartupSettings(const QString &settingsFolder)
{
    StartupSettings s;
    const QSettings ini(startupSettingsPath(settingsFolder), QSettings::IniFormat);
    s.reuseSingleInstance = ini.value(kReuseKey, true).toBool();
    s.vendorKey = ini.value(QStringLiteral("VendorKey")).toString();
    return s;
}

bool writeReuseSingleInstance(const QString &settingsFolder, bool reuse)
{
    QSettings ini(startupSettingsPath(settingsFolder), QSettings::IniFormat);
    // Atomic sync is what keeps the old record when the write fails.
    ini.setAtomicSyncRequired(true);
    ini.setValue(kReuseKey, reuse);
    ini.sync();
    return ini.status() == QSettings::NoError;
}
