// HijriDate's arithmetic over a day number counted from 0001-01-01 of the
// Gregorian calendar, and TimeDate's Hijri constructor and conversions.

#include "utils/time/hijridate.h"

#include "utils/time/timedate.h"

namespace utils {

struct HijriDateImpl {
    uint16_t year = 1;
    uint16_t month = 1;
    uint16_t day = 1;
};

namespace {

// Days of the Hijri year before month m.
constexpr int64_t kMonthStart[13] = {0, 0, 30, 59, 89, 118, 148, 177, 207, 236, 266, 295, 325};
// Leap years among the years 1..k of a 30-year cycle.
constexpr int64_t kLeapsBefore[30] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5,
                                      5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 10, 11};
// Days of a common Gregorian year before month m.
constexpr int64_t kGregorianMonthStart[13] = {0,   0,   31,  59,  90,  120, 151,
                                              181, 212, 243, 273, 304, 334};

// Day 0 is 0001-01-01 of the proleptic Gregorian calendar; H(1, 1, 1) is
// 622-07-19.
constexpr int64_t kHijriEpoch = 227013;

// Rounds towards minus infinity where C++ division truncates: -1 / 4 is 0, floorDiv(-1, 4) is -1.
// The leap-year counts need this for years below 1, and floorMod, built on it, stays within 0..b-1
// for positive b, which makes it fit as a table index.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool gregorianLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t gregorianMonthDays(int64_t y, int64_t m)
{
    static constexpr int64_t days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && gregorianLeap(y) ? 29 : days[m];
}

// The terms in y - 1 count the leap days of completed years; the leap day of y itself is added
// only after February. The final -1 makes 0001-01-01 day 0. m indexes the table unclamped and must
// be 1..12.
int64_t gregorianDay(int64_t y, int64_t m, int64_t d)
{
    return d + kGregorianMonthStart[m] + (m > 2 && gregorianLeap(y) ? 1 : 0) + 365 * (y - 1)
        + floorDiv(y - 1, 4) - floorDiv(y - 1, 100) + floorDiv(y - 1, 400) - 1;
}

// Months outside 1..12 have no day number: they are clamped so the tables are
// never read out of bounds.
int64_t monthIndex(int64_t m) { return m < 1 ? 1 : (m > 12 ? 12 : m); }

// A common year has 354 days, and each 30-year cycle adds 11 leap days. For 1446-01-01: 354 * 1445
// = 511530, 48 full cycles give 528, the 5 years left over give 2, and with day 1 and the epoch
// the result is 739074, which is 2024-07-08.
int64_t hijriDay(int64_t y, int64_t m, int64_t d)
{
    return 354 * (y - 1) + kMonthStart[monthIndex(m)] + 11 * floorDiv(y - 1, 30)
        + kLeapsBefore[floorMod(y - 1, 30)] + d + kHijriEpoch;
}

bool hijriLeap(int64_t y)
{
    switch (floorMod(y, 30)) {
    case 2: case 5: case 7: case 10: case 13: case 16: case 18: case 21: case 24: case 26: case 29:
        return true;
    default:
        return false;
    }
}

int64_t hijriMonthDays(int64_t y, int64_t m) { return (m % 2 == 1 || (m == 12 && hijriLeap(y))) ? 30 : 29; }

HijriDateImpl hijriFromDayNumber(int64_t n)
{
    // No year is longer than 355 days, so from the first Hijri day on the guess is never too late
    // and the loop only has to step up. Day 739074 gives 512060 / 355 = 1442, and the loop climbs
    // to 1446.
    int64_t y = floorDiv(n - (kHijriEpoch + 1), 355);
    while (n >= hijriDay(y + 1, 1, 1))
        ++y;
    int64_t m = 1;
    // Month 12 is the stop and takes whatever days remain, a leap day included.
    while (m < 12 && n > hijriDay(y, m, hijriMonthDays(y, m)))
        ++m;
    const int64_t d = n - hijriDay(y, m, 1) + 1;
    return {static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
}

HijriDateImpl hijriOf(const TimeDate &date)
{
    return hijriFromDayNumber(gregorianDay(date.year(), date.month(), date.day()));
}

TimeDate gregorianOf(const HijriDateImpl &h)
{
    const int64_t n = hijriDay(h.year, h.month, h.day);
    // Same approach with 366 as the longest year: 739074 / 366 gives 2019, raised to 2024.
    int64_t y = floorDiv(n, 366);
    while (n >= gregorianDay(y + 1, 1, 1))
        ++y;
    int64_t m = 1;
    while (m < 12 && n > gregorianDay(y, m, gregorianMonthDays(y, m)))
        ++m;
    const int64_t d = n - gregorianDay(y, m, 1) + 1;
    // The constructor applies the range checks (years 1400..9999).
    return TimeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

} // namespace

HijriDate::HijriDate() : m_impl(new HijriDateImpl) {}

// The values are stored unchecked. A day past the month's end runs on in conversions: 1446-01-31
// converts like 1446-02-01.
HijriDate::HijriDate(uint16_t year, uint16_t month, uint16_t day)
    : m_impl(new HijriDateImpl{year, month, day})
{
}

HijriDate::HijriDate(const TimeDate &date) : m_impl(new HijriDateImpl(hijriOf(date))) {}

HijriDate::HijriDate(const HijriDate &other) : m_impl(new HijriDateImpl(*other.m_impl)) {}

HijriDate &HijriDate::operator=(const HijriDate &other)
{
    *m_impl = *other.m_impl;
    return *this;
}

HijriDate::~HijriDate() { delete m_impl; }

bool HijriDate::isLeapYear(uint16_t year) { return hijriLeap(year); }

uint16_t HijriDate::getHowManyDaysThisMonth(uint16_t year, uint16_t month)
{
    return static_cast<uint16_t>(hijriMonthDays(year, month));
}

bool HijriDate::isLeapYear() const { return isLeapYear(m_impl->year); }

uint16_t HijriDate::getHowManyDaysThisMonth() const
{
    return getHowManyDaysThisMonth(m_impl->year, m_impl->month);
}

uint16_t HijriDate::year() const { return m_impl->year; }
uint16_t HijriDate::month() const { return m_impl->month; }
uint16_t HijriDate::day() const { return m_impl->day; }

// Day 0 is a Monday, so 0 means Monday and 6 Sunday; day 739074 is divisible by 7 and so a Monday.
// getWeekDay shifts this to 1..7.
uint8_t HijriDate::getDayOfWeek() const
{
    return static_cast<uint8_t>(floorMod(hijriDay(m_impl->year, m_impl->month, m_impl->day), 7));
}

uint8_t HijriDate::getWeekDay() const { return static_cast<uint8_t>(getDayOfWeek() + 1); }

uint16_t HijriDate::getDayOfYear() const
{
    return static_cast<uint16_t>(kMonthStart[monthIndex(m_impl->month)] + m_impl->day);
}

uint8_t HijriDate::getWeekOfYear() const
{
    // Rounds up: day 7 is in week 1, day 8 gives 1.14 and so week 2. Weeks are counted from the
    // first day of the year, whatever weekday it is.
    const float weeks = static_cast<float>(getDayOfYear()) / 7.0f;
    const auto whole = static_cast<uint8_t>(weeks);
    return static_cast<float>(whole) < weeks ? static_cast<uint8_t>(whole + 1) : whole;
}

TimeDate HijriDate::toGregorian() const { return gregorianOf(*m_impl); }

HijriDate &HijriDate::fromGregorian(const TimeDate &date)
{
    *m_impl = hijriOf(date);
    return *this;
}

TimeDate::TimeDate(const HijriDate &date) : TimeDate(date.toGregorian()) {}

HijriDate TimeDate::toHijri() const { return HijriDate(*this); }

TimeDate &TimeDate::fromHijri(const HijriDate &date)
{
    const TimeDate g = date.toGregorian();
    // Keeps this object's weekday and month names.
    setDate(g.year(), g.month(), g.day());
    // A HijriDate carries no time of day, so the result is set to midnight.
    setTime(0, 0, 0);
    return *this;
}

} // namespace utils
