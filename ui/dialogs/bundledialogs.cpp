// The least machine settings dialog.

#include "ui/dialogs/bundledialogs.h"

MachineSettings::MachineSettings(QWidget *parent, Protocol *protocol)
    : LeastDialog(parent, tr("Machine Settings")), m_protocol(protocol)
{
    setObjectName(QStringLiteral("MachineSettings"));
}
