#pragma once

// The program-wide task queue: built by a static initialiser before the entry
// runs (its thread built, not started) and destroyed with the exit-time
// destructors. The local camera backend lists its devices on it.

#include "vision/tasks/taskqueue.h"

extern TaskQueue programTaskQueue;
