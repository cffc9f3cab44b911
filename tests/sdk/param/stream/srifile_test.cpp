/*
 * Checks the read cursor SriFile on its own, below the level of properties. Streams are a 256-byte
 * header followed by data; readFromStream accepts or rejects the header, and the read calls then
 * advance a position counted from the end of it. Once a read or a seek fails, the file stays in
 * its error state and later calls change nothing. SriFileTestAccess exposes the state and the size
 * of the text buffer, and ExactCopy is used where a read past the end has to be noticed.
 */
#include "param/stream/srifile.h"

#include "sdk/param/stream/streambuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr uint64_t kAllBits = std::numeric_limits<uint64_t>::max();

TEST(SriFile, VersionByteSelectsDelimiters)
{
    // The delimiters are spelled out here and written with raw(), so the check does not depend on
    // StreamBuilder's own choice. The version byte is compared as a signed number: 0x80 is -128,
    // which is below 2 and selects the short set, whereas read as unsigned 128 it would select the
    // long one.
    struct Case {
        int8_t version;
        const char* start;
        const char* split;
        const char* end;
    } cases[] = {
        {1, "{", ",", "}"},
        {0, "{", ",", "}"},
        {2, "{:*j", ",8^+", "}!~p"},
        {127, "{:*j", ",8^+", "}!~p"},
        {static_cast<int8_t>(0x80), "{", ",", "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        const std::string bytes =
            StreamBuilder(c.version).raw(c.start).raw(c.split).raw(c.end).bytes();
        SriFile file;
        ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
        EXPECT_EQ(file.GetPos(), 0u);
        EXPECT_EQ(file.Size(), bytes.size());
        file.ReadStart();
        // ReadSplit returns 1 for a split and 2 for an end, which is how a caller knows whether
        // another property follows.
        EXPECT_EQ(file.ReadSplit(), 1);
        EXPECT_EQ(file.ReadSplit(), 2);
        EXPECT_TRUE(file.IsOk());
        // Size counts the header and GetPos does not, so at the end of the data the two differ by
        // 256.
        EXPECT_EQ(file.GetPos(), bytes.size() - 256);
    }
}

TEST(SriFile, BadHeaderStopsEveryRead)
{
    const std::string good = StreamBuilder().value<int32_t>(42).bytes();
    // The 255-byte case keeps a valid magic and is just one byte short of a header, so only the
    // size check can reject it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", StreamBuilder(2, 0xD097ADF3u).value<int32_t>(42).bytes()},
        {"255 bytes", good.substr(0, 255)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExactCopy copy(c.bytes, c.bytes.size());
        SriFile file;
        EXPECT_FALSE(file.readFromStream(copy.data.get(), copy.size));
        EXPECT_FALSE(file.IsOk());
        EXPECT_EQ(SriFileTestAccess::state(file), SriFile::BadFormat);
        // In the error state GetPos reports all bits set, a value no real position has.
        EXPECT_EQ(file.GetPos(), kAllBits);
        int32_t value = -1;
        // Seeking to a valid position must not revive the file: value keeps its -1, and ReadString
        // returns an empty string, not null.
        file.SetPos(0, true);
        file.ReadInt(&value);
        EXPECT_EQ(value, -1);
        EXPECT_STREQ(file.ReadString(), "");
    }
    SriFile file;
    EXPECT_FALSE(file.readFromStream(nullptr, 300));
    EXPECT_EQ(file.Size(), 0u);
}

TEST(SriFile, LengthPrefixedValuesAreBoundedByTheData)
{
    // length is what the stream claims and bytesAfter is what follows it. The limit lies between 8
    // and 9 for 8 bytes of data; a length of zero at the very end is still a good, empty text.
    struct Case {
        const char* what;
        int32_t length;
        size_t bytesAfter;
        int32_t state;
    } cases[] = {
        {"negative", -1, 8, SriFile::BadFormat},
        {"most negative", std::numeric_limits<int32_t>::min(), 8, SriFile::BadFormat},
        {"one past the data", 9, 8, SriFile::EndOfData},
        {"largest", std::numeric_limits<int32_t>::max(), 8, SriFile::EndOfData},
        {"exactly the data", 8, 8, SriFile::NoError},
        {"zero", 0, 0, SriFile::NoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes =
            StreamBuilder().length(c.length).raw(std::string(c.bytesAfter, 'x')).bytes();
        const ExactCopy copy(bytes, bytes.size());
        SriFile file;
        ASSERT_TRUE(file.readFromStream(copy.data.get(), copy.size));
        const std::string text = file.ReadString();
        EXPECT_EQ(SriFileTestAccess::state(file), c.state);
        EXPECT_EQ(text, c.state == SriFile::NoError ? std::string(c.bytesAfter, 'x') : "");
        // Nothing is allocated for a length the data cannot hold.
        EXPECT_EQ(SriFileTestAccess::textBytes(file), SriFile::kInitialTextBytes);
    }

    // A length word cut short by the end of the data.
    const std::string cut = StreamBuilder().raw(std::string("\x05\x00", 2)).bytes();
    const ExactCopy copy(cut, cut.size());
    SriFile file;
    ASSERT_TRUE(file.readFromStream(copy.data.get(), copy.size));
    EXPECT_STREQ(file.ReadString(), "");
    EXPECT_FALSE(file.IsOk());
}

TEST(SriFile, TextBufferGrowsToTwiceTheNeed)
{
    // The buffer grows to twice the sum of length and two spare bytes: 2 * (2000 + 2) = 4004. The
    // second text needs 3002 bytes and fits, so the size stays. The third needs 5002 and gives 2 *
    // 5002 = 10004.
    const std::string bytes = StreamBuilder()
                                  .length(2000).raw(std::string(2000, 'a'))
                                  .length(3000).raw(std::string(3000, 'b'))
                                  .length(5000).raw(std::string(5000, 'c'))
                                  .bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    EXPECT_EQ(std::string(file.ReadString()), std::string(2000, 'a'));
    EXPECT_EQ(SriFileTestAccess::textBytes(file), 4004u);
    EXPECT_EQ(std::string(file.ReadString()), std::string(3000, 'b'));
    EXPECT_EQ(SriFileTestAccess::textBytes(file), 4004u);
    EXPECT_EQ(std::string(file.ReadString()), std::string(5000, 'c'));
    EXPECT_EQ(SriFileTestAccess::textBytes(file), 10004u);
    EXPECT_TRUE(file.IsOk());
}

TEST(SriFile, OddLengthWideTextEndsInsideWhatWasRead)
{
    // A long text first leaves non-zero bytes in the buffer; the odd-length
    // one after it must not run on into them.
    const std::string bytes = StreamBuilder()
                                  .length(64).raw(std::string(64, 'z'))
                                  .length(3).raw(std::string("A\0B", 3))
                                  .bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    // Only the bytes this leaves in the buffer matter. If the fourth byte kept its 'z' (0x7A), the
    // unit after 'A' would come out as 0x7A42 and not as 'B' (0x0042).
    file.ReadString();
    const std::u16string text = file.ReadWString();
    EXPECT_EQ(text, std::u16string({u'A', u'B'}));
}

TEST(SriFile, SkippingStopsAtTheClosingDelimiter)
{
    // A skip ends in front of the first split or end at depth 0, leaving the delimiter for
    // ReadSplit. In the nested case the pieces add up to 2 + 4 + 2 + 4 + 4 + 1 + 4 + 1 = 22, where
    // the split begins. The unterminated case does return to depth 0, but the data runs out before
    // a delimiter follows.
    struct Case {
        const char* what;
        std::string value;
        bool ok;
        size_t stop; // offset into value where the cursor stops
    } cases[] = {
        {"nested objects", "ab{:*jcd{:*j}!~pe}!~pf,8^+", true, 22},
        {"end at depth 0", "abc}!~p", true, 3},
        {"unterminated", "abc{:*jd}!~p", false, 0},
        {"half an end delimiter", "abc}!~", false, 0},
        {"split inside a nested object", "{:*j,8^+}!~p,8^+", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = StreamBuilder().raw(c.value).bytes();
        const ExactCopy copy(bytes, bytes.size());
        SriFile file;
        ASSERT_TRUE(file.readFromStream(copy.data.get(), copy.size));
        file.MoveToDataEnd();
        EXPECT_EQ(file.IsOk(), c.ok);
        if (c.ok)
            EXPECT_EQ(file.GetPos(), c.stop);
        else
            EXPECT_EQ(SriFileTestAccess::state(file), SriFile::EndOfData);
    }
}

TEST(SriFile, PositionsOutsideTheDataReadNothing)
{
    const std::string bytes = StreamBuilder().value<int32_t>(7).value<int32_t>(9).bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    int32_t value = 0;
    // With true the offset counts from the start of the data, with false from the current
    // position. The read at 4 ends at 8, so -8 below leads back to 0 and the first number.
    file.SetPos(4, true);
    file.ReadInt(&value);
    EXPECT_EQ(value, 9);
    file.SetPos(-8, false);
    file.ReadInt(&value);
    EXPECT_EQ(value, 7);

    // The cursor stands at 4, so this aims far before the data. value is reset first so that a
    // read that does nothing can be told from one that stores a number.
    file.RCurSeek(-1000);
    value = 0;
    file.ReadInt(&value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(file.IsOk());
    // Once in error state, positioning is ignored and reads stay off.
    file.SetPos(0, true);
    file.ReadInt(&value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(file.GetPos(), kAllBits);
}

TEST(SriFile, CopiesReadOnTheirOwn)
{
    const std::string bytes = StreamBuilder().name("first").name("second").bytes();
    SriFile file;
    ASSERT_TRUE(file.readFromStream(bytes.data(), bytes.size()));
    const char* first = file.ReadString();
    SriFile copy(file);
    EXPECT_STREQ(copy.ReadString(), "second");
    // This check has to come before file reads again, since the next text may overwrite the one
    // first points to. It holds only if the copy has a text buffer of its own.
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(file.ReadString(), "second");
}

} // namespace
