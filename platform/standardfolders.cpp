// Where the per-user folders are on Linux: Qt's standard locations, with the
// home folder filling in where a location falls short.

#include "platform/standardfolders.h"

#include <QDir>
#include <QStandardPaths>

QString configurationLocation()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/Vantor");
    return dir;
}

QString documentsLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString desktopFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return dir;
}
