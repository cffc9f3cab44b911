#pragma once

// The fake board's own reading and writing of board frames, kept apart from
// the library's package code so that one mistake cannot hide in both.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fakes {

using Bytes = std::vector<uint8_t>;

struct BoardFrame {
    uint8_t control = 0;
    uint8_t flags = 0;
    Bytes payload; // the payload region, padding included
};

// Normal mode: as given; enlarge mode: even and at least 12 bytes.
Bytes padPayload(Bytes data, bool enlarge);
// FE FF, length, control, flags, payload region, spare 0, checksum.
Bytes buildFrame(uint8_t control, uint8_t flags, const Bytes &payloadRegion);
uint8_t frameChecksum(const Bytes &frame);
// Head, length field equal to n, checksum; the payload region is what lies
// between the flags and the spare byte.
bool parseFrame(const uint8_t *bytes, size_t n, BoardFrame &out);

inline uint8_t controlByte(bool command, unsigned retry, unsigned seq)
{
    return uint8_t((command ? 0x80 : 0) | (retry & 7) << 4 | (seq & 15));
}

} // namespace fakes
