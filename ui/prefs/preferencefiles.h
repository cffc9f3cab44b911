#pragma once

// Everything around prefs.ini in the settings folder: loading it with its
// overlays, falling back to the newest backup, the timestamped backups of
// every save, tidying the backup folder, importing, exporting, and the
// offer to bring a release build's settings into a pre-release build.

#include <QDir>
#include <QString>
#include <QStringList>

// At most this many preference backups stay after a save.
inline constexpr int kMaxPrefsBackups = 250;
// Attempts at reading prefs.ini before it counts as unreadable.
inline constexpr int kPrefsLoadAttempts = 3;

// Reads prefs.ini into a fresh record (up to three attempts while it cannot
// be read), makes it the program's preferences, lays the settings folder's
// and then the program folder's "defaultprefs.ini" over it, and leaves no
// device current. false, changing nothing, when prefs.ini is missing or
// stays unreadable.
bool loadPreferences();
// What loadPreferencesOrNewestBackup did about a prefs.ini that is there
// but did not read.
struct PrefsRestore
{
    bool damaged = false; // prefs.ini was there and did not read
    QString keptAs;       // where it was moved; empty when it could not be
    QString backup;       // the backup now in use; empty when none loaded
};
// loadPreferences, else the newest backup becomes prefs.ini and is loaded.
// A prefs.ini that did not read is moved to a name of its own first; when
// it cannot be moved nothing is restored over it. false when no settings
// were loaded. restore, when given, says what was done.
bool loadPreferencesOrNewestBackup(PrefsRestore *restore = nullptr);
// For the user: what became of the damaged file and which settings are in
// use. Empty when prefs.ini was not damaged.
QString prefsRestoreNote(const PrefsRestore &restore);
// Copies an existing prefs.ini into the backups (keeping at most 250), then
// saves the program's preferences there. The save's result; a failed save
// gives the system's reason in reason.
bool backupAndSavePreferences(QString *reason = nullptr);
// Loose files in the backup folder go into its "legacy" subfolder; the
// "prefs" and "machine_settings" subfolders are made.
void moveLegacyBackups();
// The file to import preferences from, empty when refused (an open
// project), cancelled or, for a "vtprefs" file with askToOverwrite, not
// confirmed.
QString choosePrefsImportFile(bool askToOverwrite);
// prefs.ini becomes a copy of source; nothing changes when source is empty,
// missing or the copy fails. true only when the copy is in place.
bool replacePrefsFile(const QString &source);
// target becomes a copy of prefs.ini; a failure keeps target as it was and
// says so.
void exportPrefsFile(const QString &target);
// Pre-release builds started on an empty settings folder offer to copy the
// release build's settings folder into it. Nothing in a release build.
void offerPreferencesTransfer();
// The same for the given release channel and command line.
void offerPreferencesTransfer(const QString &channel, const QStringList &arguments);
// Every entry of source that is not hidden goes into destination: files not
// there yet are copied, folders made and filled the same way; links to
// folders are passed over. The entries of source that could not be copied
// (a file already there is kept and is none of them).
QStringList copyFolderContents(const QDir &source, const QDir &destination);
