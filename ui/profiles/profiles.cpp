// profiles.json, the profile folders and new instances. Keys from the file
// name folders that are made, copied into and removed, so a key that is
// not plain letters and digits (".." above all) is never let near a path.

#include "ui/profiles/profiles.h"

#include "app/core/asidefile.h"
#include "app/core/jsonfile.h"
#include "app/core/mainwindowobject.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/profiles/profilemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <QWidget>

namespace {

// Keeps the profile list as a map from key to name and icon, and makes, copies, removes and starts
// the folders those keys stand for. Loading puts the default entry in and saving takes it out
// again. Duplicating and removing change the folder and the caller's map but not profiles.json, so
// the caller has to save the map afterwards. At start-up resolveStartupProfile() fills
// activeProfile() and may run the profile manager, whose answer tells whether another instance
// took over. The state shared between calls is two function-local statics, the active profile and
// the instance starter.
constexpr int kProfileKeyLength = 8;

QString tr(const char *text)
{
    return QCoreApplication::translate("Profiles", text);
}

// Built on the first call, so it can be used whatever order other statics are set up in. It is
// empty until setInstanceStarter() fills it.
InstanceStarter &starter()
{
    static InstanceStarter s;
    return s;
}

QVariantMap defaultEntry()
{
    return {{QStringLiteral("name"), defaultProfileName()},
            {QStringLiteral("icon"), defaultProfileIcon()}};
}

// profiles.json for start-up; a failure is logged after its heading.
bool loadProfilesLogged(QVariantMap &map, const char *heading)
{
    QString error;
    if (loadProfilesConfig(map, error))
        return true;
    qDebug("%s", heading);
    qDebug().noquote() << error;
    return false;
}

} // namespace

ActiveProfile &activeProfile()
{
    static ActiveProfile profile;
    return profile;
}

bool loadProfilesConfig(QVariantMap &map, QString &error)
{
    // Cleared before any return, so entries of an earlier load cannot pass for profiles of this
    // file.
    map.clear();
    JsonFile file(profilesJsonPath());
    // Tested before the error: a file that did not open counts as no profiles yet, and the map
    // then lacks even the default entry.
    if (!file.opened())
        return true;
    if (!file.error().isEmpty()) {
        error = file.error();
        return false;
    }
    // A root of the wrong type does not return here, so that the caller still gets a usable map
    // with the default entry next to the false.
    bool ok = true;
    if (file.root().metaType().id() == QMetaType::QVariantMap) {
        map = file.root().toMap();
    } else {
        error = QStringLiteral("Profile config is malformed");
        ok = false;
    }
    // Older files spelled the two special members without asterisks.
    const QString oldShowAtStart = QStringLiteral("ShowAtStart");
    // The old value is taken over when it is a real boolean and the new key is absent:
    // "ShowAtStart": true becomes "**ShowAtStart**": true, while the string "true" is dropped and
    // false is filled in below.
    if (!map.contains(showAtStartKey()) && map.value(oldShowAtStart).metaType().id() == QMetaType::Bool)
        map.insert(showAtStartKey(), map.value(oldShowAtStart));
    // Both old names are plain letters and would pass isValidProfileKey(), so left in the map they
    // could be taken for profiles.
    map.remove(oldShowAtStart);
    map.remove(QStringLiteral("default"));

    map.insert(defaultProfileKey(), defaultEntry());
    if (!map.contains(showAtStartKey()))
        map.insert(showAtStartKey(), false);
    return ok;
}

QString keepUnreadableProfilesAside(QString &error)
{
    const QString path = profilesJsonPath();
    if (!QFileInfo::exists(path))
        return {};
    // A scratch map; what counts here is whether the load succeeds.
    QVariantMap map;
    QString readError;
    // A file that cannot even be opened still holds the user's profiles.
    if (QFile(path).open(QIODevice::ReadOnly) && loadProfilesConfig(map, readError))
        return {};
    const QString kept = keepAsideCopy(path);
    if (kept.isEmpty())
        error = tr("%1 could not be read and could not be moved aside, so nothing was written over it.")
                    .arg(QDir::toNativeSeparators(path));
    return kept;
}

