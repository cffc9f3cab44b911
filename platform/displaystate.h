#pragma once

#include <QtGlobal>

// Console display-state notifications are not delivered on Linux; the calls
// keep their once-per-process bookkeeping so callers behave the same.
void registerDisplayStateNotification(quintptr windowHandle);
void unregisterDisplayStateNotification();
bool displayStateNotificationRegistered();
