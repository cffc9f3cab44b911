#pragma once

// The laser source of a marking card: the kind fitted and one settings
// record per kind (only the selected one is used, all are stored), a check
// record, and the plain SISD command records the executor sends as they are.

#include "param/ioparam.h"
#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>
#include <vector>

class SeriObject;

// Other values are kept as they are.
enum LaserType : int32_t {
    CO2 = 0,
    YAG = 1,
    Fiber = 2,
    Mopa = 3,
    UV = 4,
    SPI = 5,
    QCW = 6,
};

// Entry i is the output in percent for a requested power of 10 × i percent.
constexpr int kPowerMapSize = 11;

struct PARAM_API LaserCheckParam {
    LaserCheckParam();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool bEnable = false;
    int8_t pinState[6];
};

struct PARAM_API LaserParamCO2 {
    LaserParamCO2();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool pwmEnable = true;
    bool preionEnable = false;
    int32_t preionPw = 1;      // microseconds
    float preionFreq = 5.0f;   // kHz
    bool fpsEnable = false;
    float fpsStartPower = 1.0f;
    float fpsPowerStep = 1.0f;
    float powerMap[kPowerMapSize];
    bool daEnable = false;
    float daPowerMap[kPowerMapSize];
    int32_t leakType = 0;
    int32_t moOnTime = 0;
    int32_t moOffTime = 0;
};

struct PARAM_API LaserParamYAG {
    LaserParamYAG();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool pwmEnable = false;
    bool pwmPulseInverse = false;
    bool fpsEnable = false;
    bool fpsEndOpenPwm = false;
    int32_t fpsTime = 10;
    bool daEnable = false;
    float daCurrentMap[kPowerMapSize];
    int32_t leakType = 0;
    int32_t moOnTime = 8000;
    int32_t moOffTime = 0;
};

struct PARAM_API LaserParamUV {
    LaserParamUV();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool pwmEnable = true;
    bool pwmPulseInverse = false;
    bool powerEnable = false;
    bool fpsEnable = false;
    bool fpsEndOpenPwm = false;
    int32_t fpsTime = 10;
    bool daEnable = false;
    float daCurrentMap[kPowerMapSize];
    int32_t leakType = 0;
    int32_t moOnTime = 0;
    int32_t moOffTime = 0;
};

struct PARAM_API LaserParamFiber {
    LaserParamFiber();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    float powerMap[kPowerMapSize];
    int32_t leakType = 0;
    int32_t moOnTime = 8000;
    int32_t moOffTime = 0;
};

// The fiber record's fields under a type of its own.
struct PARAM_API LaserParamMopa {
    LaserParamMopa();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    float powerMap[kPowerMapSize];
    int32_t leakType = 0;
    int32_t moOnTime = 8000;
    int32_t moOffTime = 0;
};

// The JSON keys run in another order than the fields (see the .cpp).
struct PARAM_API LaserParamQCW {
    LaserParamQCW();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool pwmEnable = false;
    bool daEnable = false;
    float daPowerMap[kPowerMapSize];
    float daDelay = 100.0f;
    bool pwm2Enable = false;
    bool da2Enable = false;
    float da2PowerMap[kPowerMapSize];
    int32_t daLeakType = 0;
    int32_t leakType = 0;
    int32_t moOnTime = 0;
    int32_t moOffTime = 0;
};

struct PARAM_API LaserParamWeldYAG {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    GpoPar laserEnable;
    std::vector<GpoPar> vWaveSelGpo;
};

struct PARAM_API LaserParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    LaserType laserType = Fiber;
    LaserCheckParam checkPar;
    LaserParamCO2 co2Par;
    LaserParamYAG yagPar;
    LaserParamUV uvPar;
    LaserParamFiber fiberPar;
    LaserParamMopa mopaPar;
    LaserParamQCW qcwPar;
    LaserParamWeldYAG weldYagPar;
};

// SISD command records: value1..value3 then flag, sent to the board as they
// are (16-bit words here, 32-bit in PWMSISDPara).
struct PARAM_API PowerSISDPara {
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    uint16_t value3 = 0;
    bool flag = true;
};

struct PARAM_API DASISDPara {
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    uint16_t value3 = 0;
    bool flag = true;
};

struct PARAM_API PWMSISDPara {
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    bool flag = true;
};
