/*
 * Pins down how path splits, joins, compares and changes paths. The first tests work mainly on
 * text, with tables of Windows and POSIX spellings; the later ones build a small tree in a TempDir
 * and query, change and list it. Return values tell success, while StdoutCapture shows whether a
 * failure was also logged: an ordinary no, such as a missing file, stays silent, and a real error
 * leaves a line with the system's text.
 */
#include "utils/filesystem/path.h"
#include "utils/log/logger.h"

#include "sdk/utils/stdoutcapture.h"
#include "sdk/utils/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using utils::path;

namespace {

// Lets the tables write | for a backslash. A real | therefore cannot appear in them.
std::wstring bs(std::wstring s)
{
    std::replace(s.begin(), s.end(), L'|', L'\\');
    return s;
}

} // namespace

TEST(Path, PartsTable)
{
    // Each row gives the text and what it must split into. For C:\a\b.TXT the name keeps its case
    // while the extension is lowered to .txt, the parent is C:\a and dir is a, the parent's last
    // part. A separator after a folder name gives the name "." and a parent without that
    // separator.
    struct Case {
        std::wstring text, name, ext, parent, dir;
    } cases[] = {
        {L"C:|a|b.TXT", L"b.TXT", L".txt", L"C:|a", L"a"},
        {L"C:|a|", L".", L"", L"C:|a", L"a"},
        {L"C:|a", L"a", L"", L"C:|", L"|"},
        {L"C:|", L"|", L"", L"C:", L"C:"},
        {L"C:", L"C:", L"", L"", L""},
        {L"C:a", L"a", L"", L"C:", L"C:"},
        {L"a.tar.gz", L"a.tar.gz", L".gz", L"", L""},
        {L".cfg", L".cfg", L".cfg", L"", L""},
        {L"name.", L"name.", L".", L"", L""},
        {L"|a|b||", L".", L"", L"|a|b", L"b"},
        {L"", L"", L"", L"", L""},
        {L"/home/u/a.Cfg", L"a.Cfg", L".cfg", L"/home/u", L"u"},
        {L"/a", L"a", L"", L"/", L"/"},
        {L"/", L"/", L"", L"", L""},
        {L"||server|share", L"share", L"", L"||server|", L"|"},
    };
    for (const auto &c : cases) {
        const path p(bs(c.text));
        EXPECT_EQ(p.getFileNameW(), bs(c.name)) << p.getPathA();
        EXPECT_EQ(p.getExtensionW(), bs(c.ext)) << p.getPathA();
        EXPECT_EQ(p.parentPathW(), bs(c.parent)) << p.getPathA();
        EXPECT_EQ(p.getDirNameW(), bs(c.dir)) << p.getPathA();
    }
    EXPECT_EQ(path("a.TXT").getExtensionA(), ".txt");
    EXPECT_EQ(path(bs(L"C:|")).parent().getPathW(), L"C:");
}

