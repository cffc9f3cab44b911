#pragma once

// The host's byte order, and the swaps SDK users apply to words they put on
// or take off the wire.

#include "utils/utils_global.h"

#include <cstdint>

namespace utils {

UTILS_API bool isBigEndian();
UTILS_API bool isLittleEndian();

// Host order to network (big-endian) order and back.
UTILS_API uint16_t ut_htons(uint16_t v);
UTILS_API uint16_t ut_ntohs(uint16_t v);
UTILS_API uint32_t ut_htonl(uint32_t v);
UTILS_API uint32_t ut_ntohl(uint32_t v);
// Always reverses the eight bytes, whatever the host.
UTILS_API uint64_t ut_htonll(uint64_t v);
UTILS_API uint64_t ut_ntohll(uint64_t v);

} // namespace utils
