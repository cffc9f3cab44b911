#pragma once

// Reopening the main window as the user left it: the dock and tool-bar
// arrangement, position, size and maximised state from the preferences, and
// which optional docks show from the current machine's profile.

#include <QMargins>
#include <QRect>

class QMainWindow;

// The client rectangle the window opens in: wanted when it lies, with its
// frame, within the screen's available area; else that area less the frame.
QRect fittedWindowGeometry(const QRect &wanted, const QRect &available, const QMargins &frame);
// Moves and sizes the window so: stored (invalid when there is none) on the
// screen it names, else the window's own place, else its own size at the
// free area's corner.
void fitWindowToScreen(QMainWindow &window, const QRect &stored);

// Runs once, on the first show (firstShow is then cleared). While Shift is
// held the window keeps the form's arrangement; the docks' visibility is
// applied either way.
void restoreWindowGeometry(QMainWindow &window, bool &firstShow);

// Every dock of the window shows its controls in a scroll area, and its
// minimum height is at most minimumHeight: together they fit a small screen.
void letDocksShrink(QMainWindow &window, int minimumHeight);

// Each registered dock shown or hidden as the current device's profile
// says, else as its default; nothing without a current device.
void applyDockVisibility();
// Writes each registered dock's visibility into the current device's
// profile; nothing without a current device.
void storeDockVisibility();
