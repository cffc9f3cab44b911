// The Ruida command-stream reader.

#include "io/jobfiles/rdbytereader.h"

void RDByteReader::setData(const uint8_t *data, uint32_t size)
{
    m_data = data;
    m_size = data ? size : 0;
    m_pos = 0;
}

uint8_t RDByteReader::byteAt(uint32_t offset) const
{
    const uint64_t at = uint64_t(m_pos) + offset;
    return at < m_size ? m_data[at] : 0;
}

uint8_t RDByteReader::readByte()
{
    if (m_pos >= m_size)
        return 0;
    return m_data[m_pos++];
}

uint8_t RDByteReader::peekByte(uint32_t offset) const
{
    return byteAt(offset);
}

int32_t RDByteReader::readInt35()
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 5; ++i)
        v = (v << 7) | uint32_t(byteAt(i) & 0x7F);
    // Past the end the position still moves on, but never wraps.
    m_pos = m_pos > UINT32_MAX - 5 ? UINT32_MAX : m_pos + 5;
    return int32_t(v);
}

uint16_t RDByteReader::readInt14()
{
    uint16_t v = uint16_t((uint16_t(byteAt(0) & 0x7F) << 7) | (byteAt(1) & 0x7F));
    if (v & 0x2000)
        v |= 0xE000;
    m_pos = m_pos > UINT32_MAX - 2 ? UINT32_MAX : m_pos + 2;
    return v;
}
