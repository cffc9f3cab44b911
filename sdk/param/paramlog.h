#pragma once

// Private to the param library: the macro its sources log through. Records
// go to the module "Param" and start with "(file:line) ", the file named by
// its path below sdk/param.

#include "utils/log/logger.h"

#define PARAM_LOG(level, file) Logger((level), "Param", "(%s:%d) ", (file), __LINE__)
