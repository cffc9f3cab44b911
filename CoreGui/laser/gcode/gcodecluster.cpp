// The cluster test: steps collinear with the base step, of one to four base
// steps or a half, third or quarter of it.

#include "CoreGui/laser/gcode/gcodecluster.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTol = 0.002f;

// The ratio a / b per component (0 where b is 0), agreed between the two
// components, and checked by rebuilding a from b; 0 when they disagree.
float agreedRatio(const Point2 &a, const Point2 &b)
{
    const float rx = b.x != 0.0f ? a.x / b.x : 0.0f;
    const float ry = b.y != 0.0f ? a.y / b.y : 0.0f;
    if (rx != 0.0f && ry != 0.0f && std::fabs(rx - ry) >= kTol)
        return 0.0f;
    const float r = rx != 0.0f ? rx : ry;
    if (std::fabs(b.x * r - a.x) > kTol || std::fabs(b.y * r - a.y) > kTol)
        return 0.0f;
    return r;
}

int wholeMultiple(float r)
{
    for (int k = 1; k <= 4; ++k)
        if (std::fabs(r - float(k)) < kTol)
            return k;
    return 0;
}

} // namespace

bool addToCluster(const Protocol_GCode_Base &protocol, int &count, float *values, Point2 &step,
                  const Point2 &current, const Point2 &previous, float power)
{
    const int capacity = std::clamp(protocol.clusterMax, 1, int(GCodeCluster{}.values.size()));
    const Point2 d{current.x - previous.x, current.y - previous.y};
    if (d.x * d.x + d.y * d.y < 1e-7f)
        return true;
    if (count == 0) {
        values[0] = power;
        count = 1;
        step = d;
        return true;
    }
    if (count >= capacity)
        return false;
    if (std::fabs(step.x) <= std::fabs(d.x) && std::fabs(step.y) <= std::fabs(d.y)) {
        const int k = wholeMultiple(agreedRatio(d, step));
        if (k == 0 || count > capacity - k)
            return false;
        for (int i = 0; i < k; ++i)
            values[count++] = power;
        return true;
    }
    const int k = wholeMultiple(agreedRatio(step, d));
    if (k == 0)
        return false;
    if (k == 1) {
        values[count++] = power;
        return true;
    }
    if (count > (capacity - 1) / k)
        return false;
    for (int i = count - 1; i >= 0; --i)
        for (int j = 0; j < k; ++j)
            values[i * k + j] = values[i];
    count *= k;
    values[count++] = power;
    step = d;
    return true;
}
