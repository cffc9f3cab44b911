/*
 * Checks utils::file and its wide counterpart utils::wfile against real files in a temporary
 * folder: opening, reading, line handling, writing, seeking and moving. The tests write known
 * bytes, open them in a given mode and compare both the data and the error code, since several
 * codes differ only by how the data ends. Sizes and counts depend on the mode and on the character
 * type, so the expected numbers are specific to each case.
 */
#include "utils/filesystem/file.h"

#include "sdk/utils/tempdir.h"

#include <gtest/gtest.h>

using utils::FileMode;
using utils::path;

namespace {

// Collects lines until readLine() stops succeeding and hands the final code back in last, so the
// caller can check how the reading ended.
std::vector<std::string> readLines(utils::file &f, SdkError &last)
{
    std::vector<std::string> out;
    std::string line;
    while ((last = f.readLine(line)) == SdkError::Success)
        out.push_back(line);
    return out;
}

} // namespace

TEST(File, OpenFailuresKeepTheOpenFile)
{
    TempDir tmp;
    utils::file f(path(tmp.write("ten", "0123456789")), FileMode::Read);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.open(path(tmp.file("missing")), FileMode::Read), SdkError::NotOpen);
    EXPECT_EQ(f.open(path(tmp.file("ten")), static_cast<FileMode>(4)), SdkError::InvalidArgument);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(f.size(), 10u);
    EXPECT_EQ(f.tell(), 0u);
    EXPECT_FALSE(f.isEOF());

    char buf[16] = {};
    uint64_t n = 10;
    EXPECT_EQ(f.read(buf, n), SdkError::Success);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    f.setReadAtBegin();
    // One byte more than the file holds is a failure, not a short read, and n keeps the requested
    // 11 instead of the number of bytes available.
    n = 11;
    EXPECT_EQ(f.read(buf, n), SdkError::ReadFailed);
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(f.tell(), UINT64_MAX); // the stream stays failed until reopened

    utils::file none;
    EXPECT_EQ(none.tell(), UINT64_MAX);
    EXPECT_TRUE(none.isEOF());
    std::string line;
    EXPECT_EQ(none.readLine(line), SdkError::NotOpen);
    EXPECT_EQ(none.write('x'), SdkError::NotOpen);
}

TEST(File, LinesAndCounts)
{
    // The count is the number of line ends plus one, so "a\nb\n" counts 3 although two lines can
    // be read. The end code shows how the data stopped: EndOfData when the last line had no line
    // end, ReadFailed when nothing followed the last one. The text mode also takes a lone \r or
    // \r\n as a line end; Read keeps the \r in the line.
    struct Case {
        std::string bytes;
        FileMode mode;
        uint64_t count;
        std::vector<std::string> lines;
        SdkError end;
    } cases[] = {
        {"a\nb", FileMode::ReadText, 2, {"a", "b"}, SdkError::EndOfData},
        {"a\nb\n", FileMode::ReadText, 3, {"a", "b"}, SdkError::ReadFailed},
        {"a\r\n", FileMode::Read, 2, {"a\r"}, SdkError::ReadFailed},
        {"a\r\n", FileMode::ReadText, 2, {"a"}, SdkError::ReadFailed},
        {"a\rb\rc", FileMode::ReadText, 3, {"a", "b", "c"}, SdkError::EndOfData},
        {"a\rb", FileMode::Read, 1, {"a\rb"}, SdkError::EndOfData},
    };
    TempDir tmp;
    for (const auto &c : cases) {
        utils::file f(path(tmp.write("f", c.bytes)), c.mode);
        ASSERT_TRUE(f.isOpen());
        // Counting comes first and must leave the read position alone, or readLines() would miss
        // lines.
        EXPECT_EQ(f.lineCount(), c.count) << c.bytes;
        SdkError last;
        EXPECT_EQ(readLines(f, last), c.lines) << c.bytes;
        EXPECT_EQ(last, c.end) << c.bytes;
    }
}

TEST(File, SeparatorCountsButDoesNotSplit)
{
    TempDir tmp;
    const path p(tmp.write("f", "x;y;z"));
    utils::file f;
    f.setSeperator(';');
    ASSERT_EQ(f.open(p, FileMode::ReadText), SdkError::Success);
    f.setSeperator('\n'); // ignored while open
    // Two semicolons plus one. Had the later '\n' been accepted, the count would be 1.
    EXPECT_EQ(f.lineCount(), 3u);
    std::string line;
    EXPECT_EQ(f.readLine(line), SdkError::Success);
    EXPECT_EQ(line, "x;y;z");

    utils::file g(path(tmp.write("g", "1\n2\n3")), FileMode::Read);
    ASSERT_EQ(g.readLine(line), SdkError::Success);
    // The position is now 2, after "1\n". The rest, "2\n3", has one line end and so counts 2.
    const uint64_t at = g.tell();
    EXPECT_EQ(g.lineCount(), 2u); // counts from the read position
    EXPECT_EQ(g.tell(), at);
    EXPECT_EQ(g.readLine(line), SdkError::Success);
    EXPECT_EQ(line, "2");
}

