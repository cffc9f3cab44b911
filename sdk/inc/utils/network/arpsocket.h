#pragma once

// Socket-shaped face of the system's ARP request, for callers that look a
// device's hardware address up by its IPv4 address.

#include <string>

#include "utils/network/socketbase.h"

// Owns no socket.
class UTILS_API ARPSocket : public utils::SocketBase {
public:
    ARPSocket();
    ~ARPSocket() override;

    SdkError open();
    bool isOpen() const override;
    void close() override;

    // macLength: buffer size in, hardware address length out.
    SdkError sendArpPacket(unsigned int destNetworkInt, unsigned int srcNetworkInt,
                           char *macBuffer, unsigned long &macLength);
    SdkError sendArpPacket(std::string destIp, std::string srcIp, char *macBuffer,
                           unsigned long &macLength);
};
