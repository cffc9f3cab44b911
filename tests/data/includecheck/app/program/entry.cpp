#include "app/core/hooks.h"
#include "app/core/observer.h"

void installShapeServices();
static void status() {}

int main()
{
    installShapeServices();
    setStatusHook(&status);
    setClockHook(nullptr); // clearing installs nothing
    Observer::setSink(&status); // listed nowhere in the map
    Observer::setLevel(2);
    return 0;
}
