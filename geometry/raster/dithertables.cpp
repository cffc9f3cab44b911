// Dither lookup tables. Everything is single precision and truncates, so the
// per-pixel loops reproduce the same integers on every build.

#include "geometry/raster/dithertables.h"

#include <cmath>

namespace {

constexpr uint8_t kOrderedSource[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, //
    48, 16, 56, 24, 50, 18, 58, 26, //
    12, 44, 4,  36, 14, 46, 6,  38, //
    60, 28, 52, 20, 62, 30, 54, 22, //
    3,  35, 11, 43, 1,  33, 9,  41, //
    51, 19, 59, 27, 49, 17, 57, 25, //
    15, 47, 7,  39, 13, 45, 5,  37, //
    63, 31, 55, 23, 61, 29, 53, 21,
};

// Two clustered dots per tile, on a diagonal.
constexpr uint8_t kNewsprintSource[64] = {
    24, 8,  22, 30, 34, 44, 42, 32, //
    10, 0,  6,  20, 46, 58, 56, 40, //
    12, 2,  4,  18, 48, 60, 62, 54, //
    26, 14, 16, 28, 36, 50, 52, 38, //
    35, 45, 43, 33, 25, 9,  23, 31, //
    47, 59, 57, 41, 11, 1,  7,  21, //
    49, 61, 63, 55, 13, 3,  5,  19, //
    37, 51, 53, 39, 27, 15, 17, 29,
};

int16_t scaledThreshold(uint8_t v)
{
    return int16_t(float(v) * 2046.0f / 63.0f - 1023.0f);
}

struct HalftoneTables
{
    std::array<float, 1024> coverage{};
    std::array<float, 1024> level{};

    HalftoneTables()
    {
        for (int i = 0; i < 1024; ++i) {
            const float r = float(i) / 1023.0f * std::sqrt(2.0f);
            float a = 3.1415927f * r * r;
            if (r > 1.0f) {
                // Take off the four circle segments outside the cell.
                const float alpha = std::acos(1.0f / r);
                a = a - (2.0f * alpha - std::sin(2.0f * alpha)) * 0.5f * r * r * 4.0f;
            }
            coverage[i] = a * 0.25f;
            level[i] = float(int(coverage[i] * 127.0f));
        }
    }
};

// A function-local static: built once, thread-safe, never written again.
const HalftoneTables &halftoneTables()
{
    static const HalftoneTables tables;
    return tables;
}

} // namespace

const std::array<float, 1024> &halftoneCoverage()
{
    return halftoneTables().coverage;
}

const std::array<float, 1024> &halftoneLevel()
{
    return halftoneTables().level;
}

DitherTables &buildDitherTables(DitherTables &tables, float gamma)
{
    for (int i = 0; i < 256; ++i) {
        const float v = std::pow(float(i) / 255.0f, gamma) * 2047.1f;
        // A gamma that is not finite or not positive would leave the scale.
        int t = std::isfinite(v) ? int(v) : (v > 0.0f ? 2047 : 0);
        if (t < 0)
            t = 0;
        if (t > 2047)
            t = 2047;
        tables.toneCurve[i] = uint16_t(t);
    }
    for (int i = 0; i < 64; ++i) {
        tables.orderedMatrix[i] = scaledThreshold(kOrderedSource[i]);
        tables.newsprintMatrix[i] = scaledThreshold(kNewsprintSource[i]);
    }
    halftoneTables();
    tables.built = 1;
    return tables;
}
