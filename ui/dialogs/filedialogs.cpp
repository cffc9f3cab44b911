// The program's file requests: handed to the dialog program beside the
// executable through a request file when it is allowed and present, else to
// the Qt file dialog; a saved name is completed by the filters' extensions.

#include "ui/dialogs/filedialogs.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace {

FileDialogHandler &handler()
{
    static FileDialogHandler h;
    return h;
}

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

// Waits for the dialog program under way (one at a time in practice; a
// count keeps a nested one honest).
int s_programWaits = 0;

void logFailure(const QString &text)
{
    if (debugLogFlag.load())
        qDebug().noquote() << text;
}

// "Name (*.a *.b)" gives "*.a;*.b": the text after the first "(", blanks
// turned into ";", the closing parenthesis dropped.
QString patternPart(const QString &filter)
{
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    QString pattern = filter.mid(open + 1);
    pattern.replace(QLatin1Char(' '), QLatin1Char(';'));
    pattern.chop(1);
    return pattern;
}

QStringList extensionsOf(const QString &filter)
{
    QStringList list;
    for (QString p : patternPart(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p.remove(QStringLiteral("*."));
        // "*" and the like name no extension a file could be given.
        if (!p.isEmpty() && !p.contains(QLatin1Char('*')) && !p.contains(QLatin1Char('?')))
            list.append(p);
    }
    return list;
}

bool listedByAnyFilter(const QString &suffix, const QStringList &filters)
{
    for (const QString &f : filters) {
        for (const QString &ext : extensionsOf(f)) {
            if (ext.compare(suffix, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString completedSaveName(const QString &path, const QStringList &filters, int filterIndex,
                          const QString &defaultExtension)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString completed = path;
    if (!defaultExtension.isEmpty()) {
        if (suffix.compare(defaultExtension, Qt::CaseInsensitive) == 0
            || (!suffix.isEmpty() && listedByAnyFilter(suffix, filters)))
            return path;
        if (suffix.isEmpty())
            completed = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
                + defaultExtension;
        else
            completed = path + QLatin1Char('.') + defaultExtension;
    } else {
        QString fallback;
        if (filterIndex >= 0 && filterIndex < filters.size()) {
            const QStringList exts = extensionsOf(filters.at(filterIndex));
            if (!exts.isEmpty())
                fallback = exts.first();
        }
        if (!suffix.isEmpty() && listedByAnyFilter(suffix, filters))
            return path;
        if (fallback.isEmpty())
            return path;
        completed = path + QLatin1Char('.') + fallback;
    }
    return QFileInfo(completed).absoluteFilePath();
}

bool dialogProgramAllowed()
{
    const AppPrefs *prefs = appState().prefs;
    return !prefs || (!prefs->bypassSystemDialogs && prefs->useExternalFileDialog);
}

QByteArray requestText(const FileDialogRequest &r)
{
    QStringList lines;
    lines << QStringLiteral("VTDLG");
    qulonglong window = 0;
    if (r.parent)
        window = qulonglong(r.parent->window()->effectiveWinId());
    lines << QStringLiteral("H:%1").arg(window);
    switch (r.mode) {
    case FileDialogOpenFile:
        lines << QStringLiteral("M:O") << QStringLiteral("O:S");
        break;
    case FileDialogOpenFiles:
        lines << QStringLiteral("M:O") << QStringLiteral("O:M");
        break;
    case FileDialogSaveFile:
        lines << QStringLiteral("M:S");
        break;
    default:
        break;
    }
    lines << QStringLiteral("T:") + r.caption;
    if (!r.defaultExtension.isEmpty())
        lines << QStringLiteral("E:") + r.defaultExtension;
    QStringList filters;
    for (const QString &f : r.filters)
        filters << f + QLatin1Char('|') + patternPart(f);
    lines << QStringLiteral("F:") + filters.join(QLatin1Char('|'));
    lines << QStringLiteral("I:%1").arg(r.filterIndex);
    QString start = r.startFolder;
    start.replace(QLatin1Char('/'), QLatin1Char('\\'));
    lines << QStringLiteral("P:") + start;
    if (!r.suggestedName.isEmpty())
        lines << QStringLiteral("N:") + r.suggestedName;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The dialog program's road. answered is false whenever the Qt dialog must
// ask instead (missing program, no request file, no start, a crash, no
// answer). The request file lies in a folder of its own that only this user
// can enter, and is made new, so nothing planted in the shared temporary
// folder is followed, truncated or read back as an answer.
QStringList runDialogProgram(const FileDialogRequest &r, int &filterIndex, bool &answered)
{
    answered = false;
    const QString folder =
        programFolderOverride().isEmpty() ? applicationFolder() : programFolderOverride();
    const QString program = folder + QStringLiteral("/VTFileDialog");
    if (!QFileInfo::exists(program)) {
        logFailure(QStringLiteral("VTFileDialog not found at ") + program);
        return {};
    }
    QTemporaryDir privateFolder;
    const QString path = privateFolder.path()
        + QStringLiteral("/VantorFileDialog_%1.txt").arg(QCoreApplication::applicationPid(), 0, 16);
    QFile request(path);
    if (!privateFolder.isValid() || !request.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        logFailure(QStringLiteral("VTFileDlg temporary file open failed"));
        return {};
    }
    request.write(requestText(r));
    request.flush();
    request.close();

    QProcess process;
    const QStringList arguments{path};
    process.start(program, arguments);
    bool ran = process.waitForStarted(kDialogProgramStartMs);
    if (ran) {
        // The window keeps painting and its timers run, but takes no clicks,
        // keys or close requests until the program is done: it stands for a
        // modal dialog.
        ++s_programWaits;
        while (!process.waitForFinished(kDialogProgramPollMs)) {
            if (process.state() == QProcess::NotRunning)
                break;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        --s_programWaits;
        ran = process.exitStatus() == QProcess::NormalExit && process.state() == QProcess::NotRunning;
    }
    if (!ran) {
        logFailure(QStringLiteral("VTFileDlg process launch error %1 %2")
                       .arg(int(process.error()))
                       .arg(process.errorString()));
        logFailure(QStringLiteral("Args: ") + arguments.join(QLatin1Char(' ')));
        return {};
    }
    // A POSIX status cannot be below 0: 255 is what exit(-1) leaves.
    const int code = process.exitCode();
    if (code == kDialogProgramCancelled) {
        answered = true;
        return {};
    }
    QStringList paths;
    QFile answer(path);
    if (!answer.open(QIODevice::ReadOnly)) {
        answered = true;
        return {};
    }
    while (!answer.atEnd()) {
        const QString line = QString::fromUtf8(answer.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("VTDLG"))
            return {}; // no answer: the Qt dialog asks
        QString chosen = line;
        chosen.replace(QLatin1Char('\\'), QLatin1Char('/'));
        paths << chosen;
    }
    answered = true;
    filterIndex = code;
    return paths;
}

QStringList runQtDialog(const FileDialogRequest &r, int &filterIndex)
{
    QFileDialog dialog(r.parent, r.caption);
    if (const AppPrefs *prefs = appState().prefs)
        dialog.setOption(QFileDialog::DontUseNativeDialog, prefs->bypassSystemDialogs);
    dialog.setNameFilters(r.filters);
    dialog.setDirectory(r.startFolder);
    if (r.mode == FileDialogSaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.suggestedName.isEmpty())
            dialog.selectFile(r.suggestedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.mode == FileDialogOpenFiles ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
    }
    if (filterIndex >= 0 && filterIndex < r.filters.size())
        dialog.selectNameFilter(r.filters.at(filterIndex));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    filterIndex = int(r.filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles();
}

} // namespace

bool fileDialogProgramRunning()
{
    return s_programWaits > 0;
}

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

void setFileDialogProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

QStringList openExternalFileDialog(QWidget *parent, const QString &caption,
                                   const QStringList &filters, int &filterIndex,
                                   const QString &startFolder, int mode,
                                   const QString &suggestedName, const QString &defaultExtension)
{
    const FileDialogRequest request{parent,      caption, filters,       filterIndex,
                                    startFolder, mode,    suggestedName, defaultExtension};
    bool answered = false;
    QStringList paths;
    if (dialogProgramAllowed())
        paths = runDialogProgram(request, filterIndex, answered);
    if (!answered)
        paths = handler() ? handler()(request, filterIndex) : runQtDialog(request, filterIndex);
    for (QString &p : paths)
        p = QDir::fromNativeSeparators(p);
    if (mode == FileDialogSaveFile && !paths.isEmpty())
        paths[0] = completedSaveName(paths.at(0), filters, filterIndex, defaultExtension);
    return paths;
}

QStringList getFileNameExt(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFolder, int mode, const QString &suggestedName,
                           const QString &defaultExtension)
{
    int index = 0;
    return openExternalFileDialog(parent, caption, {filter}, index, startFolder, mode, suggestedName,
                                  defaultExtension);
}
