// Reading the variable-text data file (quoted CSV, plain files only) and
// stepping the serial counter through its start, end and increment.

#include "model/shapes/variabletext.h"

#include "model/shapes/shapehost.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QChar kQuote = QLatin1Char('"');

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Only a plain file: a project naming a device or a pipe (/dev/zero, a
// FIFO) would make the read block or never end.
bool openPlainFile(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

} // namespace

const QString &VariableText::cell(int row, int column) const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const QString empty;
    if (row < 0 || row >= rows.size())
        return empty;
    const QStringList &fields = rows.at(row);
    if (column < 0 || column >= fields.size())
        return empty;
    return fields.at(column);
}

int VariableText::openCsvFile(bool resetCounters)
{
    // Having no data file is not a failure: rows and counters stay as they are.
    if (filename.isEmpty())
        return CsvOk;
    QFile file(filename);
    if (!openPlainFile(file)) {
        qDebug() << "Unable to find " << filename;
        const ShapeHost *doc = currentShapeHost();
        const QString docPath = doc ? doc->hostFilePath() : QString();
        const QString folder = !docPath.isEmpty() ? QFileInfo(docPath).absolutePath() : QString();
        // Keeps just the file name and looks for it beside the project: /old/data.csv with a
        // project in /jobs becomes /jobs/data.csv. Without a saved project there is no folder, and
        // the search ends.
        const QString fallback = QDir(folder).filePath(QFileInfo(filename).fileName());
        qDebug() << "Atempting to open " << fallback << " instead.";
        if (folder.isEmpty())
            return CsvNotFound;
        file.setFileName(fallback);
        if (!openPlainFile(file))
            return CsvNotFound;
        // The name that worked replaces the stored one, so the next read goes straight to it.
        filename = fallback;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    // UTF-8 is the default; a byte order mark for another Unicode encoding overrides it.
    stream.setAutoDetectUnicode(true);
    QString text = stream.readAll();
    file.close();
    // Done on the whole text, so a line break inside a quoted field also becomes a single line
    // feed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const QStringList records = splitCsvRecords(text);
    QList<QStringList> parsed;
    parsed.reserve(records.size());
    goodRecords = 0;
    qsizetype expected = -1;
    for (const QString &record : records) {
        QStringList fields = splitCsvFields(record);
        // A text that begins with a line break yields an empty first record. It is kept as a row
        // without fields and still takes up a row number, but has no part in the field count
        // check.
        if (!record.isEmpty()) {
            if (expected < 0)
                expected = fields.size();
            else if (fields.size() != expected)
                return CsvBadFormat;
            ++goodRecords;
        }
        parsed.append(std::move(fields));
    }
    // Replaced only after every record has passed, so a bad file leaves the earlier rows in place;
    // setCsvFile relies on this and has just the name to put back.
    rows = std::move(parsed);

    const int32_t last = int32_t(rows.size()) - 1;
    if (resetCounters) {
        current = 0;
        start = 0;
        end = last;
        increment = 1;
    } else {
        // With 10 rows, a stored end of 999 becomes 9 and a current of 12 goes back to 0. A file
        // without records makes last -1.
        if (end >= rows.size())
            end = last;
        if (current > end)
            current = 0;
    }
    return CsvOk;
}

int VariableText::setCsvFile(const QString &path)
{
    const QString previous = filename;
    // Set before the read because openCsvFile takes its path from this member.
    filename = path;
    const int result = openCsvFile(true);
    if (result != CsvOk)
        filename = previous;
    return result;
}

void VariableText::reset()
{
    filename.clear();
    rows.clear();
    current = 0;
    start = 0;
    end = 999;
    increment = 1;
    autoAdvance = false;
}

void VariableText::clearCsv()
{
    // Unlike reset, this leaves the counters and autoAdvance alone.
    filename.clear();
    rows.clear();
}

void VariableText::advanceSerial()
{
    // In 64 bits, so a step past the 32-bit range wraps to start like any
    // other step past end.
    const int64_t next = int64_t(current) + increment;
    current = next > end ? start : int32_t(next);
}

void VariableText::previousSerial()
{
    const int64_t previous = int64_t(current) - increment;
    if (previous >= start) {
        current = int32_t(previous);
    } else if (increment <= 0 || end < start) {
        // No sequence start, start + increment, ... to wrap to (a hand-edited
        // file): the division below would be by zero or go the wrong way.
        current = start;
    } else {
        // Wraps to the last number advanceSerial would reach, which need not be end. With start 0,
        // end 10 and increment 3, stepping back from 0 gives 0 + (10 / 3) * 3 = 9.
        current = int32_t(start + ((int64_t(end) - start) / increment) * increment);
    }
}

QStringList VariableText::splitCsvRecords(const QString &text)
{
    QStringList records;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype begin = pos;
        bool quoted = false;
        while (pos < n) {
            const QChar c = text[pos];
            // A break inside quotes belongs to the field, so a record may span several lines. A
            // quote that is never closed carries the record to the end of the text.
            if (!quoted && isBreak(c))
                break;
            if (c == kQuote) {
                if (pos + 1 < n && text[pos + 1] == kQuote) {
                    pos += 2;
                    continue;
                }
                quoted = !quoted;
            }
            ++pos;
        }
        records.append(text.mid(begin, pos - begin));
        // A whole run of breaks is one separator: blank lines between records give no records, and
        // neither does a final line break.
        while (pos < n && isBreak(text[pos]))
            ++pos;
    }
    return records;
}

QStringList VariableText::splitCsvFields(const QString &record)
{
    QStringList fields;
    if (record.isEmpty())
        return fields;
    QString field;
    const qsizetype n = record.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = record[i];
        if (c == kQuote && i + 1 < n && record[i + 1] == kQuote) {
            field += kQuote;
            i += 2;
        } else if (c == kQuote) {
            ++i;
            // Commas in here are plain text. Quoted and unquoted pieces add to the same field, so
            // ab"c,d"e gives abc,de.
            while (i < n) {
                if (record[i] == kQuote) {
                    if (i + 1 < n && record[i + 1] == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += record[i++];
            }
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            ++i;
        } else {
            field += c;
            ++i;
        }
    }
    // The last field has no comma after it to store it. "a" gives one field, and "a," gives two,
    // the second empty.
    if (!field.isEmpty() || record.endsWith(QLatin1Char(',')))
        fields.append(field);
    return fields;
}

int32_t variableNumber(int32_t offset)
{
    // Unsigned addition wraps where signed overflow would be undefined: 2147483647 plus 1 gives
    // -2147483648.
    return int32_t(uint32_t(variableText().current) + uint32_t(offset));
}
