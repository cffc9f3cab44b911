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
