#pragma once

// One entry of a controller's scanning-offset table: at this engraving
// speed the two offsets that line up the strokes of the two directions.

struct ScanOffset
{
    float speed = 0.0f;   // mm/s
    float offset1 = 0.0f; // mm
    float offset2 = 0.0f; // mm
};
