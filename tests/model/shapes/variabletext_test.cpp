/*
 * Tests a counter that steps through a numeric range and the CSV data that can supply that range.
 * CSV text is split in two passes: first into records, which may contain line breaks inside
 * quotes, then each record into fields. Loading a file fills the rows and fits the counter to
 * them, so the file tests write a file, load it and then read rows, range and status together. The
 * last file checks swap the document in the shared application state and put the old one back
 * afterwards.
 */
#include "model/shapes/variabletext.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so a second call replaces the old content. The file is closed when f goes
// out of scope, so a load right after the call sees all the bytes. A failed ASSERT_TRUE leaves
// only this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(VariableTextRecord, SerialStepping)
{
    struct Case
    {
        int start, end, increment, current;
        bool forward;
        int expected;
    };
    // A step past End wraps to Start: with 1..3 by 2, 2 + 2 = 4 lies beyond 3, so the result is 1.
    // A step back from Start goes to the last value of the sequence: 1, 4, 7, 10 gives 10.
    const Case cases[] = {
        {1, 3, 1, 3, true, 1},
        {1, 3, 2, 2, true, 1},
        {1, 10, 3, 1, false, 10},
        {1, 10, 3, 10, true, 1},
        {0, 5, 0, 0, false, 0},     // no sequence without a positive step
        {0, INT32_MAX, 1, INT32_MAX, true, 0}, // wraps, never overflows
    };
    for (const Case &c : cases) {
        VariableText v;
        v.start = c.start;
        v.end = c.end;
        v.increment = c.increment;
        v.current = c.current;
        c.forward ? v.advanceSerial() : v.previousSerial();
        EXPECT_EQ(v.current, c.expected) << c.start << " " << c.end << " " << c.increment;
    }
}

TEST(VariableTextRecord, CsvSplitting)
{
    EXPECT_EQ(VariableText::splitCsvRecords(QStringLiteral("a,b\n\n\"x\ny\",c\r\nlast")),
              QStringList({"a,b", "\"x\ny\",c", "last"}));
    // An empty record is dropped between other records but kept when it comes first.
    EXPECT_EQ(VariableText::splitCsvRecords(QStringLiteral("\nonly")), QStringList({"", "only"}));

    struct Case
    {
        const char *record;
        QStringList fields;
    };
    // An empty record has no fields, while a trailing comma adds an empty one. Text after a
    // closing quote joins the same field, and spaces are kept.
    const Case cases[] = {
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\"tail,2", {"say \"hi\"tail", "2"}},
        {"\"\"", {"\""}},
        {"\"open to the end", {"open to the end"}},
        {" spaced , kept ", {" spaced ", " kept "}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VariableText::splitCsvFields(QString::fromLatin1(c.record)), c.fields) << c.record;
}

TEST(VariableTextRecord, OpenCsvFileCountsFallsBackAndKeepsRowsOnBadFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("data.csv"));
    // The byte order mark must not end up in the first cell, and the blank line does not count as
    // a row. That leaves rows 0 to 2, so End becomes 2.
    writeFile(good, "\xEF\xBB\xBFname,qty\r\nbolt,4\r\n\r\nnut,9\r\n");

    VariableText v;
    v.current = 7;
    EXPECT_EQ(v.setCsvFile(good), VariableText::CsvOk);
    ASSERT_EQ(v.rows.size(), 3);
    EXPECT_EQ(v.cell(2, 0), QStringLiteral("nut"));
    EXPECT_EQ(v.cell(0, 0), QStringLiteral("name"));
    EXPECT_EQ(v.goodRecords, 3);
    EXPECT_EQ(v.current, 0);
    EXPECT_EQ(v.end, 2);

    // A reload keeps the counters but clamps them to the new rows.
    writeFile(good, "a,1\n");
    v.end = 10;
    v.current = 5;
    EXPECT_EQ(v.openCsvFile(false), VariableText::CsvOk);
    EXPECT_EQ(v.end, 0);
    EXPECT_EQ(v.current, 0);

    // The second record has one field where the first has two, so reading stops with one good
    // record.
    writeFile(good, "a,1\nb\nc,3\n");
    EXPECT_EQ(v.openCsvFile(false), VariableText::CsvBadFormat);
    EXPECT_EQ(v.goodRecords, 1);
    EXPECT_EQ(v.rows.size(), 1); // the last good read stays

    // A moved file is looked for beside the project.
    ProjectDocument doc;
    doc.filePath = dir.filePath(QStringLiteral("job.vtp"));
    // doc lives on the stack, so the shared pointer must be put back before the test returns. The
    // checks in between are EXPECTs, which do not leave the test early.
    ProjectDocument *previous = appState().document;
    appState().document = &doc;
    writeFile(good, "x,y\n");
    v.filename = QStringLiteral("/nowhere/at/all/data.csv");
    EXPECT_EQ(v.openCsvFile(true), VariableText::CsvOk);
    EXPECT_EQ(v.filename, good);
    v.filename = QStringLiteral("/nowhere/at/all/missing.csv");
    EXPECT_EQ(v.openCsvFile(true), VariableText::CsvNotFound);
    EXPECT_EQ(v.rows.size(), 1);
    // A file name from a project that names a device or a folder is not read.
    for (const QString &notAFile : {QStringLiteral("/dev/zero"), dir.path()}) {
        v.filename = notAFile;
        EXPECT_EQ(v.openCsvFile(true), VariableText::CsvNotFound) << notAFile.toStdString();
        EXPECT_EQ(v.rows.size(), 1);
    }
    appState().document = previous;
}

TEST(VariableTextSerial, StepsAndWraps)
{
    struct Case
    {
        int start, end, increment, current;
        bool forward;
        int expected;
    };
    // End need not be part of the sequence: 1..9 by 3 runs 1, 4, 7, so a step back from 1 gives 7,
    // not 9.
    const Case cases[] = {
        {1, 3, 1, 3, true, 1},
        {1, 3, 2, 2, true, 1},
        {1, 10, 3, 4, true, 7},
        {1, 10, 3, 1, false, 10},
        {1, 9, 3, 1, false, 7},
        {1, 10, 3, 7, false, 4},
        // No last value to wrap to: back to Start instead of dividing by 0.
        {1, 10, 0, 0, false, 1},
        {1, 10, -2, -5, false, 1},
    };
    for (const Case &c : cases) {
        VariableText v;
        v.start = c.start;
        v.end = c.end;
        v.increment = c.increment;
        v.current = c.current;
        if (c.forward)
            v.advanceSerial();
        else
            v.previousSerial();
        EXPECT_EQ(v.current, c.expected) << c.start << ".." << c.end << " by " << c.increment
                                         << " from " << c.current;
    }

    VariableText v;
    v.start = 1;
    v.end = 10;
    v.increment = 3;
    v.current = 1;
    // Back from 1 lands on 10, and forward from 10 wraps to 1 again, so the two steps cancel out
    // at the edge of the range.
    v.previousSerial();
    v.advanceSerial();
    EXPECT_EQ(v.current, 1);
    v.current = 5;
    v.resetSerial();
    EXPECT_EQ(v.current, 1);
}