TEST(File, WriteAppendAndModes)
{
    TempDir tmp;
    const path p(tmp.file("w"));
    {
        utils::file f(p, FileMode::Write);
        EXPECT_EQ(f.write("abc", 3), SdkError::Success);
        EXPECT_EQ(f.size(), 3u);
        char one[1];
        uint64_t count = 1;
        EXPECT_EQ(f.read(one, count), SdkError::WrongMode);
        EXPECT_TRUE(f.isEOF());
        EXPECT_EQ(TempDir::read(p.getPathA()), "abc"); // every write reaches the file
    }
    utils::file r(p, FileMode::Read);
    EXPECT_EQ(r.write('x'), SdkError::WrongMode);

    const path hundred(tmp.write("h", std::string(100, 'h')));
    {
        utils::file a(hundred, FileMode::Append);
        EXPECT_EQ(a.size(), 100u);
        char buf[1];
        uint64_t n = 1;
        EXPECT_EQ(a.read(buf, n), SdkError::WrongMode);
    }
    {
        utils::file a(hundred, FileMode::AppendText);
        // In this mode the size starts at 0 and grows with what is written, while Append above
        // reports the 100 bytes already in the file.
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.write("line\n", 5), SdkError::Success);
        EXPECT_EQ(a.size(), 5u);
    }
    EXPECT_EQ(TempDir::read(hundred.getPathA()), std::string(100, 'h') + "line\n"); // LF stays LF

    utils::file w(path(tmp.file("new")), FileMode::WriteText);
    EXPECT_TRUE(w.isOpen());
    utils::file moved(std::move(w));
    EXPECT_FALSE(w.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(utils::file(path(tmp.str()), FileMode::Write).isOpen(), false);
}

TEST(File, SeekAndTell)
{
    TempDir tmp;
    utils::file f(path(tmp.write("s", "abcdef")), FileMode::Read);
    // Two back from the end of six bytes is position 4.
    f.seek(-2, utils::FilePosition::End);
    EXPECT_EQ(f.tell(), 4u);
    char c[2];
    uint64_t n = 2;
    ASSERT_EQ(f.read(c, n), SdkError::Success);
    EXPECT_EQ(std::string(c, 2), "ef");
    f.seek(1, static_cast<utils::FilePosition>(9)); // unknown counts as Begin
    EXPECT_EQ(f.tell(), 1u);
}

TEST(WFile, Utf8OnDisk)
{
    TempDir tmp;
    const path p(tmp.file("wide"));
    const std::wstring text = L"\u00e9t\u00e9\n\u4e2d";
    {
        utils::wfile f(p, FileMode::WriteText);
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(f.write(text.data(), text.size()), SdkError::Success);
        // While writing, the size counts wide characters, 5 here. On disk they take 2 + 1 + 2 + 1
        // + 3 = 9 bytes, which is the size the reader reports.
        EXPECT_EQ(f.size(), text.size());
    }
    EXPECT_EQ(TempDir::read(p.getPathA()), "\xC3\xA9t\xC3\xA9\n\xE4\xB8\xAD");
    utils::wfile r(p, FileMode::ReadText);
    EXPECT_EQ(r.size(), 9u); // bytes
    EXPECT_EQ(r.lineCount(), 2u);
    std::wstring line;
    ASSERT_EQ(r.readLine(line), SdkError::Success);
    EXPECT_EQ(line, L"\u00e9t\u00e9");
    ASSERT_EQ(r.readLine(line), SdkError::Success);
    EXPECT_EQ(line, L"\u4e2d");
    EXPECT_EQ(r.readLine(line), SdkError::EndOfData);
    // Rewinding has to work even after EndOfData. The read below then counts characters, so 3 of
    // them use up 5 bytes.
    r.setReadAtBegin();
    wchar_t buf[3];
    uint64_t n = 3;
    ASSERT_EQ(r.read(buf, n), SdkError::Success);
    EXPECT_EQ(std::wstring(buf, 3), L"\u00e9t\u00e9");

    // The literal is split because a hex escape takes in all hex digits that follow, and the a
    // would become part of \xBF.
    utils::wfile bom(path(tmp.write("bom", "\xEF\xBB\xBF"
                                           "a")),
                     FileMode::Read);
    ASSERT_EQ(bom.readLine(line), SdkError::Success);
    EXPECT_EQ(line, L"\ufeffa");
}
