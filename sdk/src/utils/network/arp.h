#pragma once

// The neighbour-table request behind SendARP's callers, on Linux: the kernel
// resolves an address once a datagram is queued, answering in /proc/net/arp.

#include <cstdint>

// Results use SendARP's numbering.
namespace utils::net {

constexpr unsigned kArpWaitMs = 1000; // one kernel probe interval

constexpr uint32_t kArpSuccess = 0;
constexpr uint32_t kArpGenFailure = 31;
constexpr uint32_t kArpBadNetName = 67;
constexpr uint32_t kArpInvalidParameter = 87;
constexpr uint32_t kArpBufferOverflow = 111;

uint32_t sendArp(uint32_t destNetworkInt, uint32_t srcNetworkInt, void *mac,
                 unsigned long &macLength);

} // namespace utils::net
