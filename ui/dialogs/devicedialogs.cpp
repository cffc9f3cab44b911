// The least device settings dialogs.

#include "ui/dialogs/devicedialogs.h"

OrvixDeviceInfo::OrvixDeviceInfo(QWidget *parent) : LeastDialog(parent, tr("Orvix"))
{
    setObjectName(QStringLiteral("OrvixDeviceInfo"));
}

FeederOptions::FeederOptions(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : LeastDialog(parent, tr("Feeder Setup")), m_protocol(protocol), m_device(device)
{
    setObjectName(QStringLiteral("FeederOptions"));
}
