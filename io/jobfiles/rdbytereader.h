#pragma once

// A forward-only reader over the plain command stream of a Ruida job: single
// bytes and the five- and two-byte number groups, reading zeros past the end.
// It never owns the bytes and has no error path; callers tell the end by
// position against size.

#include <cstdint>

class RDByteReader
{
public:
    // The caller keeps the bytes alive and unchanged while reading; the
    // position goes to 0.
    void setData(const uint8_t *data, int32_t size);

    int32_t size() const { return m_size; }
    int32_t position() const { return m_position; }
    bool atEnd() const { return m_position >= m_size; }

    // 0 at or past the end, and the position stays.
    uint8_t readByte();
    // The byte offset places ahead (0: the next readByte); 0 outside the data.
    uint8_t peekByte(int32_t offset = 0) const;
    // ((((b0*128 + b1)*128 + b2)*128 + b3)*128 + b4), kept to 32 bits.
    // Advances by five, also past the end.
    int32_t readInt35();
    // b0*128 + b1 kept to 16 bits; bit 13 set sets bits 13 to 15 too, so the
    // 14-bit value reads as two's complement. Advances by two.
    int16_t readInt14();

private:
    void advance(int32_t count);

    const uint8_t *m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_position = 0;
};
