// The archive reader: look-up without regard to case, limits counted on the
// bytes that come out, comparison with files, and a reader that never
// opened.

#include "io/zip/zipreader.h"

#include "tests/io/zip/zipkit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function pointer and cannot carry state, so messages collect in
// this variable. It outlives each test and must be cleared before use.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured << text;
}

// A failed ASSERT returns from this helper only, and the calling test carries on. The bytes are
// flushed when f is destroyed, so the file is complete once the call returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array, so this can only prove content that is
// not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 30 000 bytes: three full chunks and a part.
QByteArray longContent()
{
    // The letters step by 7 and repeat every 26 bytes, so lost or shifted bytes show up in a
    // comparison, which a run of one letter would hide.
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i)
        bytes.append(char('a' + (i * 7) % 26));
    return bytes;
}

} // namespace

TEST(ZipReader, FindsMembersWithoutRegardToCaseAndReadsThemWhole)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("in.vtzip");
    // Members keep the order given here, and the indexes below rely on it: the folder is 0, the
    // JSON file 1, the library 2.
    ASSERT_TRUE(writeRawArchive(archive, {{QStringLiteral("folder/"), {}},
                                          {QStringLiteral("VantorSoftware.json"), QByteArray("{}")},
                                          {QStringLiteral("Ahorn.clb"), longContent()}}));
    ZipReader reader(archive);
    ASSERT_EQ(reader.state(), ZipReader::Open);
    EXPECT_EQ(reader.entryCount(), 3);
    EXPECT_TRUE(reader.isDirectory(0));
    EXPECT_FALSE(reader.isDirectory(2));
    EXPECT_EQ(reader.locate(QStringLiteral("vantorsoftware.JSON")), 1);
    EXPECT_EQ(reader.locate(QStringLiteral("VantorSoftware")), -1) << "the whole name";
    EXPECT_EQ(reader.readFile(QStringLiteral("ahorn.clb"), 1 << 20), longContent());
    EXPECT_EQ(reader.entrySize(2), 30000u);
    EXPECT_EQ(reader.entryName(2), QByteArray("Ahorn.clb"));
    // A missing member reads as empty, the same answer as for a member over the limit, so callers
    // cannot tell the two apart from the result.
    EXPECT_TRUE(reader.readFile(QStringLiteral("missing.json"), 1 << 20).isEmpty());
}

TEST(ZipReader, SizeLimitsHoldAtTheLimitAndRefuseOneByteMore)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("in.vtzip");
    ASSERT_TRUE(writeRawArchive(archive, {{QStringLiteral("a.clb"), longContent()}}));
    ZipReader reader(archive);
    // The limit is inclusive: 30000 bytes pass at 30000 and are refused at 29999. A refused read
    // gives nothing at all, not the first 29999 bytes.
    EXPECT_EQ(reader.readFile(QStringLiteral("a.clb"), 30000).size(), 30000);
    EXPECT_TRUE(reader.readFile(QStringLiteral("a.clb"), 29999).isEmpty());
    const QString target = dir.filePath("a.clb");
    EXPECT_FALSE(reader.extractFile(QStringLiteral("a.clb"), target, 29999));
    // The refusal must not leave an empty or partial file at the target path.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(reader.extractFile(QStringLiteral("A.CLB"), target, 30000));
    EXPECT_EQ(fileBytes(target), longContent());
}

TEST(ZipReader, AMemberLongerThanItsEntrySaysIsRefusedAndLeavesTargetsWhole)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("lying.vtzip");
    ASSERT_TRUE(writeRawArchive(archive, {{QStringLiteral("big.clb"), QByteArray(500000, 'x')}}));
    // Must happen before the reader opens the archive. The member still unpacks to 500000 bytes
    // while its records claim 100.
    ASSERT_TRUE(patchDeclaredSize(archive, 100));
    const QString target = dir.filePath("big.clb");
    writeFile(target, "kept");
    ZipReader reader(archive);
    ASSERT_EQ(reader.entrySize(0), 100u) << "the lie is what the archive declares";
    // The limit of 1048576 lies above both the declared and the real size, so the refusal can only
    // come from the mismatch between them.
    EXPECT_TRUE(reader.readFile(QStringLiteral("big.clb"), 1 << 20).isEmpty());
    EXPECT_FALSE(reader.extractFile(0, target, 1 << 20));
    // The old content survives, so a failed extraction must not truncate or overwrite an existing
    // target.
    EXPECT_EQ(fileBytes(target), QByteArray("kept"));
}

TEST(ZipReader, IsSameAsFileOnlyForTheMembersExactNonEmptyBytes)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("in.vtzip");
    const QByteArray content = longContent();
    ASSERT_TRUE(writeRawArchive(archive, {{QStringLiteral("a.clb"), content},
                                          {QStringLiteral("empty.clb"), QByteArray()}}));
    // Same length as the member and different only at the very end, so neither a size check nor a
    // comparison of the first part is enough. '!' never occurs in the generated letters, so the
    // byte is sure to differ.
    QByteArray lastByteChanged = content;
    lastByteChanged[content.size() - 1] = '!';
    struct Case
    {
        const char *name;
        const char *member;
        // QByteArray("") is empty but not null, so it creates an empty file, while QByteArray() is
        // null and creates none.
        QByteArray file; // null: no file
        bool same;
    } cases[] = {
        {"identical", "a.clb", content, true},
        {"identical, name in other case", "A.CLB", content, true},
        {"last byte differs", "a.clb", lastByteChanged, false},
        {"one byte longer", "a.clb", content + "x", false},
        {"one byte shorter", "a.clb", content.chopped(1), false},
        {"empty member and empty file", "empty.clb", QByteArray(""), false},
        {"no file", "a.clb", QByteArray(), false},
        {"no member", "b.clb", content, false},
    };
    // One reader serves all cases, so each comparison must also leave it fit for the next.
    ZipReader reader(archive);
    for (const Case &c : cases) {
        const QString path = dir.filePath("compare.bin");
        // The path is shared by all cases; without the removal, "no file" would find the file of
        // the case before it.
        QFile::remove(path);
        if (!c.file.isNull())
            writeFile(path, c.file);
        EXPECT_EQ(reader.isSameAsFile(QString::fromLatin1(c.member), path), c.same) << c.name;
    }
}

TEST(ZipReader, AnArchiveThatDoesNotOpenListsNothingAndClosesSilently)
{
    QTemporaryDir dir;
    const QString notAnArchive = dir.filePath("bundle.vtzip");
    writeFile(notAnArchive, "not a zip archive at all");
    captured.clear();
    // Installed after the file is written and taken out after the inner block, so the capture
    // spans the reader's whole life, destructor included.
    QtMessageHandler previous = qInstallMessageHandler(&capture);
    {
        ZipReader reader(notAnArchive);
        EXPECT_EQ(reader.state(), ZipReader::NotOpen);
        EXPECT_EQ(reader.entryCount(), 0);
        EXPECT_TRUE(reader.readFile(QStringLiteral("VantorSoftware.json"), 1 << 20).isEmpty());
        EXPECT_EQ(reader.entrySize(0), 0u);
        EXPECT_FALSE(reader.extractFile(QStringLiteral("a"), dir.filePath("a"), 100));
    }
    qInstallMessageHandler(previous);
    // The whole list is compared: one message for the failed opening, and none from the calls on
    // the unopened reader or from its destruction.
    EXPECT_EQ(captured, QStringList{QStringLiteral("zip file %1 failed to open").arg(notAnArchive)});
}
