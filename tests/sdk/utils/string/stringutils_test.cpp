/*
 * Checks the free string helpers on small fixed inputs: hex dumps, wildcard matching, comparison,
 * searching, bounded copying, formatting, scanning, path splitting, case changes and UTF-8
 * stepping. The tests share no state and can run in any order. Most of the expectations concern
 * edges, such as empty input, text that exactly fills or overflows a buffer, and explicit lengths,
 * with SIZE_MAX passed in places instead of a real length. Wide-character forms are sampled next
 * to the narrow ones.
 */
#include "utils/string/stringutils.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(StringUtils, HexDumps)
{
    const unsigned char bytes[] = {0x01, 0xAB, 0xFF};
    EXPECT_EQ(utils::dumpToHexString(bytes, 3, ' '), "01 AB FF");
    // The separator goes between bytes only, so a single byte has none after it.
    EXPECT_EQ(utils::dumpToHexString(bytes, 1, ' '), "01");
    EXPECT_EQ(utils::dumpToHexString(bytes, 0, ' '), "");
    EXPECT_EQ(utils::dumpToHexString(nullptr, 3, ' '), "");
    // A null separator is a real character in the result, so the expected string needs its
    // explicit length of 5 to reach past it.
    EXPECT_EQ(utils::dumpToHexString(bytes, 2, '\0'), std::string("01\0AB", 5));

    // A digit without a partner is dropped: "ABC" gives only AB, and in "1 23" the lone 1 is
    // skipped, leaving 23.
    struct Case {
        const char *text;
        std::vector<char> bytes;
    } cases[] = {
        {"01 ab FF", {0x01, char(0xAB), char(0xFF)}},
        {"0A:1B", {0x0A, 0x1B}},
        {"ABC", {char(0xAB)}},
        {"1 23", {0x23}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utils::dumpFromHexString(c.text, std::strlen(c.text)), c.bytes) << c.text;
}

TEST(StringUtils, PatternMatch)
{
    // Some rows are easy to get wrong: "*" alone does not match empty text, yet the star in "a*b"
    // may match nothing. A reversed range such as [c-a] works like [a-c], and a backslash at the
    // end of a pattern stands for itself.
    struct Case {
        const char *pattern, *text;
        bool ignoreCase, match;
    } cases[] = {
        {"a*b", "aXXb", false, true},  {"a*b", "ab", false, true},
        {"a*b", "abc", false, false},  {"*", "x", false, true},
        {"*", "", false, false},       {"", "", false, true},
        {"", "a", false, false},       {"a**", "a", false, true},
        {"h?llo", "hello", false, true}, {"h[ae]llo", "hallo", false, true},
        {"h[ae]llo", "hillo", false, false}, {"h[^e]llo", "hallo", false, true},
        {"h[^e]llo", "hello", false, false}, {"[a-c]x", "bx", false, true},
        {"[c-a]x", "bx", false, true}, {"\\*", "*", false, true},
        {"\\*", "a", false, false},    {"ABC", "abc", true, true},
        {"ABC", "abc", false, false},  {"[A-C]", "b", true, true},
        {"[A-C]", "b", false, false},  {"*.txt", "notes.txt", false, true},
        {"a\\", "a\\", false, true},   {"[\\]]", "]", false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utils::stringPatternMatch(c.pattern, std::strlen(c.pattern), c.text,
                                            std::strlen(c.text), c.ignoreCase),
                  c.match)
            << c.pattern << " vs " << c.text;
    }
    EXPECT_TRUE(utils::stringPatternMatch(L"h[ae]l*", 7, L"HALLO", 5, true));
}

TEST(StringUtils, CompareAndAffixes)
{
    EXPECT_EQ(utils::strcmp("a", "b"), -1);
    EXPECT_EQ(utils::strcmp("b", "a"), 1);
    EXPECT_EQ(utils::strcmp("abc", "abc"), 0);
    // Bytes compare as unsigned; as signed char, 0x80 would be negative and sort before 'a'.
    EXPECT_EQ(utils::strcmp("\x80", "a"), 1);
    EXPECT_EQ(utils::wcscmp(L"abd", L"abc"), 1);
    // The last argument here means case-sensitive, the reverse of the ignoreCase flag in the
    // pattern matcher. The affix checks below follow this meaning as well.
    EXPECT_EQ(utils::strncmp("HELLO", "help", 3, false), 0);
    EXPECT_NE(utils::strncmp("HELLO", "help", 3, true), 0);

    EXPECT_FALSE(utils::startWith("Hello", 5, "he", 2, true));
    EXPECT_TRUE(utils::startWith("Hello", 5, "he", 2, false));
    EXPECT_TRUE(utils::endWith("a.TXT", 5, ".txt", 4, false));
    EXPECT_FALSE(utils::endWith("a.TXT", 5, ".txt", 4, true));
    EXPECT_FALSE(utils::startWith("he", 2, "hello", 5, false));
    EXPECT_TRUE(utils::endWith(L"a.TXT", 5, L".txt", 4, false));
}

TEST(StringUtils, SearchAndCount)
{
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times.
    EXPECT_EQ(utils::count("aaaa", 4, "aa", 2), 2u);
    EXPECT_EQ(utils::count("aaaa", 4, "", 0), 0u);
    EXPECT_EQ(utils::count("a,b,,c", 6, ','), 3u);
    EXPECT_EQ(utils::count(L"abab", 4, L"ab", 2), 2u);
    const char *text = "hello world";
    EXPECT_EQ(utils::find(text, 11, "world", 5), text + 6);
    EXPECT_EQ(utils::find(text, 11, "", 0), nullptr);
    EXPECT_EQ(utils::find(text, 11, "xyz", 3), nullptr);
    // The given length rules, so a length of 0 finds nothing although 'h' is the first character
    // at the pointer.
    EXPECT_EQ(utils::find(text, 0, "h", 1), nullptr);
}

TEST(StringUtils, BoundedCopyAndFormat)
{
    char buf[5];
    // The source ends before the count of 10 is reached, so the copy stops at its terminator.
    EXPECT_STREQ(utils::strncpy(buf, sizeof buf, "abc", 10), "abc");
    EXPECT_STREQ(utils::strncpy(buf, sizeof buf, "abcdef", 3), "abc");
    // An explicit count that does not fit empties the buffer, while SIZE_MAX asks for as much as
    // fits: 4 characters and the terminator in 5.
    EXPECT_STREQ(utils::strncpy(buf, sizeof buf, "abcdef", 10), ""); // doesn't fit
    EXPECT_STREQ(utils::strncpy(buf, sizeof buf, "abcdef", SIZE_MAX), "abcd"); // truncates
    wchar_t wbuf[3];
    EXPECT_STREQ(utils::wcsncpy(wbuf, 3, L"xyz", SIZE_MAX), L"xy");

    EXPECT_EQ(utils::format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(utils::format(L"%d-%ls", 7, L"x"), L"7-x");
    EXPECT_EQ(utils::format("%s", ""), "");
    EXPECT_EQ(utils::scprintf("%05d", 3), 5);
    EXPECT_EQ(utils::scwprintf(L"%ls!", L"abc"), 4);

    char small[4];
    // Three characters and the terminator fill the buffer exactly. One more character returns -1
    // and leaves an empty string, not a cut one.
    EXPECT_EQ(utils::sprintf(small, sizeof small, "%s", "abc"), 3);
    EXPECT_EQ(utils::sprintf(small, sizeof small, "%s", "abcd"), -1);
    EXPECT_STREQ(small, "");
    wchar_t wsmall[4];
    EXPECT_EQ(utils::swprintf(wsmall, 4, L"%d", 12345), -1);
    EXPECT_STREQ(wsmall, L"");
}

TEST(StringUtils, ScanWithBufferSizes)
{
    char word[8];
    int a = 0, b = 0;
    // Unlike the standard function, each text buffer is followed by its size in the argument list.
    EXPECT_EQ(utils::sscanf("12 abc 34", "%d %s %d", &a, word, 8u, &b), 3);
    EXPECT_EQ(a, 12);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(b, 34);

    char tiny[4] = "zz";
    EXPECT_EQ(utils::sscanf("5 toolong 6", "%d %s %d", &a, tiny, 4u, &b), 1);
    EXPECT_STREQ(tiny, ""); // field did not fit: buffer emptied, scan ends

    char two[2];
    EXPECT_EQ(utils::sscanf("xyz", "%c", two, 2u), 1);
    EXPECT_EQ(two[0], 'x');
    // Three characters cannot go into a buffer of 2, so the conversion fails and nothing is
    // counted.
    EXPECT_EQ(utils::sscanf("xyz", "%3c", two, 2u), 0);

    char set[8];
    unsigned hex = 0;
    int pos = 0;
    // %n stores the position reached, 7, but does not add to the count, so the result is 2.
    EXPECT_EQ(utils::sscanf("ab12:ff", "%[a-z0-9]:%x%n", set, 8u, &hex, &pos), 2);
    EXPECT_STREQ(set, "ab12");
    EXPECT_EQ(hex, 0xFFu);
    EXPECT_EQ(pos, 7);

    // Input that ends before the first conversion gives EOF, while input that does not match gives
    // 0.
    EXPECT_EQ(utils::sscanf("", "%d", &a), EOF);
    EXPECT_EQ(utils::sscanf("x", "%d", &a), 0);
    // The starred conversion consumes 1.5 without storing or counting it.
    EXPECT_EQ(utils::sscanf("1.5 %", "%*f %%"), 0);
    EXPECT_EQ(utils::sscanf("10.0.0.1", "%d.%d", &a, &b), 2);
    EXPECT_EQ(b, 0);

    wchar_t wword[4];
    EXPECT_EQ(utils::swscanf(L"7 ab", L"%d %ls", &a, wword, 4u), 2);
    EXPECT_STREQ(wword, L"ab");
}

TEST(StringUtils, PathSplitting)
{
    // A trailing separator is ignored when splitting, so "C:/dir/sub/" gives the folder "C:/dir/"
    // and the name "sub". A path of separators only comes down to one "/" and an empty name.
    struct Case {
        const char *path, *folder, *file;
    } cases[] = {
        {"C:/dir/file.txt", "C:/dir/", "file.txt"},
        {"C:/dir/sub/", "C:/dir/", "sub"},
        {"file.txt", "", "file.txt"},
        {"/", "/", ""},
        {"//", "/", ""},
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
        {"C:\\dir\\sub\\", "C:\\dir\\", "sub"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utils::extractFolderFromPath(c.path, SIZE_MAX), c.folder) << c.path;
        EXPECT_EQ(utils::extractFilenameFromPath(c.path, std::strlen(c.path)), c.file) << c.path;
    }
    char writable[] = "a/b/c.txt";
    EXPECT_STREQ(utils::extractFolderFromPath(writable, SIZE_MAX), "a/b/");
    char plain[] = "name";
    EXPECT_STREQ(utils::extractFolderFromPath(plain, SIZE_MAX), "");
    // The form for writable text keeps both separators, where the table above expects a single one
    // for the same path.
    char seps[] = "//";
    EXPECT_STREQ(utils::extractFolderFromPath(seps, 2), "//");
    EXPECT_EQ(utils::extractFilenameFromPath(L"x/y.z", SIZE_MAX), L"y.z");
}

TEST(StringUtils, CaseTimeAndLetters)
{
    std::string s = "MiXeD";
    utils::toLower(s);
    EXPECT_EQ(s, "mixed");
    EXPECT_EQ(utils::toUpper(std::string("abc")), "ABC");
    EXPECT_EQ(utils::toLower(std::wstring(L"ABC")), L"abc");

    char buf[5];
    // The full format needs 17 characters; the buffer holds 4 and a terminator, so only the year
    // remains.
    EXPECT_EQ(utils::getCurrentTimeString(buf, sizeof buf, "%Y%m%d %H:%M:%S"), 4u);
    EXPECT_EQ(std::strlen(buf), 4u);

    const char text[] = "a\xc3\xa9z"; // a, e-acute, z
    size_t pos = 0;
    EXPECT_EQ(utils::getUTF8Letter(text, 4, pos), size_t('a'));
    EXPECT_EQ(pos, 0u);
    pos = 1;
    // The result packs the letter's UTF-8 bytes, C3 A9 into 0xC3A9, and is not its code point. pos
    // moves from 1 to the letter's last byte, 2, so a loop must add one to reach the next letter.
    EXPECT_EQ(utils::getUTF8Letter(text, 4, pos), 0xC3A9u);
    EXPECT_EQ(pos, 2u);
    pos = 3;
    EXPECT_EQ(utils::getUTF8Letter(text, 4, pos), size_t('z'));
    // A position at the end of the text yields 0.
    pos = 4;
    EXPECT_EQ(utils::getUTF8Letter(text, 4, pos), 0u);
}

} // namespace
