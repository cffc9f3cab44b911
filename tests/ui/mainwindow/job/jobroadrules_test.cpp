/*
 * Checks the rules a job follows on its way to a machine file: the counting job name, the starting
 * options, the feed distance, the save filter and file name, and the chunked write. The rule tests
 * pass literal inputs and compare the results exactly, floats included. The two write tests work
 * in a temporary folder and hand the write its chunk writer: first the plain one, then one that
 * falls short, which plays a full disk without filling one.
 */
#include "ui/mainwindow/job/jobroadrules.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(JobRoadRules, TrailingNumberCountsUpAtItsOwnWidth)
{
    // The last run of digits counts up, wherever it stands: "A9b" gives "A0b", and "1a2" moves the
    // 2 and leaves the 1. Leading zeros stay, and a run of nines wraps to zeros at the same width
    // instead of growing. The long run of nines is past what a 64-bit integer holds, so the number
    // cannot go through one.
    const std::pair<const char *, const char *> cases[] = {
        {"Job99", "Job00"},   {"Job007", "Job008"}, {"099", "100"},       {"Job", "Job"},
        {"", ""},             {"A9b", "A0b"},       {"1a2", "1a3"},       {"x99999999999999999999", "x00000000000000000000"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(jobroad::incrementTrailingNumber(in), QByteArray(out)) << in;
}

TEST(JobRoadRules, FreshOptionsHoldTheRoadsStartingValues)
{
    const JobOptions o = jobroad::freshJobOptions();
    EXPECT_EQ(o.originX, 0.0f);
    EXPECT_EQ(o.originY, 0.0f);
    EXPECT_EQ(o.startFromMode, StartFromMode::AbsoluteCoords);
    EXPECT_EQ(o.alignH, 0);
    EXPECT_EQ(o.alignV, 2);
    EXPECT_FALSE(o.mirrorX || o.mirrorY);
    EXPECT_EQ(o.startZ, 0.0f);
    EXPECT_EQ(o.rotaryMode, 0);
    EXPECT_EQ(o.rotaryAxis, 1);
    EXPECT_EQ(o.rotarySteps, 360.0f);
    EXPECT_EQ(o.rotaryDiameter, 100.0f);
    EXPECT_FALSE(o.feederEnabled || o.feedFirst || o.feedPause || o.startFromHere);
    EXPECT_EQ(o.feedDistance, 0.0f);
    EXPECT_EQ(o.feedDelay, 0.0f);
    EXPECT_EQ(o.feedRepeatCount, 0);
    EXPECT_EQ(o.resumeItem + o.resumePass + o.resumePrimitive, 0);
}

TEST(JobRoadRules, FeedDistanceByType)
{
    // The type picks one of the three lengths and the last argument is added to it: 40 + 2, 300 +
    // 2, then 7 - 10 = -3. A negative sum is returned as it is, not held at zero.
    EXPECT_EQ(jobroad::feedDistance(0, 40.0f, 300.0f, 7.0f, 2.0f), 42.0f);
    EXPECT_EQ(jobroad::feedDistance(1, 40.0f, 300.0f, 7.0f, 2.0f), 302.0f);
    EXPECT_EQ(jobroad::feedDistance(2, 40.0f, 300.0f, 7.0f, -10.0f), -3.0f);
}

TEST(JobRoadRules, MachineFileFilterPutsTheLastSuffixFirst)
{
    struct Case
    {
        QString last;
        QString filter;
        QStringList order;
    };
    const QStringList exts{"gc", "nc", "gcode"};
    // A known last suffix moves to the front and the others keep their order. The returned list
    // must match the order of the patterns in the filter text.
    const Case cases[] = {
        {"nc", "GCode (*.nc *.gc *.gcode)", {"nc", "gc", "gcode"}},
        {"", "GCode (*.gc *.nc *.gcode)", exts},
        {"NC", "GCode (*.gc *.nc *.gcode)", exts}, // case-sensitive
        {"rd", "GCode (*.gc *.nc *.gcode)", exts},
    };
    for (const Case &c : cases) {
        const jobroad::MachineFileFilter f = jobroad::machineFileFilter("GCode", exts, c.last);
        EXPECT_EQ(f.filter, c.filter) << c.last.toStdString();
        EXPECT_EQ(f.extensions, c.order);
    }
}

TEST(JobRoadRules, DefaultNameAndSuffixCompletion)
{
    // One suffix comes off, so a dot inside the name survives. An untitled or empty project
    // suggests no name at all.
    EXPECT_EQ(jobroad::defaultMachineFileName("/work/sign.v2.vtrn"), QString("sign.v2"));
    EXPECT_EQ(jobroad::defaultMachineFileName("<untitled>"), QString());
    EXPECT_EQ(jobroad::defaultMachineFileName(""), QString());
    // The first extension is the one added. A bare trailing dot counts as no suffix and is not
    // doubled, while a suffix already typed stays even when it is not in the list.
    EXPECT_EQ(jobroad::completeMachineFileName("/t/job", {"rd", "ud5"}), QString("/t/job.rd"));
    EXPECT_EQ(jobroad::completeMachineFileName("/t/job.", {"rd"}), QString("/t/job.rd"));
    EXPECT_EQ(jobroad::completeMachineFileName("/t/job.ud5", {"rd"}), QString("/t/job.ud5"));
}

TEST(JobRoadRules, WritesAllChunksWithProgressAfterEach)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.nc");
    // 614400 bytes make two full chunks of 262144 and a rest of 90112, so the short last chunk is
    // covered too.
    QByteArray data(600 * 1024, 'x');
    // The pattern runs through all byte values, zeros and line ends among them, so a text-mode
    // write or a stop at a zero byte would show in the comparison.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QList<qint64> done;
    QStringList labels;
    ASSERT_TRUE(jobroad::writeMachineFile(path, data, jobroad::plainChunkWriter(), [&](qint64 written) {
        done << written;
        labels << jobroad::writingLabel(written, data.size());
    }));
    // The callback gets the running total, not the size of the chunk just written.
    EXPECT_EQ(done, (QList<qint64>{262144, 524288, 614400}));
    // 600 KB is under one megabyte: 0 of 0 after every chunk; the range is
    // 0 to 614400 / 262144 = 2.
    EXPECT_EQ(labels, QStringList(3, "Writing 0 of 0 Mb..."));
    EXPECT_EQ(data.size() / jobroad::kMachineFileChunk, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    // Both numbers round down: five bytes past 3 MB is still 3, and one byte short of 10 MB is 9.
    EXPECT_EQ(jobroad::writingLabel(3 * 1048576 + 5, 10 * 1048576 - 1), QString("Writing 3 of 9 Mb..."));
}

TEST(JobRoadRules, AFailedWriteLeavesTheOldFileAndNoPartialOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.nc");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old job");
    }
    int chunks = 0;
    // The disk fills up during the second chunk.
    const jobroad::ChunkWriter failing = [&](QIODevice &file, const char *data, qint64 size) -> qint64 {
        // Half the chunk really reaches the file and half is reported, the way a device answers a
        // short write. The failure thus comes with one and a half chunks already written.
        if (++chunks == 2)
            return file.write(data, size / 2) >= 0 ? size / 2 : -1;
        return file.write(data, size);
    };
    const QByteArray data(3 * jobroad::kMachineFileChunk, 'y');
    EXPECT_FALSE(jobroad::writeMachineFile(path, data, failing, {}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old job"));
    // The listing would also show a temporary file under another name, which reading the old job
    // back cannot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"job.nc"});
}
