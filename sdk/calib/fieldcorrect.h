#pragma once

// Pieces of the point corrections: the invert rule, equal-scale ratios and
// the residual of one measured grid. Internal to the library.

#include "calib/taglenpar.h"

#include <memory>

namespace tvkcal {

// Negates x and y by the invert flags; with the flip flag set the flags act
// on the exchanged axes. Never exchanges x and y.
void applyInvert(int32_t flip, int32_t invertX, int32_t invertY, float &x, float &y);

// The factor at v, interpolated in a table of n positions (n from 1 to 99).
double interpRatio(int n, double v, const double *pos, const double *ratio);

// The measured error (mm) of one grid at b, (0, 0) where it has none.
tagVelPointF gridResidual(const tagLenPar &rec, tagVelPointF b, const StackData &grid);

// The lines a grid's commanded positions lie on, or null when they do not
// all lie on lines; the second form gives every grid its own.
std::shared_ptr<const CalGridLines> findGridLines(const StackData &grid);
void findGridLines(GalvoCalPar &cal);

} // namespace tvkcal
