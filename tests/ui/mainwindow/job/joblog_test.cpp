#include "ui/mainwindow/job/joblog.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(JobLog, RowsAreWrittenAsTheyAreAfterOneHeader)
{
    QTemporaryDir folder;
    const QString path = jobLogPath(folder.path());
    EXPECT_EQ(path, folder.path() + "/VantorJobs.csv");

    const QDateTime when(QDate(2026, 12, 28), QTime(9, 5, 7));
    EXPECT_EQ(jobLogRow(when, "Ruida", "/home/a/plate.vtp", ""), "2026-12-28T09:05:07,Ruida,/home/a/plate.vtp,\n");
    ASSERT_TRUE(appendJobLogRow(path, jobLogRow(when, "Ruida", "/home/a/plate.vtp", "")));
    ASSERT_TRUE(appendJobLogRow(path, jobLogRow(when, "Laser, big", "/home/a/b,c.vtp", "JOB01")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Timestamp,Device,Project,Sent File\n"
                              "2026-12-28T09:05:07,Ruida,/home/a/plate.vtp,\n"
                              "2026-12-28T09:05:07,Laser, big,/home/a/b,c.vtp,JOB01\n");

    // A CSV reader sees the commas as separators: no quoting is written.
    QProcess python;
    python.start("python3", {"-c", "import csv,sys\n"
                                   "for row in csv.reader(open(sys.argv[1], newline='')): print(len(row), row[-1])",
                             path});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput(), "4 Sent File\n4 \n6 JOB01\n");
}

TEST(JobLog, AnUnwritableFolderWritesNothing)
{
    QTemporaryDir folder;
    // The "folder" is a regular file, so nothing can be made inside it.
    const QString notAFolder = folder.filePath("documents");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(appendJobLogRow(jobLogPath(notAFolder), "row\n"));
    EXPECT_FALSE(QFile::exists(jobLogPath(notAFolder)));
}

// A row goes in whole or not at all: a write that falls short (a full
// disk, here a file-size limit) is cut back, so the log stays a table the
// next row can join.
TEST(JobLog, AShortWriteLeavesTheTableWhole)
{
    QTemporaryDir folder;
    const QString path = jobLogPath(folder.path());
    const QDateTime when(QDate(2026, 12, 28), QTime(9, 5, 7));
    const QByteArray row = jobLogRow(when, "Ruida", "/home/a/plate.vtp", "");
    ASSERT_TRUE(appendJobLogRow(path, row));
    const QByteArray before = readTestFile(path);
    {
        FileSizeLimit limit(before.size() + row.size() / 2);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(appendJobLogRow(path, row));
    }
    EXPECT_EQ(readTestFile(path), before);
    ASSERT_TRUE(appendJobLogRow(path, row));
    EXPECT_EQ(readTestFile(path), before + row);

    // A new file whose header and row do not fit is not left behind.
    const QString fresh = jobLogPath(folder.filePath("other"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("other")));
    {
        FileSizeLimit limit(20);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(appendJobLogRow(fresh, row));
    }
    EXPECT_FALSE(QFile::exists(fresh));
}
