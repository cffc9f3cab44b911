/*
 * Checks the XOR coder in its forms: in place on a string or buffer, and returning a new string.
 * Encoding and decoding with the same key undo each other.
 */
#include "utils/algorithm/xor.h"

#include <gtest/gtest.h>

namespace XOR = utils::algorithm::XOR;

namespace {

TEST(Xor, RepeatingKeyInPlaceAndCopies)
{
    EXPECT_EQ(XOR::encode(std::string("ABAB"), "AB", 2), std::string(4, '\0'));
    // The key starts again at the third byte: 'C' ^ 'A' is 0x43 ^ 0x41 = 0x02.
    EXPECT_EQ(XOR::encode("ABC", 3, "AB", 2), std::string("\0\0\x02", 3));

    std::string text = "parameter body";
    const std::string original = text;
    std::string& same = XOR::encode(text, "0123456789abcdef", 16);
    EXPECT_EQ(&same, &text);
    EXPECT_NE(text, original);
    XOR::decode(text, "0123456789abcdef", 16);
    EXPECT_EQ(text, original);

    char buf[] = {'x', 'y', 'z'};
    // Compares pointers, not text: the caller's own buffer comes back, and it has no terminator.
    EXPECT_EQ(XOR::decode(buf, 3, "k", 1), buf);
    EXPECT_EQ(buf[0], 'x' ^ 'k');
    EXPECT_EQ(buf[2], 'z' ^ 'k');
}

TEST(Xor, EmptyDataOrKeyChangesNothing)
{
    EXPECT_EQ(XOR::encode(std::string(), "k", 1), "");
    EXPECT_EQ(XOR::encode(std::string("abc"), "", 0), "abc");
    char buf[] = {'a'};
    EXPECT_EQ(XOR::encode(buf, 0, "k", 1), buf);
    EXPECT_EQ(buf[0], 'a');
}

} // namespace
