#pragma once

// Where docking tells the user how it went: the main window's message line,
// which the main window installs; without it the text goes to the debug log.

#include <QString>

#include <functional>

// kind 0 is plain information, as for the protocols' messages.
using DockMessageHook = std::function<void(const QString &text, int kind)>;

// An empty hook removes it.
void setDockMessageHook(DockMessageHook hook);
void postDockMessage(const QString &text);
