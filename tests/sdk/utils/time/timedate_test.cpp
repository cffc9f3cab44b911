/*
 * Pins down TimeDate's range checks, month arithmetic, text forms and timestamps. A bad date shows
 * up as an exception from the constructor or setDate, while the shift functions and
 * setLongWeekName answer with an SdkError, and a refused change leaves the value as it was.
 * Results are mainly compared through toISOString, which covers date and time in one text.
 */
#include "utils/time/timedate.h"

#include <regex>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <gtest/gtest.h>

using utils::TimeDate;

namespace {

// Turns the exception into its text, so a test can tell which check fired and not just that one
// did. Another exception type is not caught and fails the test.
std::string rangeError(int y, int m, int d)
{
    try {
        TimeDate t(y, m, d);
    } catch (const std::out_of_range &e) {
        return e.what();
    }
    return "no error";
}

TEST(TimeDate, DateChecksInOrder)
{
    EXPECT_EQ(rangeError(2024, 2, 30), "Day of month is not valid for year");
    EXPECT_EQ(rangeError(1399, 1, 1), "Year is out of valid range: 1400..9999");
    EXPECT_EQ(rangeError(2024, 13, 1), "Month number is out of range 1..12");
    // Here all three parts are wrong and each following line mends one, which fixes the order: day
    // range, month, year. 70000 cut to 16 bits would be 4464, a valid year, so the check has to
    // see the whole int.
    EXPECT_EQ(rangeError(70000, 13, 0), "Day of month value is out of range 1..31");
    EXPECT_EQ(rangeError(70000, 13, 5), "Month number is out of range 1..12");
    EXPECT_EQ(rangeError(70000, 1, 5), "Year is out of valid range: 1400..9999");
    TimeDate t(2024, 1, 31, 10, 0, 0);
    EXPECT_THROW(t.setDate(2024, 2, 30), std::out_of_range);
    EXPECT_EQ(t.toISOString(), "20240131T100000"); // unchanged
}

TEST(TimeDate, CalendarFunctions)
{
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    EXPECT_EQ(TimeDate::getHowManyDaysThisMonth(1900, 2), 28);
    EXPECT_EQ(TimeDate::getHowManyDaysThisMonth(2000, 2), 29);
    // Months outside 1..12, and a year past 9999 further down, give 0 days instead of an
    // exception.
    EXPECT_EQ(TimeDate::getHowManyDaysThisMonth(2024, 13), 0);
    EXPECT_EQ(TimeDate::getHowManyDaysThisMonth(2024, 0), 0);
    EXPECT_EQ(TimeDate::getHowManyDaysThisMonth(2023, 4), 30);
    EXPECT_EQ(TimeDate::getHowManyDaysThisYear(10000), 0);
    EXPECT_EQ(TimeDate::getHowManyDaysThisYear(2024), 366);
    EXPECT_EQ(TimeDate::getHowManyDaysThisYear(2100), 365);
}

TEST(TimeDate, Shifts)
{
    // A day the target month lacks is cut to its last day: 31 January plus one month gives 28
    // February. A start on the last day of its month lands on the last day again, so 28 February
    // 2023 plus 12 months gives the 29th.
    struct Case {
        TimeDate start;
        int months;
        const char *iso;
    } cases[] = {
        {TimeDate(2025, 1, 31, 12, 0, 0), 1, "20250228T120000"},
        {TimeDate(2025, 3, 30), -1, "20250228T000000"},
        {TimeDate(2024, 2, 29), 12, "20250228T000000"},
        {TimeDate(2023, 2, 28), 12, "20240229T000000"},
        {TimeDate(2024, 4, 30), 1, "20240531T000000"}, // month end stays month end
        {TimeDate(2024, 11, 15), 3, "20250215T000000"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(c.start.shiftByMonth(c.months), SdkError::Success);
        EXPECT_EQ(c.start.toISOString(), c.iso);
    }
    TimeDate t(2025, 1, 1);
    // 2025 + 8000 is 10025, above 9999, and 8400 months back is 700 years, so 1325, below 1400.
    // Neither failure may move t.
    EXPECT_EQ(t.shiftByYear(8000), SdkError::OutOfRange);
    EXPECT_EQ(t.shiftByMonth(-12 * 700), SdkError::OutOfRange);
    EXPECT_EQ(t.toISOString(), "20250101T000000");
    // The three shifts build on each other: 31 December 00:00:00, then 1 January 01:00:00, then
    // 00:59:59.
    EXPECT_EQ(t.shiftByDay(-1), SdkError::Success);
    EXPECT_EQ(t.shiftByHour(25), SdkError::Success);
    EXPECT_EQ(t.shiftBySecond(-1), SdkError::Success);
    EXPECT_EQ(t.toISOString(), "20250101T005959");
}

TEST(TimeDate, TextForms)
{
    EXPECT_EQ(TimeDate::fromISOString("20250110T174910.000250").toISOString(),
              "20250110T174910.000250");
    EXPECT_EQ(TimeDate(2025, 1, 10, 17, 49, 10).toISOString(), "20250110T174910");
    // Hour 25 is carried into the next day, unlike a day or month out of range, which throws.
    EXPECT_EQ(TimeDate(2025, 1, 10, 25, 0, 0).toISOString(), "20250111T010000");
    EXPECT_ANY_THROW(TimeDate::fromISOString("garbage"));

    TimeDate t(2025, 1, 10);
    const std::string week[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    // The count has to be exactly seven. After the refused call the English name is still in use,
    // as the next line shows.
    EXPECT_EQ(t.setLongWeekName(week, 6), SdkError::OutOfRange);
    EXPECT_EQ(t.format("%A %d %B"), "Friday 10 January");
    EXPECT_EQ(t.setLongWeekName(week, 7), SdkError::Success);
    EXPECT_EQ(t.format("%A %d %B"), "Fr 10 January");
    EXPECT_EQ(t.format("%Y-%m-%d %H:%M:%S"), "2025-01-10 00:00:00");
    TimeDate copy = t; // copies the names too
    EXPECT_EQ(copy.format("%A"), "Fr");

    const TimeDate parsed = TimeDate::fromString("%Y-%m-%d %H:%M:%S", "2024-03-05 06:07:08");
    EXPECT_EQ(parsed.toISOString(), "20240305T060708");
    // The clock is read before and after the parse, so the fallback value must lie between the two
    // readings.
    const TimeDate before;
    const TimeDate unreadable = TimeDate::fromString("%Y-%m-%d", "no date"); // falls back to now
    EXPECT_GE(unreadable, before);
    EXPECT_LE(unreadable, TimeDate());

    EXPECT_TRUE(std::regex_match(TimeDate::getNowLocal(), std::regex(R"(\d{8}T\d{6})")));
    EXPECT_TRUE(std::regex_match(TimeDate::getTodayUtc(), std::regex(R"(\d{8})")));
    EXPECT_EQ(TimeDate::g_sdkBuildTime.toISOString(), "20250110T174910");
}

TEST(TimeDate, TimestampsAndDays)
{
    const TimeDate t(2025, 1, 10, 17, 49, 10);
    const int64_t s = t.toTimestampSecond();
    EXPECT_EQ(t.toTimestamp(), s * 1000);
    EXPECT_EQ(TimeDate::fromTimestampSeconds(s).toISOString(), "20250110T000000");
    EXPECT_EQ(TimeDate(1970, 1, 1).toTimestamp(), 0);
    // Times before 1970 count downwards from zero, so the result has to be signed.
    EXPECT_EQ(TimeDate(1969, 12, 31, 23, 59, 59).toTimestampSecond(), -1);

    const TimeDate late(2025, 1, 10, 23, 59, 0), early(2025, 1, 11, 0, 1, 0);
    // Calendar dates are compared, not spans of 24 hours: these two are two minutes apart and
    // still differ by one day. The sign is positive when the argument is the later date.
    EXPECT_EQ(late.differentInDays(early), 1);
    EXPECT_EQ(early.differentInDays(late), -1);
    EXPECT_FALSE(late.isSameDay(early));
    EXPECT_TRUE(late.isSameDay(TimeDate(2025, 1, 10, 1, 0, 0)));

    // Weeks follow ISO 8601: 1 January 2021 is a Friday and still belongs to week 53 of 2020,
    // while Monday 30 December 2024 opens week 1 of 2025.
    EXPECT_EQ(TimeDate(2021, 1, 1).getWeekOfYear(), 53);
    EXPECT_EQ(TimeDate(2024, 12, 30).getWeekOfYear(), 1);
    EXPECT_EQ(TimeDate(2025, 1, 10).getDayOfWeek(), 5);
    EXPECT_EQ(TimeDate(2024, 12, 31).getDayOfYear(), 366);

    // The cast picks the size_t constructor, which counts seconds from midnight of the current
    // local day.
    const TimeDate oneAm(static_cast<size_t>(3600));
    EXPECT_EQ(oneAm.hour(), 1);
    EXPECT_EQ(oneAm.minute(), 0);
    EXPECT_EQ(oneAm.format("%Y%m%d"), TimeDate::getTodayLocal());
    // 2^63 is one more than the largest int64_t, so the conversion throws instead of wrapping to a
    // negative number.
    EXPECT_THROW(TimeDate(static_cast<size_t>(1) << 63), boost::numeric::positive_overflow);
    EXPECT_LT(TimeDate(2025, 1, 10), t);
}

TEST(TimeDate, SetDateAndTime)
{
    TimeDate t(2024, 5, 6, 7, 8, 9);
    t.setDate(2025, 2, 28);
    EXPECT_EQ(t.toISOString(), "20250228T070809");
    // One hour before midnight of the 28th plus 30 seconds is 23:00:30 on the 27th.
    t.setTime(-1, 0, 30); // not limited: goes back into the previous day
    EXPECT_EQ(t.toISOString(), "20250227T230030");
    EXPECT_EQ(t.year(), 2025);
    EXPECT_EQ(t.month(), 2);
    EXPECT_EQ(t.day(), 27);
    EXPECT_EQ(t.hour(), 23);
    EXPECT_EQ(t.second(), 30);
    EXPECT_FALSE(t.isLeapYear());
    EXPECT_EQ(t.getHowManyDaysThisMonth(), 28);
}

TEST(TimeDate, MovedFromCanBeAssigned)
{
    TimeDate a(2025, 1, 10);
    TimeDate b(std::move(a));
    // Assigning to a moved-from object must give it a full value again.
    a = b;
    EXPECT_TRUE(a == b);
    TimeDate c;
    c = std::move(b);
    EXPECT_EQ(c.toISOString(), "20250110T000000");
}

} // namespace
