/*
 * Checks WcharAdapter, which converts between 16-bit units and the 4-byte wchar_t of Linux. One
 * form of each call returns a pointer into the adapter's own buffer, which later calls reuse; the
 * other fills a buffer from the caller and returns the number of bytes written or kFailed.
 */
#include "param/stream/wcharadapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(b, b + n);
}

TEST(WcharAdapter, ConvertsBetweenUnitWidths)
{
    WcharAdapter adapter;
    const char16_t units[] = {0x0041, 0x00E9};
    const wchar_t* wide = adapter.Win2Linux(units, 2);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(bytesOf(wide, 8), (std::vector<unsigned char>{0x41, 0, 0, 0, 0xE9, 0, 0, 0}));

    const wchar_t linux[] = {0x41, 0xE9, 0x1F600};
    const char16_t* narrow = adapter.Linux2Win(linux, 3);
    ASSERT_NE(narrow, nullptr);
    // 0x1F600 does not fit 16 bits and is cut to 0xF600; no surrogate pair is produced, so one
    // wide character always gives one unit.
    EXPECT_EQ(bytesOf(narrow, 6), (std::vector<unsigned char>{0x41, 0, 0xE9, 0, 0x00, 0xF6}));

    EXPECT_EQ(adapter.Win2Linux(nullptr, 2), nullptr);
    EXPECT_EQ(adapter.Linux2Win(nullptr, 2), nullptr);
}

TEST(WcharAdapter, BufferGrowsPastItsFirstSize)
{
    WcharAdapter adapter;
    std::u16string text(1000, u'x');
    text[999] = u'y';
    const wchar_t* wide = adapter.Win2Linux(text.data(), text.size());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'x');
    EXPECT_EQ(wide[999], L'y');
    // A shorter conversion afterwards clears what the longer one left.
    const char16_t* narrow = adapter.Linux2Win(L"ab", 2);
    // The string is built without a length, so it ends at "ab" only if the unit after it is zero,
    // although the same buffer held 4000 bytes of text before.
    EXPECT_EQ(std::u16string(narrow), u"ab");
}

TEST(WcharAdapter, CallersBufferIsClearedAndChecked)
{
    WcharAdapter adapter;
    const char16_t units[] = {u'a', u'b'};
    wchar_t wide[4];
    // The non-zero fill makes it visible that the unused tail is cleared as well.
    std::memset(wide, 0x5A, sizeof(wide));
    EXPECT_EQ(adapter.Win2Linux(units, 2, wide, sizeof(wide)), 8u);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(wide[1], L'b');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(wide[3], 0);

    std::memset(wide, 0x5A, sizeof(wide));
    // Sizes are in bytes: two characters need 8, so 7 fails. The buffer is still cleared, and a
    // caller finds zeros there instead of half a text.
    EXPECT_EQ(adapter.Win2Linux(units, 2, wide, 7), WcharAdapter::kFailed);
    EXPECT_EQ(bytesOf(wide, 7), std::vector<unsigned char>(7, 0));
    EXPECT_EQ(adapter.Win2Linux(nullptr, 2, wide, sizeof(wide)), WcharAdapter::kFailed);
    EXPECT_EQ(adapter.Win2Linux(units, 2, nullptr, 8), WcharAdapter::kFailed);

    char16_t narrow[2];
    // An exact fit is accepted and leaves no room for a terminator, which is why the next line
    // passes the length.
    EXPECT_EQ(adapter.Linux2Win(L"xy", 2, narrow, sizeof(narrow)), 4u);
    EXPECT_EQ(std::u16string(narrow, 2), u"xy");
    EXPECT_EQ(adapter.Linux2Win(L"xyz", 3, narrow, sizeof(narrow)), WcharAdapter::kFailed);
}

} // namespace
