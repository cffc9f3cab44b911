// The error handler's say on a failed load or save step.

#include "param/serirule.h"

namespace seri {

utils::ErrorResponseType raise(SdkError code)
{
    const utils::ErrorResponses allowed =
        utils::ErrorResponses(utils::ErrorResponseType::Abort) | utils::ErrorResponseType::Ignore;
    return utils::ErrorHandle::instance()->raiseError(code, allowed);
}

bool stops(SdkError code)
{
    return code != SdkError::Success && raise(code) == utils::ErrorResponseType::Abort;
}

} // namespace seri
