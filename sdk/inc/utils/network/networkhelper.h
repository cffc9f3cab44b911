#pragma once

// IPv4 address conversions and classes, and the machine's network adapters,
// whose directed broadcasts UdpSocket::broadcast sends to.

#include <cstdint>
#include <string>
#include <vector>

#include "utils/utils_global.h"

namespace utils {

// One bit per row of the special-purpose block table, searched in this
// order; None for an ordinary public unicast address.
enum class IPAddrType : uint16_t {
    None = 0,
    ThisNetwork = 0x0001,      // 0.0.0.0/8
    Private10 = 0x0002,        // 10.0.0.0/8
    SharedAddress = 0x0004,    // 100.64.0.0/10
    Loopback = 0x0008,         // 127.0.0.0/8
    LinkLocal = 0x0010,        // 169.254.0.0/16
    Private172 = 0x0020,       // 172.16.0.0/12
    IetfProtocol = 0x0040,     // 192.0.0.0/24
    TestNet1 = 0x0080,         // 192.0.2.0/24
    Relay6to4 = 0x0100,        // 192.88.99.0/24
    Private192 = 0x0200,       // 192.168.0.0/16
    Benchmark = 0x0400,        // 198.18.0.0/15
    TestNet2 = 0x0800,         // 198.51.100.0/24
    TestNet3 = 0x1000,         // 203.0.113.0/24
    Multicast = 0x2000,        // 224.0.0.0/4
    Reserved = 0x4000,         // 240.0.0.0/4
    LimitedBroadcast = 0x8000, // 255.255.255.255/32
};

// Address class of a special-purpose address: the mask of its rows.
enum class IPAddrCategory : uint16_t {
    None = 0,
    ClassA = 0x000F,
    ClassB = 0x0030,
    ClassC = 0x1FC0,
    ClassD = 0x2000,
    ClassE = 0x4000,
};

// Network ints are in network byte order, host ints in host byte order.
namespace IPv4Helper {
UTILS_API bool strIP2NetworkInt(const char *text, unsigned int &out);
UTILS_API bool networkIntIP2str(unsigned int networkInt, std::string &out);
UTILS_API bool strIP2HostInt(const char *text, unsigned int &out);
UTILS_API bool hostIntIP2str(unsigned int hostInt, std::string &out);
UTILS_API unsigned int maskToCIDR(unsigned int hostMask);
UTILS_API unsigned int CIDRToMask(unsigned int prefix);
UTILS_API unsigned int getBroadcastAddress(unsigned int hostIp, unsigned int hostMask);
UTILS_API bool getBroadcastAddress(const char *ip, const char *mask, std::string &out);
UTILS_API IPAddrType getAddressType(unsigned int hostIp);
UTILS_API IPAddrType getAddressType(unsigned int hostIp, unsigned int hostMask);
UTILS_API IPAddrCategory getAddressCategory(unsigned int hostIp);
UTILS_API IPAddrCategory getAddressCategory(unsigned int hostIp, unsigned int hostMask);
UTILS_API bool isPrivateIPAddress(unsigned int hostIp);
UTILS_API bool isPrivateIPAddress(const char *text);
UTILS_API bool isPublicIPAddress(unsigned int hostIp);
UTILS_API bool isPublicIPAddress(const char *text);
// True when the neighbour answers an ARP request sent from src, or is in
// the neighbour table already.
UTILS_API bool isIPAddressExist(unsigned int destNetworkInt, unsigned int srcNetworkInt);
} // namespace IPv4Helper

// One Ethernet or wireless adapter.
struct UTILS_API Interface {
    std::string ip;          // first IPv4 address, "0.0.0.0" when it has none
    std::string mac;         // "AA:BB:..." upper-case
    std::string mask;
    std::string description; // the kernel's interface name
    std::string broadcast;   // directed broadcast of ip and mask
    uint32_t mtu = 0;
    uint8_t type = 0;        // 0 unknown, 1 Ethernet, 2 wireless, 3 loopback

    Interface() = default;
    Interface(const Interface &) = default;
    Interface &operator=(const Interface &) = default;
    ~Interface() = default;

    void reset();
    const char *getTypeString() const;
};

// Appends the usable adapters to out (what it held stays) and returns its
// size afterwards; 0 when the system lists cannot be read. skipUnaddressed
// leaves out adapters whose address lies in 0.0.0.0/8.
UTILS_API unsigned int getNetworkInterfaces(std::vector<Interface> &out, bool skipUnaddressed);

} // namespace utils
