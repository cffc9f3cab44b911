// Call stacks through Boost.Stacktrace, its frames named by addr2line
// (BOOST_STACKTRACE_USE_ADDR2LINE, set by the build).

#include "utils/debug/stacktrace.h"

#include <boost/stacktrace.hpp>

namespace utils::debug {

std::string getStacktrace()
{
    const boost::stacktrace::stacktrace trace;
    if (trace.empty())
        return {};
    return boost::stacktrace::to_string(trace);
}

} // namespace utils::debug