bool saveProfilesConfig(QVariantMap map, QString &error)
{
    // The map came by value, so the caller's own copy keeps its default entry.
    map.remove(defaultProfileKey());
    const QString path = profilesJsonPath();
    // Written over, a file that did not read would take every profile it
    // lists with it.
    QString asideError;
    // The new name is not needed here. An empty one can also mean that there was nothing to move,
    // so the error text decides.
    keepUnreadableProfilesAside(asideError);
    if (!asideError.isEmpty()) {
        error = asideError;
        return false;
    }
    // The first save may come before the folder exists. The result is not tested, because the save
    // below fails and reports when there is no folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    JsonFile file = JsonFile::fromVariantMap(map);
    if (!file.save(path)) {
        error = file.error();
        return false;
    }
    return true;
}

bool resolveActiveProfile(QString &key, QString &name, QString &icon, bool &usesCoreFolder)
{
    // Set before anything can fail, so each false return leaves the caller with the default's
    // values.
    key = defaultProfileKey();
    name = defaultProfileName();
    icon = defaultProfileIcon();
    usesCoreFolder = true;
    const QString core = profileFolder(QString());
    QVariantMap map;
    if (!loadProfilesLogged(map, "Error loading profiles:"))
        return false;
    const QString folder = settingsFolder();
    if (folder == core) {
        qDebug("Using the core prefs dir");
        return true;
    }
    const QString last = QFileInfo(folder).fileName();
    // A settings folder ending in "Ab12Cd34" gives that as the key. The empty name has to be ruled
    // out separately because isValidProfileKey() accepts it, and the asterisks keep "**default**"
    // and "**ShowAtStart**" from matching as profiles.
    if (isValidProfileKey(last) && !last.isEmpty() && map.contains(last)) {
        const QVariantMap entry = map.value(last).toMap();
        key = last;
        name = entry.value(QStringLiteral("name")).toString();
        icon = entry.value(QStringLiteral("icon")).toString();
        usesCoreFolder = false;
        return true;
    }
    qDebug("Not using a managed prefs dir:");
    qDebug().noquote() << folder;
    return false;
}

bool resolveStartupProfile()
{
    ActiveProfile &profile = activeProfile();
    // The fields are handed over as the outputs, so activeProfile() is filled in place, with the
    // default's values when this returns false.
    if (!resolveActiveProfile(profile.key, profile.name, profile.icon, profile.usesCoreFolder))
        return false;
    QVariantMap map;
    if (!loadProfilesLogged(map, "Profile load error:"))
        return false;
    // A process on a listed profile's folder goes straight on, whatever the flag says.
    if (profile.usesCoreFolder && map.value(showAtStartKey()).toBool())
        return execProfileManager(true);
    return false;
}

int profileKeyOffset(quint32 r, int length)
{
    if (length <= kProfileKeyLength)
        return 0;
    // Multiplying and shifting spreads r over 0 to length - 9 without a division. For a length of
    // 50 the factor is 42: r = 2^31 gives 21 and the largest r gives 41. The product needs 64
    // bits.
    return int((quint64(r) * quint64(length - kProfileKeyLength)) >> 32);
}

QString newProfileKey()
{
    // The braced form has 38 characters, which make 52 in Base64. The "=" at the end and any "+"
    // or "/" are removed below, as a key may hold letters and digits only.
    const QByteArray uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUtf8();
    QString key = QString::fromLatin1(uuid.toBase64());
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9]+"));
    key.remove(other);
    if (key.size() > kProfileKeyLength) {
        const quint32 r = QRandomGenerator::global()->generate();
        key = key.mid(profileKeyOffset(r, int(key.size())), kProfileKeyLength);
    }
    return key;
}

