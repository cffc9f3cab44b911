// The least first-device dialog.

#include "ui/dialogs/smalldevicedialogs.h"

InitialDeviceDialog::InitialDeviceDialog(QWidget *parent)
    : LeastDialog(parent, tr("No Device"), NoMachine)
{
    // Unlike the title, the object name stays the same in every language.
    setObjectName(QStringLiteral("InitialDeviceDialog"));
}
