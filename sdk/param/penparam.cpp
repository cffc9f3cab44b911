// Pen keys: the scalars, the four feature records and the extension.

#include "param/penparam.h"

#include "param/serirule.h"
#include "utils/string/stringutils.h"

#include <cstring>
#include <string>

namespace {

template <class Steps, class R>
SdkError pulsePointKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("pulsePerPoint", r.pulsePerPoint);
}

template <class Steps, class R>
SdkError stepMarkKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("stepDelay", r.stepDelay)("stepLen", r.stepLen);
}

template <class Steps, class R>
SdkError wobbleKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("wobbleType", r.wobbleType)("wobbleDiaX", r.wobbleDiaX)(
        "wobbleDiaY", r.wobbleDiaY)("wobbleSpace", r.wobbleSpace);
}

template <class Steps, class R>
SdkError optFocusKeys(Steps s, R &r)
{
    return s("bEnable", r.bEnable)("startLen", r.startLen)("endLen", r.endLen)("interrupAngle", r.interrupAngle);
}

// Everything after the name up to the extension, in field order.
template <class Steps, class R>
Steps &penKeys(Steps &s, R &r)
{
    return s("bEnable", r.bEnable)("markCount", r.markCount)("runSpeed", r.runSpeed)("laserPower", r.laserPower)(
               "effectWaitTime", r.effectWaitTime)("current", r.current)("laserFreq", r.laserFreq)(
               "pulseWidth", r.pulseWidth)("mopaPulse", r.mopaPulse)("openDelay", r.openDelay)(
               "shutDelay", r.shutDelay)("endDelay", r.endDelay)("cornerDelay", r.cornerDelay)(
               "bChangeCornerDelay", r.bChangeCornerDelay)("pointTime", r.pointTime)("openBehind", r.openBehind)(
               "jumpSpeed", r.jumpSpeed)("jumpMinDelay", r.jumpMinDelay)("jumpMaxDelay", r.jumpMaxDelay)(
               "jumpMaxDist", r.jumpMaxDist)
        .record("pulsePoint", r.pulsePoint)
        .record("stepMark", r.stepMark)
        .record("wobble", r.wobble)
        .record("optFocus", r.optFocus);
}

} // namespace

SdkError PulsePointParam::load(const SeriObject &from) { return pulsePointKeys(seri::Reader(from), *this); }
SdkError PulsePointParam::save(SeriObject &to) const { return pulsePointKeys(seri::Writer(to), *this); }
SdkError StepMarkParam::load(const SeriObject &from) { return stepMarkKeys(seri::Reader(from), *this); }
SdkError StepMarkParam::save(SeriObject &to) const { return stepMarkKeys(seri::Writer(to), *this); }
SdkError WobbleParam::load(const SeriObject &from) { return wobbleKeys(seri::Reader(from), *this); }
SdkError WobbleParam::save(SeriObject &to) const { return wobbleKeys(seri::Writer(to), *this); }
SdkError OptimizeFocusParam::load(const SeriObject &from) { return optFocusKeys(seri::Reader(from), *this); }
SdkError OptimizeFocusParam::save(SeriObject &to) const { return optFocusKeys(seri::Writer(to), *this); }

PenParam::PenParam()
{
    std::memset(penName, 0, sizeof(penName));
    std::memcpy(penName, "Default", 7);
}

SdkError PenParam::load(const SeriObject &from)
{
    seri::Reader s(from);
    s("penId", penId).step([&] {
        std::string name;
        const SdkError rc = from.get("penName", name);
        if (rc == SdkError::Success)
            utils::strncpy(penName, kNameSize, name.c_str(), kNameSize - 1);
        return rc;
    });
    penKeys(s, *this).step([&] {
        SeriObject view(utils::JsonLoad::instance);
        const SdkError rc = from.getSeriObject("extParam", view);
        if (rc != SdkError::Success || !extParam)
            return rc;
        return extParam->load(view);
    });
    return s;
}

SdkError PenParam::save(SeriObject &to) const
{
    seri::Writer s(to);
    // Written up to the NUL, and never past the buffer.
    s("penId", penId)("penName", std::string(penName, strnlen(penName, kNameSize)));
    penKeys(s, *this).step([&] {
        SeriObject child(utils::JsonSave::instance);
        const SdkError rc = extParam ? extParam->save(child) : SdkError::Success;
        return rc != SdkError::Success ? rc : to.setSeriObject("extParam", std::move(child));
    });
    return s;
}
