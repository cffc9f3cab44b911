#pragma once

// The code converter's tables, declared apart from the public codec.h so
// that only codec.cpp sees them.

#include <cstddef>
#include <cstdint>

namespace utils::codec::detail {

struct CodePageEntry {
    uint32_t number;
    const char *charset;
    const char *name;
};

extern const uint16_t kArabicHigh[128];
extern const CodePageEntry kCodePages[];
extern const size_t kCodePageCount;

// Converter name of a Windows code page, null when this port has none.
const char *codePageCharset(uint32_t codePage);

} // namespace utils::codec::detail
