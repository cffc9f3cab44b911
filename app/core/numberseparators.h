#pragma once

// The decimal point and group separator that typed numbers are read with
// (the number entries normalise what is typed to them). They follow the
// system locale, not the interface language: the main window sets them at
// every language switch and locale change.

#include <QChar>
#include <QLocale>

inline QChar &decimalPointChar()
{
    static QChar c = QLatin1Char('.');
    return c;
}

inline QChar &groupSeparatorChar()
{
    static QChar c = QLatin1Char(',');
    return c;
}

// The first characters of the locale's separators; an empty one keeps the
// character in force.
inline void adoptNumberSeparators(const QLocale &locale)
{
    if (!locale.groupSeparator().isEmpty())
        groupSeparatorChar() = locale.groupSeparator().at(0);
    if (!locale.decimalPoint().isEmpty())
        decimalPointChar() = locale.decimalPoint().at(0);
}
