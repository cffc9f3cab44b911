/*
 * Checks the 16-bit string VelWString: comparison, editing and reading from a stream. Strings are
 * built from literals for the first two, while Read takes a length-prefixed text from an SriFile,
 * and the file carries any error.
 */
#include "param/stream/velwstring.h"

#include "param/stream/srifile.h"
#include "sdk/param/stream/streambuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(VelWString, ComparesByCodeUnit)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool less;
        bool equal;
    } cases[] = {
        {u"abc", u"abc", false, true},
        {u"ab", u"abc", true, false},
        {u"abd", u"abc", false, false},
        {u"", u"a", true, false},
        {u"Z", u"\u00e9", true, false},
        {u"\uffff", u"a", false, false},
    };
    for (const Case& c : cases) {
        const VelWString a(c.a), b(c.b);
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        EXPECT_EQ(a > b, !c.less && !c.equal);
    }
}

TEST(VelWString, BuildsAndEdits)
{
    VelWString text(u'a');
    EXPECT_EQ(text.size(), 1u);
    text += VelWString(u"bc");
    EXPECT_EQ(std::u16string(text.c_str()), u"abc");
    VelWString copy(text);
    // Clearing the copy must leave text at three units, so the two may not share storage.
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(text.size(), 3u);
    copy = text;
    EXPECT_TRUE(copy == text);
    EXPECT_TRUE(VelWString(static_cast<const char16_t*>(nullptr)).empty());
}

TEST(VelWString, ReadsUpToItsFirstZeroUnit)
{
    const std::string bytes = StreamBuilder()
                                  .raw(std::string("H\0i\0\0\0x\0", 8).insert(0, "\x08\0\0\0", 4))
                                  .length(0)
                                  .length(-2)
                                  .bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    VelWString text(u"old");
    text.Read(file);
    EXPECT_EQ(std::u16string(text.c_str()), u"Hi");
    text.Read(file);
    EXPECT_TRUE(text.empty());
    text = VelWString(u"kept");
    // The length of -2 fails the file, and a failed read must leave the old text in place.
    text.Read(file);
    EXPECT_FALSE(file.IsOk());
    EXPECT_EQ(std::u16string(text.c_str()), u"kept");
}

} // namespace
