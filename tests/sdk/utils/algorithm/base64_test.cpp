/*
 * Checks Base64 encoding, the length helpers and two decoders, one returning a string and one
 * filling a caller's buffer. The string decoder has no error channel and answers malformed length
 * with empty text, while the buffer decoder returns an SdkError and uses its size argument for
 * both capacity and required size.
 */
#include "utils/algorithm/base64.h"

#include <gtest/gtest.h>

using namespace utils::algorithm::base64;

namespace {

TEST(Base64, LengthsAndEncoding)
{
    // Every started group of three bytes takes four characters, so 3 bytes need 4 and 4 bytes need
    // 8.
    const size_t expectedLen[] = {0, 4, 4, 4, 8};
    for (size_t n = 0; n < 5; ++n)
        EXPECT_EQ(encodeResultLen(n), expectedLen[n]);
    EXPECT_EQ(encode(std::string()), "");
    EXPECT_EQ(encode(std::string("abc")), "YWJj");
    EXPECT_EQ(encode("ab", 2), "YWI=");
    EXPECT_EQ(encode(reinterpret_cast<const unsigned char*>("a"), 1), "YQ==");
    // These bits split into the values 62, 63, 62, 63, which covers the two non-alphanumeric
    // characters.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(encode(high, 3), "+/+/");

    EXPECT_EQ(decodeResultLen("YWI=", 4), 2u);
    EXPECT_EQ(decodeResultLen("YQ==", 4), 1u);
    EXPECT_EQ(decodeResultLen("YWJj", 4), 3u);
    EXPECT_EQ(decodeResultLen("YWJjY", 5), 0u);
    EXPECT_EQ(decodeResultLen("", 0), 0u);
}

TEST(Base64, StringDecoderStopsAtTheFirstForeignCharacter)
{
    EXPECT_EQ(decode(std::string("YWJj")), "abc");
    EXPECT_EQ(decode(std::string("YWI=")), "ab");
    EXPECT_EQ(decode(std::string("YWJjYQ")), "");
    // The result keeps the length computed from the text, 3. 'Y' and 'W' complete the first byte;
    // the '-' stops decoding, and the other two bytes stay zero.
    EXPECT_EQ(decode(std::string("YW-j")), std::string("a\0\0", 3));
    // Round trip of every byte value.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(decode(encode(all)), all);
}

TEST(Base64, BufferDecoderReportsSizes)
{
    size_t size = 99;
    // A null buffer makes this a size query: the incoming 99 is ignored and replaced by the
    // required 1.
    EXPECT_EQ(decode("YQ==", 4, nullptr, size), SdkError::Success);
    EXPECT_EQ(size, 1u);

    unsigned char buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    size = 0;
    // Too little room leaves the buffer untouched and reports the 3 bytes needed, so a caller can
    // allocate and try again.
    EXPECT_EQ(decode("YWJj", 4, buf, size), SdkError::NoSpace);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buf[0], 0xEE);

    size = 5;
    EXPECT_EQ(decode("", 0, nullptr, size), SdkError::ParseError);
    EXPECT_EQ(size, 0u);

    size = sizeof buf;
    EXPECT_EQ(decode("YWJjYQ", 6, buf, size), SdkError::ParseError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buf[0], 0xEE);

    // Success leaves the caller's size; only the decoded bytes are written.
    size = sizeof buf;
    EXPECT_EQ(decode("YWI=", 4, buf, size), SdkError::Success);
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[1], 'b');
    EXPECT_EQ(buf[2], 0xEE);

    // An exact-size buffer is never overrun, whatever sits in the text.
    unsigned char exact[2] = {};
    size = 2;
    EXPECT_EQ(decode("YW=j", 4, exact, size), SdkError::Success);
    EXPECT_EQ(exact[0], 'a');
}

} // namespace
