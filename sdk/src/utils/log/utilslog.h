#pragma once

#include "utils/log/logger.h"

// Records of the utils library start with "(file:line) ", the file named by
// its path below the library's source folder.
#define UTILS_LOG(level, file) Logger((level), "Utils", "(%s:%d) ", (file), __LINE__)
