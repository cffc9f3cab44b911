#include "utils/network/networkhelper.h"

#include <gtest/gtest.h>

#include "utils/network/arpsocket.h"

namespace ip = utils::IPv4Helper;
using utils::IPAddrCategory;
using utils::IPAddrType;

namespace {

unsigned int host(const char *text)
{
    unsigned int v = 0;
    EXPECT_TRUE(ip::strIP2HostInt(text, v)) << text;
    return v;
}

TEST(IPv4Helper, TextAndIntConversions)
{
    unsigned int n = 7;
    EXPECT_TRUE(ip::strIP2NetworkInt("255.255.255.255", n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    EXPECT_TRUE(ip::strIP2NetworkInt("1.2.3.4", n));
    EXPECT_EQ(n, 0x04030201u); // network order in memory
    for (const char *bad : {"", "1.2.3", "300.1.1.1", "1.2.3.4 ", "a.b.c.d"}) {
        unsigned int untouched = 7;
        EXPECT_FALSE(ip::strIP2NetworkInt(bad, untouched)) << bad;
        EXPECT_FALSE(ip::strIP2HostInt(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 7u);
    }
    EXPECT_EQ(host("1.2.3.4"), 0x01020304u);
    std::string text;
    EXPECT_TRUE(ip::networkIntIP2str(0x04030201u, text));
    EXPECT_EQ(text, "1.2.3.4");
    EXPECT_TRUE(ip::hostIntIP2str(0xC0A8010Au, text));
    EXPECT_EQ(text, "192.168.1.10");
}

TEST(IPv4Helper, MasksAndBroadcast)
{
    EXPECT_EQ(ip::maskToCIDR(0xFFFFFF00u), 24u);
    EXPECT_EQ(ip::maskToCIDR(0xFF00FF00u), 8u);
    EXPECT_EQ(ip::maskToCIDR(0u), 0u);
    EXPECT_EQ(ip::maskToCIDR(0xFFFFFFFFu), 32u);
    EXPECT_EQ(ip::CIDRToMask(24), 0xFFFFFF00u);
    EXPECT_EQ(ip::CIDRToMask(32), 0xFFFFFFFFu);
    EXPECT_EQ(ip::CIDRToMask(1), 0x80000000u);
    EXPECT_EQ(ip::CIDRToMask(0), 0u);
    EXPECT_EQ(ip::CIDRToMask(33), 0u);

    std::string out = "old";
    EXPECT_TRUE(ip::getBroadcastAddress("192.168.1.20", "255.255.255.0", out));
    EXPECT_EQ(out, "192.168.1.255");
    EXPECT_TRUE(ip::getBroadcastAddress("10.231.0.1", "255.255.0.0", out));
    EXPECT_EQ(out, "10.231.255.255");
    out = "old";
    EXPECT_FALSE(ip::getBroadcastAddress("192.168.1.20", "mask", out));
    EXPECT_EQ(out, "old");
    EXPECT_EQ(ip::getBroadcastAddress(0u, 0u), 0xFFFFFFFFu);
}

// One address per row of the special-purpose table, plus its neighbours
// just outside the block.
TEST(IPv4Helper, SpecialPurposeTable)
{
    struct Case {
        const char *addr;
        uint16_t type;
        uint16_t category;
    } cases[] = {
        {"0.1.2.3", 0x0001, 0x000F},       {"10.1.2.3", 0x0002, 0x000F},
        {"100.64.0.1", 0x0004, 0x000F},    {"100.127.255.255", 0x0004, 0x000F},
        {"100.128.0.0", 0x0000, 0x0000},   {"127.0.0.1", 0x0008, 0x000F},
        {"169.254.10.1", 0x0010, 0x0030},  {"172.16.0.1", 0x0020, 0x0030},
        {"172.31.255.255", 0x0020, 0x0030}, {"172.32.0.0", 0x0000, 0x0000},
        {"192.0.0.7", 0x0040, 0x1FC0},     {"192.0.2.1", 0x0080, 0x1FC0},
        {"192.88.99.1", 0x0100, 0x1FC0},   {"192.168.1.20", 0x0200, 0x1FC0},
        {"198.18.0.1", 0x0400, 0x1FC0},    {"198.19.255.255", 0x0400, 0x1FC0},
        {"198.51.100.9", 0x0800, 0x1FC0},  {"203.0.113.9", 0x1000, 0x1FC0},
        {"224.0.0.1", 0x2000, 0x2000},     {"239.255.255.255", 0x2000, 0x2000},
        {"240.0.0.1", 0x4000, 0x4000},     {"255.255.255.254", 0x4000, 0x4000},
        {"255.255.255.255", 0x8000, 0x0000},
        {"8.8.8.8", 0x0000, 0x0000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(static_cast<uint16_t>(ip::getAddressType(host(c.addr))), c.type) << c.addr;
        EXPECT_EQ(static_cast<uint16_t>(ip::getAddressCategory(host(c.addr))), c.category)
            << c.addr;
    }
    // The limited broadcast is its own row, not part of 240.0.0.0/4; with a
    // shorter mask only the reserved block qualifies.
    EXPECT_EQ(ip::getAddressType(0xFFFFFFFFu, 0xFFFFFFFFu), IPAddrType::LimitedBroadcast);
    EXPECT_EQ(ip::getAddressType(0xFFFFFFFFu, 0xF0000000u), IPAddrType::Reserved);
}

TEST(IPv4Helper, TypeWithMaskNeedsPrefixAtLeastTheRows)
{
    const unsigned int a = host("10.1.2.3");
    EXPECT_EQ(ip::getAddressType(a, host("255.0.0.0")), IPAddrType::Private10);
    EXPECT_EQ(ip::getAddressType(a, host("255.255.255.0")), IPAddrType::Private10);
    EXPECT_EQ(ip::getAddressType(a, host("254.0.0.0")), IPAddrType::None);
    EXPECT_EQ(ip::getAddressCategory(a, host("254.0.0.0")), IPAddrCategory::None);
    // 0.0.0.0/8 is not taken with a /4, but no later row holds the address.
    EXPECT_EQ(ip::getAddressType(host("0.0.0.1"), host("240.0.0.0")), IPAddrType::None);
}

TEST(IPv4Helper, PrivateAndPublic)
{
    EXPECT_TRUE(ip::isPrivateIPAddress("172.20.0.1"));
    EXPECT_TRUE(ip::isPrivateIPAddress("10.0.0.1"));
    EXPECT_TRUE(ip::isPrivateIPAddress("192.168.0.1"));
    EXPECT_FALSE(ip::isPrivateIPAddress("127.0.0.1"));
    EXPECT_TRUE(ip::isPublicIPAddress("127.0.0.1"));
    EXPECT_FALSE(ip::isPublicIPAddress("172.20.0.1"));
    for (const char *neither : {"8.8.8.8", "not an address", ""}) {
        EXPECT_FALSE(ip::isPrivateIPAddress(neither)) << neither;
        EXPECT_FALSE(ip::isPublicIPAddress(neither)) << neither;
    }
}

TEST(Interface, ResetAndTypeText)
{
    utils::Interface i;
    EXPECT_EQ(i.mtu, 0u);
    EXPECT_STREQ(i.getTypeString(), "Unknown Interface");
    i.type = 1;
    EXPECT_STREQ(i.getTypeString(), "Ethernet");
    i.type = 2;
    EXPECT_STREQ(i.getTypeString(), "Wireless Adaptor");
    i.ip = "1.2.3.4";
    i.mtu = 1500;
    i.reset();
    EXPECT_TRUE(i.ip.empty());
    EXPECT_EQ(i.mtu, 0u);
    EXPECT_EQ(i.type, 0);
}

TEST(ARPSocket, ArgumentChecksNeedNoNetwork)
{
    ARPSocket s;
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.open(), SdkError::Success);
    s.close();
    EXPECT_TRUE(s.isOpen());
    char mac[16];
    unsigned long length = sizeof mac;
    EXPECT_EQ(s.sendArpPacket("no address", "127.0.0.1", mac, length), SdkError::InvalidArgument);
    EXPECT_EQ(s.sendArpPacket("127.0.0.1", "300.0.0.1", mac, length), SdkError::InvalidArgument);
    EXPECT_EQ(s.sendArpPacket("127.0.0.1", "127.0.0.1", nullptr, length),
              SdkError::InvalidArgument);
    unsigned long small = 4;
    EXPECT_EQ(s.sendArpPacket("127.0.0.1", "127.0.0.1", mac, small), SdkError::NoSpace);
}

} // namespace
