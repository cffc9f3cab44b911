// The display-state sign-up as bookkeeping only: the first window to
// register holds it until it unregisters.

#include "platform/displaystate.h"

namespace {
quintptr g_registeredWindow = 0;
}

void registerDisplayStateNotification(quintptr windowHandle)
{
    if (g_registeredWindow)
        return;
    g_registeredWindow = windowHandle ? windowHandle : 1;
}

void unregisterDisplayStateNotification()
{
    g_registeredWindow = 0;
}

bool displayStateNotificationRegistered()
{
    return g_registeredWindow != 0;
}
