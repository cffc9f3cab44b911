#pragma once

// A marking card's digital outputs and trigger input: one switched output
// (GpoPar), one input (GpiPar) and the card's set of them (IOParam).

#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

struct PARAM_API GpoPar {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    int32_t index = -1; // -1: none
    bool bLevel = false;
    uint32_t outTime = 100;
    // 1: delayValue is a time; otherwise a distance in mm.
    int32_t delayMode = 1;
    uint32_t delayValue = 0;
};

struct PARAM_API GpiPar {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    int32_t index = -1; // -1: none
    bool bLevel = false;
    uint32_t fliterTime = 10;
};

struct PARAM_API IOParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    GpoPar markEndGpo;
    GpoPar markingGpo;
    GpoPar markLightGpo;
    GpoPar redLightGpo;
    GpoPar redFocusGpo;
    GpiPar triggerMarkGpi;
};
