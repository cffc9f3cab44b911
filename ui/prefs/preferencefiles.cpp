// prefs.ini and its backups. Every file replaced here is written beside its
// target and renamed over it, so a failed copy never leaves the user with
// neither the old file nor the new one.

#include "ui/prefs/preferencefiles.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/asidefile.h"
#include "app/core/atomicfile.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/document/backuphandler.h"
#include "model/document/projectdocument.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Preferences", text);
}

// Files named in the box of a transfer that did not copy everything.
constexpr qsizetype kShownTransferFailures = 10;

QString prefsPath()
{
    return settingsFolder() + QStringLiteral("/prefs.ini");
}

// Lists the backups without making the folder: a first run must leave the
// settings folder as it found it.
QFileInfoList existingBackups()
{
    if (!QDir(settingsFolder() + QStringLiteral("/backup/prefs")).exists())
        return {};
    return PrefsBackupHandler().backups();
}

QString backupName(const QDateTime &when)
{
    return QStringLiteral("%1.%2").arg(BackupHandler::stamp(when), PrefsBackupHandler::extension());
}

// A fresh record loaded from path, tried again while it cannot be read.
bool loadFresh(const QString &path, AppPrefs &out)
{
    for (int attempt = 0; attempt < kPrefsLoadAttempts; ++attempt) {
        AppPrefs fresh;
        const int result = fresh.loadFile(path);
        if (result == 0) {
            out = fresh;
            return true;
        }
        if (result == 1)
            return false;
    }
    return false;
}

void applyOverlay(const QString &path, AppPrefs &loaded, AppPrefs &live)
{
    if (QFileInfo::exists(path) && loaded.loadFile(path) == 0)
        live = loaded;
}

} // namespace

bool loadPreferences()
{
    AppState &state = appState();
    AppPrefs loaded;
    if (!state.prefs || !loadFresh(prefsPath(), loaded))
        return false;
    // The live record's devices go with the assignment; none stays current.
    state.device = nullptr;
    AppPrefs &live = *state.prefs;
    // Set from the environment at start and never stored: no file may reset it.
    const bool highDpi = live.highDpi;
    // Values the record held but has not said yet (a bundle's settings, read
    // into it before this reload) are said with the file's.
    const QStringList unsaid = live.heldLayers;
    live = loaded;
    applyOverlay(settingsFolder() + QStringLiteral("/defaultprefs.ini"), loaded, live);
    applyOverlay(applicationFolder() + QStringLiteral("/defaultprefs.ini"), loaded, live);
    live.highDpi = highDpi;
    for (const QString &text : unsaid)
        if (!live.heldLayers.contains(text))
            live.heldLayers.append(text);
    state.device = nullptr;
    return true;
}

bool loadPreferencesOrNewestBackup(PrefsRestore *restore)
{
    if (loadPreferences())
        return true;
    PrefsRestore done;
    // A prefs.ini that is there did not read: it still holds the devices
    // and settings of the last run, so it goes to a name of its own before
    // a backup or the next save takes its place. Not ".old", which every
    // save of the preferences uses for the file it replaces.
    const QString path = prefsPath();
    done.damaged = QFileInfo(path).isFile();
    if (done.damaged) {
        done.keptAs = asideFileName(path + QStringLiteral(".damaged"));
        if (done.keptAs.isEmpty() || !QFile::rename(path, done.keptAs)) {
            done.keptAs.clear();
            if (restore)
                *restore = done;
            return false;
        }
    }
    const QFileInfoList backups = existingBackups();
    if (!backups.isEmpty()) {
        const QString newest = backups.last().absoluteFilePath();
        qDebug("Failed to load prefs.ini");
        qDebug().noquote() << QStringLiteral("Attempting to load most recent backup: ") + newest;
        if (!newest.isEmpty() && QFileInfo::exists(newest) && copyFileAtomically(newest, path))
            done.backup = newest;
    }
    const bool loaded = !done.backup.isEmpty() && loadPreferences();
    if (!loaded)
        done.backup.clear();
    if (restore)
        *restore = done;
    return loaded;
}

QString prefsRestoreNote(const PrefsRestore &restore)
{
    if (!restore.damaged)
        return {};
    const QString path = QDir::toNativeSeparators(prefsPath());
    if (restore.keptAs.isEmpty())
        return tr("The settings in %1 could not be read, and the file could not be moved aside. %2 starts with "
                  "its default settings.")
            .arg(path, productName());
    const QString kept = tr("The damaged file is kept as %1.").arg(QDir::toNativeSeparators(restore.keptAs));
    if (restore.backup.isEmpty())
        return tr("The settings in %1 could not be read, and there is no backup of them to restore, so %2 starts "
                  "with its default settings.\n\n%3")
            .arg(path, productName(), kept);
    const QFileInfo backup(restore.backup);
    QString date = BackupHandler::backupDate(backup);
    if (date.isEmpty())
        date = backup.fileName();
    return tr("The settings in %1 could not be read. They were restored from the backup of %2, so changes made "
              "since then are not in them.\n\n%3")
        .arg(path, date, kept);
}

bool backupAndSavePreferences(QString *reason)
{
    const QString path = prefsPath();
    if (QFileInfo::exists(path)) {
        PrefsBackupHandler().prune(kMaxPrefsBackups);
        // A second backup in the same second finds its name taken and is
        // not made.
        QFile::copy(path, QStringLiteral("%1/%2").arg(prefsFolder(),
                                                      backupName(QDateTime::currentDateTime())));
    }
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->save(path, reason);
}

void moveLegacyBackups()
{
    const QDir backup(backupFolder());
    const QDir legacy(backupSubfolder(QStringLiteral("legacy")));
    const QFileInfoList files =
        backup.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (!moveFileIntoFolder(file, legacy))
            qDebug().noquote() << QStringLiteral("Unable to move: ") + file.absoluteFilePath();
    }
    prefsFolder();
    machineSettingsFolder();
}

