// The one program-wide queue. It sits beside TaskQueue because the app core
// below may not include upward.

#include "vision/tasks/programtaskqueue.h"

TaskQueue programTaskQueue;
