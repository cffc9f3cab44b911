#pragma once

#include <QLocale>

// The default locale of one scope: a test that sets one (for its number
// texts) leaves the next test the locale it found, so sorting and number
// texts elsewhere do not depend on the order tests run in.
class LocaleGuard
{
public:
    LocaleGuard() : m_saved(QLocale()) {}
    ~LocaleGuard() { QLocale::setDefault(m_saved); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    QLocale m_saved;
};
