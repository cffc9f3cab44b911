/*
 * Builds temporary folders with ordinary files, links, a FIFO, a directory and a listening socket,
 * then checks the status and the bytes readRegularFile gives for them. A table drives the first
 * test, where each path is read once with an output buffer and once without. The second test uses
 * a file whose size alone must settle the answer.
 */
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Every kind of path a user or a script can name, and what is read of it.
TEST(RegularFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.svg");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    const QString fifo = dir.filePath("fifo.svg");
    // Nothing opens the writing end, so code that opened this FIFO in blocking mode to read it
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.svg");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString linkToPlain = dir.filePath("link.svg");
    ASSERT_TRUE(QFile::link(plain, linkToPlain));
    const QString dangling = dir.filePath("dangling.svg");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));
    const QString folder = dir.filePath("folder.svg");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Declared after dir, so the server closes before the folder is removed.
    QLocalServer server;
    const QString socketPath = dir.filePath("socket.svg");
    ASSERT_TRUE(server.listen(socketPath));

    // The limit is inclusive: ten bytes pass at 10 and are refused at 9. A path that goes through
    // a plain file counts as Missing, like an absent one.
    const struct {
        QString path;
        qint64 limit;
        RegularFileStatus status;
        QByteArray bytes;
    } cases[] = {
        {plain, 10, RegularFileStatus::Ok, "0123456789"},
        {linkToPlain, 100, RegularFileStatus::Ok, "0123456789"},
        {plain, 9, RegularFileStatus::TooLarge, {}},
        {fifo, 100, RegularFileStatus::NotRegular, {}},
        {zero, 100, RegularFileStatus::NotRegular, {}},
        {folder, 100, RegularFileStatus::NotRegular, {}},
        {socketPath, 100, RegularFileStatus::NotRegular, {}},
        {dangling, 100, RegularFileStatus::Missing, {}},
        {dir.filePath("absent.svg"), 100, RegularFileStatus::Missing, {}},
        {plain + "/below.svg", 100, RegularFileStatus::Missing, {}},
        {QString(), 100, RegularFileStatus::Missing, {}},
    };
    for (const auto &c : cases) {
        // Starts non-empty, so the failing rows match only if the call clears the buffer.
        QByteArray bytes = "left over";
        EXPECT_EQ(readRegularFile(c.path, c.limit, &bytes), c.status) << c.path.toStdString();
        EXPECT_EQ(bytes, c.bytes) << c.path.toStdString();
        EXPECT_EQ(readRegularFile(c.path, c.limit), c.status) << c.path.toStdString();
    }
}

// A file far larger than the limit is refused by its size: a sparse file
// of 4 GiB takes no disk and would take seconds to read.
TEST(RegularFile, ASizeOverTheLimitIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big.vtrn2"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 4 << 30 is 4294967296, too large for a 32-bit int.
    ASSERT_TRUE(big.resize(qint64(4) << 30));
    big.close();
    QByteArray bytes;
    EXPECT_EQ(readRegularFile(big.fileName(), qint64(1) << 30, &bytes), RegularFileStatus::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
}
