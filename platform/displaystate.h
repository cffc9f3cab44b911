#pragma once

// The main window's sign-up for console display-state notifications.

#include <QtGlobal>

// They are not delivered on Linux; the calls keep their once-per-process
// bookkeeping so callers behave the same.
void registerDisplayStateNotification(quintptr windowHandle);
void unregisterDisplayStateNotification();
bool displayStateNotificationRegistered();
