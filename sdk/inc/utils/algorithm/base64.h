#pragma once

// Base64 text of bytes (standard alphabet, "=" padding), the way JSON values
// and images carry binary data.

#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstddef>
#include <string>

namespace utils::algorithm::base64 {

// 4 * ceil(n / 3): the exact length of the text for n bytes.
UTILS_API size_t encodeResultLen(size_t n);
// Predicted bytes of a text (its trailing "=" counted off); 0 when the
// length is 0 or not a multiple of 4.
UTILS_API size_t decodeResultLen(const char* text, size_t n);

// Standard alphabet, "=" padding, no line breaks.
UTILS_API std::string encode(const unsigned char* data, size_t size);
UTILS_API std::string encode(const char* data, size_t size);
UTILS_API std::string encode(const std::string& data);

// Decodes into dst of size bytes. Null dst: size becomes the predicted
// length (ParseError when it is 0). A length that is not a multiple of 4:
// ParseError, size 0. A too small buffer: NoSpace, size becomes the needed
// length. Decoding stops at the first "=" or character outside the alphabet.
UTILS_API SdkError decode(const char* text, size_t n, void* dst, size_t& size);
// A string of the predicted length (bytes past the decoded ones stay zero);
// empty when nothing can be predicted.
UTILS_API std::string decode(const char* text, size_t n);
UTILS_API std::string decode(const std::string& text);

} // namespace utils::algorithm::base64