bool isValidProfileKey(const QString &key)
{
    // Compared with the ASCII ranges by hand, since QChar's own letter test also accepts accented
    // letters and other scripts. The empty key passes because the loop does not run;
    // removeProfile() therefore tests for it itself.
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

bool ensureProfileFolder(const QString &key)
{
    if (!isValidProfileKey(key))
        return false;
    const QString folder = profileFolder(key);
    if (QDir(folder).exists())
        return true;
    return QDir().mkpath(QDir(folder).absolutePath());
}

bool duplicateProfile(const QString &sourceKey, QVariantMap &map, QString &newKey, QString &error)
{
    // Set before anything is checked, so newKey holds a key even after a failure. The map gets its
    // entry as the last step, and only true means that it is there.
    newKey = newProfileKey();
    // A missing source folder is made rather than refused, so false means a key that is not valid
    // or a folder that could not be made.
    if (!ensureProfileFolder(sourceKey)) {
        error = tr("Source profile directory does not exist!");
        return false;
    }
    if (!ensureProfileFolder(newKey)) {
        error = tr("Unable to create new profile directory!");
        return false;
    }
    const QString sourcePrefs = profileFolder(sourceKey) + QStringLiteral("//prefs.ini");
    // A source without a prefs.ini is no error; the new profile then starts without one.
    // QFile::copy() does not overwrite, so a file already at the target makes it fail.
    if (QFile::exists(sourcePrefs)
        && !QFile::copy(sourcePrefs, profileFolder(newKey) + QStringLiteral("//prefs.ini"))) {
        error = tr("Error while copying the preferences!");
        return false;
    }
    // The default profile has the empty key as a folder but "**default**" as its entry in the map.
    const QVariantMap source =
        map.value(sourceKey.isEmpty() ? defaultProfileKey() : sourceKey).toMap();
    map.insert(newKey, QVariantMap{{QStringLiteral("name"), source.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("icon"), source.value(QStringLiteral("icon")).toString()}});
    return true;
}

bool isRunningProfile(const QString &key)
{
    if (!isValidProfileKey(key))
        return false;
    const QFileInfo running(settingsFolder());
    const QFileInfo profile(QDir::cleanPath(profileFolder(key)));
    if (running.absoluteFilePath() == profile.absoluteFilePath())
        return true;
    // The same folder reached through a link.
    const QString canonical = running.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, and without the first test two
    // missing folders would count as the same one.
    return !canonical.isEmpty() && canonical == profile.canonicalFilePath();
}

bool removeProfile(const QString &key, QVariantMap &map, QString &error)
{
    // The empty key is the configuration folder itself, every profile's home.
    if (key.isEmpty() || !isValidProfileKey(key)) {
        error = tr("Error while removing profile directory!");
        return false;
    }
    // Its folder holds the settings this process reads and writes.
    if (isRunningProfile(key)) {
        error = tr("The profile is the one this program runs on.");
        return false;
    }
    QDir folder(profileFolder(key));
    // A folder that is already gone still lets the entry go. When the removal fails part of the
    // way, the entry stays, so the profile can be removed again.
    if (folder.exists() && !folder.removeRecursively()) {
        error = tr("Error while removing profile directory!");
        return false;
    }
    map.remove(key);
    return true;
}

bool launchProfileInstance(const QString &key, bool keepArguments)
{
    if (!isValidProfileKey(key)) {
        qDebug().noquote() << QStringLiteral("Not a profile key:") << key;
        return false;
    }
    return launchNewInstance(profileFolder(key), keepArguments, QString());
}

QStringList newInstanceArguments(const QStringList &running, const QString &folder,
                                 bool keepArguments, const QString &extra)
{
    const QString forceNew = QStringLiteral("--forcenew");
    const QString prefsdir = QStringLiteral("--prefsdir");
    QStringList args;
    if (keepArguments) {
        // Starts at 1 to leave out the program path. With "app --forcenew --prefsdir /a file"
        // running and "/b" as the folder, the result is "file --forcenew --prefsdir /b".
        for (qsizetype i = 1; i < running.size(); ++i) {
            if (running.at(i) == forceNew)
                continue;
            if (running.at(i) == prefsdir) {
                ++i; // and its folder
                continue;
            }
            args.append(running.at(i));
        }
    }
    args.append(forceNew);
    if (!folder.isEmpty())
        args << prefsdir << folder;
    if (!keepArguments && !extra.isEmpty())
        args.append(extra);
    return args;
}

bool launchNewInstance(const QString &folder, bool keepArguments, const QString &extra)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList args =
        newInstanceArguments(QCoreApplication::arguments(), folder, keepArguments, extra);
    // An empty std::function tests false, which leads to the detached start below.
    if (starter())
        return starter()(program, args);
    return QProcess::startDetached(program, args);
}

void setInstanceStarter(InstanceStarter s)
{
    starter() = std::move(s);
}

bool execProfileManager(bool atStartup)
{
    // Null when there is no main window yet, as can be the case at start-up; the dialog then has
    // no parent.
    auto *parent = qobject_cast<QWidget *>(mainWindowObject());
    std::unique_ptr<ProfileManager> dialog = makeDialog<ProfileManager>(parent, atStartup);
    execDialog(*dialog);
    // Read after the dialog has closed, while the unique_ptr still keeps it alive.
    return dialog->instanceLaunched();
}
