// The least device list dialog.

#include "ui/dialogs/devicelistdialogs.h"

DevicesDialog::DevicesDialog(QWidget *parent, bool atStartup)
    : LeastDialog(parent, tr("Devices")), m_atStartup(atStartup)
{
    setObjectName(QStringLiteral("DevicesDialog"));
}
