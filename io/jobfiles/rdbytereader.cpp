// The Ruida command-stream reader. Both byte operations sit in the import's
// inner loop: one bound test and one load each.

#include "io/jobfiles/rdbytereader.h"

#include <limits>

void RDByteReader::setData(const uint8_t *data, int32_t size)
{
    m_data = data;
    m_size = data && size > 0 ? size : 0;
    m_position = 0;
}

uint8_t RDByteReader::readByte()
{
    if (m_position >= m_size)
        return 0;
    return m_data[m_position++];
}

uint8_t RDByteReader::peekByte(int32_t offset) const
{
    // In 64 bits, so a large offset can never wrap to a byte before the data.
    const int64_t at = int64_t(m_position) + offset;
    return at >= 0 && at < m_size ? m_data[at] : 0;
}

void RDByteReader::advance(int32_t count)
{
    // Repeated reads past the end move on but never wrap.
    const int64_t next = int64_t(m_position) + count;
    m_position = next > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(next);
}

int32_t RDByteReader::readInt35()
{
    // Added, not ORed: a stray byte with bit 7 set carries into the next
    // group as the arithmetic says, instead of merging with it.
    uint32_t v = 0;
    for (int32_t i = 0; i < 5; ++i)
        v = v * 128u + uint32_t(peekByte(i));
    advance(5);
    return int32_t(v);
}

int16_t RDByteReader::readInt14()
{
    auto v = uint16_t(uint32_t(peekByte(0)) * 128u + peekByte(1));
    if (v & 0x2000)
        v |= 0xE000;
    advance(2);
    return int16_t(v);
}
