#include "app/core/hooks.h"

static void shapeLog() {}

// The entry calls it, so the entry installs the log hook.
void installShapeServices()
{
    setLogHook(&shapeLog);
    setTraceHook(&shapeLog); // listed nowhere in the map
    setVerbose(true);
}
