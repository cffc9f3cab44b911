/*
 * Runs the main window's language, profile and recent-files menus against temporary folders and
 * compares the entries with expected lists. The language tests swap the window's program folder
 * and locale lookups before a window is built, so menu contents and the chosen translation follow
 * from files the test put there. The profile tests replace the instance starter with a recorder,
 * which turns a launch into an argument list to inspect. Preferences, the active profile and the
 * lookup functions are shared by the whole process, so scopes and fixtures put back what they
 * replace. Modal dialogs are handled by callbacks registered before the action that opens them.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/support/envguard.h"
#include "tests/support/modalhands.h"
#include "tests/support/testfiles.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "ui/profiles/profilemanager.h"
#include "ui/profiles/profiles.h"
#include "tests/support/settingsfolderguard.h"
#include "ui_profilemanager.h"

#include "ui_mainwindow.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's folder and the system locale the window sees, for one
// scope: a "languages" folder holding the chosen test translations.
class LanguageScope
{
public:
    // The old lookups are saved in the initializer list, before the body replaces them. The
    // languages folder has to exist before the loop runs, because QFile::copy creates no
    // directories.
    LanguageScope(const QStringList &codes, const QString &locale)
        : m_folderBefore(MainWindow::programFolder), m_localeBefore(MainWindow::systemLocaleName)
    {
        // The replacements are plain function pointers, so their lambdas can capture nothing and
        // read these statics instead. Two scopes must therefore not overlap: the inner one's
        // folder and locale would remain in the statics after it ended.
        s_folder = m_dir.path();
        s_locale = locale;
        QDir().mkpath(languagesFolder());
        for (const QString &code : codes)
            addFile(code);
        MainWindow::programFolder = [] { return s_folder; };
        MainWindow::systemLocaleName = [] { return s_locale; };
    }
    // Tests declare the scope before the window fixture, so the window is destroyed first and sees
    // the test folder and locale for its whole life.
    ~LanguageScope()
    {
        MainWindow::programFolder = m_folderBefore;
        MainWindow::systemLocaleName = m_localeBefore;
    }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

    QString languagesFolder() const { return m_dir.filePath(QStringLiteral("languages")); }
    QString filePath(const QString &code) const
    {
        return languagesFolder() + QStringLiteral("/Vantor_%1.qm").arg(code);
    }
    // Fills the folder from the translations built for the tests. QFile::copy refuses to
    // overwrite, so naming a code twice fails the assertion. A failed assertion leaves only this
    // method, and the constructor goes on with the next code.
    void addFile(const QString &code) const
    {
        const QString built = QStringLiteral(VT_LANGUAGE_TEST_QM_DIR "/Vantor_%1.qm").arg(code);
        ASSERT_TRUE(QFile::copy(built, filePath(code))) << built.toStdString();
    }

private:
    static inline QString s_folder;
    static inline QString s_locale;
    // Deletes the folder with its contents on destruction, which comes after the destructor body
    // has put the old lookups back.
    QTemporaryDir m_dir;
    QString (*m_folderBefore)();
    QString (*m_localeBefore)();
};

// A menu entry copied out as plain values, so that a whole menu can be compared in one
// expectation. An entry written without the third value is expected to be unchecked.
struct LanguageEntry
{
    QString text;
    QString code;
    bool checked = false;
    bool operator==(const LanguageEntry &) const = default;
};

// Lets a failed comparison print readable entries, for example "Deutsch (German) [de] checked". It
// has to sit in the same namespace as the struct for GoogleTest to find it.
std::ostream &operator<<(std::ostream &out, const LanguageEntry &e)
{
    return out << e.text.toStdString() << " [" << e.code.toStdString() << "]" << (e.checked ? " checked" : "");
}

// Keeps the menu's own order, so comparing the result also checks sorting. Actions that can't be
// checked are skipped and don't take part in the comparison.
QList<LanguageEntry> languageEntries(const MainWindow &w)
{
    QList<LanguageEntry> out;
    for (const QAction *a : w.ui->menuLanguage->actions())
        if (a->isCheckable())
            out.append({a->text(), a->data().toString(), a->isChecked()});
    return out;
}

// Gives null when no entry carries the code. Several tests dereference the result directly and so
// depend on their scope having supplied that language file.
QAction *languageAction(const MainWindow &w, const QString &code)
{
    for (QAction *a : w.ui->menuLanguage->actions())
        if (a->data().toString() == code)
            return a;
    return nullptr;
}

// The menu's title once the window has taken the language change.
QString recentTitle(const MainWindow &w)
{
    // The change reaches widgets as a posted event, and no event loop runs in these tests. Without
    // this call the title would still be in the previous language. The null receiver delivers such
    // events to whichever objects have them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const auto *menu = w.findChild<QMenu *>(QStringLiteral("menuRecentProjects"));
    // A missing menu yields an empty title, which fails the caller's comparison instead of
    // crashing.
    return menu ? menu->title() : QString();
}

// A window on a settings folder whose prefs.ini holds json.
MainWindow &buildWithPrefs(WindowFixture &f, const QByteArray &json)
{
    // The file has to be in place before the window is built. Callers therefore construct the
    // fixture with false and leave the building to this helper.
    writeTestFile(f.settingsPath(QStringLiteral("prefs.ini")), json);
    return f.build();
}

} // namespace

TEST(MainWindowLanguageMenu, ListsTheFolderByTableOrLocaleNameAndChecksNothingForPtBr)
{
    // The codes are given out of order to show that the menu sorts them. The locale pt_BR stands
    // for the language pt, which has no file here, and pt-br is not taken in its place, so no
    // entry is expected to be checked.
    LanguageScope scope({"ro", "pt-br", "de"}, QStringLiteral("pt_BR"));
    // Neither is a program translation file.
    writeTestFile(scope.languagesFolder() + "/Vantor_fr.txt", "x");
    // This one has the right suffix but the wrong prefix; the file before it has the right prefix
    // but the wrong suffix.
    writeTestFile(scope.languagesFolder() + "/Other_fr.qm", "x");
    WindowFixture f;
    MainWindow &w = *f.window;

    EXPECT_EQ(w.translationsFolder, scope.languagesFolder());
    const QList<LanguageEntry> expected = {
        {QStringLiteral("Deutsch (German)"), "de"},
        {QStringLiteral("Português Brasileiro (Brazilian Portuguese)"), "pt-br"},
        {QStringLiteral("română"), "ro"}, // not in the table: the locale's own name
    };
    EXPECT_EQ(languageEntries(w), expected);
    const QAction *de = languageAction(w, "de");
    ASSERT_NE(de, nullptr);
    ASSERT_NE(de->actionGroup(), nullptr);
    EXPECT_TRUE(de->actionGroup()->isExclusive());
    // Exactly the three translations share the group, so checking one unchecks the others and
    // neither stray file has slipped in.
    EXPECT_EQ(de->actionGroup()->actions().size(), 3);
}

TEST(MainWindowLanguageMenu, ChecksTheSystemLanguagesEntry)
{
    // The country part is dropped: de_DE selects the entry with code de.
    LanguageScope scope({"de", "pt-br"}, QStringLiteral("de_DE"));
    WindowFixture f;
    const QList<LanguageEntry> expected = {
        {QStringLiteral("Deutsch (German)"), "de", true},
        {QStringLiteral("Português Brasileiro (Brazilian Portuguese)"), "pt-br", false},
    };
    EXPECT_EQ(languageEntries(*f.window), expected);
}

TEST(MainWindowLanguageMenu, WithoutAStoredLanguageTheLocalesLanguageIsInstalled)
{
    // Both candidates are present, so the result shows which one pt_BR resolves to. The empty JSON
    // object in the preferences stores no language, which leaves the decision to the locale.
    LanguageScope scope({"pt", "pt-br"}, QStringLiteral("pt_BR"));
    WindowFixture f(false);
    MainWindow &w = buildWithPrefs(f, "{}");
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Projetos recentes")); // pt's, not pt-br's
    // The language found through the locale is also written to the preferences, not merely
    // installed.
    EXPECT_EQ(appState().prefs->language, "pt");
    EXPECT_TRUE(languageAction(w, "pt")->isChecked());
    EXPECT_FALSE(languageAction(w, "pt-br")->isChecked());
}

TEST(MainWindowLanguageMenu, AStoredLanguageWinsOverTheLocale)
{
    // The locale on its own would select pt, and that file is available, so German can come only
    // from the stored value.
    LanguageScope scope({"de", "pt"}, QStringLiteral("pt_BR"));
    WindowFixture f(false);
    MainWindow &w = buildWithPrefs(f, R"({"Language": "de"})");
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Zuletzt geöffnet"));
    EXPECT_TRUE(languageAction(w, "de")->isChecked());
    EXPECT_FALSE(languageAction(w, "pt")->isChecked());
}

TEST(MainWindowLanguageMenu, SwitchingLoadsOnceStoresTheCodeAndFallsBackToEnglish)
{
    // The C locale matches neither file, so the window starts with English texts and the first
    // switch is visible in the title.
    LanguageScope scope({"de", "ro"}, QStringLiteral("C"));
    WindowFixture f(false);
    MainWindow &w = buildWithPrefs(f, "{}");
    AppPrefs &prefs = *appState().prefs;
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Recent Projects"));

    languageAction(w, "de")->trigger();
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Zuletzt geöffnet"));
    EXPECT_EQ(prefs.language, "de");

    // The same language again reloads nothing: the removed file is not missed.
    ASSERT_TRUE(QFile::remove(scope.filePath("de")));
    languageAction(w, "de")->trigger();
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Zuletzt geöffnet"));

    // "en" has no file, which is normal: English texts, and the code is kept.
    prefs.language = "en";
    // Goes through the preferences because en has no file and hence no menu entry to trigger.
    w.applyPreferences(true);
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Recent Projects"));
    EXPECT_EQ(prefs.language, "en");

    // Any other missing file leaves English texts and does not store its code.
    languageAction(w, "ro")->trigger();
    // Romanian has to be active and stored at this point, otherwise the English title and empty
    // code expected below would prove nothing.
    ASSERT_EQ(prefs.language, "ro");
    ASSERT_EQ(recentTitle(w), QStringLiteral("&Proiecte recente"));
    prefs.language.clear();
    // With the stored code cleared the locale decides, and no file exists for xx. Overwriting the
    // lookup here does no lasting harm, since the scope's destructor restores the pointer it saved
    // at the start.
    MainWindow::systemLocaleName = [] { return QStringLiteral("xx_YY"); };
    w.applyPreferences(true);
    EXPECT_EQ(recentTitle(w), QStringLiteral("&Recent Projects"));
    EXPECT_TRUE(prefs.language.isEmpty());
}

// ---- profiles ----

namespace {

// Gives each test its own configuration folder, a restorable active profile and a list of the
// launches that were asked for.
class MainWindowProfileMenu : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A full copy, because tests overwrite the active profile's key and later tests in the
        // process would otherwise inherit it.
        before = activeProfile();
        // Reports success without starting a process and keeps the arguments for the test to
        // examine. The lambda holds this fixture's address, so it has to be removed before the
        // fixture goes away.
        setInstanceStarter([this](const QString &, const QStringList &args) {
            launches << args;
            return true;
        });
    }
    void TearDown() override
    {
        // Removed first, so that nothing later in the teardown can reach the recorder of a fixture
        // that is ending.
        setInstanceStarter({});
        activeProfile() = before;
        WindowTest::TearDown();
    }
    void writeProfiles()
    {
        // The temporary configuration folder starts out empty, so the path leading to the file has
        // to be created first.
        QDir().mkpath(QFileInfo(profilesJsonPath()).path());
        // The keys are written in reverse order, and the names sort the other way round from the
        // keys (abc is Shop, zed is Home). The expected menus can thus tell key order from both
        // file order and name order. The last member is a flag beside the profiles, not a profile.
        writeTestFile(profilesJsonPath(), R"({"zed": {"name": "Home", "icon": "home"},
                                              "abc": {"name": "Shop", "icon": "laser"},
                                              "**ShowAtStart**": true})");
    }
    // Separators become "-", so one list comparison covers the texts, their order and the
    // grouping.
    QStringList entries()
    {
        QStringList out;
        for (const QAction *a : window().ui->menuProfiles->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    QAction *entry(const QString &text)
    {
        for (QAction *a : window().ui->menuProfiles->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // Must stay above the environment guard: members are initialized in declaration order, and the
    // guard takes this folder's path. In reverse, the guard goes before the folder is deleted.
    QTemporaryDir config;
    EnvGuard xdg{"XDG_CONFIG_HOME", config.path().toUtf8()};
    ActiveProfile before;
    QList<QStringList> launches;
};

// Returns the argument after --prefsdir, or an empty string when the option is absent or comes
// last. For {"--prefsdir", "/p"} the index is 0 and 1 < 2 holds, giving "/p"; for the option alone
// 1 < 1 fails.
QString prefsdirOf(const QStringList &args)
{
    const qsizetype at = args.indexOf("--prefsdir");
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

TEST_F(MainWindowProfileMenu, WithoutAProfilesFileOnlyTheManagerIsOffered)
{
    window().rebuildProfileMenu();
    // Compares the action pointers themselves, so even a lone separator after the manager entry
    // would fail.
    EXPECT_EQ(window().ui->menuProfiles->actions(), QList<QAction *>{window().ui->actionProfile_Manager});
}

TEST_F(MainWindowProfileMenu, OffersEveryProfileButTheRunningOneInKeyOrder)
{
    writeProfiles();
    const QString manager = window().ui->actionProfile_Manager->text();

    activeProfile().key = "abc";
    window().rebuildProfileMenu();
    EXPECT_EQ(entries(), (QStringList{manager, "-", "Default", "Home"}));
    // The entry carries the profile's key, which identifies its folder; the visible name is free
    // text.
    EXPECT_EQ(entry("Home")->data().toString(), "zed");

    activeProfile().key = defaultProfileKey();
    window().rebuildProfileMenu();
    // Now the default profile is the running one and drops out, while Shop (abc) returns ahead of
    // Home (zed).
    EXPECT_EQ(entries(), (QStringList{manager, "-", "Shop", "Home"}));
}

TEST_F(MainWindowProfileMenu, AnEntryStartsAnInstanceOnItsProfile)
{
    writeProfiles();
    // With abc running, both Home and Default are on offer. Were the default profile running, the
    // second half would find no Default entry.
    activeProfile().key = "abc";
    window().rebuildProfileMenu();

    entry("Home")->trigger();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(prefsdirOf(launches.at(0)), profileFolder("zed"));
    // The default profile's entry stands for the configuration folder itself.
    entry("Default")->trigger();
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(prefsdirOf(launches.at(1)), profileFolder(QString()));
}

// ---- recent files ----

TEST(MainWindowRecentFiles, NumbersTheEntriesWithAcceleratorsUpToNineAndShowsAtMost24)
{
    WindowFixture f;
    MainWindow &w = *f.window;
    auto *menu = w.findChild<QMenu *>(QStringLiteral("menuRecentProjects"));
    ASSERT_NE(menu, nullptr);
    // Taken once and used to the end, so the checks below also require that updating the menu
    // reuses these 24 actions instead of creating new ones.
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 24);
    AppPrefs &prefs = *appState().prefs;

    prefs.recentFiles.clear();
    w.updateRecentFilesMenu();
    EXPECT_FALSE(menu->isEnabled());

    // One path more than the menu can show, so p25 has to be left out.
    for (int i = 1; i <= 25; ++i)
        prefs.recentFiles << QStringLiteral("/work/p%1.vtrn2").arg(i);
    // The second path gets an ampersand, which a menu text would otherwise treat as an accelerator
    // mark. The text must double it, while the action's data must keep the path unchanged for
    // opening.
    prefs.recentFiles[1] = "/work/R&D.vtrn2";
    w.updateRecentFilesMenu();
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(actions.at(0)->text(), "&1 | /work/p1.vtrn2");
    EXPECT_EQ(actions.at(1)->text(), "&2 | /work/R&&D.vtrn2"); // the path's "&" shows as one
    EXPECT_EQ(actions.at(1)->data().toString(), "/work/R&D.vtrn2");
    EXPECT_EQ(actions.at(8)->text(), "&9 | /work/p9.vtrn2");
    EXPECT_EQ(actions.at(9)->text(), "10 | /work/p10.vtrn2");
    EXPECT_EQ(actions.at(23)->text(), "24 | /work/p24.vtrn2");
    for (const QAction *a : actions) {
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
        EXPECT_NE(a->data().toString(), "/work/p25.vtrn2");
    }

    // Shrinking from 24 entries to two must hide the surplus actions. Index 2 is the first to
    // disappear and index 23 the last.
    prefs.recentFiles = {"/a.vtrn2", "/b.vtrn2"};
    w.updateRecentFilesMenu();
    EXPECT_TRUE(actions.at(1)->isVisible());
    EXPECT_EQ(actions.at(1)->data().toString(), "/b.vtrn2");
    EXPECT_FALSE(actions.at(2)->isVisible());
    EXPECT_FALSE(actions.at(23)->isVisible());
}

namespace {

// Finds a button by its label and gives null when there is none, for instance after the profile
// was renamed.
QToolButton *profileButton(ProfileManager &manager, const QString &text)
{
    for (QToolButton *b : manager.buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// The Profile Manager action runs the real manager: a profile edited there
// is in the window's menu afterwards, and a profile button starts it.
TEST_F(MainWindowProfileMenu, TheManagerActionEditsAndStartsProfiles)
{
    writeProfiles();
    activeProfile().key = defaultProfileKey();
    window().rebuildProfileMenu();
    ModalHands hands;
    // Registered before the action is triggered, because a modal dialog keeps the trigger from
    // returning until it is closed.
    hands.answer<ProfileManager>([this](ProfileManager &m) {
        EXPECT_FALSE(m.launchMode());
        EXPECT_EQ(m.parentWidget(), &window());
        QToolButton *shop = profileButton(m, "Shop");
        ASSERT_NE(shop, nullptr);
        for (QAction *a : shop->menu()->actions())
            if (a->text() == "Edit")
                a->trigger();
        QLineEdit *name = m.form()->txtProfileName;
        // Typing then replaces the old name; without the selection the text would be added to
        // Shop.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Workshop"));
        QTest::mouseClick(m.form()->pbSaveProfile, Qt::LeftButton);
        // Looked up after saving, so the pointer comes from the buttons as they stand once the
        // edit is done.
        QToolButton *home = profileButton(m, "Home");
        ASSERT_NE(home, nullptr);
        QTest::mouseClick(home, Qt::LeftButton);
    });
    window().ui->actionProfile_Manager->trigger();
    ASSERT_TRUE(hands.answered());
    // One launch in total: editing and saving Shop started nothing, and the click on Home did.
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(prefsdirOf(launches.at(0)), profileFolder("zed"));
    // No rebuild is called here, so the action itself must have refreshed the menu. Workshop keeps
    // its place before Home because its key is still abc.
    EXPECT_EQ(entries(), (QStringList{window().ui->actionProfile_Manager->text(), "-", "Workshop", "Home"}));
}

// At start-up on the configuration folder with the chooser asked for, the
// real chooser comes up; another profile started there ends this run.
TEST_F(MainWindowProfileMenu, TheStartupChooserStartsTheChosenProfile)
{
    writeProfiles();
    ScopedSettingsFolder onCore(QDir::cleanPath(profileFolder(QString())));
    ModalHands hands;
    hands.answer<ProfileManager>([](ProfileManager &m) {
        EXPECT_TRUE(m.launchMode());
        QToolButton *shop = profileButton(m, "Shop");
        ASSERT_NE(shop, nullptr);
        QTest::mouseClick(shop, Qt::LeftButton);
    });
    // True tells the caller to end this run, since the chosen profile was handed to another
    // instance.
    EXPECT_TRUE(resolveStartupProfile());
    ASSERT_TRUE(hands.answered());
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(prefsdirOf(launches.at(0)), profileFolder("abc"));

    // Default goes on in this instance.
    hands.answer<ProfileManager>(
        [](ProfileManager &m) { QTest::mouseClick(profileButton(m, "Default"), Qt::LeftButton); });
    // False lets start-up continue here, and the launch count stays at one.
    EXPECT_FALSE(resolveStartupProfile());
    EXPECT_TRUE(hands.answered());
    EXPECT_EQ(launches.size(), 1);
}
