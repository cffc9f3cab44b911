#pragma once

// The tone curve and the 8x8 threshold matrices every dithering mode reads,
// and the process-wide round-dot coverage tables of the halftone screen.

#include <array>
#include <cstdint>

// Tones run from 0 (black) to 2047 (white). Matrices are row-major: the
// entry for pixel (x, y) is matrix[(y % 8) * 8 + x % 8].
struct DitherTables
{
    uint8_t built = 0;
    uint16_t toneCurve[256] = {};
    int16_t orderedMatrix[64] = {};
    int16_t newsprintMatrix[64] = {};
};

// Fills tables for the gamma and makes sure the halftone tables exist.
DitherTables &buildDitherTables(DitherTables &tables, float gamma);

// Share of a halftone cell a round dot reaching index / 1023 of the cell's
// half-diagonal covers (0..1), and the same scaled to 127 and truncated.
// Filled once on first use, from any thread; read-only afterwards.
const std::array<float, 1024> &halftoneCoverage();
const std::array<float, 1024> &halftoneLevel();
