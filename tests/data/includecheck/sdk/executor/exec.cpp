// The executor links against the calibration library.
#include "utils/log.h"
