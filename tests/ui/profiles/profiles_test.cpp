/*
 * Checks the functions beneath the profile manager: reading and saving the JSON list, finding the
 * active profile from the settings folder, copying and removing profile folders, and composing the
 * arguments of a new instance. Most of them answer with a bool, an error text and a QVariantMap
 * keyed by profile, so tests pass one map from call to call and follow its changes. Where a
 * function brings up the manager, a script plays the user and notes how the dialog was made.
 * Settings folder, instance starter and script are shared by the whole process, so the fixture
 * sets them before each test and undoes them after it.
 */
#include "ui/profiles/profiles.h"

#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/envguard.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/profiles/profilemanager.h"

#include <QToolButton>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file that does not open or parse gives an empty object, so only a check for a member that must
// be there tells a failed read from a real list.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// What resolveActiveProfile answers and sets; usesCore starts at before, so
// a test sees whether it was set.
struct Resolved
{
    bool ok = false;
    QString key, name, icon;
    bool usesCore = false;
};

// Pass the opposite of the usesCore value expected: resolve(true) ending in false, for instance,
// shows that the function cleared the flag itself.
Resolved resolve(bool before)
{
    Resolved r;
    r.usesCore = before;
    r.ok = resolveActiveProfile(r.key, r.name, r.icon, r.usesCore);
    return r;
}

// The configuration folder in a temporary home, the settings folder set,
// and new instances recorded instead of started.
class Profiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = QDir::cleanPath(profileFolder(QString()));
        QDir().mkpath(core);
        folder = std::make_unique<ScopedSettingsFolder>(core);
        // Answers success every time; a test that needs a failing start installs a starter of its
        // own.
        setInstanceStarter([this](const QString &program, const QStringList &args) {
            programs << program;
            launches << args;
            return true;
        });
        // The manager as a test plays it: it tells what it was made with
        // and, when the test wants a launch, clicks the last profile.
        dialogs = std::make_unique<ScriptedDialogs>();
        dialogs->answer("ProfileManager", [this](QDialog &d) {
            auto &manager = static_cast<ProfileManager &>(d);
            managerParents << manager.parentWidget();
            managerAtStartup << manager.launchMode();
            // The last button follows key order. With Ab12Cd34 and Zz in the file it is Zz; with
            // "{}" it is Default, which starts an instance only outside launch mode.
            if (managerLaunches && !manager.buttons().isEmpty())
                manager.buttons().last()->click();
            // Stays at Rejected unless the click above made the dialog accept.
            return manager.result();
        });
    }
    void TearDown() override
    {
        // Script and starter both capture the fixture, so both are removed while it still exists.
        dialogs.reset();
        setInstanceStarter({});
        folder.reset();
    }
    void writeProfiles(const QByteArray &json) { writeTestFile(profilesJsonPath(), json); }

    QTemporaryDir config;
    EnvGuard xdg{"XDG_CONFIG_HOME", config.path().toUtf8()};
    EnvGuard env{"VT_SETTINGSFOLDER", QByteArray()};
    QString core;
    std::unique_ptr<ScopedSettingsFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QStringList programs;
    QList<QStringList> launches;
    QList<QWidget *> managerParents;
    // One entry for each time the manager came up, so an empty list proves that it did not.
    QList<bool> managerAtStartup;
    bool managerLaunches = false;
};

} // namespace

