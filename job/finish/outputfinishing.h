#pragma once

// Output finishing of a cut plan (kerf and leads, overlaps, tabs and dot
// patterns, cylinder correction, galvo layer repeats, pause slices): the
// pieces of CutBuilder::finishOutputPaths that are worth calling alone, and
// the seam through which the cylinder correction is made.

#include <cstdint>
#include <functional>
#include <memory>

class CylinderCorrection;
class PathShape;

// Tab pulse time without a device or its "TabPulseWidth", s.
constexpr float kDefaultTabPulseTime = 0.05f;
// The burning part of a dot pattern, mm, when the spacing leaves room for it.
constexpr float kDotOnLength = 0.05f;
// How far from its old place a start vertex may end up after the kerf
// offset, in kerf widths.
constexpr float kKerfStartReach = 1.1f;

// Makes the correction for a build from the device's cylinder (arguments in
// the correction's constructor order).
using CylinderCorrectionFactory = std::function<std::unique_ptr<CylinderCorrection>(
    bool isGalvo, int32_t axis, float diameter, bool convex, float focus, float fieldSize)>;

// Tests install a correction of their own; an empty factory brings back the
// real one. GUI thread only, like the builder.
void setCylinderCorrectionFactory(CylinderCorrectionFactory factory);
std::unique_ptr<CylinderCorrection> makeCylinderCorrection(bool isGalvo, int32_t axis,
                                                           float diameter, bool convex,
                                                           float focus, float fieldSize);

// On and off lengths of the dot pattern for a dot spacing above 0.
void dotPatternLengths(float spacing, float &on, float &off);

// Offsets a closed world-path item by distance (already negated for inner
// paths) and puts the result in its place: lines flattened at tolerance,
// carrying powerScale, beginning where the item began, its start vertex
// kept, moved onto the new outline within kKerfStartReach × |distance| or
// dropped, and its turning sense kept.
void offsetItemByKerf(PathShape &item, float distance, float powerScale, float tolerance);
