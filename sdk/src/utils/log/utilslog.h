#pragma once

// Private to the utils library: the macro its own sources log through, and
// the defaults shared by the console and text-file services.

#include "utils/log/logger.h"

// Records of the utils library start with "(file:line) ", the file named by
// its path below the library's source folder.
#define UTILS_LOG(level, file) Logger((level), "Utils", "(%s:%d) ", (file), __LINE__)

namespace utils::detail {
// What every service starts with and what configuration falls back to.
inline constexpr const char *kDefaultTimeFormat = "%Y%m%d %H:%M:%S";
const std::string (&defaultLevelSigns())[4]; // "D", "I", "W", "E"
} // namespace utils::detail
