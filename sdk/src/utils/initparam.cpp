// The order in which utils::load brings the library's services up, and
// unload takes them down again in reverse.

#include "utils/initparam.h"

#include "utils/system/instancelock.h"
#include "utils/debug/errorhandle.h"
#include "utils/log/logger.h"
#include "utils/string/codec.h"
#include "utils/system/system.h"
#include "utils/time/taskschedule.h"
#include "utils/time/timer.h"

namespace utils {

namespace {
InstanceLock &instanceLock()
{
    static InstanceLock lock;
    return lock;
}
} // namespace

// The services come up in a fixed order; the first failure ends start-up
// with its code and leaves what is up for unload. Sockets and GDI+ need no
// start on Linux, so their steps are absent.
SdkError load(InitParam param)
{
    SdkError err = LogMgr::load(param);
    if (err != SdkError::Success)
        return err;
    err = ErrorHandle::load(param);
    if (err != SdkError::Success)
        return err;
    err = SystemDetail::load(param);
    if (err != SdkError::Success)
        return err;
    if (!param.lockName.empty()) {
        err = instanceLock().take(param.lockName);
        if (err != SdkError::Success)
            return err;
    }
    // codec::load appends; a second start-up lists each code page once.
    codec::unload();
    err = codec::load();
    if (err != SdkError::Success)
        return err;
    err = Timer::load(param);
    if (err != SdkError::Success)
        return err;
    return TaskSchedule::load(param);
}

void unload()
{
    TaskSchedule::unload();
    Timer::unload();
    codec::unload();
    instanceLock().release();
    SystemDetail::unload();
    ErrorHandle::unload();
    Logger::setLogSerivce(nullptr);
}

} // namespace utils
