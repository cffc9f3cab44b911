#pragma once

// The optional debug log file that every Qt message is copied to when the
// program starts with logging on, and the flag code tests before costly output.

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <atomic>

// Set while the debug log file is open; read from any thread.
extern std::atomic<bool> debugLogFlag;

// The message handler every Qt message passes through. Writes one line per
// message to the debug log while it is on, then hands the message on to the
// handler that was installed before it.
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// The entry keeps the handler that qInstallMessageHandler returned here.
void setPreviousMessageHandler(QtMessageHandler handler);
QtMessageHandler previousMessageHandler();

// true: opens the log file for appending (when none is open) and sets the
// flag; false: turns the log off and closes the file. Returns whether the log is on.
bool enableDebugLog(bool enable);

// The documents folder followed by "/VantorLog.txt".
QString debugLogPath();

// Line layout, exposed for the tests.
char debugLevelLetter(QtMsgType type);
QByteArray debugTimeStamp(const QTime &time);
QByteArray formatDebugLogLine(const QByteArray &timeStamp, QtMsgType type,
                              const QMessageLogContext &context, const QByteArray &text);
