#pragma once

// Settings profiles: whole separate settings folders listed in
// "profiles.json" of the per-user configuration folder, each started in a
// process of its own ("--forcenew" and "--prefsdir"), never swapped inside
// a running one.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The profile this process runs on; filled once at start-up.
struct ActiveProfile
{
    QString key;
    QString name;
    QString icon;
    bool usesCoreFolder = false; // the settings folder is the configuration folder itself
};
ActiveProfile &activeProfile();

// Reads profiles.json. A missing file is an empty map and true. After any
// other read the map holds "**default**" (the translated "Default" and
// "profile_logo", whatever the file said) and "**ShowAtStart**" (false when
// the file has none). false with the reader's error for a file that does
// not parse, with "Profile config is malformed" for a root that is not an
// object (the two members are added all the same).
bool loadProfilesConfig(QVariantMap &map, QString &error);
// Writes the map without "**default**". false with the writer's error.
// A profiles.json there that does not read is kept aside first; false,
// writing nothing, when that fails.
bool saveProfilesConfig(QVariantMap map, QString &error);
// Moves a profiles.json that is there but does not read (or cannot be
// opened) to a name of its own. The name it now has; empty when there was
// nothing to move, or when the move failed, which error then says.
QString keepUnreadableProfilesAside(QString &error);
// The running profile: the default's values on the configuration folder
// itself, a listed profile's on its folder. false, keeping the default's
// values, when profiles.json does not read or the settings folder is
// neither.
bool resolveActiveProfile(QString &key, QString &name, QString &icon, bool &usesCoreFolder);
// Start-up: resolves activeProfile() and, on the configuration folder with
// "**ShowAtStart**" set, runs the profile manager. true when that started
// another instance and this one must end.
bool resolveStartupProfile();

// Eight letters and digits from a random UUID.
QString newProfileKey();
// Where in a cleaned Base64 text of length letters the eight are taken for
// the random r: floor(r * (length - 8) / 2^32).
int profileKeyOffset(quint32 r, int length);
// The empty key (the configuration folder, the default profile's) or one
// of letters and digits only; no other key ever names a folder.
bool isValidProfileKey(const QString &key);

// The profile's folder exists afterwards (made with its parents).
bool ensureProfileFolder(const QString &key);
// A new profile beside sourceKey's (the empty key for the default): its
// folder, a copy of the source's prefs.ini when there is one, and an entry
// with the source's name and icon under newKey.
bool duplicateProfile(const QString &sourceKey, QVariantMap &map, QString &newKey, QString &error);
// Whether the profile's folder is the settings folder of this process.
bool isRunningProfile(const QString &key);
// Removes the profile's folder and its entry; the empty key and the running
// profile are refused.
bool removeProfile(const QString &key, QVariantMap &map, QString &error);
// A new instance on the profile's folder. false when the key is refused or
// the start failed.
bool launchProfileInstance(const QString &key, bool keepArguments);
// A new instance of this program on folder (the current one when empty),
// detached. false when it could not be started.
bool launchNewInstance(const QString &folder, bool keepArguments, const QString &extra);
// Its arguments: with keepArguments this process's arguments after the
// program path, less every "--forcenew" and "--prefsdir" with its value;
// then "--forcenew", "--prefsdir" and folder unless empty, and extra last
// when not keeping arguments.
QStringList newInstanceArguments(const QStringList &running, const QString &folder,
                                 bool keepArguments, const QString &extra);
// Runs the profile manager modally, over the main window once it exists;
// true when it started another instance.
bool execProfileManager(bool atStartup);

// How a new instance is started; tests put a recorder in. An empty starter
// brings the detached start back.
using InstanceStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
void setInstanceStarter(InstanceStarter starter);
