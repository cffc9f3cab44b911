#include "ui/wizards/camera/printablepattern.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

QString printablePatternFile(const QString &name)
{
    // Lives until the program ends, so the desktop can still read the file
    // after the wizard closed.
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        qDebug() << "LENS: no folder for the printable pattern";
        return QString();
    }
    const QString path = folder.filePath(name);
    if (!QFileInfo::exists(path)) {
        if (!QFile::copy(QStringLiteral(":/res/misc/") + name, path)) {
            qDebug() << "LENS: printable pattern not copied" << path;
            return QString();
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return path;
}
