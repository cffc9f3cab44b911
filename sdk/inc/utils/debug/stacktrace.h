#pragma once

// The current call stack as text, for SDK users' diagnostics.

#include <string>

#include "utils/utils_global.h"

namespace utils::debug {

// The calling thread's call stack, one numbered line per frame; empty when no
// frame could be captured.
UTILS_API std::string getStacktrace();

} // namespace utils::debug
