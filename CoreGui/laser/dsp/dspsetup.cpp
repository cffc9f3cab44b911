// Connection set-up helpers of the DSP protocols.

#include "CoreGui/laser/dsp/dspsetup.h"

#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"

Connection_Serial *asSerial(Connection *c)
{
    return c && c->connectionType() == 0 ? qobject_cast<Connection_Serial *>(c) : nullptr;
}

Connection_CDM *asFtdi(Connection *c)
{
    return c && c->connectionType() == 1 ? qobject_cast<Connection_CDM *>(c) : nullptr;
}

Connection_LibUSB *asLibusb(Connection *c)
{
    return c && c->connectionType() == 5 ? qobject_cast<Connection_LibUSB *>(c) : nullptr;
}

void prepareDspSerial(Connection_Serial &port, int baudRate, const QString &allowedWhenNone)
{
    if (baudRate > 0)
        port.baudRate = baudRate;
    port.hardwareFlow = true;
    port.enableDtr = true;
    if (port.allowedIds.isEmpty())
        port.setAllowedDevices(allowedWhenNone);
}

void setFtdiAllowedIfNone(Connection_CDM &ftdi, const QString &allowed)
{
    if (ftdi.allowedIds.isEmpty())
        ftdi.setAllowedDevices(allowed);
}
