// The least profile manager: a titled dialog that closes at once.

#include "ui/dialogs/profilemanager.h"

ProfileManager::ProfileManager(QWidget *parent, bool atStartup)
    : LeastDialog(parent, tr("Profile Manager")), m_atStartup(atStartup)
{
    setObjectName(QStringLiteral("ProfileManager"));
}
