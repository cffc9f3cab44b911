#pragma once

// The overhead camera alignment's target, as the project resource
// ":/res/misc/alignmenttargets.vtrn" holds it: one group around the origin
// with four numbered corner marks on a 180 mm square. Each mark is a ring
// with a dot at its centre on palette layer 1 (the line settings); its
// number, on palette layer 0 (the fill settings), sits inside the square
// beside it. Mark 1 is top-left (local y up is the picture's up), then
// clockwise, as the alignment's destination corners are numbered.
//
// The resource and its picture "alignment-targets.png" are written from here
// (alignmenttargets_test.cpp with VT_WRITE_ALIGNMENT_TARGETS set to the
// source folder); the test also checks that the resource is what this
// builds.

#include "app/core/point2.h"

#include <QImage>
#include <QString>

class GroupShape;

namespace alignmenttargets {

inline constexpr float kHalfSide = 90.0f;
inline constexpr float kRingRadius = 5.0f;
inline constexpr float kDotRadius = 1.5f;
inline constexpr float kNumberHeight = 10.0f;
// How far inside the square, along each axis, a number's centre sits.
inline constexpr float kNumberInset = 14.0f;

// Mark 1 to 4 (index 0 to 3), local millimetres.
Point2 markCentre(int index);
Point2 numberCentre(int index);

// The group (the caller owns it). Needs the program's layer lists.
GroupShape *buildTarget();
// The project with the group, written by the program's project writer.
bool writeTargetProject(const QString &path);
// The wizard's picture of the target.
QImage drawTargetPicture();

} // namespace alignmenttargets
