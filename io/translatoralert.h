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

// The page question of a multi-page document: true with the chosen value, or
// false when the user cancels. The main window installs the numeric entry
// dialog; without a hook the given value is kept and the debug log says so.
using TranslatorPageQuestionHook = std::function<bool(
    const QString &title, const QString &label, int minimum, int maximum, int &value)>;
void setTranslatorPageQuestionHook(TranslatorPageQuestionHook hook);
bool translatorAskPage(const QString &title, const QString &label, int minimum, int maximum,
                       int &value);

// Whether the Control key is held: the keyboard's state by default, tests
// answer it themselves.
using TranslatorControlKeyHook = std::function<bool()>;
void setTranslatorControlKeyHook(TranslatorControlKeyHook hook);
bool translatorControlKeyHeld();
