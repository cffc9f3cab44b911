// Each preset as one Boost.CRC instantiation (width, polynomial, initial
// value, final XOR, reflection), picked by a switch over the selector.

#include "utils/algorithm/crc.h"

#include "utils/string/stringutils.h"

#include <boost/crc.hpp>


namespace utils::algorithm::crc {

namespace {

// Boost keeps one lookup table per instantiation, built on first use under
// the compiler's thread-safe static initialisation.
template <std::size_t Bits, auto Poly, auto Init, auto XorOut, bool Reflect>
auto run(const char* data, size_t size)
{
    boost::crc_optimal<Bits, Poly, Init, XorOut, Reflect, Reflect> engine;
    if (size > 0)
        engine.process_bytes(data, size);
    return engine.checksum();
}

template <typename T>
std::string hexText(T value, size_t width, const char* format)
{
    // The digits and their terminator always fit: at most 17 of 64 characters.
    std::string text(width, '\0');
    utils::sprintf(text.data(), width, format, value);
    return text;
}

} // namespace

unsigned char crc(const char* data, size_t size, CRC8Algorithms algorithm)
{
    switch (static_cast<uint8_t>(algorithm)) {
    case 0: return run<8, 0x07, 0x00, 0x00, false>(data, size);
    case 1: return run<8, 0x9B, 0xFF, 0x00, false>(data, size);
    case 2: return run<8, 0x39, 0x00, 0x00, true>(data, size);
    case 3: return run<8, 0xD5, 0x00, 0x00, false>(data, size);
    case 4: return run<8, 0x1D, 0xFF, 0x00, true>(data, size);
    case 5: return run<8, 0x1D, 0xFD, 0x00, false>(data, size);
    case 6: return run<8, 0x07, 0x00, 0x55, false>(data, size);
    case 7: return run<8, 0x31, 0x00, 0x00, true>(data, size);
    case 8: return run<8, 0x07, 0xFF, 0x00, true>(data, size);
    case 9: return run<8, 0x9B, 0x00, 0x00, true>(data, size);
    default: return 0;
    }
}

unsigned short crc(const char* data, size_t size, CRC16Algorithms algorithm)
{
    switch (static_cast<uint8_t>(algorithm)) {
    case 0: return run<16, 0x8005, 0x0000, 0x0000, true>(data, size);
    case 1: return run<16, 0x1021, 0x1D0F, 0x0000, false>(data, size);
    case 2: return run<16, 0x8005, 0x0000, 0x0000, false>(data, size);
    case 4: return run<16, 0x1021, 0xFFFF, 0x0000, false>(data, size);
    case 5: return run<16, 0xC867, 0xFFFF, 0x0000, false>(data, size);
    case 6: return run<16, 0x8005, 0x800D, 0x0000, false>(data, size);
    case 7: return run<16, 0x0589, 0x0000, 0x0001, false>(data, size);
    case 8: return run<16, 0x0589, 0x0000, 0x0000, false>(data, size);
    case 9: return run<16, 0x3D65, 0x0000, 0xFFFF, true>(data, size);
    case 10: return run<16, 0x3D65, 0x0000, 0xFFFF, false>(data, size);
    case 11: return run<16, 0x1021, 0xFFFF, 0xFFFF, false>(data, size);
    case 12: return run<16, 0x1021, 0x0000, 0x0000, true>(data, size);
    case 13: return run<16, 0x8005, 0x0000, 0xFFFF, true>(data, size);
    case 14: return run<16, 0x1021, 0xFFFF, 0x0000, true>(data, size);
    case 15: return run<16, 0x8005, 0xFFFF, 0x0000, true>(data, size);
    case 16: return run<16, 0x1021, 0xB2AA, 0x0000, true>(data, size);
    case 17: return run<16, 0x8BB7, 0x0000, 0x0000, false>(data, size);
    case 18: return run<16, 0xA097, 0x0000, 0x0000, false>(data, size);
    case 19: return run<16, 0x1021, 0x89EC, 0x0000, true>(data, size);
    case 20: return run<16, 0x8005, 0xFFFF, 0xFFFF, true>(data, size);
    case 21: return run<16, 0x1021, 0xFFFF, 0xFFFF, true>(data, size);
    case 22: return run<16, 0x1021, 0x0000, 0x0000, false>(data, size);
    case 23: return run<16, 0x1021, 0xC6C6, 0x0000, true>(data, size);
    default: return 0; // 3 has no parameter set
    }
}

unsigned int crc(const char* data, size_t size, CRC32Algorithms algorithm)
{
    switch (static_cast<uint8_t>(algorithm)) {
    case 0: return run<32, 0x04C11DB7u, 0xFFFFFFFFu, 0xFFFFFFFFu, true>(data, size);
    case 1: return run<32, 0x04C11DB7u, 0xFFFFFFFFu, 0xFFFFFFFFu, false>(data, size);
    case 2: return run<32, 0x04C11DB7u, 0xFFFFFFFFu, 0x00000000u, true>(data, size);
    case 3: return run<32, 0x04C11DB7u, 0xFFFFFFFFu, 0x00000000u, false>(data, size);
    case 4: return run<32, 0x04C11DB7u, 0x00000000u, 0xFFFFFFFFu, false>(data, size);
    case 5: return run<32, 0x04C11DB7u, 0x52325032u, 0x00000000u, false>(data, size);
    case 6: return run<32, 0x000000AFu, 0x00000000u, 0x00000000u, false>(data, size);
    case 7: return run<32, 0x1EDC6F41u, 0xFFFFFFFFu, 0xFFFFFFFFu, true>(data, size);
    case 8: return run<32, 0xA833982Bu, 0xFFFFFFFFu, 0xFFFFFFFFu, true>(data, size);
    case 9: return run<32, 0x814141ABu, 0x00000000u, 0x00000000u, false>(data, size);
    default: return 0;
    }
}

unsigned long long crc(const char* data, size_t size, CRC64Algorithms algorithm)
{
    constexpr unsigned long long E = 0x42F0E1EBA9EA3693ull;
    constexpr unsigned long long F = ~0ull;
    switch (static_cast<uint8_t>(algorithm)) {
    case 0: return run<64, E, 0ull, 0ull, false>(data, size);
    case 1: return run<64, 0x1Bull, F, F, true>(data, size);
    case 2: return run<64, E, F, F, false>(data, size);
    case 3: return run<64, E, F, F, true>(data, size);
    default: return 0;
    }
}

std::string crcHexString(const char* data, size_t size, CRC8Algorithms algorithm)
{
    return hexText(crc(data, size, algorithm), 8, "%hhX");
}

std::string crcHexString(const char* data, size_t size, CRC16Algorithms algorithm)
{
    return hexText(crc(data, size, algorithm), 16, "%hX");
}

std::string crcHexString(const char* data, size_t size, CRC32Algorithms algorithm)
{
    return hexText(crc(data, size, algorithm), 32, "%X");
}

std::string crcHexString(const char* data, size_t size, CRC64Algorithms algorithm)
{
    return hexText(crc(data, size, algorithm), 64, "%llX");
}

} // namespace utils::algorithm::crc
