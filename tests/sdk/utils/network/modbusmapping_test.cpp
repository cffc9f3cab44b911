#include "utils/network/modbusmapping.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <cstring>

using utils::ModbusMapping;

namespace {

TEST(ModbusMapping, BitTables)
{
    unsigned char bits[16] = {};
    ModbusMapping::setBits(bits, 0, 0xA5);
    const unsigned char a5[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(bits, a5, 8), 0);

    unsigned char wide[16] = {};
    const unsigned char packed[] = {0xFF, 0x01};
    ModbusMapping::setBits(wide, 3, 10, packed);
    const unsigned char expected[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(wide, expected, 16), 0);

    const unsigned char src[12] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(ModbusMapping::getBit(src, 0, 4), 0x0D);
    EXPECT_EQ(ModbusMapping::getBit(src, 0, 12), 0x0D);

    // Same results as libmodbus.
    unsigned char ours[16] = {}, theirs[16] = {};
    ModbusMapping::setBits(ours, 2, 0x3C);
    modbus_set_bits_from_byte(theirs, 2, 0x3C);
    EXPECT_EQ(std::memcmp(ours, theirs, 16), 0);
    EXPECT_EQ(ModbusMapping::getBit(src, 1, 8), modbus_get_byte_from_bits(src, 1, 8));
}

TEST(ModbusMapping, FloatOrdersMatchLibmodbus)
{
    const uint16_t pi[2] = {0x4049, 0x0FDB};
    EXPECT_FLOAT_EQ(ModbusMapping::getFloatABCD(pi), 3.14159274f);
    const uint16_t swapped[2] = {0x0FDB, 0x4049};
    EXPECT_FLOAT_EQ(ModbusMapping::getFloatCDAB(swapped), 3.14159274f);

    uint16_t regs[2] = {};
    ModbusMapping::setFloat(1.0f, regs);
    EXPECT_EQ(regs[0], 0x0000);
    EXPECT_EQ(regs[1], 0x3F80);
    ModbusMapping::setFloatABCD(1.0f, regs);
    EXPECT_EQ(regs[0], 0x803F);
    EXPECT_EQ(regs[1], 0x0000);

    const uint16_t samples[][2] = {{0x4049, 0x0FDB}, {0x1234, 0xABCD}, {0xC2F6, 0xE979}, {0, 0x3F80}};
    for (const auto& s : samples) {
        EXPECT_EQ(ModbusMapping::getFloat(s), modbus_get_float(s));
        EXPECT_EQ(ModbusMapping::getFloatABCD(s), modbus_get_float_abcd(s));
        EXPECT_EQ(ModbusMapping::getFloatDCBA(s), modbus_get_float_dcba(s));
        EXPECT_EQ(ModbusMapping::getFloatBADC(s), modbus_get_float_badc(s));
        EXPECT_EQ(ModbusMapping::getFloatCDAB(s), modbus_get_float_cdab(s));
    }
    using Setter = void (*)(float, unsigned short*);
    using TheirSetter = void (*)(float, uint16_t*);
    const std::pair<Setter, TheirSetter> setters[] = {
        {ModbusMapping::setFloat, modbus_set_float},
        {ModbusMapping::setFloatABCD, modbus_set_float_abcd},
        {ModbusMapping::setFloatDCBA, modbus_set_float_dcba},
        {ModbusMapping::setFloatBADC, modbus_set_float_badc},
        {ModbusMapping::setFloatCDAB, modbus_set_float_cdab},
    };
    for (const auto& [ours, theirs] : setters) {
        for (float f : {1.0f, -123.456f, 3.14159274f, 6.5e-20f}) {
            uint16_t a[2] = {}, b[2] = {};
            ours(f, a);
            theirs(f, b);
            EXPECT_EQ(a[0], b[0]);
            EXPECT_EQ(a[1], b[1]);
        }
    }
}

TEST(ModbusMapping, EmptyView)
{
    ModbusMapping m;
    EXPECT_EQ(m.param, nullptr);
    EXPECT_EQ(m.coils, nullptr);
    EXPECT_EQ(m.holdingRegisters, nullptr);
}

} // namespace
