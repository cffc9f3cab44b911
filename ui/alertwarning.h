#pragma once

// The warning boxes the layer commands put to the user, behind a handler that
// tests and scripted runs install to answer them without a window.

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
