// sendArp: an empty datagram to the discard port makes the kernel ask, then
// the neighbour table is polled until the entry completes or a second passes.

#include "utils/network/arp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace utils::net {

namespace {

constexpr unsigned kPollStepMs = 20;
constexpr unsigned short kDiscardPort = 9; // the probe datagram goes nowhere useful
constexpr unsigned kCompleteFlag = 0x2;    // ATF_COM

// Reads a complete entry of the neighbour table for the address.
bool lookup(uint32_t destNetworkInt, unsigned char mac[6])
{
    std::ifstream in("/proc/net/arp");
    if (!in)
        return false;
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string ip, hwType, flags, hw;
        if (!(fields >> ip >> hwType >> flags >> hw))
            continue;
        in_addr addr{};
        if (::inet_pton(AF_INET, ip.c_str(), &addr) != 1 || addr.s_addr != destNetworkInt)
            continue;
        if (!(std::strtoul(flags.c_str(), nullptr, 16) & kCompleteFlag))
            continue;
        unsigned b[6];
        if (std::sscanf(hw.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4],
                        &b[5]) != 6)
            continue;
        bool zero = true;
        for (int i = 0; i < 6; ++i) {
            mac[i] = static_cast<unsigned char>(b[i]);
            zero = zero && b[i] == 0;
        }
        if (!zero)
            return true;
    }
    return false;
}

// Queues an empty datagram for the address, which makes the kernel ask for
// its hardware address. False when src is not ours or no route leads there.
bool provoke(uint32_t destNetworkInt, uint32_t srcNetworkInt)
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    bool ok = true;
    if (srcNetworkInt != 0) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        src.sin_addr.s_addr = srcNetworkInt;
        ok = ::bind(s, reinterpret_cast<sockaddr *>(&src), sizeof src) == 0;
    }
    if (ok) {
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(kDiscardPort);
        dst.sin_addr.s_addr = destNetworkInt;
        if (::sendto(s, "", 0, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&dst), sizeof dst) < 0)
            ok = errno != ENETUNREACH && errno != EINVAL && errno != EADDRNOTAVAIL;
    }
    ::close(s);
    return ok;
}

} // namespace

uint32_t sendArp(uint32_t destNetworkInt, uint32_t srcNetworkInt, void *mac,
                 unsigned long &macLength)
{
    if (!mac || macLength == 0 || destNetworkInt == 0 || destNetworkInt == 0xFFFFFFFFu)
        return kArpInvalidParameter;
    if (macLength < 6)
        return kArpBufferOverflow;
    unsigned char found[6];
    if (!lookup(destNetworkInt, found)) {
        if (!provoke(destNetworkInt, srcNetworkInt))
            return kArpBadNetName;
        bool answered = false;
        for (unsigned waited = 0; waited < kArpWaitMs && !answered; waited += kPollStepMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
            answered = lookup(destNetworkInt, found);
        }
        if (!answered)
            return kArpGenFailure;
    }
    std::memcpy(mac, found, 6);
    macLength = 6;
    return kArpSuccess;
}

} // namespace utils::net
