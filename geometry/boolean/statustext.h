#pragma once

// The main window's status label as the geometry commands reach it: the
// main window installs the hook, and without one the text goes to the debug
// log.

#include <QString>

#include <functional>

using StatusTextHook = std::function<void(const QString &)>;

// An empty hook removes it.
void setStatusTextHook(StatusTextHook hook);
void showStatusText(const QString &text);
