#pragma once

// What the Material Library dock asks of the main window. The dock sits
// below the window, so it reaches the window only through this interface,
// which the window implements and hands to the dock.

#include <QString>

class CutSetting;

class CutLibraryHost
{
public:
    virtual ~CutLibraryHost();

    // The layer chosen in the window's layer list, or null.
    virtual CutSetting *selectedCutSetting() const = 0;
    // The highlighted status message: info style, or success style.
    virtual void showHighlitMessage(const QString &text, bool info) = 0;
};
