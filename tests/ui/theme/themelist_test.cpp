// The preferences' theme list over the built-in theme documents and a
// temporary themes folder, read through the theme service's readers.

#include "model/document/appprefs.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "tests/support/paletteguard.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/theme/core_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A copy of a built-in document under another name.
QByteArray themeNamed(const QString &name)
{
    QFile f(Core_Theme::lightResource());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    o.insert("Name", name);
    return QJsonDocument(o).toJson();
}

class ThemeList : public ::testing::Test
{
protected:
    void SetUp() override { installThemeListReaders(); }
    void TearDown() override
    {
        setThemeListReaders({});
        appState().theme = savedTheme;
    }
    QTemporaryDir dir;
    ScopedSettingsFolder folder{dir.path()};
    Core_Theme *savedTheme = appState().theme;
};

} // namespace

TEST_F(ThemeList, TheSystemEntryThenBuiltInThenUserThemesEachNameOnce)
{
    AppPrefs prefs;
    QStringList expected{QStringLiteral("System Theme")};
    // The built-in documents in the order their folder lists them.
    for (const QString &name : QDir(":/res/themes").entryList({"*.json"}, QDir::Files, QDir::Unsorted)) {
        Core_Theme t;
        ASSERT_TRUE(t.loadFromFile(":/res/themes/" + name));
        expected << t.name();
    }
    EXPECT_EQ(prefs.themeNames(), expected);
    EXPECT_EQ(prefs.themePaths.value("System Theme"), "SYSTEM");
    EXPECT_EQ(prefs.themePaths.value("Classic Light"), ":/res/themes/classic_light.json");

    const QString user = dir.path() + "/themes";
    writeTestFile(user + "/mine.json", themeNamed("Workshop"));
    writeTestFile(user + "/light.json", themeNamed("Classic Light"));
    writeTestFile(user + "/system.json", themeNamed("System Theme"));
    writeTestFile(user + "/broken.json", "{");
    writeTestFile(user + "/notes.txt", themeNamed("Notes"));
    expected << "Workshop";
    EXPECT_EQ(prefs.themeNames(), expected);
    EXPECT_EQ(prefs.themeNameList, expected);
    EXPECT_EQ(prefs.themePaths.value("Workshop"), user + "/mine.json");
    EXPECT_EQ(prefs.themePaths.value("Classic Light"), ":/res/themes/classic_light.json");
    EXPECT_EQ(prefs.themePaths.value("System Theme"), "SYSTEM");

    // Without the theme service the system entry stands alone.
    setThemeListReaders({});
    EXPECT_EQ(prefs.themeNames(), QStringList{"System Theme"});
}

TEST_F(ThemeList, TheCurrentNameFollowsTheAppliedThemeUntilTheUserChooses)
{
    AppPrefs prefs;
    prefs.themeName = QStringLiteral("Stored");
    appState().theme = nullptr;
    EXPECT_EQ(prefs.currentThemeName(), "System Theme");
    Core_Theme applied(Core_Theme::darkResource());
    appState().theme = &applied;
    EXPECT_EQ(prefs.currentThemeName(), "System Theme"); // loaded, not applied
    {
        const PaletteGuard palette;
        applied.apply();
        EXPECT_EQ(prefs.currentThemeName(), "Classic Dark");
    }
    prefs.themeChanged = true;
    EXPECT_EQ(prefs.currentThemeName(), "Stored");
}

TEST_F(ThemeList, AThemeChoiceIsKeptInThePreferencesAndInThemeIni)
{
    const QString ini = dir.path() + "/themes/theme.ini";
    AppPrefs prefs;
    ASSERT_TRUE(prefs.themeNameList.isEmpty());

    // The first choice builds the list, then writes the path alone.
    prefs.setTheme("Classic Dark");
    EXPECT_FALSE(prefs.themeNameList.isEmpty());
    EXPECT_TRUE(prefs.themeChanged);
    EXPECT_EQ(prefs.themeName, "Classic Dark");
    EXPECT_EQ(prefs.themePath, ":/res/themes/classic_dark.json");
    EXPECT_EQ(readTestFile(ini), QByteArray(":/res/themes/classic_dark.json"));
    EXPECT_EQ(currentThemeFile(), ":/res/themes/classic_dark.json");

    // The stored name again: the flag stays as it was, the file is rewritten.
    prefs.themeChanged = false;
    writeTestFile(ini, "garbage\n");
    prefs.setTheme("Classic Dark");
    EXPECT_FALSE(prefs.themeChanged);
    EXPECT_EQ(readTestFile(ini), QByteArray(":/res/themes/classic_dark.json"));

    // Unknown names, letter case included, change only the flag.
    for (const char *unknown : {"No Such Theme", "classic dark", "CLASSIC LIGHT"}) {
        SCOPED_TRACE(unknown);
        prefs.themeChanged = false;
        prefs.setTheme(unknown);
        EXPECT_TRUE(prefs.themeChanged);
        EXPECT_EQ(prefs.themeName, "Classic Dark");
        EXPECT_EQ(prefs.themePath, ":/res/themes/classic_dark.json");
        EXPECT_EQ(readTestFile(ini), QByteArray(":/res/themes/classic_dark.json"));
    }

    // The system colours remove the file; choosing them again does nothing more.
    prefs.setTheme("System Theme");
    EXPECT_EQ(prefs.themeName, "System Theme");
    EXPECT_EQ(prefs.themePath, "SYSTEM");
    EXPECT_FALSE(QFile::exists(ini));
    prefs.themeChanged = false;
    prefs.setTheme("System Theme");
    EXPECT_FALSE(prefs.themeChanged);
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(currentThemeFile().isEmpty());
}
