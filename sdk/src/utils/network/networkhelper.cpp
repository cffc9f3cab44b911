// IPv4Helper's arithmetic over the special-purpose block table, and the
// adapter list read from getifaddrs, ioctl and /sys/class/net.

#include "utils/network/networkhelper.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/network/arp.h"
#include "utils/network/socketutil.h"
#include "utils/log/logger.h"
#include "utils/string/stringutils.h"

namespace utils {

namespace {

constexpr const char *kSource = "network/networkHelper";

struct Row {
    uint32_t value;
    uint32_t mask;
};

// Special-purpose blocks (RFC 5735, RFC 6598), in search order; row i is bit i.
constexpr Row kRows[16] = {
    {0x00000000, 0xFF000000}, {0x0A000000, 0xFF000000}, {0x64400000, 0xFFC00000},
    {0x7F000000, 0xFF000000}, {0xA9FE0000, 0xFFFF0000}, {0xAC100000, 0xFFF00000},
    {0xC0000000, 0xFFFFFF00}, {0xC0000200, 0xFFFFFF00}, {0xC0586300, 0xFFFFFF00},
    {0xC0A80000, 0xFFFF0000}, {0xC6120000, 0xFFFE0000}, {0xC6336400, 0xFFFFFF00},
    {0xCB007100, 0xFFFFFF00}, {0xE0000000, 0xF0000000}, {0xF0000000, 0xF0000000},
    {0xFFFFFFFF, 0xFFFFFFFF},
};

// 255.255.255.255 lies in 240.0.0.0/4 too; its own /32 row is tried first so
// that the limited broadcast is told apart from the reserved block.
constexpr int kSearchOrder[16] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

constexpr IPAddrCategory kCategories[] = {IPAddrCategory::ClassA, IPAddrCategory::ClassB,
                                          IPAddrCategory::ClassC, IPAddrCategory::ClassD,
                                          IPAddrCategory::ClassE};

constexpr uint16_t kPrivateRows = 0x0222;
constexpr uint16_t kPublicRows = 0xFDDD;

IPAddrCategory categoryOf(IPAddrType type)
{
    for (IPAddrCategory c : kCategories)
        if (static_cast<uint16_t>(c) & static_cast<uint16_t>(type))
            return c;
    return IPAddrCategory::None;
}

} // namespace

namespace IPv4Helper {

bool strIP2NetworkInt(const char *text, unsigned int &out)
{
    in_addr addr{};
    if (!net::parseIPv4(text, addr))
        return false;
    out = addr.s_addr;
    return true;
}

bool networkIntIP2str(unsigned int networkInt, std::string &out)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr addr{};
    addr.s_addr = networkInt;
    if (!::inet_ntop(AF_INET, &addr, text, sizeof text))
        return false;
    out = text;
    return true;
}

bool strIP2HostInt(const char *text, unsigned int &out)
{
    unsigned int n = 0;
    if (!strIP2NetworkInt(text, n))
        return false;
    out = ntohl(n);
    return true;
}

bool hostIntIP2str(unsigned int hostInt, std::string &out)
{
    return networkIntIP2str(htonl(hostInt), out);
}

unsigned int maskToCIDR(unsigned int hostMask)
{
    unsigned int n = 0;
    while (n < 32 && (hostMask & (0x80000000u >> n)))
        ++n;
    return n;
}

unsigned int CIDRToMask(unsigned int prefix)
{
    if (prefix == 0 || prefix > 32)
        return 0;
    return 0xFFFFFFFFu << (32 - prefix);
}

unsigned int getBroadcastAddress(unsigned int hostIp, unsigned int hostMask)
{
    return (hostIp & hostMask) | ~hostMask;
}

bool getBroadcastAddress(const char *ip, const char *mask, std::string &out)
{
    unsigned int i = 0, m = 0;
    if (!strIP2HostInt(ip, i) || !strIP2HostInt(mask, m))
        return false;
    return hostIntIP2str(getBroadcastAddress(i, m), out);
}

IPAddrType getAddressType(unsigned int hostIp)
{
    for (int i : kSearchOrder)
        if ((hostIp & kRows[i].mask) == kRows[i].value)
            return static_cast<IPAddrType>(1u << i);
    return IPAddrType::None;
}

IPAddrType getAddressType(unsigned int hostIp, unsigned int hostMask)
{
    const unsigned int p = maskToCIDR(hostMask);
    for (int i : kSearchOrder)
        if ((hostIp & kRows[i].mask) == kRows[i].value && p >= maskToCIDR(kRows[i].mask))
            return static_cast<IPAddrType>(1u << i);
    return IPAddrType::None;
}

IPAddrCategory getAddressCategory(unsigned int hostIp) { return categoryOf(getAddressType(hostIp)); }

IPAddrCategory getAddressCategory(unsigned int hostIp, unsigned int hostMask)
{
    return categoryOf(getAddressType(hostIp, hostMask));
}

bool isPrivateIPAddress(unsigned int hostIp)
{
    return static_cast<uint16_t>(getAddressType(hostIp)) & kPrivateRows;
}

bool isPrivateIPAddress(const char *text)
{
    unsigned int ip = 0;
    return strIP2HostInt(text, ip) && isPrivateIPAddress(ip);
}

bool isPublicIPAddress(unsigned int hostIp)
{
    const uint16_t type = static_cast<uint16_t>(getAddressType(hostIp));
    return !(type & kPrivateRows) && (type & kPublicRows);
}

bool isPublicIPAddress(const char *text)
{
    unsigned int ip = 0;
    return strIP2HostInt(text, ip) && isPublicIPAddress(ip);
}

bool isIPAddressExist(unsigned int destNetworkInt, unsigned int srcNetworkInt)
{
    unsigned char mac[16];
    unsigned long length = sizeof mac;
    return net::sendArp(destNetworkInt, srcNetworkInt, mac, length) == net::kArpSuccess;
}

} // namespace IPv4Helper

