#pragma once

// A power percentage as every encoder sends it: 0 to 100, and none for a
// value that is no number. A word cast from anything else wraps round to
// some other power (-5 % to 95 %) or, compared with the last one sent, is
// never written at all.

#include <algorithm>
#include <cmath>

inline float heldPowerPercent(float percent)
{
    return std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}
