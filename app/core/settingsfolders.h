#pragma once

// The settings folder every file kept for the user lies under, worked out
// once per run, with its fixed subfolders and files, and the few paths that
// lie outside it (the profile registry, the documents folder, the program's
// folder, the home folder's start-up environment folder). Paths use "/".

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// "--prefsdir" and its value (the first such argument that is not the last
// one, compared exactly), else VT_SETTINGSFOLDER, else the per-user
// configuration location, with the build channel's suffix unless
// releaseLocation; absolute and cleaned. Worked out afresh on every call.
QString resolveSettingsFolder(bool releaseLocation);
// The same on the given arguments (the program path first).
QString resolveSettingsFolder(const QStringList &arguments, bool releaseLocation);

// The settings folder, resolved on the first call (on the GUI thread during
// start-up) and cached in AppState for the rest of the run.
QString settingsFolder();

// What the default location gets for a build channel: nothing for the
// release, "_PreRelease" for every other, the variant the icon plug-in
// reads theme.ini under.
QString channelFolderSuffix(const QString &channel);

// The value after the first "--prefsdir" that is not the last argument;
// empty when there is none.
QString prefsdirArgument(const QStringList &arguments);

// The folder given by "--prefsdir" or VT_SETTINGSFOLDER as given; empty when
// neither gives one.
QString customSettingsFolder();
QString customSettingsFolder(const QStringList &arguments);

// Subfolders of the settings folder, created with their parents when missing
// (a failure to create goes unreported: the files' users find out).
QString presetsFolder();          // presets: the material-test presets
QString imagePresetsPath();       // presets/image_presets.vtimg
QString backupFolder();
QString backupSubfolder(const QString &name);
QString prefsFolder();            // backup/prefs: the preference backups
QString machineSettingsFolder();  // backup/machine_settings
// backup/machine_settings/deviceName; empty, and nothing made, for a name
// that is not one plain folder name (empty, "." or "..", a separator, NUL).
QString machineSettingsFolder(const QString &deviceName);
QString themesFolder();           // themes, created
QString themeIniPath();           // themes/theme.ini

// The theme document named by theme.ini: its first line as read, line end
// included, when a file exists at that path. A theme.ini that names no
// existing file is removed; a missing or unreadable one gives an empty path.
QString currentThemeFile();

// In the per-user configuration location, whatever the settings folder:
// the folder of one settings profile (the location itself for an empty
// key) and the profile registry; joined as they are, doubled separators
// included.
QString profileFolder(const QString &key);
QString profilesJsonPath();

// The user's documents folder ("<untitled>" replaced by the product name).
QString defaultDocumentsFolder();
// The folder of the running program.
QString applicationFolder();
// "." and the product name in the home folder, created when missing.
QString homeDotFolder();

// Moves the file into the folder under its own name; false when the target
// exists or the rename fails.
bool moveFileIntoFolder(QFileInfo file, QDir folder);
