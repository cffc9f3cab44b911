// The view scale the canvas publishes for its tools.

#include "ui/canvas/viewscale.h"

#include <cmath>

namespace {
float g_unitsPerPixel = 1.0f;
} // namespace

float designUnitsPerPixel()
{
    return g_unitsPerPixel;
}

float pixelsPerDesignUnit()
{
    return 1.0f / g_unitsPerPixel;
}

void setDesignUnitsPerPixel(float unitsPerPixel)
{
    if (std::isfinite(unitsPerPixel) && unitsPerPixel > 0.0f)
        g_unitsPerPixel = unitsPerPixel;
}
