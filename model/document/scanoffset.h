#pragma once

// One row of a scanning-offset table: at this engraving speed, how far each
// line is shifted against the one before it and how far the whole scan is
// moved, so the strokes of the two directions line up. A device keeps one
// table per laser; the controllers that hold such a table exchange the same
// rows.

#include <cmath>
#include <cstdint>

struct ScanOffset
{
    float speed = 0.0f;       // "Speed", mm/s
    float lineShift = 0.0f;   // "LineShift", mm
    float startAdjust = 0.0f; // "StartAdjust", mm
};

// What a controller's own table holds: at most `rows` rows, each line shift
// and start adjust stored as a whole number of steps of 1/perMm mm from
// lowest to highest. No rows: the controller keeps no table of its own, and
// nothing limits the device's.
struct ScanOffsetCapacity
{
    int rows = 0;
    double perMm = 1.0;
    int32_t lowest = 0;
    int32_t highest = 0;

    double lowestMm() const { return lowest / perMm; }
    double highestMm() const { return highest / perMm; }
    // Whether a length, rounded to the controller's steps, is in its range
    // (a NaN never is).
    bool fits(float mm) const
    {
        const double steps = std::round(double(mm) * perMm);
        return steps >= lowest && steps <= highest;
    }
    bool holds(const ScanOffset &row) const { return fits(row.lineShift) && fits(row.startAdjust); }
};
