#pragma once

// A pen: one named set of marking parameters (speeds, power, pulses, laser
// delays, the jump-delay rule), four optional marking features and an
// optional extension record.

#include "param/extparam.h"
#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

struct PARAM_API PulsePointParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    uint32_t pulsePerPoint = 10;
};

struct PARAM_API StepMarkParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    uint32_t stepDelay = 100;
    float stepLen = 0.02f;
};

struct PARAM_API WobbleParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    int32_t wobbleType = 0;
    float wobbleDiaX = 1.0f;
    float wobbleDiaY = 1.0f;
    float wobbleSpace = 0.5f;
};

struct PARAM_API OptimizeFocusParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    float startLen = 0.5f;
    float endLen = 0.5f;
    float interrupAngle = 0.0f;
};

// Copies hold a clone of the extension, move construction takes it, both
// assignments clone. Load and save forward to the extension the pen holds
// and never create one.
struct PARAM_API PenParam {
    PenParam();

    int32_t id() const { return penId; }
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    static constexpr size_t kNameSize = 32;

    int32_t penId = 0;
    char penName[kNameSize]; // NUL-terminated, at most 31 bytes
    bool bEnable = true;
    int32_t markCount = 1;
    float runSpeed = 2000.0f;
    int32_t laserPower = 60;
    int32_t effectWaitTime = 20;
    float current = 1.0f;
    float laserFreq = 30.0f; // kHz
    float pulseWidth = 25.0f;
    int32_t mopaPulse = 10;
    int32_t openDelay = 0;
    int32_t shutDelay = 100;
    int32_t endDelay = 50;
    int32_t cornerDelay = 80;
    bool bChangeCornerDelay = true;
    int32_t pointTime = 100;
    int32_t openBehind = 0;
    float jumpSpeed = 4000.0f;
    int32_t jumpMinDelay = 100;
    int32_t jumpMaxDelay = 500;
    float jumpMaxDist = 20.0f;
    PulsePointParam pulsePoint;
    StepMarkParam stepMark;
    WobbleParam wobble;
    OptimizeFocusParam optFocus;
    ExtParamPtr extParam;
};
