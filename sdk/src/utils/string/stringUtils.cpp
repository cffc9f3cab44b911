#include "utils/string/stringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace utils {

std::string format(const char *fmt, ...)
{
    if (!fmt)
        return {};
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string result;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 8);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        result.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return result;
}

std::string dumpToHexString(const void *data, size_t count, char separator)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!data || count == 0)
        return {};
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::string out;
    out.reserve(3 * count - 1);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(separator);
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

size_t getCurrentTimeString(char *buffer, size_t size, const char *fmt)
{
    if (!buffer || size == 0)
        return 0;
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(),
                         new boost::posix_time::time_facet(fmt ? fmt : "")));
    os << boost::posix_time::microsec_clock::local_time();
    const std::string text = os.str();
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace utils
