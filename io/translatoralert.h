#pragma once

// How a translator tells the user about a file it cannot read. Translators sit
// below the widget layer, so the main window installs the message box here.

#include <QString>

#include <functional>

using TranslatorAlertHook = std::function<void(const QString &title, const QString &text)>;

// An empty hook sends the alerts to the debug log (tests install a recorder).
void setTranslatorAlertHook(TranslatorAlertHook hook);

// A critical alert with the given title and text; with quiet (callers that
// import behind the user's back) one debug-log line instead.
void translatorAlert(const QString &title, const QString &text, bool quiet = false);
