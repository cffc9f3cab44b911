// Listing the preference backups; the folder is made when first asked for.

#include "model/document/prefsbackuphandler.h"

#include "app/core/settingsfolders.h"

#include <QDir>

QString PrefsBackupHandler::extension()
{
    return QStringLiteral("vtprefs");
}

QString PrefsBackupHandler::nameFilter()
{
    return QStringLiteral("*.%1").arg(extension());
}

QFileInfoList PrefsBackupHandler::backups() const
{
    QDir folder(prefsFolder());
    return folder.entryInfoList({nameFilter()}, QDir::Files, QDir::Name);
}
