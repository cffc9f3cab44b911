#pragma once

#include <string>

#include "utils/network/socketbase.h"

// Socket-shaped face of the system's ARP request; owns no socket.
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
