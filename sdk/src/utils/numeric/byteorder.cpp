// The host's order found once at load; the swaps through the C library's
// htons family, the 64-bit one through the compiler's byte swap.

#include "utils/numeric/byteorder.h"

#include <arpa/inet.h>

namespace utils {

namespace {

bool hostIsLittleEndian()
{
    const uint16_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

// Set once while the library loads, before any call can read it.
const bool g_littleEndian = hostIsLittleEndian();

} // namespace

bool isBigEndian() { return !g_littleEndian; }
bool isLittleEndian() { return g_littleEndian; }

uint16_t ut_htons(uint16_t v) { return htons(v); }
uint16_t ut_ntohs(uint16_t v) { return ntohs(v); }
uint32_t ut_htonl(uint32_t v) { return htonl(v); }
uint32_t ut_ntohl(uint32_t v) { return ntohl(v); }
uint64_t ut_htonll(uint64_t v) { return __builtin_bswap64(v); }
uint64_t ut_ntohll(uint64_t v) { return ut_htonll(v); }

} // namespace utils
