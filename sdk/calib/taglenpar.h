#pragma once

// The lens record the field calibration works on, and the two small records
// that cross its interface. The calibration part is param's GalvoCalPar
// itself, so the executor copies it in and out with one assignment.

#include <cstddef>
#include <cstdint>

#include "param/galvocalpar.h"

// A point: logical mm or device units, depending on the operation.
struct tagVelPointF {
    float x = 0.0f;
    float y = 0.0f;
};

// A calibration mark: (x1, y1) commanded, (x2, y2) measured, in mm. Arrays of
// it and of CalData are copied into each other unchanged.
struct tagCalData {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

static_assert(sizeof(tagCalData) == sizeof(CalData));
static_assert(offsetof(tagCalData, x2) == offsetof(CalData, x2));
static_assert(offsetof(tagCalData, y2) == offsetof(CalData, y2));

struct tagLenPar {
    static constexpr int kTableSize = GalvoCalPar::kTableSize;

    float reserved0 = 10000.0f;
    int32_t reserved1 = 0;
    double galvoSize = 100.0;  // mm of the whole field
    double valSize = 80.0;     // mm of the calibrated square
    int32_t nResolution = 65535;
    int32_t halfResolution = 32768;
    double resolutionSq = 4294836225.0;
    int32_t lenXYFlip = 0;
    int32_t lenXInvert = 0;
    int32_t lenYInvert = 0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    float rotateAngle = 0.0f;  // kept for the executor; no correction reads it
    double rotateCenterX = 0.0;
    double rotateCenterY = 0.0;
    double bucketX = 1.0;
    double bucketY = 1.0;
    double prrlX = 1.0;
    double prrlY = 1.0;
    double trapeX = 1.0;
    double trapeY = 1.0;
    double scaleX = 100.0;
    double scaleY = 100.0;
    int32_t equalOn = 0;
    int32_t equalCount = 21;
    double equalPosX[kTableSize] = {};
    double equalPosY[kTableSize] = {};
    double equalMeasX[kTableSize] = {};
    double equalMeasY[kTableSize] = {};
    double equalRatioX[kTableSize] = {};
    double equalRatioY[kTableSize] = {};
    float shiftOffsetX = 0.0f;
    float shiftOffsetY = 0.0f;
    float shiftScaleX = 1.0f;
    float shiftScaleY = 1.0f;
    int32_t use9Pt = 0;        // 0: box path and lens flags; else 9-point path and calPar's flags
    unsigned char reserved2[256] = {};
    GalvoCalPar calPar;
};
