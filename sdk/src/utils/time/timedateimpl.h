#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace utils {

struct TimedateImpl {
    boost::posix_time::ptime instant;
    std::vector<std::string> longWeekNames;   // Sunday first; empty: C locale
    std::vector<std::string> shortWeekNames;
    std::vector<std::string> longMonthNames;  // January first
    std::vector<std::string> shortMonthNames;
};

} // namespace utils
