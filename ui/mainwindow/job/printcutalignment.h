#pragma once

// The print-and-cut output transform: the design laid onto the printed
// sheet through its two registration targets.

#include "app/core/matrix2.h"
#include "app/core/point2.h"

// Design target 1 lands on laser position 1 plus the offset, and the
// direction from design target 1 to 2 turns onto the direction from laser
// position 1 to 2; with scaled the distances from target 1 grow by the
// ratio of the laser distance to the design distance. The two design
// targets must lie apart (the registration only pairs targets that do).
Matrix2 printCutAlignment(const Point2 &design1, const Point2 &design2, const Point2 &laser1,
                          const Point2 &laser2, bool scaled, const Point2 &offset);
