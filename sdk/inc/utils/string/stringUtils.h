#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "utils/utils_global.h"

namespace utils {

// printf-style formatting into a new string; empty when formatting fails.
UTILS_API std::string format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Bytes as upper-case hex pairs joined by separator: 3n-1 characters.
UTILS_API std::string dumpToHexString(const void *data, size_t count, char separator);

// Current local time through TimeDate::format, cut to size-1 characters.
UTILS_API size_t getCurrentTimeString(char *buffer, size_t size, const char *format);

} // namespace utils
