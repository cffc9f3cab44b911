#pragma once

// Whole buffers compressed with LZMA and back, in one fixed container that
// carries the uncompressed size.

#include "utils/utils_global.h"

#include <cstddef>
#include <string>

namespace utils::algorithm::lzma {

// Container: 5 property bytes, the uncompressed size as 8 little-endian
// bytes, the raw LZMA stream without end marker, 5 zero bytes. The first 13
// bytes are the header of the legacy .lzma format. Empty on failure.
UTILS_API std::string compress(const unsigned char* data, size_t size);

// Empty on failure: short or damaged input, or a stream that ends before the
// size in the header.
UTILS_API std::string decompress(const unsigned char* data, size_t size);

} // namespace utils::algorithm::lzma
