// The debug log's file, line layout and message handler; writes from any
// thread are serialised here, and a fatal message flushes the file first.

#include "app/core/debuglog.h"

#include "app/core/appversion.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

std::atomic<bool> debugLogFlag{false};

namespace {

std::atomic<FILE *> g_logFile{nullptr};
// Serialises one line's write, and the close against late writers.
std::mutex g_writeMutex;
QtMessageHandler g_previousHandler = nullptr;

void callPrevious(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_previousHandler) {
        g_previousHandler(type, context, text);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
}

} // namespace

char debugLevelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    default:
        return 'I';
    }
}

QByteArray debugTimeStamp(const QTime &time)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(),
                  time.msec());
    return QByteArray(buf);
}

QByteArray formatDebugLogLine(const QByteArray &timeStamp, QtMsgType type,
                              const QMessageLogContext &context, const QByteArray &text)
{
    QByteArray line = timeStamp + "  " + debugLevelLetter(type) + ": " + text;
    if (context.function) {
        line += " (";
        line += context.function;
        line += ':';
        line += QByteArray::number(context.line);
        line += ')';
    }
    line += '\n';
    return line;
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (debugLogFlag.load() && g_logFile.load()) {
        const QByteArray line =
            formatDebugLogLine(debugTimeStamp(QTime::currentTime()), type, context, text.toLocal8Bit());
        std::lock_guard<std::mutex> guard(g_writeMutex);
        // Tested again under the lock: the log may have been closed meanwhile.
        if (FILE *f = g_logFile.load())
            std::fwrite(line.constData(), 1, size_t(line.size()), f);
    }
    if (type != QtFatalMsg) {
        callPrevious(type, context, text);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(g_writeMutex);
        if (FILE *f = g_logFile.load())
            std::fflush(f);
    }
    callPrevious(type, context, text);
    std::abort();
}

void setPreviousMessageHandler(QtMessageHandler handler)
{
    g_previousHandler = handler;
}

QtMessageHandler previousMessageHandler()
{
    return g_previousHandler;
}

QString debugLogPath()
{
    return defaultDocumentsFolder() + QStringLiteral("/%1Log.txt").arg(productName());
}

bool enableDebugLog(bool enable)
{
    if (enable) {
        if (g_logFile.load())
            return debugLogFlag.load();
        // A fresh Linux account may have no Documents folder yet.
        QDir().mkpath(defaultDocumentsFolder());
        FILE *f = std::fopen(QFile::encodeName(debugLogPath()).constData(), "a");
        if (!f)
            return false;
        // Line-buffered, so the lines before a crash or a kill reach the file.
        std::setvbuf(f, nullptr, _IOLBF, 0);
        g_logFile.store(f);
        debugLogFlag.store(true);
        qDebug().noquote() << programTitle() << QDate::currentDate().toString(Qt::TextDate);
        return true;
    }
    debugLogFlag.store(false);
    if (!g_logFile.load())
        return false;
    // Writers that passed the flag test just before finish their line first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> guard(g_writeMutex);
    if (FILE *f = g_logFile.exchange(nullptr))
        std::fclose(f);
    return false;
}