TEST_F(Profiles, NoFileIsAnEmptyMapOnTheCoreFolder)
{
    // The old entry shows that loading replaces what the caller's map held and does not merge into
    // it.
    QVariantMap map{{"stale", 1}};
    QString error;
    EXPECT_TRUE(loadProfilesConfig(map, error));
    // With no file not even the two special members are put in, unlike after a read, whether that
    // read succeeds or fails.
    EXPECT_TRUE(map.isEmpty());

    DebugCapture log;
    const Resolved r = resolve(false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(log.lines().contains("Using the core prefs dir"));
    EXPECT_EQ(r.key, defaultProfileKey());
    EXPECT_EQ(r.name, defaultProfileName());
    EXPECT_EQ(r.icon, "profile_logo");
    EXPECT_TRUE(r.usesCore);
    // False tells the caller to go on with this run; true means that another instance was started
    // in its place.
    EXPECT_FALSE(resolveStartupProfile());
    EXPECT_TRUE(managerAtStartup.isEmpty()); // no "**ShowAtStart**"
}

TEST_F(Profiles, TheTwoSpecialMembersAfterAReadAndOnSave)
{
    writeProfiles(R"({"**default**": {"name": "Mine", "icon": "x"},
                      "Ab12Cd34": {"name": "Work", "icon": "profile_work"}})");
    QVariantMap map;
    QString error;
    ASSERT_TRUE(loadProfilesConfig(map, error));
    // The file's own name and icon for the default profile are overruled by the built-in ones, and
    // the missing start flag is filled in as false.
    EXPECT_EQ(map.value("**default**").toMap(),
              (QVariantMap{{"name", defaultProfileName()}, {"icon", "profile_logo"}}));
    EXPECT_EQ(map.value("**ShowAtStart**"), QVariant(false));
    EXPECT_EQ(map.value("Ab12Cd34").toMap().value("name"), "Work");

    map.insert("**ShowAtStart**", true);
    ASSERT_TRUE(saveProfilesConfig(map, error));
    const QJsonObject saved = readJson(profilesJsonPath());
    // The default entry is put back at each read, so it is left out of the file. The start flag is
    // a real setting and is written.
    EXPECT_FALSE(saved.contains("**default**"));
    EXPECT_EQ(saved.value("**ShowAtStart**"), QJsonValue(true));
    EXPECT_EQ(saved.value("Ab12Cd34").toObject().value("icon"), QJsonValue("profile_work"));

    // Older files spelled the members without asterisks.
    writeProfiles(R"({"default": {"name": "Old"}, "ShowAtStart": true})");
    ASSERT_TRUE(loadProfilesConfig(map, error));
    EXPECT_EQ(map.value("**ShowAtStart**"), QVariant(true));
    // The old names are taken over and dropped; left in the map, they would look like ordinary
    // profile keys.
    EXPECT_FALSE(map.contains("default"));
    EXPECT_FALSE(map.contains("ShowAtStart"));
}

TEST_F(Profiles, FilesThatDoNotRead)
{
    QVariantMap map;
    QString error;
    // Valid JSON, but a list where an object is needed, so the error is the fixed text and not a
    // parser's message.
    writeProfiles("[1, 2]");
    EXPECT_FALSE(loadProfilesConfig(map, error));
    EXPECT_EQ(error, "Profile config is malformed");
    // Even a failed read leaves a map the caller can use, holding just the two special members.
    // Capitals sort before small letters, which puts the start flag first.
    EXPECT_EQ(map.keys(), (QStringList{"**ShowAtStart**", "**default**"}));
    EXPECT_EQ(map.value("**ShowAtStart**"), QVariant(false));

    // Emptied so that the message of the first failure cannot satisfy the check below.
    error.clear();
    writeProfiles("{ \"a\": ");
    EXPECT_FALSE(loadProfilesConfig(map, error));
    EXPECT_FALSE(error.isEmpty());

    DebugCapture log;
    const Resolved r = resolve(false);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.lines().contains("Error loading profiles:"));
    // Failure is reported through ok alone; the other answers still describe the default profile
    // on the core folder.
    EXPECT_EQ(r.key, defaultProfileKey());
    EXPECT_TRUE(r.usesCore);
}

