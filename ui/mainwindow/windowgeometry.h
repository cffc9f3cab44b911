#pragma once

// Reopening the main window as the user left it: the dock and tool-bar
// arrangement, position, size and maximised state from the preferences, and
// which optional docks show from the current machine's profile.

class QMainWindow;

// Runs once, on the first show (firstShow is then cleared). While Shift is
// held the window keeps the form's arrangement; the docks' visibility is
// applied either way.
void restoreWindowGeometry(QMainWindow &window, bool &firstShow);

// Each registered dock shown or hidden as the current device's profile
// says, else as its default; nothing without a current device.
void applyDockVisibility();
// Writes each registered dock's visibility into the current device's
// profile; nothing without a current device.
void storeDockVisibility();
