#pragma once

// How many pitches (rows, columns, pixels, steps) fit in a size.

#include <cmath>

// A size that is a whole number of pitches often divides to a hair under
// it (25.4f / 127 is 0.200000003, so 20 mm gives 99.9999985 pitches):
// truncated as it stands, a picture would lose its last row and column.
// Within this fraction of a pitch the quotient counts as the whole number.
inline constexpr double kPitchCountTolerance = 1e-4;

// size / pitch, moved onto the nearest whole number when it lies within
// the tolerance of one; callers truncate, floor or ceil the result as
// their layout asks. NaN and infinities pass through.
inline double pitchesIn(double size, double pitch)
{
    const double q = size / pitch;
    const double whole = std::round(q);
    return std::fabs(q - whole) < kPitchCountTolerance ? whole : q;
}
