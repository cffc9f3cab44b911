#include "utils/time/hijridate.h"

#include "utils/time/timedate.h"

#include <gtest/gtest.h>

#include <stdexcept>

using utils::HijriDate;
using utils::TimeDate;

namespace {

void expectHijri(const HijriDate& h, int y, int m, int d)
{
    EXPECT_EQ(h.year(), y);
    EXPECT_EQ(h.month(), m);
    EXPECT_EQ(h.day(), d);
}

void expectDate(const TimeDate& t, int y, int m, int d)
{
    EXPECT_EQ(t.year(), y);
    EXPECT_EQ(t.month(), m);
    EXPECT_EQ(t.day(), d);
    EXPECT_EQ(t.hour(), 0);
    EXPECT_EQ(t.minute(), 0);
    EXPECT_EQ(t.second(), 0);
}

TEST(HijriDate, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(HijriDate::isLeapYear(1445));
    EXPECT_FALSE(HijriDate::isLeapYear(1446));
    EXPECT_EQ(HijriDate::getHowManyDaysThisMonth(1445, 12), 30);
    EXPECT_EQ(HijriDate::getHowManyDaysThisMonth(1446, 12), 29);
    EXPECT_EQ(HijriDate::getHowManyDaysThisMonth(1446, 1), 30);
    EXPECT_EQ(HijriDate::getHowManyDaysThisMonth(1446, 2), 29);
    int leaps = 0;
    for (uint16_t y = 1; y <= 30; ++y)
        leaps += HijriDate::isLeapYear(y);
    EXPECT_EQ(leaps, 11);
    expectHijri(HijriDate(), 1, 1, 1);
}

TEST(HijriDate, KnownConversionsBothWays)
{
    struct Case
    {
        int gy, gm, gd, hy, hm, hd;
    } cases[] = {
        {2024, 7, 8, 1446, 1, 1},
        {2024, 7, 7, 1445, 12, 30},
        {2025, 1, 10, 1446, 7, 10},
        {1400, 1, 1, 802, 4, 24},
    };
    for (const auto& c : cases) {
        const TimeDate g(c.gy, c.gm, c.gd, 17, 49, 10);
        const HijriDate h(g);
        expectHijri(h, c.hy, c.hm, c.hd);
        expectHijri(g.toHijri(), c.hy, c.hm, c.hd);
        expectDate(h.toGregorian(), c.gy, c.gm, c.gd);
        expectDate(TimeDate(h), c.gy, c.gm, c.gd);
    }

    HijriDate h;
    h.fromGregorian(TimeDate(2025, 1, 10));
    EXPECT_EQ(h.getDayOfWeek(), 4); // Friday, Monday first
    EXPECT_EQ(h.getWeekDay(), 5);

    // The day before the calendar begins is 622-07-18, outside TimeDate's range.
    EXPECT_THROW(HijriDate(1, 1, 1).toGregorian(), std::out_of_range);
}

TEST(HijriDate, DayAndWeekOfYear)
{
    EXPECT_EQ(HijriDate(1446, 12, 29).getDayOfYear(), 354);
    EXPECT_EQ(HijriDate(1445, 12, 30).getDayOfYear(), 355);
    EXPECT_EQ(HijriDate(1446, 1, 1).getWeekOfYear(), 1);
    EXPECT_EQ(HijriDate(1446, 1, 7).getWeekOfYear(), 1);
    EXPECT_EQ(HijriDate(1446, 1, 8).getWeekOfYear(), 2);
    EXPECT_EQ(HijriDate(1445, 12, 30).getWeekOfYear(), 51);
}

TEST(HijriDate, FromHijriKeepsNamesAndSetsMidnight)
{
    TimeDate t(2020, 3, 3, 12, 30, 0);
    const std::string names[7] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6"};
    ASSERT_EQ(t.setLongWeekName(names, 7), SdkError::Success);
    t.fromHijri(HijriDate(1446, 7, 10));
    expectDate(t, 2025, 1, 10);
    EXPECT_EQ(t.format("%A"), "s5");
}

TEST(HijriDate, RoundTripOverTheWholeRange)
{
    // Every day from 1400-01-01 to 9999-12-31, counted by hand so the test
    // does not lean on the conversion it checks.
    int failures = 0;
    long days = 0;
    for (int y = 1400; y <= 9999 && failures < 5; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int len = TimeDate::getHowManyDaysThisMonth(y, m);
            for (int d = 1; d <= len; ++d) {
                const TimeDate back = HijriDate(TimeDate(y, m, d)).toGregorian();
                ++days;
                if (back.year() != y || back.month() != m || back.day() != d) {
                    ++failures;
                    ADD_FAILURE() << y << "-" << m << "-" << d;
                }
            }
        }
    }
    EXPECT_EQ(days, 3141085);
}

} // namespace
