#pragma once

// One row of a scanning-offset table: at this engraving speed, how far each
// line is shifted against the one before it and how far the whole scan is
// moved, so the strokes of the two directions line up. A device keeps one
// table per laser; the controllers that hold such a table exchange the same
// rows.

struct ScanOffset
{
    float speed = 0.0f;       // "Speed", mm/s
    float lineShift = 0.0f;   // "LineShift", mm
    float startAdjust = 0.0f; // "StartAdjust", mm
};
