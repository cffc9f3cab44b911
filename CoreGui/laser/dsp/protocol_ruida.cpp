// The Ruida device type's state, settings, connection set-up and answers.

#include "CoreGui/laser/dsp/protocol_ruida.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspsetup.h"
#include "model/document/laserdevice.h"

Protocol_Ruida::Protocol_Ruida()
    : scrambleValue(ruidaScrambleTable().defaultValue), ackByte(ruidaAckByte(scrambleValue))
{
}

Protocol_Ruida::~Protocol_Ruida() = default;

Protocol *createProtocol_Ruida() { return new Protocol_Ruida; }

bool Protocol_Ruida::networkPorts(quint16 &localPort, quint16 &remotePort) const
{
    localPort = localUdpPort;
    remotePort = remoteUdpPort;
    return true;
}

bool Protocol_Ruida::GetTCPPort(quint16 &port) const
{
    port = 50200;
    return true;
}

bool Protocol_Ruida::usbIds(QList<quint32> &ids) const
{
    ids << (0x0403u << 16 | 0x6001u) << (0x0525u << 16 | 0xA4A7u);
    return true;
}

void Protocol_Ruida::setConnection(Connection *c)
{
    connection = c;
    if (Connection_Serial *port = asSerial(c)) {
        prepareDspSerial(*port, kSerialBaud, QLatin1String(kAllowedIds));
    } else if (Connection_CDM *ftdi = asFtdi(c)) {
        setFtdiAllowedIfNone(*ftdi, QLatin1String(kAllowedIds));
    } else {
        // UDP and the bridge need nothing.
        return;
    }
    detectionNeeded = true;
}

void Protocol_Ruida::loadDeviceSettings()
{
    if (!device)
        return;
    device->getSettingBool("EnableZ", enableZ);
    device->getSettingBool("RelativeZOnly", relativeZOnly);
    device->getSettingBool("OptimizeZ", optimizeZ);
    device->getSettingBool("VarnakPolar", varnakPolar);
    device->getSettingBool("FrameBoundsCheck", frameBoundsCheck);
    device->getSettingBool("EnableU", enableU);
    int32_t timeout = networkTimeoutMs;
    if (device->getSettingInt("NetworkTimeout", timeout))
        networkTimeoutMs = timeout;
    else if (!device->settings.contains(QStringLiteral("NetworkTimeout")))
        device->setSettingInt("NetworkTimeout", networkTimeoutMs);
    laser2Enabled = false;
    if (laserCount() > 1)
        device->getSettingBool("Laser2Enabled", laser2Enabled);
    device->getSettingFloat("JobStartDelay", jobStartDelay);
    device->getSettingFloat("JobEndDelay", jobEndDelay);
}

QStringList Protocol_Ruida::controllerModels() const { return ruidaModelTable().keys(); }

int Protocol_Ruida::laserCount() const
{
    switch (model) {
    case RDC658XG:
        return 6;
    case RDLC420:
    case RDC5121:
    case RDC6640_Y_Cloud:
    case KT332N:
        return 1;
    default:
        return model >= 0 && model < kRuidaModelCount ? 2 : 1;
    }
}

int Protocol_Ruida::laserOutputMode() const
{
    if (laserCount() == 1)
        return 1;
    return laser2Enabled ? 3 : 1;
}

bool Protocol_Ruida::supportsRotaryAxis(int axis) const
{
    if (model == RDC644XG_LY || model == RDC644XG_LY_1Gb)
        return axis == 3;
    return axis == 1;
}

int Protocol_Ruida::rotaryAxisUnits(int axis) const
{
    const int rotaryAxis = (model == RDC644XG_LY || model == RDC644XG_LY_1Gb) ? 3 : 1;
    return axis == rotaryAxis ? 2 : 0;
}

bool Protocol_Ruida::isConnected() const { return connection && connection->isOpen(); }

