#pragma once

// The machine's work area, in millimetres, taken from the current device and
// kept in the state record so the model can place things on the bed.

#include "app/core/point2.h"

// All sizes stay zero until the first device is selected.
class Workspace
{
public:
    // The bed becomes the active area (origin at 0, 0); tells the main window.
    void setBedSize(const Point2 &size);
    // The canvas's bed and page size; tells the main window.
    void setAlternateAreaSize(const Point2 &size);

    Point2 activeSize;
    Point2 alternateAreaSize;
    Point2 bedSize;
};
