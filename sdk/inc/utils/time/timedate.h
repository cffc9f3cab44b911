/*
 * Gives a date and time as a small value object that holds only a pointer to its state. Objects
 * come from the constructors or the static from... factories; setDate and setTime return the
 * object for chaining, while the shifts answer with an SdkError. The Hijri members tie it to
 * HijriDate, which in turn converts back through this class. Timestamps follow the local clock,
 * and TaskSchedule takes its times on that same clock.
 */
#pragma once

// The SDK's calendar date and time: clocks and timestamps, date arithmetic,
// and text forms with week and month names the caller may replace.

#include <cstddef>
#include <cstdint>
#include <string>

#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

namespace utils {

struct TimedateImpl;
class HijriDate;

// A local wall-clock instant with microseconds, years 1400..9999. Timestamps
// count from 1970-01-01 00:00:00 of the same local clock.
class UTILS_API TimeDate {
public:
    static int64_t getTimestamp();
    static int64_t getTimestampSeconds();
    static int64_t getMonotonicTimestamp();
    static int64_t getMonotonicTimestampSeconds();
    static std::string getNowLocal();
    static std::string getNowUtc();
    static std::string getTodayLocal();
    static std::string getTodayUtc();

    static bool isLeapYear(uint16_t year);
    static uint16_t getHowManyDaysThisMonth(uint16_t year, uint16_t month);
    static uint16_t getHowManyDaysThisYear(uint16_t year);

    static TimeDate fromTimestampSeconds(int64_t seconds);
    // The pattern comes first. A literal converts to std::string, so a call with the two arguments
    // swapped still compiles.
    static TimeDate fromString(const char *format, const std::string &text);
    static TimeDate fromISOString(const std::string &text);

    static TimeDate g_sdkBuildTime;

    TimeDate();
    TimeDate(int year, int month, int day);
    TimeDate(int year, int month, int day, int64_t hours, int64_t minutes, int64_t seconds);
    // A negative argument converts to a huge unsigned count; fromTimestampSeconds takes a signed
    // one.
    explicit TimeDate(size_t seconds);
    // A literal 0 fits both this overload and the size_t one equally well, so TimeDate(0) does not
    // compile.
    explicit TimeDate(TimedateImpl *impl);
    TimeDate(const TimeDate &other);
    TimeDate(TimeDate &&other) noexcept;
    TimeDate &operator=(const TimeDate &other);
    TimeDate &operator=(TimeDate &&other) noexcept;
    ~TimeDate();

    bool operator==(const TimeDate &other) const;
    bool operator!=(const TimeDate &other) const;
    bool operator<(const TimeDate &other) const;
    bool operator<=(const TimeDate &other) const;
    bool operator>(const TimeDate &other) const;
    bool operator>=(const TimeDate &other) const;

    int64_t toTimestamp() const;
    // At UTC+2 this is 7200 more than the Unix time of the same moment.
    int64_t toTimestampSecond() const;

    uint16_t year() const;
    uint16_t month() const;
    uint16_t day() const;
    int64_t hour() const;
    int64_t minute() const;
    int64_t second() const;

    TimeDate &setDate(uint16_t year, uint16_t month, uint16_t day);
    TimeDate &setTime(int64_t hours, int64_t minutes, int64_t seconds);

    SdkError shiftByYear(int n);
    SdkError shiftByMonth(int n);
    SdkError shiftByDay(int n);
    SdkError shiftByHour(int n);
    SdkError shiftByMinute(int n);
    SdkError shiftBySecond(int n);

    uint8_t getDayOfWeek() const;
    uint16_t getDayOfYear() const;
    uint8_t getWeekOfYear() const;
    int32_t differentInDays(const TimeDate &other) const;
    bool isSameDay(const TimeDate &other) const;
    bool isLeapYear() const;
    uint16_t getHowManyDaysThisMonth() const;
    uint16_t getHowManyDaysThisYear() const;

    std::string toISOString() const;
    std::string format(const char *format) const;

    SdkError setLongWeekName(const std::string *names, size_t count);
    SdkError setShortWeekName(const std::string *names, size_t count);
    SdkError setLongMonthName(const std::string *names, size_t count);
    SdkError setShortMonthName(const std::string *names, size_t count);

    // Hijri conversions (defined with HijriDate): midnight of the same day.
    explicit TimeDate(const HijriDate &date);
    HijriDate toHijri() const;
    TimeDate &fromHijri(const HijriDate &date);

private:
    // A raw pointer, so copying, moving and destruction are declared by hand; a default copy would
    // share one block between two objects.
    TimedateImpl *m_impl;
};

} // namespace utils
