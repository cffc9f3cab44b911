// Key lists of the digital IO records.

#include "param/ioparam.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError gpoKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("index", r.index)("bLevel", r.bLevel)("outTime", r.outTime)(
        "delayMode", r.delayMode)("delayValue", r.delayValue);
}

template <class Steps, class R>
SdkError gpiKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("index", r.index)("bLevel", r.bLevel)("fliterTime", r.fliterTime);
}

template <class Steps, class R>
SdkError ioKeys(Steps s, R &r)
{
    return s.record("markEndGpo", r.markEndGpo)
        .record("markingGpo", r.markingGpo)
        .record("markLightGpo", r.markLightGpo)
        .record("redLightGpo", r.redLightGpo)
        .record("redFocusGpo", r.redFocusGpo)
        .record("triggerMarkGpi", r.triggerMarkGpi);
}

} // namespace

SdkError GpoPar::load(const SeriObject &from) { return gpoKeys(seri::Reader(from), *this); }
SdkError GpoPar::save(SeriObject &to) const { return gpoKeys(seri::Writer(to), *this); }

SdkError GpiPar::load(const SeriObject &from) { return gpiKeys(seri::Reader(from), *this); }
SdkError GpiPar::save(SeriObject &to) const { return gpiKeys(seri::Writer(to), *this); }

SdkError IOParam::load(const SeriObject &from) { return ioKeys(seri::Reader(from), *this); }
SdkError IOParam::save(SeriObject &to) const { return ioKeys(seri::Writer(to), *this); }
