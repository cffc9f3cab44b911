// ModbusMapping's bit packing and the four byte orders of a float over two
// registers, computed byte for byte as libmodbus does.

#include "utils/network/modbusmapping.h"

#include <bit>
#include <cstring>

namespace utils {

namespace {

inline uint8_t hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
inline uint8_t lo(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }

float fromBytes(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0)
{
    return std::bit_cast<float>(uint32_t(b3) << 24 | uint32_t(b2) << 16 | uint32_t(b1) << 8 | b0);
}

// Writes the bytes in memory order over the two registers, as libmodbus does.
void toMemory(unsigned short* registers, uint8_t m0, uint8_t m1, uint8_t m2, uint8_t m3)
{
    const unsigned char bytes[4] = {m0, m1, m2, m3};
    std::memcpy(registers, bytes, 4);
}

} // namespace

void ModbusMapping::setBits(unsigned char* bits, unsigned char index, unsigned char value)
{
    for (int k = 0; k < 8; ++k)
        bits[index + k] = (value >> k) & 1;
}

void ModbusMapping::setBits(unsigned char* bits, unsigned char index, unsigned short count,
                            const unsigned char* packed)
{
    for (unsigned k = 0; k < count; ++k)
        bits[index + k] = (packed[k / 8] >> (k % 8)) & 1;
}

unsigned char ModbusMapping::getBit(const unsigned char* bits, unsigned char index,
                                    unsigned short count)
{
    if (count > 8)
        count = 8;
    unsigned char value = 0;
    for (unsigned k = 0; k < count; ++k)
        value |= static_cast<unsigned char>(bits[index + k] << k);
    return value;
}

float ModbusMapping::getFloatABCD(const unsigned short* r)
{
    return fromBytes(hi(r[0]), lo(r[0]), hi(r[1]), lo(r[1]));
}
float ModbusMapping::getFloatDCBA(const unsigned short* r)
{
    return fromBytes(lo(r[1]), hi(r[1]), lo(r[0]), hi(r[0]));
}
float ModbusMapping::getFloatBADC(const unsigned short* r)
{
    return fromBytes(lo(r[0]), hi(r[0]), lo(r[1]), hi(r[1]));
}
float ModbusMapping::getFloatCDAB(const unsigned short* r)
{
    return fromBytes(hi(r[1]), lo(r[1]), hi(r[0]), lo(r[0]));
}
float ModbusMapping::getFloat(const unsigned short* r) { return getFloatCDAB(r); }

void ModbusMapping::setFloatABCD(float value, unsigned short* r)
{
    const uint32_t v = std::bit_cast<uint32_t>(value);
    toMemory(r, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}
void ModbusMapping::setFloatDCBA(float value, unsigned short* r)
{
    const uint32_t v = std::bit_cast<uint32_t>(value);
    toMemory(r, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
}
void ModbusMapping::setFloatBADC(float value, unsigned short* r)
{
    const uint32_t v = std::bit_cast<uint32_t>(value);
    toMemory(r, uint8_t(v >> 16), uint8_t(v >> 24), uint8_t(v), uint8_t(v >> 8));
}
void ModbusMapping::setFloatCDAB(float value, unsigned short* r)
{
    const uint32_t v = std::bit_cast<uint32_t>(value);
    toMemory(r, uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24), uint8_t(v >> 16));
}
void ModbusMapping::setFloat(float value, unsigned short* r)
{
    const uint32_t v = std::bit_cast<uint32_t>(value);
    r[0] = static_cast<unsigned short>(v & 0xFFFF);
    r[1] = static_cast<unsigned short>(v >> 16);
}

} // namespace utils
