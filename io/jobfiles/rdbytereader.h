#pragma once

// A reader over the plain command stream of a Ruida job: single bytes and
// the 35-bit and 14-bit number groups, reading zeros past the end.
//
// Stand-in: the machine-settings code owns this reader and shares it with the
// job-file import; until it lands the import keeps this copy.

#include <cstdint>

class RDByteReader
{
public:
    // The caller keeps the bytes alive while reading; the position goes to 0.
    void setData(const uint8_t *data, uint32_t size);

    uint32_t size() const { return m_size; }
    uint32_t position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    // 0 at or past the end, and the position stays.
    uint8_t readByte();
    uint8_t peekByte(uint32_t offset = 0) const;
    // Five 7-bit groups, high first, shifted by 28, 21, 14, 7 and 0; the low
    // 32 bits read as signed. Advances by five in every case.
    int32_t readInt35();
    // Two 7-bit groups, high first; bit 13 set sets bits 13 to 15 too, so
    // the value reads as a 16-bit two's complement. Advances by two.
    uint16_t readInt14();

private:
    uint8_t byteAt(uint32_t offset) const;

    const uint8_t *m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_pos = 0;
};
