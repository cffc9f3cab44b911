// The calibration library links against nothing.
#include "utils/log.h"
