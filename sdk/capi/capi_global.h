#pragma once

// What every flat entry point shares: the export mark, the result type and
// the check of double arguments.
//
// The library's code is built with hidden visibility and the linker script
// kmx2dllx64.map keeps only the entry points global, so an entry point needs
// both this mark and a line in the script.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "utils/error/sdkerror.h"

#define KMX_API extern "C" __attribute__((visibility("default")))

namespace capi {

inline uint32_t result(SdkError code)
{
    return uint32_t(code);
}

// A NaN or infinite coordinate, speed or period would reach the executor's
// integer conversions; the entry points refuse it before changing anything.
inline bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// No entry point throws: an exception inside one ends as a code, 0x220001
// when memory ran out, else 1 (or the value an entry point gives instead).
template <class F>
uint32_t guard(F &&body, uint32_t failed = uint32_t(SdkError::Failure)) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return failed == uint32_t(SdkError::Failure) ? uint32_t(SdkError::NoSpace) : failed;
    } catch (...) {
        return failed;
    }
}

} // namespace capi
