// libftdi1's chip types as the FTDI device list reports them.

#include "platform/usb/ftdidevices.h"

#include <gtest/gtest.h>

#include <ftdi.h>

TEST(FtdiDevices, ChipTypeFollowsBcdDevice)
{
    struct Case
    {
        uint16_t bcd;
        bool serial;
        uint32_t type;
    };
    const Case cases[] = {
        {0x0200, true, TYPE_AM},  {0x0200, false, TYPE_BM}, {0x0400, false, TYPE_BM},
        {0x0500, true, TYPE_2232C}, {0x0600, true, TYPE_R},  {0x0700, true, TYPE_2232H},
        {0x0800, true, TYPE_4232H}, {0x0900, true, TYPE_232H}, {0x1000, true, TYPE_230X},
    };
    for (const Case &k : cases)
        EXPECT_EQ(usb::ftdiChipType(k.bcd, k.serial), k.type) << std::hex << k.bcd;
}
