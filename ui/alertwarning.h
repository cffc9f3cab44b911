#pragma once

// The warning boxes of the main-window services, behind handlers that tests
// and scripted runs install to answer them without a window, and the hooks
// through which job building raises them.

#include <QString>

#include <functional>

class QWidget;

// Warning box of the main-window services. With ask it offers yes and no and
// returns non-zero for yes; without it shows the message with one button.
int showAlertWarning(const QString &title, const QString &text, bool ask, QWidget *parent = nullptr);

// Answers the boxes in place of the user (tests, scripted runs): called with
// the title, the text and ask, its result is returned as the box's. An empty
// handler restores the message box.
using AlertWarningHandler = std::function<int(const QString &title, const QString &text, bool ask)>;
void setAlertWarningHandler(AlertWarningHandler handler);

// The box's minimum width, pixels.
constexpr int kAlertChoiceMinimumWidth = 500;

// Three-button warning box over parent (the main window when null): an
// accept button, a third one (destructive role) and a reject button, which
// Escape also chooses. defaultIndex 0 makes the accept button the default,
// 1 the reject button, 2 the third one. Returns 0 for accept, 1 for the
// third button, 2 for reject or Escape.
int showAlertChoiceWarning(const QString &title, const QString &text, const QString &acceptText,
                           const QString &thirdText, const QString &rejectText, int defaultIndex,
                           QWidget *parent = nullptr);

// As the warning handler, for the three-button box.
using AlertChoiceHandler =
    std::function<int(const QString &title, const QString &text, const QString &acceptText,
                      const QString &thirdText, const QString &rejectText, int defaultIndex)>;
void setAlertChoiceHandler(AlertChoiceHandler handler);

// Job building's yes/no and three-button boxes become these boxes.
void installJobAlerts();
