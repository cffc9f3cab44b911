/*
 * Checks how the settings folder is chosen, cached and filled with subfolders, and how the paths
 * kept outside it are built. The choice runs from the command line through an environment variable
 * to the default location, and settingsFolder() keeps its first answer in appState(). That cache,
 * the environment, the working directory and the application names are shared by the whole
 * process, so the tests set them for a while and put them back. Temporary directories hold the
 * files they create.
 */
#include "app/core/settingsfolders.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "platform/standardfolders.h"
#include "support/envguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The settings-folder cache set for one test, put back afterwards.
struct CachedFolder
{
    // The old value is saved in the initialiser, before the body overwrites it. An empty folder
    // makes settingsFolder() work out its answer afresh.
    explicit CachedFolder(const QString &folder) : before(appState().settingsFolder)
    {
        appState().settingsFolder = folder;
    }
    ~CachedFolder() { appState().settingsFolder = before; }
    QString before;
};

// Replaces the whole content of the file and creates no folders, so the parent must exist. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SettingsFolders, ResolvedFromTheArgumentsThenTheEnvironmentThenTheDefault)
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // The relative row, "rel//sub/.", is resolved against the current directory, so that directory
    // has to be a known one.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Set for the whole table, so a row whose option is not accepted shows a recognisable answer
    // instead of the default.
    EnvGuard env("VT_SETTINGSFOLDER", "/tmp/vt-env-folder");
    const QString p = QStringLiteral("Vantor");
    // The option counts only in its exact spelling, with the value as a separate argument, and the
    // first one wins: of /tmp/one and /tmp/two, /tmp/one is taken.
    const struct
    {
        QStringList arguments;
        QString folder;
    } rows[] = {
        {{p, "--prefsdir", "/tmp/a/../b"}, "/tmp/b"},
        {{p, "--prefsdir", "/tmp/one", "--prefsdir", "/tmp/two"}, "/tmp/one"},
        {{p, "--prefsdir", ""}, "/tmp/vt-env-folder"}, // an empty value falls through
        {{p, "--prefsdir"}, "/tmp/vt-env-folder"},     // so does one in last place
        {{p, "--prefsdir=/tmp/x"}, "/tmp/vt-env-folder"},
        {{p, "--PREFSDIR", "/tmp/x"}, "/tmp/vt-env-folder"},
        {{p, "--prefsdir", "rel//sub/."}, work.path() + "/rel/sub"},
        {{p, "--prefsdir", "/tmp/<untitled>/x"}, "/tmp/<untitled>/x"}, // the user's folder as given
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        EXPECT_EQ(resolveSettingsFolder(r.arguments, false), r.folder);
        EXPECT_EQ(resolveSettingsFolder(r.arguments, true), r.folder);
    }
    // This function hands back the argument as typed; cleaning "/tmp/a/../b" to "/tmp/b" happens
    // in resolveSettingsFolder().
    EXPECT_EQ(customSettingsFolder({p, "--prefsdir", "/tmp/a/../b"}), "/tmp/a/../b");
    EXPECT_EQ(customSettingsFolder({p}), "/tmp/vt-env-folder");
    {
        EnvGuard none("VT_SETTINGSFOLDER", QByteArray());
        EXPECT_EQ(customSettingsFolder({p}), QString());
        // A release build has one default folder for both flags.
        ASSERT_EQ(appChannelName(), "Release");
        const QString location = QDir::cleanPath(configurationLocation());
        EXPECT_EQ(resolveSettingsFolder({p}, true), location);
        EXPECT_EQ(resolveSettingsFolder({p}, false), location);
    }
    QDir::setCurrent(before);
}

TEST(SettingsFolders, UntitledIsRepairedInTheDefaultLocationOnly)
{
    QTemporaryDir config;
    EnvGuard xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    EnvGuard none("VT_SETTINGSFOLDER", QByteArray());
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // Without an organisation name the default path is the configuration root plus the application
    // name, which leaves one component to check. There "<untitled>" becomes "Vantor", so
    // "a<untitled>b" gives "aVantorb".
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("a<untitled>b"));
    EXPECT_EQ(resolveSettingsFolder({"Vantor"}, true), config.path() + "/aVantorb");
    QCoreApplication::setApplicationName(application);
    QCoreApplication::setOrganizationName(organization);
}

TEST(SettingsFolders, TheFirstAnswerIsKeptForTheRun)
{
    CachedFolder cache{QString()};
    QTemporaryDir a, b;
    {
        EnvGuard env("VT_SETTINGSFOLDER", a.path().toUtf8());
        EXPECT_EQ(settingsFolder(), a.path());
    }
    EnvGuard env("VT_SETTINGSFOLDER", b.path().toUtf8());
    // The variable now names b, but the cached answer from the first call still holds.
    EXPECT_EQ(settingsFolder(), a.path());
}

