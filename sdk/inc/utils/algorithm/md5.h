#pragma once

// MD5 digests as text, of a buffer or of a whole file.

#include "utils/utils_global.h"

#include <cstddef>
#include <string>

namespace utils::algorithm::md5 {

// MD5 digest as 32 upper-case hexadecimal digits; empty for no input.
UTILS_API std::string md5String(const char* data, size_t size);
UTILS_API std::string md5String(const std::string& data);
// Digest of a whole file; empty when it is missing, unreadable or empty.
UTILS_API std::string md5File(const char* path);

} // namespace utils::algorithm::md5
