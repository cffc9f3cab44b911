#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The program-wide variable-text source: serial counters and the rows of the
// CSV data file that text and barcode shapes read.
class VariableText
{
public:
    // Empty for a row or column outside the data, negative ones included.
    const QString &cell(int row, int column) const;

    // Serial stepping: past End wraps to Start, below Start wraps to the
    // last value of Start, Start + Increment, ... that does not pass End.
    void advanceSerial();
    void previousSerial();
    void resetSerial();

    QString filename;
    QList<QStringList> rows;
    int32_t goodRecords = 0;
    int32_t current = 0;
    int32_t start = 0;
    int32_t end = 999;
    int32_t increment = 1;
    bool autoAdvance = false;
};

// The one instance, built before the entry.
VariableText &variableText();