TEST_F(Profiles, TheRunningProfileFromTheSettingsFolder)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Work", "icon": "profile_work"}, "Zz": {},
                      "**ShowAtStart**": true})");
    {
        ScopedSettingsFolder on(QDir::cleanPath(profileFolder("Ab12Cd34")));
        // Starts from true, so the false expected below has to come from the function.
        const Resolved r = resolve(true);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.key, "Ab12Cd34");
        EXPECT_EQ(r.name, "Work");
        EXPECT_EQ(r.icon, "profile_work");
        EXPECT_FALSE(r.usesCore);
        // Shown at start only on the core folder.
        EXPECT_FALSE(resolveStartupProfile());
        // The file asks for the manager at start, so it is the settings folder alone that keeps it
        // away here.
        EXPECT_TRUE(managerAtStartup.isEmpty());
        EXPECT_FALSE(activeProfile().usesCoreFolder);
        EXPECT_EQ(activeProfile().name, "Work");
    }
    {
        ScopedSettingsFolder on(QDir::cleanPath(profileFolder("Zz")));
        const Resolved r = resolve(true);
        EXPECT_TRUE(r.ok);
        // A listed profile without a name or icon is still found; its missing values stay empty
        // and are not borrowed from the default profile.
        EXPECT_EQ(r.name, QString());
        EXPECT_EQ(r.icon, QString());
    }
    {
        ScopedSettingsFolder elsewhere("/tmp/vt-elsewhere");
        DebugCapture log;
        const Resolved r = resolve(false);
        EXPECT_FALSE(r.ok);
        const qsizetype at = log.lines().indexOf("Not using a managed prefs dir:");
        ASSERT_GE(at, 0);
        // The folder in question is logged on the line after the heading, so it is looked up by
        // position.
        EXPECT_EQ(log.lines().value(at + 1), "/tmp/vt-elsewhere");
        EXPECT_EQ(r.key, defaultProfileKey());
        EXPECT_TRUE(r.usesCore);
    }
    // On the core folder the manager comes up, and its launch ends this run.
    managerLaunches = true;
    // The scoped folders above are gone, so the core folder is in force again. The script clicks
    // Zz, the last profile, and that launch gives the true.
    EXPECT_TRUE(resolveStartupProfile());
    EXPECT_EQ(managerAtStartup, QList<bool>{true});
    EXPECT_EQ(managerParents, QList<QWidget *>{nullptr});
    EXPECT_TRUE(activeProfile().usesCoreFolder);
    EXPECT_EQ(activeProfile().key, defaultProfileKey());
}

TEST_F(Profiles, NewKeysAreEightLettersAndDigits)
{
    const QRegularExpression form("^[A-Za-z0-9]{8}$");
    const QString a = newProfileKey();
    const QString b = newProfileKey();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
    // floor(r * (50 - 8) / 2^32): 0 to 41.
    EXPECT_EQ(profileKeyOffset(0, 50), 0);
    // Half of the 32-bit range gives half of 42, which is 21. The largest value stays just below
    // 42 and gives 41, and eight characters from there end at 49, inside the 50.
    EXPECT_EQ(profileKeyOffset(0x80000000u, 50), 21);
    EXPECT_EQ(profileKeyOffset(0xFFFFFFFFu, 50), 41);
    // A text of exactly eight characters leaves no room to shift, so even the largest value gives
    // 0.
    EXPECT_EQ(profileKeyOffset(0xFFFFFFFFu, 8), 0);
}

TEST_F(Profiles, FoldersOfProfiles)
{
    writeProfiles("{}");
    QVariantMap map;
    QString error;
    ASSERT_TRUE(loadProfilesConfig(map, error));
    // The default profile (the core folder) has no prefs.ini: the copy is an
    // empty folder with the default's name.
    QString copy;
    // An empty key means the default profile. Its name and icon come from the entry that reading
    // "{}" put into the map.
    ASSERT_TRUE(duplicateProfile(QString(), map, copy, error));
    EXPECT_TRUE(QDir(profileFolder(copy)).exists());
    EXPECT_TRUE(QDir(profileFolder(copy)).isEmpty());
    EXPECT_EQ(map.value(copy).toMap().value("name"), defaultProfileName());
    EXPECT_EQ(map.value(copy).toMap().value("icon"), "profile_logo");

    writeTestFile(profileFolder(copy) + "//prefs.ini", "{\"SimpleMode\": true}");
    // The entry is given no icon on purpose: the copy made from it must have an "icon" member all
    // the same, with an empty text.
    map[copy] = QVariantMap{{"name", "Work"}};
    QString second;
    ASSERT_TRUE(duplicateProfile(copy, map, second, error));
    QFile prefs(profileFolder(second) + "//prefs.ini");
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_EQ(prefs.readAll(), "{\"SimpleMode\": true}");
    EXPECT_EQ(map.value(second).toMap(), (QVariantMap{{"name", "Work"}, {"icon", ""}}));

    ASSERT_TRUE(removeProfile(second, map, error));
    EXPECT_FALSE(QDir(profileFolder(second)).exists());
    EXPECT_FALSE(map.contains(second));
    EXPECT_TRUE(removeProfile("NotThere", map, error)); // no folder: only the entry goes
}

