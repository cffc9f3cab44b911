#pragma once

// Start-up and shut-down of the param library: the default-parameter
// document and the colour table, its two process-wide singletons.

#include "param/param_global.h"
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"

namespace param {

struct PARAM_API InitParam {
    // The default-parameter document; by default the program's folder, which
    // reads as no document.
    utils::path defaultParamPath;
};

// Creates the singletons that do not exist yet. A document that cannot be
// read is logged and left empty; only running out of memory (NoSpace) fails.
PARAM_API SdkError load(InitParam param);

// Drops the singletons; holders of their shared pointers keep them alive.
PARAM_API void unload();

} // namespace param
