// The least backup browser.

#include "ui/dialogs/backupdialogs.h"

BackupBrowser::BackupBrowser(QWidget *parent) : LeastDialog(parent, tr("Preferences Backups"))
{
    setObjectName(QStringLiteral("BackupBrowser"));
}
