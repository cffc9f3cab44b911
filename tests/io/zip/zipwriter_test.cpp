// The archive writer against libzip's own reading: flat UTF-8 names,
// deflate, whole-or-nothing closing.

#include "io/zip/zipwriter.h"

#include "tests/io/zip/zipkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shared by the tests in this file, because a message handler is a bare function without state of
// its own; MessageCapture empties it at the start.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured << text;
}

// Redirects Qt messages for as long as the object lives. The destructor puts the previous handler
// back even when a failed ASSERT leaves the test early.
struct MessageCapture
{
    MessageCapture()
    {
        captured.clear();
        previous = qInstallMessageHandler(&capture);
    }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZipWriter, MembersFromMemoryAndFilesAreDeflatedUnderTheirUtf8Names)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("Birke 3mm.clb");
    // 12 characters 500 times, 6000 bytes in all.
    const QByteArray library = QByteArray("<CutLibrary>").repeated(500);
    {
        // The inner block closes the file, which flushes it before the writer is given its path.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(library);
    }
    const QString archive = dir.filePath("out.vtzip");
    {
        // close() is not called in this block: leaving it destroys the writer, and that alone must
        // complete the archive.
        ZipWriter writer(archive);
        EXPECT_EQ(writer.state(), ZipWriter::Open);
        EXPECT_TRUE(writer.addData(QStringLiteral("Wärme.json"), QByteArray("{\"a\": 1}")));
        EXPECT_TRUE(writer.addFile(QStringLiteral("Birke 3mm.clb"), source));
        EXPECT_TRUE(writer.addData(QStringLiteral("empty.txt"), QByteArray()));
        // Nothing reaches the disk before the archive is closed.
        EXPECT_FALSE(QFile::exists(archive));
    }
    const auto members = readRawMembers(archive);
    // Asserted because the lines below index the vector. Members come back in the order they were
    // added.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, QStringLiteral("Wärme.json"));
    EXPECT_EQ(members[0].content, QByteArray("{\"a\": 1}"));
    EXPECT_EQ(members[1].name, QStringLiteral("Birke 3mm.clb"));
    EXPECT_EQ(members[1].content, library);
    EXPECT_EQ(members[1].size, quint64(library.size()));
    EXPECT_EQ(members[2].size, 0u);
    // Includes the empty member, which must also be marked as deflated although it has no bytes to
    // compress.
    for (const RawMember &m : members)
        EXPECT_EQ(m.method, ZIP_CM_DEFLATE) << m.name.toStdString();
}

TEST(ZipWriter, RefusedMembersAndUnopenedWritersReportFalse)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("out.vtzip");
    ZipWriter writer(archive);
    EXPECT_TRUE(writer.addData(QStringLiteral("a.json"), QByteArray("1")));
    // The first content has to win: the archive is read back below and must hold "1".
    EXPECT_FALSE(writer.addData(QStringLiteral("a.json"), QByteArray("2"))) << "a name already taken";
    EXPECT_FALSE(writer.addFile(QStringLiteral("b.clb"), dir.filePath("missing.clb")));
    // Two refused additions do not spoil the archive; it still closes with the one good member.
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(writer.state(), ZipWriter::NotOpen);
    // A closed writer refuses further members instead of opening the archive again.
    EXPECT_FALSE(writer.addData(QStringLiteral("c.json"), QByteArray("3"))) << "closed";
    const auto members = readRawMembers(archive);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].content, QByteArray("1"));
}

TEST(ZipWriter, AFailedCloseLogsOnceAndLeavesTheExistingFileWhole)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("out.vtzip");
    const QByteArray before("an earlier bundle");
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    const QString source = dir.filePath("lib.clb");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("library");
    }
    // Declared outside the writer's block, so it also catches what the writer's destructor might
    // log. The comparison below therefore shows that destruction after a failed close adds no
    // second message.
    MessageCapture messages;
    {
        ZipWriter writer(archive);
        ASSERT_EQ(writer.state(), ZipWriter::Open);
        // Succeeds because the file exists now, but its bytes are read only at closing.
        ASSERT_TRUE(writer.addFile(QStringLiteral("lib.clb"), source));
        // The file goes before the archive is written, so closing fails.
        QFile::remove(source);
        EXPECT_FALSE(writer.close());
        // A state of its own, distinct from the NotOpen that follows a successful close or a
        // discard.
        EXPECT_EQ(writer.state(), ZipWriter::CloseFailed);
    }
    EXPECT_EQ(captured, QStringList{QStringLiteral("zip file %1 failed to close").arg(archive)});
    // The target must not be truncated or replaced until the new archive has been written
    // completely.
    EXPECT_EQ(fileBytes(archive), before);
    // The source was removed above, so the earlier bundle is the only file that may remain in the
    // directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.vtzip")})
        << "no temporary file is left behind";
}

TEST(ZipWriter, DiscardingLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("out.vtzip");
    {
        ZipWriter writer(archive);
        writer.addData(QStringLiteral("a.json"), QByteArray("1"));
        // The member added before must be dropped, and the destructor that runs at the end of the
        // block must not write the archive after all.
        writer.discard();
        EXPECT_EQ(writer.state(), ZipWriter::NotOpen);
    }
    EXPECT_FALSE(QFile::exists(archive));
}
