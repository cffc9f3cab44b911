#pragma once

// Motion axes that a marking card drives by pulses beside its galvo head:
// one axis's fixed settings, the speeds of an ordinary move, an external
// axis made of both, the list of external axes, and the plain command
// records the executor sends to the board as they are.

#include "param/param_global.h"
#include "param/paramarray.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

// Positions, lengths and speeds in the machine's length unit; pulses per
// unit are pitchPulse / screwPitch.
struct PARAM_API AxisSetting {
    int32_t id() const { return axisId; }
    // The zero signal's active level flipped: 0 becomes 1, anything else 0.
    void revertZeroLevel();

    virtual SdkError load(const SeriObject &from);
    virtual SdkError save(SeriObject &to) const;

    int32_t axisId = 0;
    bool axisEnable = true;
    bool bRevRot = false;
    bool bRotAxis = false;
    int32_t pitchPulse = 10000;
    float screwPitch = 10.0f;
    float maxRunSpeed = 320.0f;
    float maxStartSpeed = 100.0f;
    float maxAccSpeed = 255.0f;
    bool zeroEnable = false;
    bool zeroRevert = false;
    int32_t zeroSignal = 0;
    float zeroStartSpeed = 2.0f;
    float zeroRunSpeed = 100.0f;
    float zeroAcc = 100.0f;
    float zeroOffset = 0.0f;
    float zeroPreciseRunSpeed = 10.0f;
    int32_t zeroOrder = 0;
    int32_t zeroTimeout = 100;
    bool limitEnable = false;
    float limitLeftPosition = -9999.0f;
    float limitRightPosition = 9999.0f;
    int32_t signalValidType = 0;
    int32_t leftLimitValidType = 0;
    int32_t rightLimitValidType = 0;
    float gearRatio = 1.0f;
    float gapCompensate = 0.0f;
};

struct PARAM_API AxisRunData {
    virtual SdkError load(const SeriObject &from);
    virtual SdkError save(SeriObject &to) const;

    float startSpeed = 2.0f;
    float runSpeed = 10.0f;
    float accSpeed = 10.0f;
    bool bPreciseZero = true;
};

struct PARAM_API ExtAxisPar {
    int32_t id() const { return setting.axisId; }

    // moveKind is neither read nor written.
    virtual SdkError load(const SeriObject &from);
    virtual SdkError save(SeriObject &to) const;

    AxisSetting setting;
    AxisRunData runData;
    // 1 runs the axis's homing; anything else an ordinary move.
    int32_t moveKind = 0;
};

class PARAM_API ExtAxisParArray : public ParamArray<ExtAxisPar> {
public:
    // Axes 0 to count - 1; a count of 0 or less gives an empty list.
    explicit ExtAxisParArray(int32_t count = 2);
    explicit ExtAxisParArray(const ExtAxisPar &axis);
};

// Four of these (axes X, Y, Z, R or A, B, C, D) make one linked move.
struct PARAM_API AxisMoveParam {
    int32_t value = 0;
    bool flag = false;
};

struct PARAM_API AxisMoveZeroParam {
    int32_t value = 0;
    bool flag = false;
    int32_t mode = 0;
};

struct PARAM_API AxisLinkageParam {
    float time = 0.0f;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    uint16_t value1 = 100;
    uint16_t value2 = 100;
};

// Entry i belongs to axis i, sent as bit i of a mask.
struct PARAM_API AxisEnableParam {
    bool flags1[8] = {};
    bool flags2[8] = {};
};

struct PARAM_API AxisClearParam {
    bool clear[8] = {true, true, true, true, true, true, true, true};
};

struct PARAM_API AxisStopParam {
    uint16_t values[8] = {};
};

struct PARAM_API AxisConfigParam {
    bool flags1[8] = {};
    bool flags2[8] = {};
    bool flags3[8] = {};
    bool flags4[8] = {};
};
