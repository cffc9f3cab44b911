#pragma once

#include "app/core/point2.h"

// The machine's work area, in millimetres, taken from the current device.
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
