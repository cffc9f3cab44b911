#pragma once

// TimeDate's hidden state, the Boost instant and the names format() uses,
// kept out of the public header so that its users need no Boost headers.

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
