// Key lists of the axis records and the axis list's construction.

#include "param/extaxispar.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError settingKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("axisEnable", r.axisEnable)("bRevRot", r.bRevRot)("bRotAxis", r.bRotAxis)(
        "pitchPulse", r.pitchPulse)("screwPitch", r.screwPitch)("maxRunSpeed", r.maxRunSpeed)(
        "maxStartSpeed", r.maxStartSpeed)("maxAccSpeed", r.maxAccSpeed)("zeroEnable", r.zeroEnable)(
        "zeroRevert", r.zeroRevert)("zeroSignal", r.zeroSignal)("zeroStartSpeed", r.zeroStartSpeed)(
        "zeroRunSpeed", r.zeroRunSpeed)("zeroAcc", r.zeroAcc)("zeroOffset", r.zeroOffset)(
        "zeroPreciseRunSpeed", r.zeroPreciseRunSpeed)("zeroOrder", r.zeroOrder)("zeroTimeout", r.zeroTimeout)(
        "limitEnable", r.limitEnable)("limitLeftPosition", r.limitLeftPosition)(
        "limitRightPosition", r.limitRightPosition)("signalValidType", r.signalValidType)(
        "leftLimitValidType", r.leftLimitValidType)("rightLimitValidType", r.rightLimitValidType)(
        "gearRatio", r.gearRatio)("gapCompensate", r.gapCompensate);
}

template <class Steps, class R>
SdkError runDataKeys(Steps s, R &r)
{
    return s("startSpeed", r.startSpeed)("runSpeed", r.runSpeed)("accSpeed", r.accSpeed)(
        "bPreciseZero", r.bPreciseZero);
}

template <class Steps, class R>
SdkError axisKeys(Steps s, R &r)
{
    return s.record("setting", r.setting).record("runData", r.runData);
}

} // namespace

void AxisSetting::revertZeroLevel() { signalValidType = signalValidType == 0 ? 1 : 0; }

SdkError AxisSetting::load(const SeriObject &from) { return settingKeys(seri::Reader(from), *this); }
SdkError AxisSetting::save(SeriObject &to) const { return settingKeys(seri::Writer(to), *this); }

SdkError AxisRunData::load(const SeriObject &from) { return runDataKeys(seri::Reader(from), *this); }
SdkError AxisRunData::save(SeriObject &to) const { return runDataKeys(seri::Writer(to), *this); }

SdkError ExtAxisPar::load(const SeriObject &from) { return axisKeys(seri::Reader(from), *this); }
SdkError ExtAxisPar::save(SeriObject &to) const { return axisKeys(seri::Writer(to), *this); }

ExtAxisParArray::ExtAxisParArray(int32_t count)
{
    if (count <= 0)
        return;
    resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        (*this)[static_cast<size_t>(i)].setting.axisId = i;
}

ExtAxisParArray::ExtAxisParArray(const ExtAxisPar &axis) { push_back(axis); }
