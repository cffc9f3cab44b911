#pragma once

// The main window as a plain QObject, for code that must find it without
// knowing the widget class (the file-open handler, start-up and shut-down).

class QObject;

// Set by the main window's constructor and cleared at shut-down.
void setMainWindowObject(QObject *window);
QObject *mainWindowObject();
