// The settings folder's resolution and cache, and the paths derived from it.
// A folder the user names is taken as given; only the default location gets
// the channel suffix and the "<untitled>" repair.

#include "app/core/settingsfolders.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/statictables.h"
#include "platform/standardfolders.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QString kPrefsdir = QStringLiteral("--prefsdir");


// Qt names an application without a name "<untitled>", which must not
// become a folder of the user's.
QString withoutUntitled(QString path)
{
    const QString untitled = QStringLiteral("<untitled>");
    if (path.contains(untitled)) {
        path.replace(untitled, productName());
        return path;
    }
    const QString translated = QCoreApplication::translate("QStandardPaths", "<untitled>");
    if (!translated.isEmpty() && translated != untitled)
        path.replace(translated, productName());
    return path;
}

// base/name as an absolute, cleaned folder that exists when it can be made.
QString normalisedFolder(const QString &base, const QString &name)
{
    const QString folder = QDir(base + QLatin1Char('/') + name + QLatin1Char('/')).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

} // namespace

QString channelFolderSuffix(const QString &channel)
{
    return channel == QLatin1String("Release") ? QString() : QStringLiteral("_PreRelease");
}

QString prefsdirArgument(const QStringList &arguments)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == kPrefsdir)
            return arguments.at(i + 1);
    return {};
}

QString customSettingsFolder(const QStringList &arguments)
{
    const QString given = prefsdirArgument(arguments);
    if (!given.isEmpty())
        return given;
    return QString::fromLocal8Bit(qgetenv("VT_SETTINGSFOLDER"));
}

QString customSettingsFolder()
{
    return customSettingsFolder(QCoreApplication::arguments());
}

QString resolveSettingsFolder(const QStringList &arguments, bool releaseLocation)
{
    QString folder = customSettingsFolder(arguments);
    if (folder.isEmpty()) {
        folder = configurationLocation();
        if (!releaseLocation)
            folder += channelFolderSuffix(appChannelName());
        folder = withoutUntitled(folder);
    }
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString resolveSettingsFolder(bool releaseLocation)
{
    return resolveSettingsFolder(QCoreApplication::arguments(), releaseLocation);
}

QString settingsFolder()
{
    QString &cache = appState().settingsFolder;
    if (cache.isEmpty())
        cache = resolveSettingsFolder(false);
    return cache;
}

QString presetsFolder()
{
    return normalisedFolder(settingsFolder(), QStringLiteral("presets"));
}

QString imagePresetsPath()
{
    return presetsFolder() + QStringLiteral("/image_presets.") + QStringLiteral("vtimg");
}

QString backupFolder()
{
    return normalisedFolder(settingsFolder(), QStringLiteral("backup"));
}

QString backupSubfolder(const QString &name)
{
    return normalisedFolder(backupFolder(), name);
}

QString prefsFolder()
{
    return backupSubfolder(QStringLiteral("prefs"));
}

QString machineSettingsFolder()
{
    return backupSubfolder(QStringLiteral("machine_settings"));
}

QString machineSettingsFolder(const QString &deviceName)
{
    // The name comes from a device profile, which may come from anyone: it
    // is taken only as one plain folder name, so no backup is written or
    // pruned outside the machine backups.
    if (deviceName.isEmpty() || deviceName == QLatin1String(".") || deviceName == QLatin1String("..")
        || deviceName.contains(QLatin1Char('/')) || deviceName.contains(QLatin1Char('\\'))
        || deviceName.contains(QChar(0)))
        return {};
    const QString parent = machineSettingsFolder();
    if (QFileInfo(QDir(parent).filePath(deviceName)).absolutePath() != parent)
        return {};
    return normalisedFolder(parent, deviceName);
}

QString themesFolder()
{
    const QString folder = settingsFolder() + QStringLiteral("/themes");
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

QString themeIniPath()
{
    return themesFolder() + QStringLiteral("/theme.ini");
}

QString currentThemeFile()
{
    QFile ini(themeIniPath());
    if (!ini.exists() || !ini.open(QIODevice::ReadOnly))
        return {};
    // Taken as read: theme.ini holds one path with no line end, so a file
    // with one names no document.
    const QString path = QString::fromUtf8(ini.readLine());
    ini.close();
    if (!path.isEmpty() && QFile::exists(path))
        return path;
    ini.remove();
    return {};
}

QString profileFolder(const QString &key)
{
    const QString location = configurationLocation();
    if (key.isEmpty())
        return location;
    return location + QStringLiteral("//profiles//") + key + QStringLiteral("//");
}

QString profilesJsonPath()
{
    return configurationLocation() + QStringLiteral("//profiles.json");
}

QString defaultDocumentsFolder()
{
    return withoutUntitled(documentsLocation());
}

QString applicationFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

QString homeDotFolder()
{
    const QString folder = QDir::cleanPath(
        QStringLiteral("%1%2.%3").arg(QDir::homePath(), QDir::separator(), productName()));
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

bool moveFileIntoFolder(QFileInfo file, QDir folder)
{
    return QFile::rename(file.absoluteFilePath(), folder.absoluteFilePath(file.fileName()));
}
