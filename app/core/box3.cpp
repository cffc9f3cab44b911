// Growing a 3-D box by a point, one axis at a time, so that a point already
// inside leaves it bit-identical.

#include "app/core/box3.h"

#include <algorithm>

namespace {

void growAxis(float &lo, float &size, float v)
{
    const float hi = lo + size;
    const float nlo = std::min(lo, v);
    const float nhi = std::max(hi, v);
    lo = nlo;
    size = nhi - nlo;
}

} // namespace

void Box3::include(const Point3 &p)
{
    const bool inside = p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height
                        && p.z >= z && p.z <= z + depth;
    if (inside)
        return;
    growAxis(x, width, p.x);
    growAxis(y, height, p.y);
    growAxis(z, depth, p.z);
}
