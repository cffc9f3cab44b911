#include "utils/string/codec.h"

#include "sdk/utils/stdoutcapture.h"
#include "utils/string/stringutils.h"

#include <gtest/gtest.h>

using utils::CodecType;
namespace codec = utils::codec;

namespace {

std::string bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v)
        s += char(b);
    return s;
}

} // namespace

TEST(Codec, TypeNames)
{
    EXPECT_STREQ(utils::codecTypeName(CodecType::GBK), "GBK");
    EXPECT_STREQ(utils::codecTypeName(CodecType::ShiftJIS), "Shift-JIS");
    EXPECT_STREQ(utils::codecTypeName(CodecType::UnicodeBE), "UNICODE_BE");
    EXPECT_STREQ(utils::codecTypeName(CodecType::ArabicTable), "");
    EXPECT_EQ(static_cast<int>(CodecType::Unknown), 255);
    EXPECT_STREQ(utils::codecTypeName(CodecType::Unknown), "");
}

TEST(Codec, Utf8AndWideDropInvalidInput)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"abc", L"abc"},
        {bytes({0xC3, 0xA9}), L"\u00e9"},
        {bytes({'a', 0x80, 'b'}), L"ab"},             // stray continuation byte
        {bytes({0xC0, 0xAF, 'x'}), L"x"},             // overlong
        {bytes({0xED, 0xA0, 0x80, 'y'}), L"y"},       // encoded surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80, 'z'}), L"z"}, // above U+10FFFF
        {bytes({'q', 0xE4, 0xB8}), L"q"},             // truncated
        {bytes({0xF0, 0x9F, 0x98, 0x80}), std::wstring(1, wchar_t(0x1F600))},
    };
    for (const auto &c : cases) {
        std::wstring w;
        EXPECT_EQ(codec::utf82Unicode(c.utf8.data(), c.utf8.size(), w), SdkError::Success);
        EXPECT_EQ(w, c.wide) << c.utf8;
    }
    std::wstring bad = L"a";
    bad += wchar_t(0xD800);
    bad += wchar_t(0x110000);
    bad += L"b";
    EXPECT_EQ(codec::unicode2Utf8(bad), "ab");
    EXPECT_EQ(codec::unicode2Utf8(std::wstring(1, wchar_t(0x1F600))),
              bytes({0xF0, 0x9F, 0x98, 0x80}));
}

TEST(Codec, GbkRoundTrip)
{
    const std::string gbk = bytes({0xD6, 0xD0, 0xCE, 0xC4, 'A'}); // 中文A
    std::string utf8, back;
    ASSERT_EQ(codec::gbk2Utf8(gbk.data(), gbk.size(), utf8), SdkError::Success);
    EXPECT_EQ(utf8, "\xE4\xB8\xAD\xE6\x96\x87"
                    "A");
    ASSERT_EQ(codec::utf82Gbk(utf8.data(), utf8.size(), back), SdkError::Success);
    EXPECT_EQ(back, gbk);
    EXPECT_EQ(codec::gbk2Unicode(gbk.data(), gbk.size()), L"\u4e2d\u6587A");
    EXPECT_EQ(codec::unicode2Gbk(L"\u4e2d\u6587A"), gbk);
}

TEST(Codec, ArabicTableBothWays)
{
    std::wstring w;
    const std::string in = bytes({0x41, 0x82, 0x80});
    ASSERT_EQ(codec::toUnicode(in.data(), in.size(), CodecType::ArabicTable, w), SdkError::Success);
    EXPECT_EQ(w, L"A\u0627");

    std::string out;
    const std::wstring back = L"\u0654!\u4e2d\u066c\u25cc";
    ASSERT_EQ(codec::fromUnicode(back.data(), back.size(), CodecType::ArabicTable, out),
              SdkError::Success);
    EXPECT_EQ(out, bytes({0xC2, 0x21, 0xDA, 0xFC})); // lowest byte wins, U+4E2D dropped

    // Every mapped high byte survives the round trip unless an earlier byte
    // carries the same character.
    std::string all;
    for (int b = 0x80; b < 0x100; ++b)
        all += char(b);
    ASSERT_EQ(codec::toUnicode(all.data(), all.size(), CodecType::ArabicTable, w),
              SdkError::Success);
    EXPECT_EQ(w.size(), 128u - 5u);
    ASSERT_EQ(codec::fromUnicode(w.data(), w.size(), CodecType::ArabicTable, out),
              SdkError::Success);
    EXPECT_EQ(out.size(), w.size());
}

