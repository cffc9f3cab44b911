/*
 * Checks the memory-mapped files ro_mmfile and wo_mmfile: line reading, write bounds, moves, and
 * how readers and writers of one file exclude each other. It also covers encodeDetect() on files
 * and the behaviour on a full disk. A mapping holds its file until it is closed or destroyed, so
 * many tests close an object or end its scope before opening or reading the same file another way.
 */
#include "utils/filesystem/mmfile.h"

#include "sdk/utils/stdoutcapture.h"
#include "sdk/utils/tempdir.h"
#include "support/smallfilesystem.h"
#include "utils/string/jsonobject.h"

#include <gtest/gtest.h>

#include <fstream>

using utils::path;
using utils::ro_mmfile;
using utils::wo_mmfile;

namespace {

// readLine() gives a pointer and a length and no terminated string, so the text has to be copied
// with n.
std::vector<std::string> lines(ro_mmfile &f)
{
    std::vector<std::string> out;
    const char *p = nullptr;
    uint64_t n = 0;
    while (f.readLine(p, n) == SdkError::Success)
        out.emplace_back(p, n);
    return out;
}

} // namespace

TEST(RoMmfile, OpenFailures)
{
    TempDir tmp;
    ro_mmfile f;
    EXPECT_EQ(f.open(path(tmp.file("missing"))), SdkError::NotFound);
    EXPECT_EQ(f.open(path(tmp.write("empty", ""))), SdkError::SystemError);
    EXPECT_EQ(f.open(path(tmp.str())), SdkError::SystemError);
    EXPECT_FALSE(f.isOpen());
    const char *p = nullptr;
    uint64_t n = 0;
    EXPECT_EQ(f.readLine(p, n), SdkError::NotOpen);
    EXPECT_EQ(f.lineCount(), 0u);
    // A closed mapping is not at its end, whereas a closed utils::file reports true.
    EXPECT_FALSE(f.isEOF());
    EXPECT_EQ(f.data(), nullptr);
    ro_mmfile g(path(tmp.file("missing")), 0, 0, ';');
    EXPECT_FALSE(g.isOpen());

    // A failed open keeps the mapping the object had.
    ASSERT_EQ(f.open(path(tmp.write("one", "abc"))), SdkError::Success);
    EXPECT_EQ(f.open(path(tmp.file("missing"))), SdkError::NotFound);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(std::string(f.data(), f.size()), "abc");
}

TEST(RoMmfile, LineReader)
{
    // A final separator does not start another line: "a\nb\n" counts 2 here and 3 in utils::file.
    // A \r is dropped only directly before a '\n' separator, so it stays in "a\rb", at the end of
    // the data, and with ';' as the separator.
    struct Case {
        std::string bytes;
        char separator;
        std::vector<std::string> lines;
        uint64_t count;
    } cases[] = {
        {"a\nb", '\n', {"a", "b"}, 2}, {"a\nb\n", '\n', {"a", "b"}, 2},
        {"\n\n", '\n', {"", ""}, 2},   {"a\r\nb", '\n', {"a", "b"}, 2},
        {"a\rb\n", '\n', {"a\rb"}, 1}, {"a\nb\r", '\n', {"a", "b\r"}, 2},
        {"x;y", ';', {"x", "y"}, 2},   {"x\r\n;", ';', {"x\r\n"}, 1},
    };
    TempDir tmp;
    for (const auto &c : cases) {
        ro_mmfile f(path(tmp.write("f", c.bytes)), 0, 0, c.separator);
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(f.lineCount(), c.count) << c.bytes;
        EXPECT_EQ(lines(f), c.lines) << c.bytes;
        EXPECT_TRUE(f.isEOF());
        const char *p = nullptr;
        uint64_t n = 0;
        EXPECT_EQ(f.readLine(p, n), SdkError::EndOfData);
        f.setReadAtBegin();
        ASSERT_EQ(f.readLine(p, n), SdkError::Success);
        EXPECT_EQ(std::string(p, n), c.lines.front());
    }
}

