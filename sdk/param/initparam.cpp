// The start-up order: the default document first, then the colour table;
// shut-down in the reverse order.

#include "param/initparam.h"

#include "param/colormgr.h"
#include "param/defaultparammgr.h"

namespace param {

SdkError load(InitParam param)
{
    SdkError rc = DefaultParamMgr::load(param);
    if (rc == SdkError::Success)
        rc = ColorMgr::load(param);
    return rc;
}

void unload()
{
    ColorMgr::unload();
    DefaultParamMgr::unload();
}

} // namespace param
