// The rotation cycle of a rotating scan, from the whole turns of its total
// angle.

#include "job/plan/rotationcycle.h"

#include <cmath>
#include <numeric>

namespace {
// A total angle this close to whole turns counts as whole turns, degrees.
constexpr double kWholeTurnTolerance = 0.0001;
} // namespace

int passesPerRotationCycle(int passes, float anglePerPass)
{
    if (passes < 1)
        return 1;
    const double total = std::fabs(double(passes) * double(anglePerPass));
    if (!std::isfinite(total) || std::fmod(total, 360.0) >= kWholeTurnTolerance)
        return passes;
    const double turns = std::round(total / 360.0);
    // Far beyond any pass count the gcd is the pass count's own divisor
    // anyway; clamping keeps the conversion defined.
    const long long n = turns > 1e15 ? 0 : (long long)(turns);
    if (n < 1)
        return passes;
    return passes / int(std::gcd((long long)passes, n));
}