void Interface::reset()
{
    ip.clear();
    mac.clear();
    mask.clear();
    description.clear();
    broadcast.clear();
    mtu = 0;
    type = 0;
}

const char *Interface::getTypeString() const
{
    static const char kTexts[3][20] = {"Unknown Interface", "Ethernet", "Wireless Adaptor"};
    return type < 3 ? kTexts[type] : kTexts[0];
}

namespace {

constexpr uint8_t kEthernet = 1;
constexpr uint8_t kWireless = 2;
constexpr int kNoData = 232; // what the adapter list says when it is empty

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isWireless(const char *name)
{
    const std::string base = std::string("/sys/class/net/") + name;
    return exists(base + "/wireless") || exists(base + "/phy80211");
}

bool readMtu(const char *name, uint32_t &mtu)
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = ::ioctl(s, SIOCGIFMTU, &req) == 0;
    ::close(s);
    if (ok)
        mtu = static_cast<uint32_t>(req.ifr_mtu);
    return ok;
}

// The address entries of an interface carry its name, or "name:label" for
// an aliased address.
bool sameInterface(const char *entryName, const char *name)
{
    const size_t n = std::strlen(name);
    return std::strncmp(entryName, name, n) == 0 && (entryName[n] == '\0' || entryName[n] == ':');
}

std::string macText(const sockaddr_ll *ll)
{
    if (!ll || ll->sll_halen == 0)
        return "00:00:00:00:00:00";
    std::string text;
    char byte[4];
    for (int i = 0; i < ll->sll_halen && i < 8; ++i) {
        utils::sprintf(byte, sizeof byte, "%02X:", ll->sll_addr[i]);
        text += byte;
    }
    text.pop_back();
    return text;
}

} // namespace

unsigned int getNetworkInterfaces(std::vector<Interface> &out, bool skipUnaddressed)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) GetIfTable failed, 0x%08X", kSource, 371,
               static_cast<unsigned>(errno));
        return 0;
    }
    bool anyAdapter = false;
    std::vector<Interface> found;
    for (const ifaddrs *link = list; link; link = link->ifa_next) {
        if (!link->ifa_addr || link->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(link->ifa_addr);
        if (ll->sll_hatype == ARPHRD_LOOPBACK)
            continue;
        anyAdapter = true;
        if (ll->sll_hatype != ARPHRD_ETHER && ll->sll_hatype != ARPHRD_IEEE80211)
            continue;

        Interface rec;
        rec.ip = "0.0.0.0";
        rec.mask = "0.0.0.0";
        for (const ifaddrs *a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET ||
                !sameInterface(a->ifa_name, link->ifa_name))
                continue;
            rec.ip = net::fromSockaddr(*reinterpret_cast<const sockaddr_in *>(a->ifa_addr)).ip;
            if (a->ifa_netmask)
                rec.mask =
                    net::fromSockaddr(*reinterpret_cast<const sockaddr_in *>(a->ifa_netmask)).ip;
            break;
        }
        unsigned int ip = 0, mask = 0;
        if (skipUnaddressed) {
            unsigned int hostIp = 0;
            IPv4Helper::strIP2HostInt(rec.ip.c_str(), hostIp);
            if (IPv4Helper::getAddressType(hostIp) == IPAddrType::ThisNetwork)
                continue;
        }
        rec.mac = macText(ll);
        rec.description = link->ifa_name;
        if (!readMtu(link->ifa_name, rec.mtu))
            continue;
        rec.type = ll->sll_hatype == ARPHRD_IEEE80211 || isWireless(link->ifa_name) ? kWireless
                                                                                     : kEthernet;
        if (!IPv4Helper::strIP2HostInt(rec.ip.c_str(), ip) ||
            !IPv4Helper::strIP2HostInt(rec.mask.c_str(), mask))
            continue;
        IPv4Helper::hostIntIP2str(IPv4Helper::getBroadcastAddress(ip, mask), rec.broadcast);
        found.push_back(rec);
    }
    ::freeifaddrs(list);
    if (!anyAdapter) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) GetAdaptersInfo failed, 0x%08X", kSource, 388,
               static_cast<unsigned>(kNoData));
        return 0;
    }
    out.insert(out.end(), found.begin(), found.end());
    return static_cast<unsigned int>(out.size());
}

} // namespace utils
