// Fly marking keys; the pipe keys are stored in another order than the
// fields.

#include "param/flyparam.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError flyKeys(Steps s, R &r)
{
    return s("bufferCount", r.bufferCount)("sortMode", r.sortMode)("startPosMode", r.startPosMode)
        .point("startMarkPoint", r.startMarkPoint)("triggerType", r.triggerType)(
            "continuousSignal", r.continuousSignal)("continuousDelayDistance", r.continuousDelayDistance)(
            "triggerDelayMode", r.triggerDelayMode)("triggerDelayDistance", r.triggerDelayDistance)(
            "triggerDelayTime", r.triggerDelayTime)("triggerIntervalMode", r.triggerIntervalMode)(
            "triggerIntervalDistance", r.triggerIntervalDistance)("triggerIntervalTime", r.triggerIntervalTime)(
            "flyRtoL", r.flyRtoL)("flowLineType", r.flowLineType)
        .fixed("encodeRevert", r.encodeRevert, 2)
        .fixed("encodeNoDirection", r.encodeNoDirection, 2)
        .fixed("encodePusleLen", r.encodePusleLen, 2)("flyEncoderID", r.flyEncoderID)(
            "flowFixSpeed", r.flowFixSpeed)("pipeMode", r.pipeMode)("pipeDistance", r.pipeDistance)(
            "pipeTime", r.pipeTime)("pipeMarkCount", r.pipeMarkCount)("pipeMaxDistance", r.pipeMaxDistance);
}

} // namespace

FlyParam::FlyParam() : encodeRevert{false, false}, encodeNoDirection{false, false}, encodePusleLen{15.0f, 15.0f} {}

SdkError FlyParam::load(const SeriObject &from) { return flyKeys(seri::Reader(from), *this); }
SdkError FlyParam::save(SeriObject &to) const { return flyKeys(seri::Writer(to), *this); }
