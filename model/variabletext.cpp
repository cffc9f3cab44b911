#include "model/variabletext.h"

const QString &VariableText::cell(int row, int column) const
{
    static const QString empty;
    if (row < 0 || row >= rows.size())
        return empty;
    const QStringList &fields = rows.at(row);
    if (column < 0 || column >= fields.size())
        return empty;
    return fields.at(column);
}

void VariableText::advanceSerial()
{
    current += increment;
    if (current > end)
        current = start;
}

void VariableText::previousSerial()
{
    current -= increment;
    if (current >= start)
        return;
    // An Increment of 0 or less has no last value to wrap to (and would
    // divide by zero): the sequence then starts over.
    if (increment <= 0 || end < start) {
        current = start;
        return;
    }
    current = start + ((end - start) / increment) * increment;
}

void VariableText::resetSerial()
{
    current = start;
}
