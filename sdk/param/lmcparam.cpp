// Key lists of the machine record and its mark and red-light records.

#include "param/lmcparam.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError markKeys(Steps s, R &r)
{
    return s("markLineMaxLen", r.markLineMaxLen)("afterMarkPosMode", r.afterMarkPosMode)
        .point("afterMarkPos", r.afterMarkPos)("jumpNoCloseLaserDist", r.jumpNoCloseLaserDist)(
            "heartTime", r.heartTime)("watchDogEnable", r.watchDogEnable)("watchDogTimes", r.watchDogTimes);
}

template <class Steps, class R>
SdkError redKeys(Steps s, R &r)
{
    return s("outlineType", r.outlineType)
        .point("focusOffset", r.focusOffset)
        .point("offset", r.offset)
        .point("scale", r.scale)("speed", r.speed)("bInnerSrc", r.bInnerSrc);
}

template <class Steps, class R>
SdkError lmcKeys(Steps s, R &r)
{
    return s.record("laserParam", r.laserParam)
        .record("galvoParam", r.galvoParam)
        .record("markParam", r.markParam)
        .record("redParam", r.redParam)
        .record("ioParam", r.ioParam)
        .record("axParArray", r.axParArray)
        .record("flyParam", r.flyParam);
}

} // namespace

SdkError MarkParam::load(const SeriObject &from) { return markKeys(seri::Reader(from), *this); }
SdkError MarkParam::save(SeriObject &to) const { return markKeys(seri::Writer(to), *this); }

SdkError RedlightParam::load(const SeriObject &from) { return redKeys(seri::Reader(from), *this); }
SdkError RedlightParam::save(SeriObject &to) const { return redKeys(seri::Writer(to), *this); }

SdkError LmcParam::load(const SeriObject &from) { return lmcKeys(seri::Reader(from), *this); }
SdkError LmcParam::save(SeriObject &to) const { return lmcKeys(seri::Writer(to), *this); }
