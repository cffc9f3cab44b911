// Key lists of the laser source records.

#include "param/laserparam.h"

#include "param/serirule.h"

namespace {

void identityMap(float *map)
{
    for (int i = 0; i < kPowerMapSize; ++i)
        map[i] = 10.0f * static_cast<float>(i);
}

template <class Steps, class R>
SdkError checkKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable).fixed("pinState", r.pinState, 6);
}

template <class Steps, class R>
SdkError co2Keys(Steps s, R &r)
{
    return s("pwmEnable", r.pwmEnable)("preionEnable", r.preionEnable)("preionPw", r.preionPw)(
               "preionFreq", r.preionFreq)("fpsEnable", r.fpsEnable)("fpsStartPower", r.fpsStartPower)(
               "fpsPowerStep", r.fpsPowerStep)
        .fixed("powerMap", r.powerMap, kPowerMapSize)("daEnable", r.daEnable)
        .fixed("daPowerMap", r.daPowerMap, kPowerMapSize)("leakType", r.leakType)("moOnTime", r.moOnTime)(
            "moOffTime", r.moOffTime);
}

template <class Steps, class R>
SdkError yagKeys(Steps s, R &r)
{
    return s("pwmEnable", r.pwmEnable)("pwmPulseInverse", r.pwmPulseInverse)("fpsEnable", r.fpsEnable)(
               "fpsEndOpenPwm", r.fpsEndOpenPwm)("fpsTime", r.fpsTime)("daEnable", r.daEnable)
        .fixed("daCurrentMap", r.daCurrentMap, kPowerMapSize)("leakType", r.leakType)("moOnTime", r.moOnTime)(
            "moOffTime", r.moOffTime);
}

template <class Steps, class R>
SdkError uvKeys(Steps s, R &r)
{
    return s("pwmEnable", r.pwmEnable)("pwmPulseInverse", r.pwmPulseInverse)("powerEnable", r.powerEnable)(
               "fpsEnable", r.fpsEnable)("fpsEndOpenPwm", r.fpsEndOpenPwm)("fpsTime", r.fpsTime)(
               "daEnable", r.daEnable)
        .fixed("daCurrentMap", r.daCurrentMap, kPowerMapSize)("leakType", r.leakType)("moOnTime", r.moOnTime)(
            "moOffTime", r.moOffTime);
}

// Fiber and MOPA share their keys.
template <class Steps, class R>
SdkError fiberKeys(Steps s, R &r)
{
    return s.fixed("powerMap", r.powerMap, kPowerMapSize)("leakType", r.leakType)("moOnTime", r.moOnTime)(
        "moOffTime", r.moOffTime);
}

// Stored files have daLeakType right after daDelay, before the second PWM.
template <class Steps, class R>
SdkError qcwKeys(Steps s, R &r)
{
    return s("pwmEnable", r.pwmEnable)("daEnable", r.daEnable)
        .fixed("daPowerMap", r.daPowerMap, kPowerMapSize)("daDelay", r.daDelay)("daLeakType", r.daLeakType)(
            "pwm2Enable", r.pwm2Enable)("da2Enable", r.da2Enable)
        .fixed("da2PowerMap", r.da2PowerMap, kPowerMapSize)("leakType", r.leakType)("moOnTime", r.moOnTime)(
            "moOffTime", r.moOffTime);
}

template <class Steps, class R>
SdkError weldKeys(Steps s, R &r)
{
    return s.record("laserEnable", r.laserEnable).records("vWaveSelGpo", r.vWaveSelGpo);
}

template <class Steps, class R>
SdkError laserKeys(Steps s, R &r)
{
    return s.record("checkPar", r.checkPar)
        .record("co2Par", r.co2Par)
        .record("yagPar", r.yagPar)
        .record("uvPar", r.uvPar)
        .record("fiberPar", r.fiberPar)
        .record("mopaPar", r.mopaPar)
        .record("qcwPar", r.qcwPar)
        .record("weldYagPar", r.weldYagPar);
}

} // namespace

LaserCheckParam::LaserCheckParam()
{
    for (int8_t &pin : pinState)
        pin = -1;
}
SdkError LaserCheckParam::load(const SeriObject &from) { return checkKeys(seri::Reader(from), *this); }
SdkError LaserCheckParam::save(SeriObject &to) const { return checkKeys(seri::Writer(to), *this); }

LaserParamCO2::LaserParamCO2()
{
    identityMap(powerMap);
    identityMap(daPowerMap);
}
SdkError LaserParamCO2::load(const SeriObject &from) { return co2Keys(seri::Reader(from), *this); }
SdkError LaserParamCO2::save(SeriObject &to) const { return co2Keys(seri::Writer(to), *this); }

LaserParamYAG::LaserParamYAG() { identityMap(daCurrentMap); }
SdkError LaserParamYAG::load(const SeriObject &from) { return yagKeys(seri::Reader(from), *this); }
SdkError LaserParamYAG::save(SeriObject &to) const { return yagKeys(seri::Writer(to), *this); }

LaserParamUV::LaserParamUV() { identityMap(daCurrentMap); }
SdkError LaserParamUV::load(const SeriObject &from) { return uvKeys(seri::Reader(from), *this); }
SdkError LaserParamUV::save(SeriObject &to) const { return uvKeys(seri::Writer(to), *this); }

LaserParamFiber::LaserParamFiber() { identityMap(powerMap); }
SdkError LaserParamFiber::load(const SeriObject &from) { return fiberKeys(seri::Reader(from), *this); }
SdkError LaserParamFiber::save(SeriObject &to) const { return fiberKeys(seri::Writer(to), *this); }

LaserParamMopa::LaserParamMopa() { identityMap(powerMap); }
SdkError LaserParamMopa::load(const SeriObject &from) { return fiberKeys(seri::Reader(from), *this); }
SdkError LaserParamMopa::save(SeriObject &to) const { return fiberKeys(seri::Writer(to), *this); }

LaserParamQCW::LaserParamQCW()
{
    identityMap(daPowerMap);
    identityMap(da2PowerMap);
}
SdkError LaserParamQCW::load(const SeriObject &from) { return qcwKeys(seri::Reader(from), *this); }
SdkError LaserParamQCW::save(SeriObject &to) const { return qcwKeys(seri::Writer(to), *this); }

SdkError LaserParamWeldYAG::load(const SeriObject &from) { return weldKeys(seri::Reader(from), *this); }
SdkError LaserParamWeldYAG::save(SeriObject &to) const { return weldKeys(seri::Writer(to), *this); }

SdkError LaserParam::load(const SeriObject &from)
{
    seri::Reader s(from);
    // The kind is stored as its number; any number is kept.
    s.step([&] {
        int32_t type = laserType;
        const SdkError rc = from.get("laserType", type);
        if (rc == SdkError::Success)
            laserType = static_cast<LaserType>(type);
        return rc;
    });
    return laserKeys(std::move(s), *this);
}

SdkError LaserParam::save(SeriObject &to) const
{
    seri::Writer s(to);
    s("laserType", static_cast<int32_t>(laserType));
    return laserKeys(std::move(s), *this);
}
