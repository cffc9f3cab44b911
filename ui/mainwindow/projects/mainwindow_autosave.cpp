// Auto-save: the timer's check, the copy and the restore marker, their
// removal, and the start-up offer of a copy left by a crash.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isUnnamed(const QString &filePath)
{
    return filePath.isEmpty() || filePath == QLatin1String(MainWindow::kUntitledName);
}

// A third marker line for a name made from an opened design: the restored
// project then asks before its first Save replaces a file of that name.
// Markers without it read as before.
constexpr QLatin1StringView kImpliedNameLine("implied");

// The marker's lines, each ended by "\n", in UTF-8; through a temporary
// file, so a marker is either whole or absent.
bool writeRestoreMarker(const QString &projectName, const QString &copyPath, bool nameImplied)
{
    QString text = projectName + QLatin1Char('\n') + copyPath + QLatin1Char('\n');
    if (nameImplied)
        text += kImpliedNameLine + QLatin1Char('\n');
    return writeFileAtomically(MainWindow::restoreMarkerPath(), text.toUtf8());
}

constexpr QLatin1StringView kCopySuffix(".vtrn2");
// "<name>.vtrn2", then "<name>_2.vtrn2" up to this.
constexpr int kMaxCopyNames = 99;

// The copy goes under the first of first, "<name>_2.vtrn2", ... that is the
// copy this run wrote (own) or is free: a file there that the auto-save did
// not write is the user's, never written over and never removed. Empty when
// every name is taken.
QString autoSaveCopyPath(const QString &first, const QString &own)
{
    const QString stem = first.endsWith(kCopySuffix) ? first.chopped(kCopySuffix.size()) : first;
    const auto candidate = [&](int n) {
        return n == 1 ? first : stem + QLatin1Char('_') + QString::number(n) + kCopySuffix;
    };
    for (int n = 1; n <= kMaxCopyNames; ++n) {
        if (candidate(n) == own)
            return own;
    }
    for (int n = 1; n <= kMaxCopyNames; ++n) {
        const QFileInfo info(candidate(n));
        if (!info.exists() && !info.isSymLink())
            return candidate(n);
    }
    return {};
}

} // namespace

QString MainWindow::restoreMarkerPath()
{
    return appState().settingsFolder + QStringLiteral("/restore.vt");
}

QString MainWindow::untitledAutoSavePath()
{
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    return QDir(defaultDocumentsFolder())
        .filePath(QStringLiteral("AutoSave_%1.vtrn2").arg(pid, 0, 16));
}

QString MainWindow::namedAutoSavePath(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_backup.vtrn2");
}

void MainWindow::autoSaveTick()
{
    const AppState &state = appState();
    if (!state.prefs || !state.document)
        return;
    const qint64 now = wallClockMs() / 1000;
    if (!state.document->modified) {
        m_autoSaveStart = now;
        return;
    }
    // Never under a modal dialog: the interval counts again after it.
    if (modalDialogOpen()) {
        m_autoSaveStart += kAutoSaveTickMs / 1000;
        return;
    }
    if (state.prefs->autoSaveSeconds != 0 && now - m_autoSaveStart >= state.prefs->autoSaveSeconds)
        autoSave();
}

void MainWindow::autoSave()
{
    ProjectDocument *document = appState().document;
    if (!document)
        return;
    if (!document->modified) {
        m_autoSaveStart = wallClockMs() / 1000;
        return;
    }
    endTemporaryTool();
    stopAutoSaveTimer();

    // A restored untitled project keeps "<untitled>" as its name: it is
    // saved like one without a name, never beside a file of that name.
    const bool unnamed = isUnnamed(document->filePath);
    QString path;
    if (unnamed) {
        if (m_autoSaveFilePath.isEmpty()) {
            // A fresh account may have no documents folder yet.
            QDir().mkpath(QFileInfo(untitledAutoSavePath()).absolutePath());
            path = autoSaveCopyPath(untitledAutoSavePath(), QString());
        } else {
            path = m_autoSaveFilePath;
        }
    } else {
        path = autoSaveCopyPath(namedAutoSavePath(document->filePath), m_autoSaveFilePath);
    }
    // Every name is someone else's: skipped like a copy that cannot be written.
    if (path.isEmpty()) {
        startAutoSaveTimer();
        return;
    }

    if (debugLogFlag)
        qDebug() << "DoAutoSave:" << path;
    // Painted at once; no events pass until the copy is written, so no
    // timer or channel command can close the document under the save.
    showHighlitMessage(tr("Auto-save in progress..."), true);

    // The copy goes through a temporary file; the marker is written only
    // once the copy is whole, so the start-up offer never loads a broken
    // file. A failure is silent.
    const int32_t format = document->formatVersion;
    const bool written = document->saveToFile(path, 1, QString());
    document->formatVersion = format;
    if (written) {
        m_autoSaveFilePath = path;
        m_autoSaveStart = wallClockMs() / 1000;
        writeRestoreMarker(unnamed ? QString::fromLatin1(kUntitledName) : document->filePath, path,
                           !unnamed && document->filePathImplied);
    }

    ClearHighlitMessage_Slot();
    startAutoSaveTimer();
}

void MainWindow::removeRestoreMarker()
{
    QFile marker(restoreMarkerPath());
    if (marker.exists() && !marker.remove() && debugLogFlag)
        qDebug() << "Failed to remove restore file!" << marker.errorString();
}

void MainWindow::removeRestoreFiles()
{
    removeRestoreMarker();
    if (!m_autoSaveFilePath.isEmpty()) {
        // A project saved under the copy's name is the user's file now.
        const ProjectDocument *document = appState().document;
        const bool savedOverCopy = document && !document->filePath.isEmpty()
            && QFileInfo(document->filePath) == QFileInfo(m_autoSaveFilePath);
        if (!savedOverCopy)
            QFile::remove(m_autoSaveFilePath);
        m_autoSaveFilePath.clear();
    }
}

void MainWindow::offerRestore()
{
    QFile marker(restoreMarkerPath());
    if (!marker.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    auto line = [&marker] {
        QString text = QString::fromUtf8(marker.readLine());
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    };
    const QString projectName = line();
    const QString copyPath = line();
    const bool nameImplied = line() == kImpliedNameLine;
    marker.close();
    if (!projectName.isEmpty() && !copyPath.isEmpty() && QFileInfo::exists(copyPath)) {
        const bool yes = showAlertQuestion(
            tr("Restore File Found"),
            tr("It appears your last project wasn't closed properly, but we have a backup.\nWould you like to "
               "load it?\nProject: %1")
                .arg(projectName),
            true, false, this);
        if (yes) {
            loadProjectFile(copyPath, false, false, false);
            if (ProjectDocument *document = appState().document) {
                document->filePath = projectName;
                document->filePathImplied = nameImplied;
                document->modified = true;
            }
            // The copy is now this run's auto-save file, so the next clean
            // save or close removes it.
            m_autoSaveFilePath = copyPath;
            LaserEvent::send(ProjectReplaced);
            LaserEvent::send(RepaintCanvas);
        }
    }
    removeRestoreMarker();
}
