// The least device settings dialogs.

#include "ui/dialogs/devicedialogs.h"

OrvixDeviceInfo::OrvixDeviceInfo(QWidget *parent) : LeastDialog(parent, tr("Orvix"))
{
    setObjectName(QStringLiteral("OrvixDeviceInfo"));
}
