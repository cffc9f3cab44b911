// TimeDate over Boost.Date_Time's ptime, checking fields before Boost's own
// narrower types see them; also the SDK's fixed build time.

#include "utils/time/timedate.h"

#include <chrono>
#include <locale>
#include <sstream>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "utils/time/timedateimpl.h"

namespace utils {

namespace pt = boost::posix_time;
namespace gr = boost::gregorian;

namespace {

const pt::ptime &localEpoch()
{
    static const pt::ptime epoch(gr::date(1970, 1, 1));
    return epoch;
}

// Checks in the order callers rely on: day, month, year, then the day
// against the month's length. Ints are checked before Boost's narrower
// types could wrap them.
gr::date makeDate(int year, int month, int day)
{
    if (day < 1 || day > 31)
        throw gr::bad_day_of_month();
    if (month < 1 || month > 12)
        throw gr::bad_month();
    if (year < 1400 || year > 9999)
        throw gr::bad_year();
    return gr::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                    static_cast<unsigned short>(day));
}

pt::time_duration hms(int64_t hours, int64_t minutes, int64_t seconds)
{
    return pt::hours(hours) + pt::minutes(minutes) + pt::seconds(seconds);
}

int64_t sinceEpochMicroseconds(const pt::ptime &t) { return (t - localEpoch()).total_microseconds(); }

SdkError setNames(std::vector<std::string> &list, const std::string *names, size_t count,
                  size_t expected)
{
    if (count != expected || !names)
        return SdkError::OutOfRange;
    list.assign(names, names + count);
    return SdkError::Success;
}

} // namespace

// The SDK's build time, fixed when the library was released.
TimeDate TimeDate::g_sdkBuildTime(2025, 1, 10, 17, 49, 10);

int64_t TimeDate::getTimestamp()
{
    return sinceEpochMicroseconds(pt::microsec_clock::local_time()) / 1000;
}

int64_t TimeDate::getTimestampSeconds()
{
    return sinceEpochMicroseconds(pt::second_clock::local_time()) / 1000000;
}

int64_t TimeDate::getMonotonicTimestamp()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1000000;
}

int64_t TimeDate::getMonotonicTimestampSeconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()
        / 1000000000;
}

std::string TimeDate::getNowLocal() { return pt::to_iso_string(pt::second_clock::local_time()); }
std::string TimeDate::getNowUtc() { return pt::to_iso_string(pt::second_clock::universal_time()); }
std::string TimeDate::getTodayLocal() { return gr::to_iso_string(gr::day_clock::local_day()); }
std::string TimeDate::getTodayUtc() { return gr::to_iso_string(gr::day_clock::universal_day()); }

bool TimeDate::isLeapYear(uint16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint16_t TimeDate::getHowManyDaysThisMonth(uint16_t year, uint16_t month)
{
    if (month == 0 || month > 12 || year < 1400 || year > 9999)
        return 0;
    static const uint16_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year))
        return 29;
    return days[month - 1];
}

uint16_t TimeDate::getHowManyDaysThisYear(uint16_t year)
{
    if (year < 1400 || year > 9999)
        return 0;
    return isLeapYear(year) ? 366 : 365;
}

TimeDate TimeDate::fromTimestampSeconds(int64_t seconds)
{
    const pt::ptime t = localEpoch() + pt::seconds(seconds);
    return TimeDate(new TimedateImpl{pt::ptime(t.date()), {}, {}, {}, {}});
}

TimeDate TimeDate::fromString(const char *format, const std::string &text)
{
    try {
        std::istringstream is(text);
        is.imbue(std::locale(std::locale::classic(), new pt::time_input_facet(format ? format : "")));
        pt::ptime t(boost::date_time::not_a_date_time);
        is >> t;
        if (!is.fail())
            return TimeDate(new TimedateImpl{t, {}, {}, {}, {}});
    } catch (const std::exception &) {
    }
    return TimeDate();
}

TimeDate TimeDate::fromISOString(const std::string &text)
{
    return TimeDate(new TimedateImpl{pt::from_iso_string(text), {}, {}, {}, {}});
}

TimeDate::TimeDate() : m_impl(new TimedateImpl{pt::microsec_clock::local_time(), {}, {}, {}, {}}) {}

TimeDate::TimeDate(int year, int month, int day)
    : m_impl(new TimedateImpl{pt::ptime(makeDate(year, month, day)), {}, {}, {}, {}})
{
}

TimeDate::TimeDate(int year, int month, int day, int64_t hours, int64_t minutes, int64_t seconds)
    : m_impl(new TimedateImpl{pt::ptime(makeDate(year, month, day), hms(hours, minutes, seconds)),
                              {}, {}, {}, {}})
{
}

TimeDate::TimeDate(size_t seconds)
    : m_impl(new TimedateImpl{pt::ptime(gr::day_clock::local_day(),
                                        pt::seconds(boost::numeric_cast<int64_t>(seconds))),
                              {}, {}, {}, {}})
{
}

TimeDate::TimeDate(TimedateImpl *impl) : m_impl(impl) {}

TimeDate::TimeDate(const TimeDate &other)
    : m_impl(other.m_impl ? new TimedateImpl(*other.m_impl) : nullptr)
{
}

TimeDate::TimeDate(TimeDate &&other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }

TimeDate &TimeDate::operator=(const TimeDate &other)
{
    if (this == &other)
        return *this;
    if (!other.m_impl) {
        delete m_impl;
        m_impl = nullptr;
    } else if (m_impl) {
        *m_impl = *other.m_impl;
    } else {
        m_impl = new TimedateImpl(*other.m_impl);
    }
    return *this;
}

