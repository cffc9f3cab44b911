#pragma once

// A date of the tabular Islamic calendar, the Hijri side of TimeDate's
// toHijri and fromHijri.

#include <cstdint>

#include "utils/utils_global.h"

namespace utils {

class TimeDate;
struct HijriDateImpl;

// 30-year cycles with 11 leap years, months of alternately 30 and 29 days, a
// 30th day in month 12 of a leap year. Converts to and from TimeDate through
// a shared day number.
class UTILS_API HijriDate {
public:
    HijriDate(); // 1-1-1
    // Stored as given, without validation.
    HijriDate(uint16_t year, uint16_t month, uint16_t day);
    explicit HijriDate(const TimeDate &date);
    HijriDate(const HijriDate &other);
    HijriDate &operator=(const HijriDate &other);
    ~HijriDate();

    static bool isLeapYear(uint16_t year);
    static uint16_t getHowManyDaysThisMonth(uint16_t year, uint16_t month);
    bool isLeapYear() const;
    uint16_t getHowManyDaysThisMonth() const;

    uint16_t year() const;
    uint16_t month() const;
    uint16_t day() const;

    // 0 Monday ... 6 Sunday.
    uint8_t getDayOfWeek() const;
    // 1 Monday ... 7 Sunday.
    uint8_t getWeekDay() const;
    uint16_t getDayOfYear() const;
    uint8_t getWeekOfYear() const;

    // Midnight of the same day; throws TimeDate's range errors outside the
    // Gregorian years 1400..9999.
    TimeDate toGregorian() const;
    HijriDate &fromGregorian(const TimeDate &date);

private:
    HijriDateImpl *m_impl;
};

} // namespace utils
