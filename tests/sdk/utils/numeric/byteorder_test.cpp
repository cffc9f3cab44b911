#include "utils/numeric/byteorder.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteOrder, NetworkOrderOnALittleEndianHost)
{
    EXPECT_TRUE(utils::isLittleEndian());
    EXPECT_FALSE(utils::isBigEndian());
    EXPECT_EQ(utils::ut_htons(0x1234), 0x3412);
    EXPECT_EQ(utils::ut_ntohs(0x3412), 0x1234);
    EXPECT_EQ(utils::ut_htonl(0x01020304u), 0x04030201u);
    EXPECT_EQ(utils::ut_ntohl(0x04030201u), 0x01020304u);
    EXPECT_EQ(utils::ut_htonll(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(utils::ut_ntohll(0x0807060504030201ull), 0x0102030405060708ull);
}

} // namespace
