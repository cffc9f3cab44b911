// The entry may include everything below, but never the SDK sources.
#include "geometry/op.h"
#include "utils/log.h"
