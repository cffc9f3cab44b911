#pragma once

// Moving calibration points between the caller's arrays and a lens record:
// the box points, the grids and the equal-scale tables. Internal to the
// library; loading and saving the file is the callers' business.

#include "calib/taglenpar.h"

namespace tvkcal {

// index < 0: the box points (n becomes 3); otherwise grid `index`. Copies at
// most n*n points as n stood on entry. False for an index past the last grid.
bool readCalibPnts(tagLenPar &rec, int index, int &n, tagCalData *out);

// Replaces the box points (index < 0, n == 3) or grid `index` (its side must
// be n); any other index appends an n x n grid.
bool writeCalibPnts(tagLenPar &rec, int index, int n, const tagCalData *pts);

// (nominal, measured) of one axis (0: X, else Y) of the set use9Pt selects;
// count becomes the number of points copied (at most 100).
bool readEqualPnts(tagLenPar &rec, int axis, int &count, tagVelPointF *out);

// Stores up to 100 (nominal, measured) points and refines their factors.
bool writeEqualPnts(tagLenPar &rec, int axis, int count, const tagVelPointF *pts);

} // namespace tvkcal
