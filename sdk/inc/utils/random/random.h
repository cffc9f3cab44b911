#pragma once

// Uniform random numbers for SDK users, one overload per arithmetic type.

#include "utils/utils_global.h"

namespace utils::random {

// Uniform over the closed range [lo, hi], lo <= hi, from one library-wide
// Mersenne twister seeded from the system's random device at load. Any
// thread may call these.
UTILS_API short rand(short lo, short hi);
UTILS_API unsigned short rand(unsigned short lo, unsigned short hi);
UTILS_API int rand(int lo, int hi);
UTILS_API unsigned int rand(unsigned int lo, unsigned int hi);
UTILS_API long long rand(long long lo, long long hi);
UTILS_API unsigned long long rand(unsigned long long lo, unsigned long long hi);
UTILS_API float rand(float lo, float hi);
UTILS_API double rand(double lo, double hi);

} // namespace utils::random
