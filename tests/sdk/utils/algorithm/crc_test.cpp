/*
 * Pins the results of the CRC presets, from 8 to 64 bits, against their check values, and the text
 * form that carries a CRC as hex digits. Presets are addressed by their numeric enum value, so the
 * tables also fix the order of the enumerators. The remaining tests cover unknown selectors, empty
 * input and the NUL filling of the text.
 */
#include "utils/algorithm/crc.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace utils::algorithm::crc;

namespace {

// The array has ten bytes with its terminator, so calls pass the length 9 explicitly.
const char kCheck[] = "123456789";

TEST(Crc, CheckValuesOfEveryPreset)
{
    const unsigned c8[10] = {0xF4, 0xDA, 0x15, 0xBC, 0x97, 0x7E, 0xA1, 0xA1, 0xD0, 0x25};
    // The table index is cast to the selector; moving an enumerator would pair a preset with
    // another one's value.
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(crc(kCheck, 9, CRC8Algorithms(i)), c8[i]) << "crc8 " << i;

    const unsigned c16[24] = {0xBB3D, 0xE5CC, 0xFEE8, 0x0000, 0x29B1, 0x4C06, 0x9ECF, 0x007E,
                              0x007F, 0xEA82, 0xC2B7, 0xD64E, 0x2189, 0x44C2, 0x6F91, 0x4B37,
                              0x63D0, 0xD0DB, 0x0FB3, 0x26B1, 0xB4C8, 0x906E, 0x31C3, 0xBF05};
    for (unsigned i = 0; i < 24; ++i)
        EXPECT_EQ(crc(kCheck, 9, CRC16Algorithms(i)), c16[i]) << "crc16 " << i;

    const unsigned c32[10] = {0xCBF43926, 0xFC891918, 0x340BC6D9, 0x0376E6E7, 0x765E7680,
                              0xCF72AFE8, 0xBD0BE338, 0xE3069283, 0x87315576, 0x3010BF7F};
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(crc(kCheck, 9, CRC32Algorithms(i)), c32[i]) << "crc32 " << i;

    const unsigned long long c64[4] = {0x6C40DF5F0B497347ull, 0xB90956C775A41001ull,
                                       0x62EC59E3F1A4F00Aull, 0x995DC9BBDF1939FAull};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(crc(kCheck, 9, CRC64Algorithms(i)), c64[i]) << "crc64 " << i;
}

TEST(Crc, UnknownSelectorsGiveZeroAndOnlyTheLowByteCounts)
{
    EXPECT_EQ(crc(kCheck, 9, CRC16_NONE), 0);
    EXPECT_EQ(crc(kCheck, 9, CRC8Algorithms(10)), 0);
    EXPECT_EQ(crc(kCheck, 9, CRC16Algorithms(24)), 0);
    EXPECT_EQ(crc(kCheck, 9, CRC32Algorithms(10)), 0u);
    EXPECT_EQ(crc(kCheck, 9, CRC64Algorithms(4)), 0u);
    // 256 is 0x100, whose low byte is 0, so it selects the same preset as 0 and must give that
    // preset's check value.
    const int wide = 256;
    EXPECT_EQ(crc(kCheck, 9, static_cast<CRC32Algorithms>(wide)), 0xCBF43926u);
}

TEST(Crc, EmptyBufferGivesTheInitialValueThroughTheFinalXor)
{
    // Both presets start from all ones. MPEG2 has no final XOR and returns them as they are; CRC32
    // inverts them to 0.
    EXPECT_EQ(crc(nullptr, 0, CRC32_MPEG2), 0xFFFFFFFFu);
    EXPECT_EQ(crc(nullptr, 0, CRC32), 0u);
    EXPECT_EQ(crc("", 0, CRC16_RIELLO), 0x554D);
    EXPECT_EQ(crc("", 0, CRC16_CCITT_FALSE), 0xFFFF);
}

// The text length equals the CRC width in bits, not its digit count: a 32-bit value has up to 8
// digits and NULs up to 32 characters.
TEST(Crc, HexStringCarriesTheValueInAFixedLength)
{
    struct Case
    {
        std::string text;
        size_t length;
        unsigned long long value;
    } cases[] = {
        {crcHexString(kCheck, 9, CRC8), 8, 0xF4},
        {crcHexString(kCheck, 9, CRC16_XMODEM), 16, 0x31C3},
        {crcHexString(kCheck, 9, CRC16_DECT_X), 16, 0x7F},
        {crcHexString(kCheck, 9, CRC32), 32, 0xCBF43926},
        {crcHexString(kCheck, 9, CRC64_XZ), 64, 0x995DC9BBDF1939FAull},
        {crcHexString("", 0, CRC32), 32, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.text.size(), c.length);
        // The way the executor reads it: base 16 up to the first NUL.
        EXPECT_EQ(std::strtoull(c.text.c_str(), nullptr, 16), c.value) << c.text.c_str();
        // Converting through c_str() cuts at the first NUL, which gives the digit count; from
        // there on nothing but NULs may follow.
        const size_t digits = std::string(c.text.c_str()).size();
        EXPECT_EQ(c.text.find_first_not_of('\0', digits), std::string::npos);
    }
    EXPECT_EQ(std::string(crcHexString(kCheck, 9, CRC32).c_str()), "CBF43926");
    // Leading zeros are not written: 0x007F becomes "7F", with upper-case digits.
    EXPECT_EQ(std::string(crcHexString(kCheck, 9, CRC16_DECT_X).c_str()), "7F");
}

} // namespace
