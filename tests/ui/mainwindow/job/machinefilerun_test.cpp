/*
 * Checks how a machine file becomes a job to send: the name made from its path, and the read into
 * memory, which is bounded by the memory said to be available and by a fixed size limit. The read
 * reports through its result and its output array together, so the tests look at both.
 */
#include "ui/mainwindow/job/machinefilerun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MachineFileRun, JobNameIsTheUpperCaseBaseName)
{
    // One suffix is dropped, spaces stay, and a path with no folder or suffix works. The last case
    // needs Unicode upper-casing and a UTF-8 result; byte-wise upper-casing would leave the first
    // letter small.
    const struct
    {
        const char *path;
        QByteArray name;
    } cases[] = {
        {"/home/a/cut job.rd", "CUT JOB"},
        {"/home/a/Part.v2.gc", "PART"},
        {"plain", "PLAIN"},
        {"/x/übung.rd", "ÜBUNG"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(machineFileJobName(QString::fromUtf8(c.path)), c.name) << c.path;
}

namespace {

// Gives an empty path on failure. A size past the written bytes stretches the file without writing
// the rest; -1 leaves it as written.
QString fileOfSize(const QTemporaryDir &folder, const char *name, const QByteArray &bytes, qint64 size = -1)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    if (size >= 0 && !f.resize(size))
        return {};
    return path;
}

} // namespace

TEST(MachineFileRun, ReadsTheWholeFileOrRefusesIt)
{
    QTemporaryDir folder;
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7));
    const QString path = fileOfSize(folder, "job.rd", bytes);
    ASSERT_FALSE(path.isEmpty());

    // Old content shows that the read replaces the array rather than adding to it.
    QByteArray data = "stale";
    // A memory figure of 0 does not refuse the file, so it cannot mean that nothing is free.
    EXPECT_EQ(readMachineFile(path, 0, data), MachineFileRead::Read);
    EXPECT_EQ(data, bytes);
    // The bound is inclusive: exactly the file's size is enough, one byte less is not.
    EXPECT_EQ(readMachineFile(path, uint64_t(bytes.size()), data), MachineFileRead::Read);
    EXPECT_EQ(data, bytes);

    // More than the system can give: refused before anything is allocated.
    EXPECT_EQ(readMachineFile(path, uint64_t(bytes.size()) - 1, data), MachineFileRead::OpenFailed);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(readMachineFile(folder.filePath("missing.rd"), 0, data), MachineFileRead::OpenFailed);

    const QString empty = fileOfSize(folder, "empty.rd", {});
    // Empty data is a good read here, so a caller must go by the result to tell a failure.
    EXPECT_EQ(readMachineFile(empty, 0, data), MachineFileRead::Read);
    EXPECT_TRUE(data.isEmpty());
}

TEST(MachineFileRun, TheSizeLimitGivesNoData)
{
    QTemporaryDir folder;
    // Sparse files: nothing of them is written or read.
    const QString atLimit = fileOfSize(folder, "huge.rd", "x", kMachineFileSizeLimit);
    const QString below = fileOfSize(folder, "big.rd", "x", kMachineFileSizeLimit - 1);
    if (atLimit.isEmpty() || below.isEmpty())
        GTEST_SKIP() << "no sparse files here";
    QByteArray data = "stale";
    // The size limit is looked at before the memory: 1024 bytes would refuse this file too, yet it
    // counts as read, with no data. One byte smaller and the memory check refuses it.
    EXPECT_EQ(readMachineFile(atLimit, 1024, data), MachineFileRead::Read);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(readMachineFile(below, 1024, data), MachineFileRead::OpenFailed);
    EXPECT_TRUE(data.isEmpty());
}
