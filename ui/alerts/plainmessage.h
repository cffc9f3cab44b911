#pragma once

// A plain message for the moment the program is dying (the crash handler):
// no icon, one OK button, no parent. The text is the format with the
// argument put in place of its "%s" when one is given.

void showPlainMessage(const char *title, const char *format, const char *argument = nullptr);
