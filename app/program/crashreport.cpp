// Turns a crashed thread's stack into the desktop crash log and the message,
// writing with plain stdio since Qt's state may already be damaged.

#include "app/program/crashreport.h"

#include "app/core/appversion.h"
#include "app/core/statictables.h"
#include "app/program/supportdata.h"
#include "platform/standardfolders.h"

#include <QFile>

#include <cstdio>

namespace {

UndoNamesProvider g_undoNames = nullptr;
CrashMessageSink g_messageSink = nullptr;
constexpr int kMaxFrames = 16;

void showCrashMessage(const QString &title, const QString &text)
{
    if (g_messageSink) {
        g_messageSink(title, text);
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

// Where a C++ throw enters the runtime: the counterpart of RaiseException.
bool isRaiseFrame(const std::string &name)
{
    return name.rfind("__cxa_throw", 0) == 0 || name.rfind("__cxa_rethrow", 0) == 0;
}

} // namespace

void setUndoNamesProvider(UndoNamesProvider provider)
{
    g_undoNames = provider;
}

void setCrashMessageSink(CrashMessageSink sink)
{
    g_messageSink = sink;
}

void installCrashHandler()
{
    // One frame beyond the limit shows whether the walk was cut short.
    installCrashSignalHandlers(crashHandler, kMaxFrames + 1);
}

QString formatStackText(const CrashFrameList &frames, bool *raisedException)
{
    if (raisedException)
        *raisedException = false;
    QString text;
    for (int i = 0; i < int(frames.size()) && i < kMaxFrames; ++i) {
        const CrashFrame &f = frames[size_t(i)];
        if (f.pc == 0) {
            text += QStringLiteral("(No Symbols: PC == 0)");
            continue;
        }
        const QString name = f.function.empty() ? QStringLiteral("<couldn't map PC to fn name>")
                                                : QString::fromStdString(f.function);
        text += name;
        if (f.line > 0)
            text += QStringLiteral("  (") + QString::number(f.line) + QStringLiteral(")\n");
        else
            text += QLatin1Char('\n');
        if (f.function == "main")
            break;
        if (isRaiseFrame(f.function)) {
            if (raisedException)
                *raisedException = true;
            break;
        }
    }
    return text;
}

QString crashLogPath()
{
    return desktopFolder() + QStringLiteral("/Vantor_Crash_Log.txt");
}

bool writeCrashLog(const QString &stackText)
{
    const QString folder = desktopFolder();
    if (folder.isEmpty())
        return false;
    // Plain stdio: the process is failing and the log must get out even if
    // Qt's state is damaged; a partial log is better than none here.
    FILE *f = std::fopen(QFile::encodeName(crashLogPath()).constData(), "w");
    if (!f)
        return false;
    std::fprintf(f, "Crash Log Stack Trace for %s v%s:\n\n %s", productName().toUtf8().constData(),
                 appVersionText().toUtf8().constData(), stackText.toUtf8().constData());
    std::fflush(f);

    QStringList undo, redo;
    if (g_undoNames)
        g_undoNames(undo, redo);
    std::fputs("\n\nUndo Stack:\n", f);
    for (const QString &n : undo)
        std::fprintf(f, "\n%s", n.toUtf8().constData());
    std::fflush(f);
    std::fputs("\n\nRedo Stack:\n", f);
    for (const QString &n : redo)
        std::fprintf(f, "\n%s", n.toUtf8().constData());

    const QString support = supportDataText();
    if (!support.isEmpty())
        std::fprintf(f, "\n\nSupport Data:\n%s\n\n", support.toUtf8().constData());
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

QString supportContactAddress()
{
    // No address is published for this build; the crash message names the supplier.
    static const QString contact = QStringLiteral("your Vantor supplier's support team");
    return contact;
}

QString crashMessageText(const QString &stackText)
{
    return QStringLiteral("Vantor has crashed and a crash log has been written to\n"
                          "Vantor_Crash_Log.txt on your Desktop.\n"
                          "Please send that file and a short description of what you were doing, to:\n")
        + supportContactAddress() + QStringLiteral("\n") + QStringLiteral("\n-----\n") + stackText;
}

int crashHandler(int signalNumber, const CrashFrameList &frames)
{
    (void)signalNumber;
    bool raised = false;
    const QString stack = formatStackText(frames, &raised);
    if (raised) {
        showCrashMessage(QStringLiteral("Crash"), QStringLiteral("Vantor has crashed.\n\n"));
        return 1;
    }
    writeCrashLog(stack);
    showCrashMessage(QStringLiteral("Vantor Stack Trace"), crashMessageText(stack));
    return 1;
}