// Keys come from a file; only letters and digits may name a folder.
TEST_F(Profiles, KeysThatAreNotLettersAndDigitsAreRefused)
{
    writeTestFile(core + "/prefs.ini", "core");
    writeTestFile(config.path() + "/other/keep.txt", "keep");
    // Two of the keys have entries, so their refusal cannot be put down to a missing entry;
    // "../.." has none and is refused in the same way.
    QVariantMap map{{"..", QVariantMap{}}, {"a/b", QVariantMap{}}};
    for (const QString &key : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("../..")}) {
        SCOPED_TRACE(key.toStdString());
        QString error, copy;
        EXPECT_FALSE(ensureProfileFolder(key));
        EXPECT_FALSE(duplicateProfile(key, map, copy, error));
        EXPECT_EQ(error, "Source profile directory does not exist!");
        error.clear();
        EXPECT_FALSE(removeProfile(key, map, error));
        EXPECT_EQ(error, "Error while removing profile directory!");
        EXPECT_FALSE(launchProfileInstance(key, false));
    }
    QString error;
    // An empty key stands for the core folder, which can be copied as a source but not removed.
    EXPECT_FALSE(removeProfile(QString(), map, error)); // the core folder itself
    EXPECT_EQ(error, "Error while removing profile directory!");
    EXPECT_TRUE(QFile::exists(core + "/prefs.ini"));
    EXPECT_TRUE(QFile::exists(config.path() + "/other/keep.txt"));
    // The refused calls did not even create the parent folder of the profiles.
    EXPECT_FALSE(QDir(core + "/profiles").exists());
    EXPECT_EQ(map.size(), 2);
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(Profiles, NewInstancesAndTheirArguments)
{
    EXPECT_TRUE(launchNewInstance("/p/new", false, "--extra"));
    // Without a folder the "--prefsdir" option is left out altogether, not passed with an empty
    // value.
    launchNewInstance(QString(), false, "--extra");
    launchNewInstance("/p/new", true, "--extra"); // kept arguments: no extra
    launchProfileInstance("Ab12Cd34", false);
    ASSERT_EQ(launches.size(), 4);
    EXPECT_EQ(launches[0], (QStringList{"--forcenew", "--prefsdir", "/p/new", "--extra"}));
    EXPECT_EQ(launches[1], (QStringList{"--forcenew", "--extra"}));
    // With arguments kept, the list begins with those of the test program, which vary, so only the
    // last three are compared.
    EXPECT_EQ(launches[2].mid(launches[2].size() - 3), (QStringList{"--forcenew", "--prefsdir", "/p/new"}));
    EXPECT_FALSE(launches[2].contains("--extra"));
    EXPECT_EQ(launches[3], (QStringList{"--forcenew", "--prefsdir", profileFolder("Ab12Cd34")}));
    EXPECT_EQ(programs.value(0), QCoreApplication::applicationFilePath());

    // The program path in front is dropped, and so are the old "--prefsdir" with its value and the
    // old "--forcenew". Only job.vtrn is kept, and the new options follow it, so no option appears
    // twice.
    const QStringList running{"/opt/Vantor", "job.vtrn", "--prefsdir", "/p/old", "--forcenew"};
    EXPECT_EQ(newInstanceArguments(running, "/p/new", true, QString()),
              (QStringList{"job.vtrn", "--forcenew", "--prefsdir", "/p/new"}));
    EXPECT_EQ(newInstanceArguments(running, QString(), false, QString()), QStringList{"--forcenew"});
}

TEST_F(Profiles, TheManagerRunsModallyAndTellsOfALaunch)
{
    writeProfiles("{}");
    managerLaunches = true;
    // The argument false means no launch mode, which is why a click on Default counts as a launch
    // here.
    EXPECT_TRUE(execProfileManager(false)); // Default, in a new instance
    EXPECT_EQ(managerAtStartup, QList<bool>{false});
    EXPECT_EQ(launches.size(), 1);

    // A start that fails is no launch.
    setInstanceStarter([](const QString &, const QStringList &) { return false; });
    AlertRecorder boxes;
    // The script still clicks Default, so the false comes from the failed start and not from a
    // missing choice.
    EXPECT_FALSE(execProfileManager(false));
    EXPECT_EQ(boxes.titles, QStringList{"Profile Not Started"});

    // Unscripted, it is rejected unshown and launches nothing.
    dialogs->answer("ProfileManager", DialogScript());
    EXPECT_FALSE(execProfileManager(true));
    // The run that was never shown is listed as well, which makes three.
    EXPECT_EQ(dialogs->run(), (QList<QByteArray>{"ProfileManager", "ProfileManager", "ProfileManager"}));
}