TEST(RoMmfile, MovesKeepTargetSeparator)
{
    TempDir tmp;
    ro_mmfile src(path(tmp.write("f", "x;y\nz")), 0, 0, ';');
    ro_mmfile dst;
    dst = std::move(src);
    EXPECT_FALSE(src.isOpen());
    ASSERT_TRUE(dst.isOpen());
    // The data came from a file opened with ';', but dst splits at its own default '\n', so "x;y"
    // remains one line.
    EXPECT_EQ(lines(dst), (std::vector<std::string>{"x;y", "z"}));
    ro_mmfile moved(std::move(dst));
    EXPECT_FALSE(dst.isOpen());
    // The read position moves along: lines() had already read dst to its end.
    EXPECT_TRUE(moved.isEOF());
}

TEST(WoMmfile, WriteBounds)
{
    TempDir tmp;
    const path p(tmp.file("out"));
    wo_mmfile f(p, 4);
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(f.size(), 4u);
    EXPECT_EQ(f.write(nullptr, 1), SdkError::InvalidArgument);
    EXPECT_EQ(f.write("abcde", 5), SdkError::OutOfRange);
    EXPECT_EQ(f.write("abcd", 4), SdkError::Success);
    // The third argument is the offset. Offset 4 is the end of the mapping: one byte no longer
    // fits, but zero bytes do.
    EXPECT_EQ(f.write("x", 1, 4), SdkError::OutOfRange);
    EXPECT_EQ(f.write("x", 0, 4), SdkError::Success);
    // Offset plus count would wrap around to 0 in 64 bits, so the bounds check must not depend on
    // that sum.
    EXPECT_EQ(f.write("x", UINT64_MAX, 1), SdkError::OutOfRange);
    EXPECT_EQ(f.write("x", 1, UINT64_MAX), SdkError::OutOfRange);
    EXPECT_EQ(f.write("Z", 1, 3), SdkError::Success);
    f.close();
    EXPECT_EQ(TempDir::read(p.getPathA()), "abcZ");
}

TEST(WoMmfile, CreatesAnewOrOpensAsIs)
{
    TempDir tmp;
    const path p(tmp.write("doc", "old content that is long"));
    {
        // A size other than 0 starts the file afresh: the old text is gone and the 3 bytes are
        // zero.
        wo_mmfile f(p, 3);
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(std::string(f.data(), 3), std::string(3, '\0'));
    }
    EXPECT_EQ(TempDir::read(p.getPathA()), std::string(3, '\0'));

    tmp.write("doc", "keep");
    {
        // Size 0 opens an existing file and leaves its content alone. With no such file, as below,
        // it is an invalid argument.
        wo_mmfile f(p, 0);
        EXPECT_TRUE(f.isOpen());
        EXPECT_EQ(f.size(), 0u);
    }
    EXPECT_EQ(TempDir::read(p.getPathA()), "keep");

    wo_mmfile none;
    EXPECT_EQ(none.open(path(tmp.file("missing")), 0), SdkError::InvalidArgument);
    StdoutCapture log;
    EXPECT_EQ(none.open(path(tmp.file("no/such/folder")), 5), SdkError::SystemError);
    EXPECT_NE(log.text().find("wo_mmfile::open failed, No such file or directory"),
              std::string::npos);
}

TEST(WoMmfile, OneWriterAtATime)
{
    TempDir tmp;
    const path p(tmp.file("locked"));
    wo_mmfile first(p, 2);
    ASSERT_TRUE(first.isOpen());
    first.write("AB", 2);
    wo_mmfile second;
    {
        StdoutCapture log;
        // The refused open asks for 8 bytes, yet it must not resize or clear the file, because the
        // first writer still has it mapped.
        EXPECT_EQ(second.open(p, 8), SdkError::SystemError);
    }
    EXPECT_EQ(std::string(first.data(), 2), "AB"); // the first writer's bytes stay
    first.close();
    EXPECT_EQ(second.open(p, 8), SdkError::Success);

    wo_mmfile moved(std::move(second));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(moved.size(), 8u);
}

