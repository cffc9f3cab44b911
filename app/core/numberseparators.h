#pragma once

// The decimal point and group separator that typed numbers are read with.
// They follow the system locale: the main window sets them on every locale
// change.

#include <QChar>

inline QChar &programDecimalPoint()
{
    static QChar c = QLatin1Char('.');
    return c;
}

inline QChar &programGroupSeparator()
{
    static QChar c = QLatin1Char(',');
    return c;
}
