#pragma once

// Converts wide-character arrays between the 16-bit code units that property
// streams carry and Linux's 32-bit wchar_t.

#include "param/param_global.h"

#include <cstddef>
#include <vector>

class PARAM_API WcharAdapter
{
public:
    WcharAdapter();

    // Each 16-bit unit widened to 32 bits. The result lies in this adapter's
    // buffer and stays valid until its next conversion; null for a null source.
    const wchar_t* Win2Linux(const char16_t* source, size_t count);
    // The low 16 bits of each 32-bit unit (no surrogate pairs are formed).
    const char16_t* Linux2Win(const wchar_t* source, size_t count);

    // The same into the caller's buffer of destBytes bytes, which is cleared
    // first. Returns the bytes written, or all bits set for a null source or
    // destination or a destination that is too small.
    size_t Win2Linux(const char16_t* source, size_t count, wchar_t* dest, size_t destBytes);
    size_t Linux2Win(const wchar_t* source, size_t count, char16_t* dest, size_t destBytes);

    static constexpr size_t kInitialBytes = 512;
    static constexpr size_t kFailed = static_cast<size_t>(-1);

private:
    // Grows by doubling to at least bytes and clears the buffer; false when
    // that much cannot be held.
    bool prepare(size_t bytes);

    std::vector<unsigned char> m_buffer;
};
