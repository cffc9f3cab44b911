#include "ui/mainwindow/job/joblog.h"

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
