#pragma once

// The program-wide variable-text source: serial counters and the rows of the
// CSV data file that text and barcode shapes read.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Not tied to a document: a new project resets it, an opened one sets it
// from its section.
class VariableText
{
public:
    // openCsvFile results.
    enum CsvResult : int { CsvOk = 0, CsvNotFound = 1, CsvBadFormat = 2 };

    // Empty for a row or column outside the data, negative ones included.
    const QString &cell(int row, int column) const;

    // Reads Filename (or the same name in the project's folder) into rows.
    // resetCounters: counters for a fresh file; else clamped to the new rows.
    int openCsvFile(bool resetCounters);
    // Reads path as the new source with fresh counters. A file that does
    // not read leaves Filename, rows and counters as they were, so the
    // source in use is never one that could not be loaded.
    int setCsvFile(const QString &path);
    void reset();
    void clearCsv();
    void advanceSerial();
    void previousSerial();
    void resetSerial() { current = start; }

    static QStringList splitCsvRecords(const QString &text);
    static QStringList splitCsvFields(const QString &record);

    QString filename;          // "Filename"
    QList<QStringList> rows;   // never stored in the project file
    // Accepted non-empty records of the last read; after a bad read the
    // position of the record that failed.
    int32_t goodRecords = 0;
    int32_t current = 0;       // "Current"
    int32_t start = 0;         // "Start"
    int32_t end = 999;         // "End"
    int32_t increment = 1;     // "Increment"
    bool autoAdvance = false;  // "AutoAdvance"
};

// The one instance, built before the entry.
VariableText &variableText();
// The record's current number plus a shape's offset, wrapped to 32 bits so
// that a huge offset from a file cannot overflow.
int32_t variableNumber(int32_t offset);