TEST(EncodeDetectFile, MissingEmptyAndBom)
{
    TempDir tmp;
    EXPECT_EQ(utils::encodeDetect(path(tmp.file("missing")), 0), utils::CodecType::Unknown);
    EXPECT_EQ(utils::encodeDetect(path(tmp.write("e", "")), 0), utils::CodecType::Unknown);
    // The length is given because the text contains a zero byte, at which the string would
    // otherwise end.
    EXPECT_EQ(utils::encodeDetect(path(tmp.write("u", std::string("\xFF\xFE\x41\x00", 4))), 1),
              utils::CodecType::Unicode);
    EXPECT_EQ(utils::encodeDetect(path(tmp.write("t", "text")), 0), utils::CodecType::UTF8);
}

TEST(RoMmfile, NoReadingWhileAWriterHoldsTheFile)
{
    TempDir tmp;
    const path p(tmp.file("busy"));
    wo_mmfile writer(p, 4);
    ASSERT_TRUE(writer.isOpen());
    ro_mmfile reader;
    {
        StdoutCapture log;
        EXPECT_EQ(reader.open(p), SdkError::SystemError);
        EXPECT_NE(log.text().find("ro_mmfile::open failed, Resource temporarily unavailable\n"),
                  std::string::npos);
    }
    // The reader's second attempt succeeds only because the writer has let go of the file.
    writer.close();
    EXPECT_EQ(reader.open(p), SdkError::Success);
    wo_mmfile late;
    {
        StdoutCapture log;
        EXPECT_EQ(late.open(p, 8), SdkError::SystemError); // readers keep their bytes too
    }
    EXPECT_EQ(reader.size(), 4u);
}

// On a disk with no room left the writable mapping is refused at open and a
// JSON document's save answers an error: the process lives, the old document
// stays whole and no temporary file is left. Room made again, both work.
TEST(WoMmfile, AFullDiskIsAnErrorNotACrash)
{
    // The body reports through its return value: 0 for success, otherwise a number that belongs to
    // one check. The caller sees that number as run.code.
    const SmallFileSystemRun run = runOnSmallFileSystem("64k", [](const std::string &dir) {
        StdoutCapture log;
        const std::string old = "{\"old\":true}";
        std::ofstream(dir + "/doc.json", std::ios::binary) << old;
        utils::JsonObject doc(utils::JsonSave::instance);
        // Makes the document too large for what is left once the disk has been filled, so saving
        // it needs new space.
        doc.set("text", std::string(20000, 'x'));
        if (!fillFileSystem(dir))
            return 10;
        wo_mmfile direct;
        if (direct.open(path(dir + "/direct"), 20000) != SdkError::SystemError || direct.isOpen())
            return 11;
        if (log.text().find("wo_mmfile::open failed, No space left on device") == std::string::npos)
            return 12;
        if (doc.writeToFile(path(dir + "/doc.json")) != SdkError::NotOpen)
            return 13;
        if (TempDir::read(dir + "/doc.json") != old)
            return 14;
        const auto left = path(dir).getChildrenPaths("*").size();
        if (left != 3) // doc.json, filler and the refused direct file, emptied
            return 15;
        // The refused open leaves its file behind, but with no bytes in it.
        if (TempDir::read(dir + "/direct").size() != 0)
            return 16;
        ::unlink((dir + "/filler").c_str());
        if (doc.writeToFile(path(dir + "/doc.json")) != SdkError::Success)
            return 17;
        if (TempDir::read(dir + "/doc.json") != doc.stringfy())
            return 18;
        return 0;
    });
    // Without the small file system nothing was tested, so the test counts as skipped and not as
    // passed.
    if (!run.mounted)
        GTEST_SKIP() << "no private tmpfs can be mounted here (needs root)";
    // The code means something only if the body ended normally, so this has to be checked first.
    ASSERT_TRUE(run.exited) << "the writer was ended by signal " << run.signal;
    EXPECT_EQ(run.code, 0) << "the check that failed, numbered in the body";
}