TEST(Codec, EarlyAnswersAndUnknownCharset)
{
    const std::string in = "abc";
    std::string out = "keep";
    {
        StdoutCapture log;
        EXPECT_EQ(codec::toUtf8(in.data(), in.size(), CodecType::Unicode, out),
                  SdkError::InvalidArgument);
        EXPECT_EQ(codec::fromUtf8(in.data(), in.size(), CodecType::Unicode, out),
                  SdkError::InvalidArgument);
        EXPECT_EQ(codec::toUtf8(in.data(), in.size(), CodecType::ArabicTable, out),
                  SdkError::NotSupported);
        EXPECT_EQ(codec::fromUtf8(in.data(), in.size(), CodecType::ArabicTable, out),
                  SdkError::NotSupported);
        EXPECT_EQ(codec::toUtf8(in.data(), in.size(), CodecType::Unknown, out),
                  SdkError::InvalidArgument);
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(out, "keep");
    {
        StdoutCapture log;
        EXPECT_EQ(codec::toUtf8(in.data(), in.size(), CodecType::UnicodeBE, out),
                  SdkError::InvalidArgument);
        const std::string text = log.text();
        EXPECT_NE(text.find("utils::codec::toUtf8 error: Invalid or unsupported "
                            "charset:UNICODE_BE, src(hex) = 61 62 63"),
                  std::string::npos)
            << text;
    }
    {
        std::wstring w;
        StdoutCapture log;
        EXPECT_EQ(codec::internals::toUnicode(in.data(), in.size(), CodecType::ArabicTable, w),
                  SdkError::InvalidArgument);
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(out, "keep");
}

TEST(Codec, NamedCharsets)
{
    struct Case {
        CodecType type;
        std::string encoded;
        std::wstring wide;
    } cases[] = {
        {CodecType::BIG5, bytes({0xA4, 0xA4}), L"\u4e2d"},
        {CodecType::ShiftJIS, bytes({0x82, 0xA0}), L"\u3042"},
        {CodecType::EUCKR, bytes({0xB0, 0xA1}), L"\uac00"},
        {CodecType::UTF8, "\xC3\xA9", L"\u00e9"},
    };
    for (const auto &c : cases) {
        std::wstring w;
        std::string s, u8;
        ASSERT_EQ(codec::toUnicode(c.encoded.data(), c.encoded.size(), c.type, w),
                  SdkError::Success);
        EXPECT_EQ(w, c.wide);
        ASSERT_EQ(codec::fromUnicode(w.data(), w.size(), c.type, s), SdkError::Success);
        EXPECT_EQ(s, c.encoded);
        ASSERT_EQ(codec::toUtf8(c.encoded.data(), c.encoded.size(), c.type, u8), SdkError::Success);
        EXPECT_EQ(codec::utf82Unicode(u8), c.wide);
        ASSERT_EQ(codec::fromUtf8(u8.data(), u8.size(), c.type, s), SdkError::Success);
        EXPECT_EQ(s, c.encoded);
    }
}

TEST(Codec, IsUtf8String)
{
    struct Case {
        std::string data;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {bytes({0xEF, 0xBB, 0xBF, 0xFF}), true},
        {bytes({0xC3, 0xA9}), true},
        {bytes({0xC3, 0xC3}), true},
        {bytes({0xF8, 0x80, 0x80, 0x80, 0x80}), true},
        {bytes({0xC3}), false},
        {bytes({0x80}), false},
        {bytes({0xFE}), false},
        {bytes({0xE4, 0xB8}), false},
        {bytes({0xC3, 0x41}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utils::isUTF8String(c.data.data(), c.data.size()), c.utf8)
            << utils::dumpToHexString(c.data.data(), c.data.size(), ' ');
}

TEST(Codec, EncodeDetect)
{
    struct Case {
        std::string data;
        CodecType type;
    } cases[] = {
        {bytes({0xFF, 0xFE, 0x41, 0x00}), CodecType::Unicode},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), CodecType::UnicodeBE},
        {bytes({0x41}), CodecType::Unknown},
        {bytes({0xEF, 0xBB}), CodecType::Unknown},
        {"ABC", CodecType::UTF8},
        {bytes({0x41, 0x42, 0xD6}), CodecType::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utils::encodeDetect(c.data.data(), c.data.size()), c.type);
}

TEST(Codec, CodePages)
{
    std::wstring w = L"x";
    std::string s = "x";
    EXPECT_EQ(codec::codePage2Unicode(1252, "", w), SdkError::Success);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(codec::unicode2CodePage(L"", s, 1252), SdkError::Success);
    EXPECT_EQ(s, "");
    EXPECT_EQ(codec::codePage2Unicode(4242, "a", w), SdkError::InvalidArgument);
    EXPECT_EQ(codec::unicode2CodePage(L"a", s, 4242), SdkError::InvalidArgument);

    ASSERT_EQ(codec::codePage2Unicode(1252, bytes({0x80, 'e'}), w), SdkError::Success);
    EXPECT_EQ(w, L"\u20ace");
    ASSERT_EQ(codec::codePage2Utf8(936, bytes({0xD6, 0xD0}), s), SdkError::Success);
    EXPECT_EQ(s, "\xE4\xB8\xAD");
    ASSERT_EQ(codec::utf82CodePage("\xE2\x82\xAC", s, 1252), SdkError::Success);
    EXPECT_EQ(s, bytes({0x80}));

    EXPECT_EQ(codec::utf82ANSI(std::string("\xC3\xA9")), "\xC3\xA9");
    EXPECT_EQ(codec::ansi2Unicode("\xC3\xA9", 2), L"\u00e9");
}

TEST(Codec, CodePageList)
{
    codec::unload();
    {
        StdoutCapture log;
        EXPECT_TRUE(codec::getAllCodePage().empty());
        EXPECT_NE(log.text().find("codec not loaded. call utils::codec::load() first"),
                  std::string::npos);
    }
    ASSERT_EQ(codec::load(), SdkError::Success);
    const auto once = codec::getAllCodePage();
    ASSERT_FALSE(once.empty());
    bool has1252 = false, has65001 = false;
    for (const auto &cp : once) {
        has1252 |= cp.codePage == 1252;
        has65001 |= cp.codePage == 65001;
        EXPECT_FALSE(cp.name.empty());
    }
    EXPECT_TRUE(has1252 && has65001);
    codec::unload();
    codec::load();
    EXPECT_EQ(codec::getAllCodePage().size(), once.size());
    codec::load();
    EXPECT_EQ(codec::getAllCodePage().size(), 2 * once.size());
    codec::unload();
}
