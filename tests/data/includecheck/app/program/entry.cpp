#include "app/core/hooks.h"

void installShapeServices();
static void status() {}

int main()
{
    installShapeServices();
    setStatusHook(&status);
    setClockHook(nullptr); // clearing installs nothing
    return 0;
}
