// Generated into a configured build folder.
#include "ui/window.h"
