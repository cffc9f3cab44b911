// ARPSocket's request: dotted addresses parsed, and the SendARP result
// numbers of the lookup mapped onto SdkError.

#include "utils/network/arpsocket.h"

#include "utils/network/arp.h"
#include "utils/network/networkhelper.h"

ARPSocket::ARPSocket() : utils::SocketBase(invalidSocket) {}

ARPSocket::~ARPSocket() = default;

SdkError ARPSocket::open() { return SdkError::Success; }

bool ARPSocket::isOpen() const { return true; }

void ARPSocket::close() {}

SdkError ARPSocket::sendArpPacket(unsigned int destNetworkInt, unsigned int srcNetworkInt,
                                  char *macBuffer, unsigned long &macLength)
{
    switch (utils::net::sendArp(destNetworkInt, srcNetworkInt, macBuffer, macLength)) {
    case 0:
        return SdkError::Success;
    case 31:
    case 67:
        return SdkError::NotFound;
    case 87:
    case 1168:
    case 1784:
        return SdkError::InvalidArgument;
    case 111:
        return SdkError::NoSpace;
    default:
        return SdkError::NotSupported;
    }
}

SdkError ARPSocket::sendArpPacket(std::string destIp, std::string srcIp, char *macBuffer,
                                  unsigned long &macLength)
{
    unsigned int dest = 0, src = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(destIp.c_str(), dest) ||
        !utils::IPv4Helper::strIP2NetworkInt(srcIp.c_str(), src))
        return SdkError::InvalidArgument;
    return sendArpPacket(dest, src, macBuffer, macLength);
}
