#pragma once

// The machine parameters of a marking card: laser source, galvo head,
// general marking settings, the red (aiming) light, digital IO, external
// axes, fly marking and an optional extension record.

#include "param/extaxispar.h"
#include "param/extparam.h"
#include "param/flyparam.h"
#include "param/galvoparam.h"
#include "param/ioparam.h"
#include "param/laserparam.h"
#include "param/param_global.h"
#include "param/shape/point2d.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

struct PARAM_API MarkParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    float markLineMaxLen = 2.0f; // longest marked piece, mm
    int32_t afterMarkPosMode = 0;
    Point2dConcept<double> afterMarkPos;
    float jumpNoCloseLaserDist = 0.02f;
    int32_t heartTime = 100;
    bool watchDogEnable = false;
    uint16_t watchDogTimes = 1000;
};

struct PARAM_API RedlightParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    int32_t outlineType = 0;
    Point2dConcept<double> focusOffset;
    Point2dConcept<double> offset; // mm
    Point2dConcept<double> scale{1.0, 1.0};
    float speed = 3000.0f; // mm/s; 0 or less counts as 0.1
    bool bInnerSrc = false;
};

// Copies hold a clone of the extension, move construction takes it, both
// assignments clone. The extension is neither stored nor loaded.
struct PARAM_API LmcParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    LaserParam laserParam;
    GalvoParam galvoParam;
    MarkParam markParam;
    RedlightParam redParam;
    IOParam ioParam;
    ExtAxisParArray axParArray{2};
    FlyParam flyParam;
    // Declared last, so it goes before the members.
    ExtParamPtr extParam;
};
