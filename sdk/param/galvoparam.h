#pragma once

// The galvo scan head of a marking card: field size and device resolution,
// the shift, rotation and mirroring of logical coordinates, the box and
// equal-scale corrections, and the calibration data of the loaded
// correction file (which has no JSON form).

#include "param/galvocalpar.h"
#include "param/param_global.h"
#include "param/shape/point2d.h"
#include "utils/error/sdkerror.h"

#include <cstdint>
#include <string>
#include <vector>

class SeriObject;

// Box correction factors; 1.0 (and a scale of 100 %) correct nothing.
struct PARAM_API GalvoBox {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    double bucketX = 1.0;
    double bucketY = 1.0;
    double prrlX = 1.0;
    double prrlY = 1.0;
    double trapeX = 1.0;
    double trapeY = 1.0;
    double scaleX = 100.0;
    double scaleY = 100.0;
};

// Equal-scale correction tables: set and measured positions and scale
// factors along X and Y. Loads take what the JSON holds; the executor copies
// at most the 100 values the lens record has room for.
struct PARAM_API GalvoEquiScale {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEquiScaleCor = false;
    int32_t equiCorNum = 9;
    std::vector<double> setValX;
    std::vector<double> actualValX;
    std::vector<double> setValY;
    std::vector<double> actualValY;
    std::vector<double> fsrX;
    std::vector<double> fsrY;
};

struct PARAM_API GalvoParam {
    GalvoParam();

    // Sets nResolution and the values that follow it; unitsPerMm only while
    // galvoSize is above 0.
    void setResolution(int32_t resolution);

    // halfResolution, halfResolutionSq, unitsPerMm and galvoCalPar are not
    // stored; a read "nResolution" recomputes the first three.
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    double galvoSize = 120.0; // mm spanned by nResolution device units
    Point2dConcept<double> workSize{110.0, 110.0};
    int32_t nResolution = 65535;
    int32_t halfResolution = 0;
    double halfResolutionSq = 0;
    double unitsPerMm = 0;
    Point2dConcept<double> offset;
    float rotateAngle = 0.0f; // degrees
    Point2dConcept<double> rotateCenter;
    bool bXYFlip = false;
    bool bXInvert = false;
    bool bYInvert = false;
    GalvoBox boxCorPar;
    GalvoEquiScale equiCorPar;
    bool bUseCorFile = false;
    std::string szCorFile;
    GalvoCalPar galvoCalPar;
};
