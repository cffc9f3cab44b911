// The calibration library links against nothing.
#include "utils/log.h"

// ...so it may not hold a body of the utils library either.
void Log::write() {}