TEST(Path, JoinTable)
{
    // The class inserts this platform's "/"; separators already present stay.
    struct Case {
        // An absolute child does not replace the base: C:\a with D:\b gives C:\a/D:\b. After a
        // bare drive C: no separator is added, and when both sides bring a slash, both stay, as in
        // /tmp/x//y.
        std::wstring base, child, result;
    } cases[] = {
        {L"C:|a", L"b", L"C:|a/b"},     {L"C:|a|", L"b", L"C:|a|b"},
        {L"C:", L"b", L"C:b"},          {L"", L"b", L"b"},
        {L"C:|a", L"|b", L"C:|a|b"},    {L"C:|a", L"/b", L"C:|a/b"},
        {L"C:|a", L"", L"C:|a"},        {L"C:|a", L"D:|b", L"C:|a/D:|b"},
        {L"/tmp/x", L"y", L"/tmp/x/y"}, {L"/tmp/x/", L"/y", L"/tmp/x//y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(path(bs(c.base)).join(bs(c.child)).getPathW(), bs(c.result));
    path p(L"/tmp/a/old.txt");
    EXPECT_EQ(p.replaceFilename("new.txt").getPathW(), L"/tmp/a/new.txt");
}

TEST(Path, EqualityIgnoresCaseOrderingDoesNot)
{
    const path upper("C:/Data/File.TXT"), lower("c:/data/file.txt");
    EXPECT_TRUE(upper == lower);
    EXPECT_FALSE(upper != lower);
    // Upper case letters sort first, as C is 67 and c is 99. Two paths can thus be equal and still
    // ordered, so a std::set would keep both.
    EXPECT_TRUE(upper < lower);
    EXPECT_FALSE(lower < upper);
    EXPECT_TRUE(path("ab") < path("abc"));
    EXPECT_FALSE(path("ab") == path("abc"));
}

TEST(Path, ConstructionAndMoves)
{
    // The byte FF is never valid UTF-8, and such text gives an empty path. The literal is split
    // because \xFFb would be read as one hex number.
    EXPECT_TRUE(path(std::string("a\xFF"
                                 "b"))
                    .empty());
    EXPECT_EQ(path(std::string("\xC3\xA9")).getPathW(), L"\u00e9");

    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const std::string exeFolder = path(std::string(exe)).parentPathA();
    const std::string cwd = boost::filesystem::current_path().string();
    // Moving to / keeps the default path from matching by way of the working folder: it must come
    // from the executable's location. The old folder is put back for the tests that follow.
    boost::filesystem::current_path("/");
    EXPECT_EQ(path().getPathA(), exeFolder);
    EXPECT_EQ(path::currentFolder().getPathA(), exeFolder);
    boost::filesystem::current_path(cwd);

    path a("x"), b("y");
    path c(std::move(a));
    EXPECT_EQ(a.getImpl(), nullptr);
    b = a; // copying from a moved-from path changes nothing
    EXPECT_EQ(b.getPathA(), "y");
    a = std::move(c);
    EXPECT_EQ(a.getPathA(), "x");
}

TEST(Path, QueriesInTempTree)
{
    TempDir tmp;
    const path dir(tmp.str());
    const path f = dir.join("f.txt");
    const path missing = dir.join("none");
    TempDir::read(tmp.write("f.txt", "12345"));
    ASSERT_EQ(::symlink(f.getPathA().c_str(), tmp.file("lf").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.file("gone").c_str(), tmp.file("lbroken").c_str()), 0);

    EXPECT_TRUE(f.isExist());
    EXPECT_FALSE(missing.isExist());
    EXPECT_EQ(f.type(), 1u);
    EXPECT_EQ(dir.type(), 2u);
    EXPECT_EQ(dir.join("lf").type(), 1u);      // a link to a file counts as a file
    EXPECT_EQ(dir.join("lbroken").type(), 4u); // a broken link as a link
    EXPECT_EQ(path("/dev/null").type(), 8u);
    EXPECT_TRUE(dir.join("lf").isLink());
    EXPECT_TRUE(path::isFile(f.getPathA()));
    EXPECT_TRUE(path::isFolder(dir.getPathW()));
    EXPECT_TRUE(f.isReadable());
    EXPECT_TRUE(f.isWritable());
    EXPECT_FALSE(missing.isReadable());

    {
        StdoutCapture log;
        EXPECT_FALSE(missing.isFile());
        EXPECT_FALSE(missing.isFolder());
        EXPECT_EQ(f.fileSize(), 5u);
        // Given a path as text, fileSize() returns 0 for a folder in silence; the form without
        // arguments, below, logs the same case.
        EXPECT_EQ(dir.fileSize(dir.getPathA()), 0u);
        EXPECT_EQ(log.text(), "");
    }
    {
        StdoutCapture log;
        EXPECT_EQ(dir.fileSize(), 0u);
        const std::string text = log.text();
        EXPECT_NE(text.find("utils::path::fileSize failed: Is a directory\n"), std::string::npos)
            << text;
    }
    {
        StdoutCapture log;
        EXPECT_FALSE(f.join("below").isFile()); // below a file: absent, not an error
        EXPECT_EQ(log.text(), "");
    }
}

TEST(Path, ChangesInTempTree)
{
    TempDir tmp;
    const path dir(tmp.str());
    {
        StdoutCapture log;
        // mkdir() makes missing parents too and tells whether something was created, so the same
        // call again gives false without an error.
        EXPECT_TRUE(dir.join("a/b/c").mkdir());
        EXPECT_FALSE(dir.join("a/b/c").mkdir());
        EXPECT_TRUE(dir.join("d/e/..").mkdir()); // the text's parent, d/e, is made
        EXPECT_TRUE(dir.join("d/e").isFolder());
        EXPECT_FALSE(dir.join("d/e/..").mkdir());
        EXPECT_EQ(log.text(), "");
    }
    {
        StdoutCapture log;
        EXPECT_FALSE(path(L"").mkdir());
        const std::string text = log.text();
        EXPECT_NE(text.find("(filesystem/path:"), std::string::npos) << text;
        EXPECT_NE(text.find("utils::path::mkdir failed: Invalid argument\n"), std::string::npos)
            << text;
    }
    tmp.write("file", "content");
    {
        StdoutCapture log;
        EXPECT_FALSE(dir.join("file").mkdir());
        EXPECT_NE(log.text().find("utils::path::mkdir failed: File exists\n"), std::string::npos);
    }

    const path file = dir.join("file");
    // touch() empties an existing file, here dropping "content"; it creates a missing file but not
    // a missing folder.
    EXPECT_TRUE(file.touch());
    EXPECT_EQ(TempDir::read(file.getPathA()), "");
    EXPECT_TRUE(dir.join("new").touch());
    EXPECT_FALSE(dir.join("nofolder/new").touch());

    {
        StdoutCapture log;
        EXPECT_FALSE(dir.join("missing").rm());
        EXPECT_EQ(log.text(), "");
    }
    {
        StdoutCapture log;
        EXPECT_FALSE(dir.join("a").rm());
        EXPECT_NE(log.text().find("utils::path::rm failed: Directory not empty\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(dir.join("new").rm());
    EXPECT_FALSE(dir.join("new").isExist());

    tmp.write("src", "S");
    tmp.write("dst", "DDD");
    // An existing target is replaced; src is gone afterwards, which is why the second move fails.
    EXPECT_TRUE(path::move(dir.join("src"), dir.join("dst")));
    EXPECT_EQ(TempDir::read(tmp.file("dst")), "S");
    EXPECT_FALSE(path::move(dir.join("src"), dir.join("x")));

    tmp.write("doc.tmp", "new body");
    tmp.write("doc.json", "old body");
    path doc = dir.join("doc.tmp");
    // rename() takes a bare name within the same folder and replaces doc.json. doc still says
    // doc.tmp, so isExist() turns false.
    EXPECT_TRUE(doc.rename("doc.json"));
    EXPECT_EQ(doc.getFileNameA(), "doc.tmp"); // the object keeps its old text
    EXPECT_EQ(TempDir::read(tmp.file("doc.json")), "new body");
    EXPECT_FALSE(doc.isExist());
}

TEST(Path, Listing)
{
    TempDir tmp;
    const path dir(tmp.str());
    tmp.write("a.txt", "");
    tmp.write("b.TXT", "");
    tmp.write("c.csv", "");
    dir.join("sub.txt").mkdir();
    ::symlink(tmp.file("a.txt").c_str(), tmp.file("link").c_str());

    auto names = [](std::vector<path> v) {
        std::vector<std::string> out;
        for (auto &p : v)
            out.push_back(p.getFileNameA());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(dir.getChildrenPaths("*.txt;*.csv")),
              (V{"a.txt", "b.TXT", "c.csv", "sub.txt"}));
    // Each pattern lists on its own, ignoring case, and nothing is merged: three entries match
    // both patterns and come twice, six in all.
    EXPECT_EQ(names(dir.getChildrenPaths("*.txt;*.TXT")),
              (V{"a.txt", "a.txt", "b.TXT", "b.TXT", "sub.txt", "sub.txt"}));
    EXPECT_EQ(dir.getChildrenPaths("*").size(), 5u);
    // The list is cut at each semicolon. The empty piece between the two matches all 5 entries and
    // adds to the 1 csv, while an empty piece at the very end is dropped.
    EXPECT_EQ(dir.getChildrenPaths("*.csv;;").size(), 1u + 5u);
    EXPECT_EQ(dir.getChildrenPaths("*.csv;").size(), 1u);
    EXPECT_TRUE(dir.getChildrenPaths("").empty());
    EXPECT_TRUE(dir.join("a.txt").getChildrenPaths("*").empty());

    EXPECT_EQ(names(dir.getChildrenPaths(
                  utils::EnumFlags<utils::FilePathType>(utils::FilePathType::Folder))),
              (V{"sub.txt"}));
    EXPECT_EQ(dir.getChildrenPaths(utils::FilePathType::File).size(),
              4u); // link to a file counts as a file
    // 0xF0 has none of the bits 1, 2, 4 and 8 that type() gave above, so no entry fits.
    EXPECT_EQ(dir.getChildrenPaths(utils::EnumFlags<utils::FilePathType>(0xF0u)).size(), 0u);
    for (const auto &p : dir.getChildrenPaths(utils::FilePathType::File))
        EXPECT_EQ(p.parentPathA(), dir.getPathA());
}

TEST(Path, LogRecordsCarryTheUtf8Text)
{
    StdoutCapture log;
    // U+00E9 must leave as the two bytes C3 A9.
    Logger(LogLevel::Error, "Utils").write(path(L"/data/caf\u00e9.json"));
    EXPECT_NE(log.text().find("[Utils] ==> /data/caf\xC3\xA9.json\n"), std::string::npos);
}
