// Mark control keys and the pass counter.

#include "param/markctrldata.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError markCtrlKeys(Steps s, R &r)
{
    return s("markType", r.markType)("bAsyn", r.bAsyn)("bOnline", r.bOnline)("markCount", r.markCount)(
        "bContinuousMark", r.bContinuousMark)("bSelectMark", r.bSelectMark)("bRedLightMark", r.bRedLightMark)(
        "bSimulateMark", r.bSimulateMark)("bNoLightMode", r.bNoLightMode)("pointTime", r.pointTime);
}

} // namespace

SdkError MarkCtrlData::load(const SeriObject &from) { return markCtrlKeys(seri::Reader(from), *this); }
SdkError MarkCtrlData::save(SeriObject &to) const { return markCtrlKeys(seri::Writer(to), *this); }

markContext::markContext(const MarkCtrlData &params) : m_params(params) {}

void markContext::setSentMarkCount(uint32_t count) { m_sentMarkCount = count; }
void markContext::addSentMarkCount() { ++m_sentMarkCount; }
const uint32_t &markContext::sentMarkCount() const { return m_sentMarkCount; }
const uint32_t &markContext::actualMarkedCount() const { return m_actualMarkedCount; }
void markContext::setActualMarkedCount(uint32_t count) { m_actualMarkedCount = count; }

const MarkCtrlData &markContext::getMarkParam() const { return m_params; }
void markContext::setMarkParams(const MarkCtrlData &params) { m_params = params; }

void markContext::reset(const MarkCtrlData &params)
{
    m_sentMarkCount = 0;
    m_actualMarkedCount = 0;
    m_params = params;
}

bool markContext::shouldContinueMark() const
{
    return m_params.bContinuousMark || m_sentMarkCount < m_params.markCount;
}
