#pragma once

// What a fatal signal leaves behind: the crash log on the desktop (stack,
// undo and redo names, support data) and the message that tells the user.

#include "platform/crashsignals.h"

#include <QString>
#include <QStringList>

// Names of the undo list (newest first) and the redo list (in list order),
// top-level entries only. Installed by the entry, since the undo history
// lives above this layer.
using UndoNamesProvider = void (*)(QStringList &undoNames, QStringList &redoNames);
void setUndoNamesProvider(UndoNamesProvider provider);

// Shows a plain modal message (title, text). Installed by the entry; without
// one the message goes to standard error.
using CrashMessageSink = void (*)(const QString &title, const QString &text);
void setCrashMessageSink(CrashMessageSink sink);

// Installs crashHandler for the fatal signals.
void installCrashHandler();

// Formats the stack: at most 16 frames, ending at "main". raisedException is
// set when a frame is the runtime's exception-throw routine (the stack text
// then ends there).
QString formatStackText(const CrashFrameList &frames, bool *raisedException);

// Writes "Vantor_Crash_Log.txt" to the desktop folder (replacing an old one).
// Returns false when it could not be written.
bool writeCrashLog(const QString &stackText);
QString crashLogPath();

// The crash message with the stack text, and the short one for a crash in a
// raised exception.
QString crashMessageText(const QString &stackText);
QString supportContactAddress();

// The signal handler's callback: writes the log, tells the user, returns
// the exit code 1.
int crashHandler(int signalNumber, const CrashFrameList &frames);
