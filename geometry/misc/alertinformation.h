#pragma once

// The main-window services' information box as the operations below the
// widget layer reach it: the widget layer installs the hook, and without one
// the text goes to the debug log.

#include <QString>

#include <functional>

using AlertInformationHook = std::function<void(const QString &title, const QString &text)>;

// An empty hook removes it.
void setAlertInformationHook(AlertInformationHook hook);
// A modal information box with the information icon; returns once closed.
void showAlertInformation(const QString &title, const QString &text);
