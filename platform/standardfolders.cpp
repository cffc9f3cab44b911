// Where the per-user folders are on Linux: Qt's standard locations, with the
// product name or the home folder filling in where a location falls short.

#include "platform/standardfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
const QString kProduct = QStringLiteral("Vantor");
}

QString defaultDocumentsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString untitled = QStringLiteral("<untitled>");
    dir.replace(untitled, kProduct);
    const QString translated = QCoreApplication::translate("QStandardPaths", "<untitled>");
    if (translated != untitled)
        dir.replace(translated, kProduct);
    return dir;
}

QString desktopFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return dir;
}

QString settingsRootFolder(const QStringList &arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--prefsdir"));
    if (at >= 1 && at + 1 < arguments.size() && !arguments.at(at + 1).isEmpty())
        return QDir::cleanPath(QDir(arguments.at(at + 1)).absolutePath());
    const QString env = qEnvironmentVariable("VT_SETTINGSFOLDER");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/") + kProduct;
    return QDir::cleanPath(dir);
}

QString settingsRootFolder()
{
    return settingsRootFolder(QCoreApplication::arguments());
}

QString envSettingsFolder()
{
    return QDir::homePath() + QStringLiteral("/.") + kProduct;
}
