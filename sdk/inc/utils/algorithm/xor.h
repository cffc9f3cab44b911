#pragma once

// Repeating-key XOR of bytes: light obfuscation for SDK users, not encryption.

#include "utils/utils_global.h"

#include <cstddef>
#include <string>

namespace utils::algorithm::XOR {

// Byte i of the result is data[i] ^ key[i % keyLen]; encode and decode are
// the same operation. An empty key leaves the data as it is.
UTILS_API char* encode(char* data, size_t size, const char* key, size_t keyLen);
UTILS_API std::string& encode(std::string& data, const char* key, size_t keyLen);
UTILS_API std::string encode(const std::string& data, const char* key, size_t keyLen);
UTILS_API std::string encode(const char* data, size_t size, const char* key, size_t keyLen);

UTILS_API char* decode(char* data, size_t size, const char* key, size_t keyLen);
UTILS_API std::string& decode(std::string& data, const char* key, size_t keyLen);
UTILS_API std::string decode(const std::string& data, const char* key, size_t keyLen);
UTILS_API std::string decode(const char* data, size_t size, const char* key, size_t keyLen);

} // namespace utils::algorithm::XOR