TEST(SettingsFolders, SubfoldersExistOnceAskedFor)
{
    QTemporaryDir root;
    CachedFolder cache(root.path());
    const QString r = root.path();
    // The folder functions run while this table is being filled, so the cache must already point
    // at the temporary root. By the time the loop looks, each folder has to exist.
    const struct
    {
        QString folder;
        QString expected;
    } rows[] = {
        {backupFolder(), r + "/backup"},
        {prefsFolder(), r + "/backup/prefs"},
        {machineSettingsFolder(), r + "/backup/machine_settings"},
        {machineSettingsFolder("A"), r + "/backup/machine_settings/A"},
        {backupSubfolder("legacy"), r + "/backup/legacy"},
        {themesFolder(), r + "/themes"},
        {presetsFolder(), r + "/presets"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.folder, row.expected);
        EXPECT_TRUE(QDir(row.expected).exists()) << row.expected.toStdString();
    }
    EXPECT_EQ(themeIniPath(), r + "/themes/theme.ini");
    EXPECT_EQ(imagePresetsPath(), r + "/presets/image_presets.vtimg");
}

// Release adds no suffix, while Beta and Alpha share one and so the same folder.
TEST(SettingsFolders, APreReleaseKeepsAFolderOfItsOwnUnderThePluginsName)
{
    EXPECT_EQ(channelFolderSuffix("Release"), QString());
    EXPECT_EQ(channelFolderSuffix("Beta"), "_PreRelease");
    EXPECT_EQ(channelFolderSuffix("Alpha"), "_PreRelease");
}

TEST(SettingsFolders, ThemeIniNamesTheCurrentThemeOrIsRemoved)
{
    QTemporaryDir root;
    CachedFolder cache(root.path());
    const QString ini = root.path() + "/themes/theme.ini";
    // Asking for the theme also creates the themes folder, which the writeFile() calls below rely
    // on.
    EXPECT_EQ(currentThemeFile(), QString()); // no theme.ini
    EXPECT_TRUE(QDir(root.path() + "/themes").exists());

    const QString theme = root.path() + "/themes/Mein Thema é.json";
    writeFile(theme, "{}");
    const struct
    {
        QByteArray content;
        bool named;
    } rows[] = {
        {theme.toUtf8(), true},
        {theme.toUtf8() + "\n", false}, // the line end is part of the name
        {theme.toUtf8() + ".missing", false},
        {QByteArray(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.content.toStdString());
        // Written anew for each row, because an entry that names no existing file makes
        // currentThemeFile() delete theme.ini.
        writeFile(ini, row.content);
        EXPECT_EQ(currentThemeFile(), row.named ? theme : QString());
        EXPECT_EQ(QFile::exists(ini), row.named);
    }
}

TEST(SettingsFolders, PathsOutsideTheSettingsFolder)
{
    QTemporaryDir home;
    EnvGuard h("HOME", home.path().toUtf8());
    // The cache points somewhere unrelated to show that none of the paths below are derived from
    // it.
    CachedFolder cache("/tmp/elsewhere");
    const QString location = configurationLocation();
    EXPECT_EQ(profileFolder(QString()), location);
    // The doubled slashes are part of the returned text, so the comparison is with the exact
    // string and not a cleaned path.
    EXPECT_EQ(profileFolder("x"), location + "//profiles//x//");
    EXPECT_EQ(profilesJsonPath(), location + "//profiles.json");
    EXPECT_EQ(homeDotFolder(), home.path() + "/.Vantor");
    EXPECT_TRUE(QDir(home.path() + "/.Vantor").exists());
    EXPECT_EQ(applicationFolder(), QCoreApplication::applicationDirPath());

    QTemporaryDir from, to;
    writeFile(from.path() + "/old.vtprefs", "x");
    writeFile(to.path() + "/taken.vtprefs", "y");
    writeFile(from.path() + "/taken.vtprefs", "z");
    EXPECT_TRUE(moveFileIntoFolder(QFileInfo(from.path() + "/old.vtprefs"), QDir(to.path())));
    EXPECT_TRUE(QFile::exists(to.path() + "/old.vtprefs"));
    // A file of the same name in the target blocks the move, and the source stays where it was.
    EXPECT_FALSE(moveFileIntoFolder(QFileInfo(from.path() + "/taken.vtprefs"), QDir(to.path())));
    EXPECT_TRUE(QFile::exists(from.path() + "/taken.vtprefs"));
}