QString choosePrefsImportFile(bool askToOverwrite)
{
    const QString title = tr("Import Preferences");
    const ProjectDocument *doc = appState().document;
    if (doc && !doc->isEmpty()) {
        showAlertCritical(title,
                          tr("You may not import preferences with an active project. Please "
                             "select File > New from the menu and try again."),
                          false, false, nullptr);
        return {};
    }
    const QString filter = tr("%1 Preferences (*.%2 *.%3 *.%4)")
                               .arg(productName(), PrefsBackupHandler::extension(),
                                    QStringLiteral("vtzip"), QStringLiteral("vtvendor"));
    const QStringList chosen = getFileNameExt(nullptr, tr("Import Prefences"), filter,
                                              defaultDocumentsFolder(), FileDialogOpenFile,
                                              QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    const QString path = chosen.first();
    if (askToOverwrite && path.endsWith(PrefsBackupHandler::extension(), Qt::CaseInsensitive)
        && !showAlertWarning(title, tr("Current preferences will be overwritten. Continue?"), true,
                             true, nullptr))
        return {};
    return path;
}

bool replacePrefsFile(const QString &source)
{
    if (source.isEmpty() || !QFileInfo::exists(source))
        return false;
    return copyFileAtomically(source, prefsPath());
}

void exportPrefsFile(const QString &target)
{
    QString reason;
    if (copyFileAtomically(prefsPath(), target, &reason))
        return;
    showAlertCritical(tr("Export Preferences"),
                      withWriteReason(tr("The preferences could not be written to:\n%1").arg(target), reason), false,
                      false, nullptr);
}

void offerPreferencesTransfer()
{
    offerPreferencesTransfer(appChannelName(), QCoreApplication::arguments());
}

void offerPreferencesTransfer(const QString &channel, const QStringList &arguments)
{
    if (channel == QLatin1String("Release"))
        return;
    if (!existingBackups().isEmpty())
        return;
    if (!prefsdirArgument(arguments).isEmpty())
        return;
    const QString current = settingsFolder();
    const QString release = resolveSettingsFolder(arguments, true);
    if (current == release)
        return;
    const QFileInfo currentPrefs(current + QStringLiteral("/prefs.ini"));
    const QFileInfo releasePrefs(release + QStringLiteral("/prefs.ini"));
    if (currentPrefs.exists() || !releasePrefs.exists())
        return;

    const QString title = tr("Preferences Transfer");
    const QString question =
        tr("You appear to be running a pre-release version of %1 without existing preferences.\n\n"
           "However we have detected preferences from a release version.\n\n"
           "Would you like those release preferences transfered to this pre-release version?")
            .arg(productName());
    if (!showAlertInformation(title, question, true, false, nullptr))
        return;
    const QStringList failed = copyFolderContents(releasePrefs.absoluteDir(), currentPrefs.absoluteDir());
    if (failed.isEmpty()) {
        showAlertInformation(title,
                             tr("Preferences have been transfered from: \n\n%1 \nto \n%2 \n\n%3 will "
                                "now continue to launch with these preferences.")
                                 .arg(QDir(release).absolutePath(), QDir(current).absolutePath(),
                                      productName()),
                             false, false, nullptr);
        return;
    }
    // Start-up goes on with what did arrive; without prefs.ini that is the
    // defaults, and the user must not take them for the release settings.
    QStringList shown;
    for (const QString &path : failed.mid(0, kShownTransferFailures))
        shown << QDir::toNativeSeparators(QDir(release).relativeFilePath(path));
    if (failed.size() > kShownTransferFailures)
        shown << tr("and %1 more").arg(failed.size() - kShownTransferFailures);
    const bool prefsArrived = QFileInfo(currentPrefs.absoluteFilePath()).isFile();
    showAlertWarning(title,
                     tr("Not all preferences could be transfered from: \n\n%1 \nto \n%2 \n\n"
                        "These were not copied:\n%3\n\n%4")
                         .arg(QDir(release).absolutePath(), QDir(current).absolutePath(),
                              shown.join(QLatin1Char('\n')),
                              prefsArrived
                                  ? tr("%1 will now continue to launch with the preferences that were copied.")
                                        .arg(productName())
                                  : tr("%1 will now continue to launch with its default preferences.")
                                        .arg(productName())),
                     false, false, nullptr);
}

QStringList copyFolderContents(const QDir &source, const QDir &destination)
{
    QStringList failed;
    if (!source.exists() || !destination.exists())
        return failed;
    qDebug().noquote() << QStringLiteral("Copying ") + source.absolutePath() + QStringLiteral(" to ")
            + destination.absolutePath();
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree without end.
            if (entry.isSymLink())
                continue;
            const QString sub = destination.absoluteFilePath(entry.fileName());
            if (!QFileInfo(sub).isDir() && !QDir().mkdir(sub)) {
                failed << entry.absoluteFilePath();
                continue;
            }
            failed << copyFolderContents(QDir(entry.absoluteFilePath()), QDir(sub));
            continue;
        }
        const QString target = destination.absolutePath() + QDir::separator() + entry.fileName();
        qDebug().noquote() << QStringLiteral("Copying ") + entry.absoluteFilePath()
                + QStringLiteral(" to ") + target;
        // An existing target keeps its content: QFile::copy never overwrites,
        // and that is no failure.
        const QFileInfo there(target);
        if (there.exists() || there.isSymLink())
            continue;
        if (!QFile::copy(entry.absoluteFilePath(), target))
            failed << entry.absoluteFilePath();
    }
    return failed;
}
