#include "utils/initparam.h"

#include "utils/debug/errorhandle.h"
#include "utils/log/logger.h"
#include "utils/time/timer.h"

namespace utils {

// Start-up of the services built so far, in their documented order; the
// configured log service, system details, instance lock, code pages and
// task scheduler join here as they arrive. Until then records stay on the
// console installed at library load.
SdkError load(InitParam param)
{
    SdkError err = ErrorHandle::load(param);
    if (err != SdkError::Success)
        return err;
    err = Timer::load(param);
    return err;
}

void unload()
{
    Timer::unload();
    ErrorHandle::unload();
    Logger::setLogSerivce(nullptr);
}

} // namespace utils
