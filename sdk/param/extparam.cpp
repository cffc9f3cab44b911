// Key lists and clones of the extension kinds.

#include "param/extparam.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError angleKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("mainDir", r.mainDir)("rotType", r.rotType)("circleCount", r.circleCount)(
        "angleGap", r.angleGap)("bToZero", r.bToZero);
}

template <class Steps, class R>
SdkError divKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("mainDir", r.mainDir)("stepLen", r.stepLen)("diameter", r.diameter)(
               "bDivMark", r.bDivMark)
        .list("vDivStep", r.vDivStep)("bToZero", r.bToZero)("bRedMarkToZero", r.bRedMarkToZero)(
            "dislocCompensate", r.dislocCompensate)("blockGapCompensate", r.blockGapCompensate);
}

template <class Steps, class R>
SdkError rotTextKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("mainDir", r.mainDir)("diameter", r.diameter)("bPathHeadOn", r.bPathHeadOn)(
        "bToZero", r.bToZero)("bRedMarkToZero", r.bRedMarkToZero)("blockGapCompensate", r.blockGapCompensate);
}

template <class Steps, class R>
SdkError ringKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("mainDir", r.mainDir)("diameter", r.diameter)("bPathHeadOn", r.bPathHeadOn)(
        "bToZero", r.bToZero)("bRedMarkToZero", r.bRedMarkToZero);
}

template <class Steps, class R>
SdkError rulerKeys(Steps s, R &r)
{
    return s("rType", r.rType)("axisId", r.axisId)("mainDir", r.mainDir)("tickCount", r.tickCount)(
        "minSpace", r.minSpace)("diameter", r.diameter)("bToZero", r.bToZero)("bRedMarkToZero", r.bRedMarkToZero);
}

template <class Steps, class R>
SdkError rotMoveKeys(Steps s, R &r)
{
    return s("axisId", r.axisId)("nProjectType", r.nProjectType)("fDiameter", r.fDiameter)("fSpeed", r.fSpeed)(
        "fAccSpeed", r.fAccSpeed)("fSpeedMotor", r.fSpeedMotor)("fAccSpeedMotor", r.fAccSpeedMotor)(
        "fSpeedScan", r.fSpeedScan)("fAccSpeedScan", r.fAccSpeedScan)("fSamePosFilter", r.fSamePosFilter)(
        "fSharpArcFilter", r.fSharpArcFilter)("fSpeedStep", r.fSpeedStep)("bToZero", r.bToZero)(
        "bRedMarkToZero", r.bRedMarkToZero);
}

template <class Steps, class R>
SdkError projectKeys(Steps s, R &r)
{
    return s("nProjectType", r.nProjectType)("diameter", r.diameter)("fFocus", r.fFocus);
}

template <class Steps, class R>
SdkError mrKeys(Steps s, R &r)
{
    return s("fDx", r.fDx)("fDy", r.fDy)("fRa", r.fRa)("fCx", r.fCx)("fCy", r.fCy);
}

} // namespace

ExtParam::~ExtParam() = default;
SdkError ExtParam::load(const SeriObject &) { return SdkError::Success; }
SdkError ExtParam::save(SeriObject &) const { return SdkError::Success; }

#define VT_EXT_KIND(Kind, keys)                                                                       \
    std::unique_ptr<ExtParam> Kind::clone() const { return std::make_unique<Kind>(*this); }           \
    SdkError Kind::load(const SeriObject &from) { return keys(seri::Reader(from), *this); }           \
    SdkError Kind::save(SeriObject &to) const { return keys(seri::Writer(to), *this); }

VT_EXT_KIND(AxAngleCtrlData, angleKeys)
VT_EXT_KIND(AxDivCtrlData, divKeys)
VT_EXT_KIND(AxRotTextCtrlData, rotTextKeys)
VT_EXT_KIND(AxRingCtrlData, ringKeys)
VT_EXT_KIND(AxSupRulerCtrlData, rulerKeys)
VT_EXT_KIND(AxRotMoveCtrlData, rotMoveKeys)
VT_EXT_KIND(ProjectCtrlData, projectKeys)
VT_EXT_KIND(MRPara, mrKeys)
#undef VT_EXT_KIND

ExtParamProxy::ExtParamProxy(const ExtParam &ext) : m_ext(ext.clone()) {}

void ExtParamProxy::setExtParam(const ExtParam &ext) { m_ext.reset(ext.clone().release()); }

void ExtParamProxy::clear() { m_ext.reset(); }

SdkError ExtParamProxy::load(const SeriObject &from) { return m_ext ? m_ext->load(from) : SdkError::Success; }

SdkError ExtParamProxy::save(SeriObject &to) const { return m_ext ? m_ext->save(to) : SdkError::Success; }
