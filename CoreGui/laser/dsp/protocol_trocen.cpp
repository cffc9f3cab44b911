// The Trocen device type's state, settings, connection set-up and answers.

#include "CoreGui/laser/dsp/protocol_trocen.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspsetup.h"
#include "model/document/laserdevice.h"

Protocol_Trocen::Protocol_Trocen()
    : scrambleValue(trocenScrambleTable().defaultValue),
      scrambleValue16(uint16_t(scrambleValue << 8 | scrambleValue))
{
}

Protocol_Trocen::~Protocol_Trocen() = default;

Protocol *createProtocol_Trocen() { return new Protocol_Trocen; }

bool Protocol_Trocen::networkPorts(quint16 &localPort, quint16 &remotePort) const
{
    localPort = localUdpPort;
    remotePort = remoteUdpPort;
    return true;
}

bool Protocol_Trocen::usbIds(QList<quint32> &ids) const
{
    ids << (0x1FC9u << 16 | 0x0085u) << (0x1FC9u << 16 | 0x0083u);
    return true;
}

void Protocol_Trocen::setConnection(Connection *c)
{
    connection = c;
    if (!c)
        return;
    replyHeaderLength = kUdpReplyHeader;
    if (Connection_Serial *port = asSerial(c)) {
        // The port keeps its baud rate.
        prepareDspSerial(*port, 0, QLatin1String(kFtdiAdapterIds));
    } else if (Connection_CDM *ftdi = asFtdi(c)) {
        ftdi->setAllowedDevices(QLatin1String(kFtdiAdapterIds));
    } else if (Connection_LibUSB *usbLink = asLibusb(c)) {
        usbLink->setAllowedDevices(QLatin1String(kLibusbIds));
    } else {
        // UDP: replies carry their header.
        return;
    }
    detectionNeeded = true;
    replyHeaderLength = 0;
}

void Protocol_Trocen::loadDeviceSettings()
{
    if (!device)
        return;
    int32_t timeout = networkTimeoutMs;
    if (device->getSettingInt("NetworkTimeout", timeout))
        networkTimeoutMs = timeout;
    else if (!device->settings.contains(QStringLiteral("NetworkTimeout")))
        device->setSettingInt("NetworkTimeout", networkTimeoutMs);
    laser2Enabled = false;
    device->getSettingBool("Laser2Enabled", laser2Enabled);
}

bool Protocol_Trocen::isConnected() const { return connection && connection->isOpen(); }

