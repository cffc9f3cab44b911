#pragma once

// The field-calibration library's interface: correcting logical points (mm)
// into galvo device units through the box or the 9-point correction,
// correction files and their point sets, and box factors from measurements.
// TvkCal holds no state; every operation works only on what it is given.

#include <cstdint>

#include "calib/taglenpar.h"
#include "calib/tvkcal_global.h"

struct TvkCalTestAccess;

namespace tvkcal {

// Halves away from zero, 0.0 to -0.0. Not the C library's round, whose
// results differ at 0.0 and 0.49999999999999994: a plain `round` here would
// replace it for the whole process.
TVKCAL_API double round(double x);

} // namespace tvkcal

class TVKCAL_API TvkCal {
public:
    TvkCal() = default;
    TvkCal &operator=(const TvkCal &) = default;
    ~TvkCal() = default;

    // Point corrections: in is in mm, out in device units, clamped to the
    // field. False, with that coordinate at the field centre, when a
    // coordinate comes out non-finite (a record the correction cannot use).
    bool Calib9Pt(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out) const;
    bool CalibBox(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out) const;

    // Binary or text correction file into rec. The grid list is emptied
    // first in every case; on false nothing else changed.
    bool loadUcf(const char *path, tagLenPar &rec) const;
    // Fits rec itself, then writes the binary form. False, with the old file
    // whole, when rec cannot be stored or a write fails.
    bool saveUcf(const char *path, tagLenPar &rec) const;
    // Header fields of a binary file; false, outputs unchanged, when the
    // file cannot be opened or is too short.
    bool getBasePara(const char *path, double &galvoSize, double &valSize, int32_t &count) const;

    // Point sets of a file; the equal-scale points are those of the
    // calibration set, the one a file stores. The set operations rewrite the
    // file in binary form; on a path without a file they create one from the
    // defaults, and they refuse (leaving it alone) a file that exists but
    // does not load, or points that cannot be stored.
    bool getCalibPnts(const char *path, int32_t index, int32_t &n, tagCalData *out) const;
    bool setCalibPnts(const char *path, int32_t index, int32_t n, const tagCalData *pts) const;
    bool getEqualPnts(const char *path, int32_t axis, int32_t &count, tagVelPointF *out) const;
    bool setEqualPnts(const char *path, int32_t axis, int32_t count, const tagVelPointF *pts) const;

    // Eight box factors from nine measured lengths m and the current factors
    // c. False, out untouched, when a result is not finite or does not fit
    // six decimals in 32 bits.
    bool getRecManParas(const double *m, const double *c, double *out) const;

private:
    friend struct ::TvkCalTestAccess;

    bool CalibPoint(const tagLenPar &rec, tagVelPointF in, tagVelPointF &out) const;
    bool LP2DPEX_Cal(tagVelPointF in, tagVelPointF &out, const tagLenPar &rec) const;
    bool LP2DPEX_SFT(const tagVelPointF &in, tagVelPointF &out, const tagLenPar &rec, bool shift) const;
};
