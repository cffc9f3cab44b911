#pragma once

// Turns a polyline into its wobbled point sequence: the path followed while
// circling, oscillating or tracing figure-eights around it, 48 points per
// wobble spacing, so that the laser widens the marked line.

#include "param/param_global.h"
#include "param/penparam.h"
#include "param/shape/point2d.h"

#include <cstddef>
#include <vector>

class PARAM_API WobblePathProc {
public:
    // The most points one call appends. A path that would give more appends
    // nothing, like a disabled wobble, instead of reserving memory the size
    // of the path over the spacing (48 000 points per mm at the smallest).
    static constexpr size_t kMaxOutputPoints = 2000000;

    WobblePathProc() = default;

    void setWobblePar(WobbleParam par) { m_par = par; }

    // Appends to output; nothing when the wobble is off, the spacing is below
    // 0.001, the input is empty or of length 0, or the bound is passed.
    void doWobble(const std::vector<Point2d> &input, std::vector<Point2d> &output) const;
    // The same; every appended point has attribute 0.
    void doWobble(const std::vector<MPointF2d> &input, std::vector<MPointF2d> &output) const;

private:
    WobbleParam m_par;
};
