// The TopWisdom device type's state, settings, connection set-up and answers.

#include "CoreGui/laser/dsp/protocol_topwisdom.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspsetup.h"
#include "model/document/laserdevice.h"

Protocol_Topwisdom::Protocol_Topwisdom()
    : scrambleValue(topwisdomScrambleTable().defaultValue),
      scrambleValue16(uint16_t(scrambleValue << 8 | scrambleValue))
{
}

Protocol_Topwisdom::~Protocol_Topwisdom() = default;

Protocol *createProtocol_Topwisdom() { return new Protocol_Topwisdom; }

bool Protocol_Topwisdom::GetTCPPort(quint16 &port) const
{
    port = 222;
    return true;
}

bool Protocol_Topwisdom::usbIds(QList<quint32> &ids) const
{
    ids << (0x0403u << 16 | 0x6001u) << (0x1FC9u << 16 | 0x201Eu);
    return true;
}

void Protocol_Topwisdom::setConnection(Connection *c)
{
    connection = c;
    if (!c)
        return;
    replyHeaderLength = 0;
    if (Connection_Serial *port = asSerial(c)) {
        prepareDspSerial(*port, kSerialBaud, QLatin1String(kFtdiAdapterIds));
    } else if (Connection_LibUSB *usbLink = asLibusb(c)) {
        usbLink->setAllowedDevices(QLatin1String(kLibusbIds));
        usbLink->outEndpoint = kOutEndpoint;
        usbLink->inEndpoint = kInEndpoint;
    } else {
        return;
    }
    detectionNeeded = true;
}

void Protocol_Topwisdom::loadDeviceSettings()
{
    if (!device)
        return;
    device->getSettingBool("EnableZ", enableZ);
    device->getSettingBool("RelativeZOnly", relativeZOnly);
    device->getSettingBool("OptimizeZ", optimizeZ);
    // A missing key sets the signature to 0.
    int32_t signature = 0;
    device->getSettingInt("MachineSignature", signature);
    machineSignature = uint16_t(signature);
}

bool Protocol_Topwisdom::isConnected() const { return connection && connection->isOpen(); }