TimeDate &TimeDate::operator=(TimeDate &&other) noexcept
{
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

TimeDate::~TimeDate() { delete m_impl; }

bool TimeDate::operator==(const TimeDate &o) const { return m_impl->instant == o.m_impl->instant; }
bool TimeDate::operator!=(const TimeDate &o) const { return m_impl->instant != o.m_impl->instant; }
bool TimeDate::operator<(const TimeDate &o) const { return m_impl->instant < o.m_impl->instant; }
bool TimeDate::operator<=(const TimeDate &o) const { return m_impl->instant <= o.m_impl->instant; }
bool TimeDate::operator>(const TimeDate &o) const { return m_impl->instant > o.m_impl->instant; }
bool TimeDate::operator>=(const TimeDate &o) const { return m_impl->instant >= o.m_impl->instant; }

int64_t TimeDate::toTimestamp() const { return sinceEpochMicroseconds(m_impl->instant) / 1000; }

int64_t TimeDate::toTimestampSecond() const
{
    return sinceEpochMicroseconds(m_impl->instant) / 1000000;
}

uint16_t TimeDate::year() const { return m_impl->instant.date().year(); }
uint16_t TimeDate::month() const { return m_impl->instant.date().month(); }
uint16_t TimeDate::day() const { return m_impl->instant.date().day(); }
int64_t TimeDate::hour() const { return m_impl->instant.time_of_day().hours(); }
int64_t TimeDate::minute() const { return m_impl->instant.time_of_day().minutes(); }
int64_t TimeDate::second() const { return m_impl->instant.time_of_day().seconds(); }

TimeDate &TimeDate::setDate(uint16_t year, uint16_t month, uint16_t day)
{
    m_impl->instant = pt::ptime(makeDate(year, month, day), m_impl->instant.time_of_day());
    return *this;
}

TimeDate &TimeDate::setTime(int64_t hours, int64_t minutes, int64_t seconds)
{
    m_impl->instant = pt::ptime(m_impl->instant.date(), hms(hours, minutes, seconds));
    return *this;
}

SdkError TimeDate::shiftByYear(int n) { return shiftByMonth(12 * n); }

SdkError TimeDate::shiftByMonth(int n)
{
    const gr::date d = m_impl->instant.date();
    // Work out the target year first: Boost would throw outside its range.
    const int64_t monthIndex = static_cast<int64_t>(d.year()) * 12 + (d.month() - 1) + n;
    const int64_t targetYear = monthIndex >= 0 ? monthIndex / 12 : -1;
    if (targetYear < 1400 || targetYear > 9999)
        return SdkError::OutOfRange;
    // Boost's month arithmetic keeps an end-of-month date at the month's end
    // and otherwise clips the day to the target month.
    m_impl->instant = pt::ptime(d + gr::months(n), m_impl->instant.time_of_day());
    return SdkError::Success;
}

SdkError TimeDate::shiftByDay(int n)
{
    m_impl->instant += gr::days(n);
    return SdkError::Success;
}

SdkError TimeDate::shiftByHour(int n)
{
    m_impl->instant += pt::hours(n);
    return SdkError::Success;
}

SdkError TimeDate::shiftByMinute(int n)
{
    m_impl->instant += pt::minutes(n);
    return SdkError::Success;
}

SdkError TimeDate::shiftBySecond(int n)
{
    m_impl->instant += pt::seconds(n);
    return SdkError::Success;
}

uint8_t TimeDate::getDayOfWeek() const
{
    return static_cast<uint8_t>(m_impl->instant.date().day_of_week().as_number());
}

uint16_t TimeDate::getDayOfYear() const { return m_impl->instant.date().day_of_year(); }

uint8_t TimeDate::getWeekOfYear() const
{
    return static_cast<uint8_t>(m_impl->instant.date().week_number());
}

int32_t TimeDate::differentInDays(const TimeDate &other) const
{
    return static_cast<int32_t>((other.m_impl->instant.date() - m_impl->instant.date()).days());
}

bool TimeDate::isSameDay(const TimeDate &other) const
{
    return format("%Y%m%d") == other.format("%Y%m%d");
}

bool TimeDate::isLeapYear() const { return isLeapYear(year()); }
uint16_t TimeDate::getHowManyDaysThisMonth() const { return getHowManyDaysThisMonth(year(), month()); }
uint16_t TimeDate::getHowManyDaysThisYear() const { return getHowManyDaysThisYear(year()); }

std::string TimeDate::toISOString() const { return pt::to_iso_string(m_impl->instant); }

std::string TimeDate::format(const char *fmt) const
{
    auto *facet = new pt::time_facet(fmt ? fmt : "");
    if (!m_impl->longWeekNames.empty())
        facet->long_weekday_names(m_impl->longWeekNames);
    if (!m_impl->shortWeekNames.empty())
        facet->short_weekday_names(m_impl->shortWeekNames);
    if (!m_impl->longMonthNames.empty())
        facet->long_month_names(m_impl->longMonthNames);
    if (!m_impl->shortMonthNames.empty())
        facet->short_month_names(m_impl->shortMonthNames);
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(), facet));
    os << m_impl->instant;
    return os.str();
}

SdkError TimeDate::setLongWeekName(const std::string *names, size_t count)
{
    return setNames(m_impl->longWeekNames, names, count, 7);
}

SdkError TimeDate::setShortWeekName(const std::string *names, size_t count)
{
    return setNames(m_impl->shortWeekNames, names, count, 7);
}

SdkError TimeDate::setLongMonthName(const std::string *names, size_t count)
{
    return setNames(m_impl->longMonthNames, names, count, 12);
}

SdkError TimeDate::setShortMonthName(const std::string *names, size_t count)
{
    return setNames(m_impl->shortMonthNames, names, count, 12);
}

} // namespace utils
