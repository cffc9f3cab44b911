// The plug-in stands alone.
#include "app/core/point.h"
