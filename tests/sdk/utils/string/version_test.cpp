#include "utils/string/version.h"

#include <gtest/gtest.h>

using utils::Version;

namespace {

TEST(Version, PartialParseKeepsTheRest)
{
    EXPECT_EQ(Version(std::string("1.2")), Version(1, 2, 0));
    EXPECT_EQ(Version(std::string("1.2.3.4")), Version(1, 2, 3));
    EXPECT_EQ(Version(std::string("abc")), Version());
    Version v(1, 2, 3);
    v.fromString("7");
    EXPECT_EQ(v, Version(7, 2, 3));
    v = std::string("x.9");
    EXPECT_EQ(v, Version(7, 2, 3));
    v = std::string("8.-4");
    EXPECT_EQ(v, Version(8, -4, 3));
}

TEST(Version, TextAndOrder)
{
    EXPECT_EQ(Version(-1, 0, 12).toString(), "-1.0.12");
    EXPECT_EQ(Version::g_sdkBuildVersion.toString(), "2.0.4758");
    const int32_t lo = INT32_MIN;
    EXPECT_EQ(Version(lo, lo, lo).toString(), "-2147483648.-2147483648.-2147483648");

    EXPECT_GT(Version(1, 10, 0), Version(1, 9, 9));
    EXPECT_GT(Version(2, 0, 0), Version(1, 99, 99));
    EXPECT_LT(Version(1, 2, -1), Version(1, 2, 0));
    const Version a(1, 2, 3);
    EXPECT_TRUE(a == Version(1, 2, 3) && a <= Version(1, 2, 3) && a >= Version(1, 2, 3));
    EXPECT_FALSE(a != Version(1, 2, 3));

    EXPECT_FALSE(Version().isValid());
    EXPECT_TRUE(Version(0, 0, 1).isValid());
    EXPECT_FALSE(Version(0, -1, 5).isValid());
    EXPECT_FALSE(bool(Version(-1, 5, 5)));
    EXPECT_TRUE(bool(Version::g_sdkBuildVersion));
}

} // namespace
