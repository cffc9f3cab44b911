/*
 * Drives the real window's preferences through files in the fixture's own settings folder:
 * loading, falling back to a backup, saving, importing, SHX fonts and the default dock layout. A
 * test writes files or changes the preferences in memory, makes the window act, and then reads
 * widgets, boxes and files back. Boxes and dialogs are answered by handlers and scripts instead of
 * a user. The handlers, the preferences, the protocol and the font registry are shared state
 * outside the test, so the fixtures put them back in TearDown, before the window goes.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/fakes/recordingprotocol.h"
#include "tests/model/shapes/shxfixtures.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/testfiles.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/backups/backupbrowser.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/text/qtextoptions.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A file that cannot be opened and an empty one both come back as empty bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds a dock by its type among the window's direct children, so a widget of that type nested
// deeper does not match. The result is null when there is none.
template <typename T>
T *dock(MainWindow &w)
{
    return w.findChild<T *>(QString(), Qt::FindDirectChildrenOnly);
}

class MainWindowPreferences : public WindowTest
{
protected:
    // The order matters. The handlers may refer to this fixture or to locals of the test, and a
    // protocol made in the test body has already been destroyed by now, so all three are dropped
    // before the window is torn down.
    void TearDown() override
    {
        setAlertHandler({});
        setFileDialogHandler({});
        appState().protocol = nullptr;
        WindowTest::TearDown();
    }
    AppPrefs &prefs() { return *appState().prefs; }
    QString prefsPath() const { return fixture->settingsPath(QStringLiteral("prefs.ini")); }
    // Answers every box with its first button and keeps it as "title: text", so a test can
    // recognise a box by how the string starts.
    void recordBoxes()
    {
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r.title + QStringLiteral(": ") + r.text;
            return 0;
        });
    }
    QStringList boxes;
};

} // namespace

TEST_F(MainWindowPreferences, ToolButtonSizeStepsBeyondTheTableTakeItsEnds)
{
    struct Case
    {
        int step, side;
    } cases[] = {{9, 64}, {6, 64}, {3, 32}, {0, 12}, {-1, 12}};
    // Steps run from 0 for 12 pixels to 6 for 64. Step 9 is held at 64 and step -1 at 12, so a
    // number from a damaged or foreign file cannot index outside the table.
    for (const Case &c : cases) {
        prefs().toolButtonSize = c.step;
        // With true the preferences in memory are applied as they are; with false, as in the next
        // test, prefs.ini is read first.
        window().applyPreferences(true);
        EXPECT_EQ(window().ui->tbMain->iconSize(), QSize(c.side, c.side)) << c.step;
        EXPECT_EQ(window().ui->tbCutPalette->iconSize(), QSize(c.side, c.side)) << c.step;
    }
}

TEST_F(MainWindowPreferences, ALoadedFileReachesTheWindowAndAFailedLoadKeepsTheSettings)
{
    // No prefs.ini and no backup: the settings in force stay and the
    // failure waits for the first show.
    QFile::remove(prefsPath());
    // Differs from the value a new window starts with, so a failed load that fell back to defaults
    // would show.
    prefs().showLaserPosition = true;
    window().applyPreferences(false);
    EXPECT_TRUE(window().prefsLoadFailed());
    EXPECT_TRUE(prefs().showLaserPosition);

    // Despite its name, prefs.ini holds JSON. AnchorH is the column and AnchorV the row of the
    // edit origin, and the two handle keys count because SaveDragHandleStates is true.
    writeTestFile(prefsPath(), R"({"ShowLaserPosition": true, "LockAspect": false, "AnchorH": 2, "AnchorV": 0,
                                   "SaveDragHandleStates": true, "ShowMoveHandles": false,
                                   "ShowRotateHandles": false})");
    window().applyPreferences(false);
    EXPECT_TRUE(window().ui->pbShowLaserPos->isChecked());
    EXPECT_TRUE(window().canvas()->showLaserPosition);
    EXPECT_FALSE(window().ui->actionLock_Aspect->isChecked());
    EXPECT_EQ(window().editOrigin()->column(), 2);
    EXPECT_EQ(window().editOrigin()->row(), 0);
    const QStringList boxes = {"Move", "Size", "Rotate", "Shear"};
    QList<bool> checked;
    // Going through the names first gives the states in a fixed order, whatever order the boxes
    // have in the status bar. The file says nothing about Size and Shear, so these two stay
    // checked, and four results mean that each name was found once.
    for (const QString &text : boxes)
        for (const QCheckBox *box : window().statusBar()->findChildren<QCheckBox *>())
            if (box->text().trimmed() == text)
                checked << box->isChecked();
    EXPECT_EQ(checked, (QList<bool>{false, true, false, true}));
}

// A cut-off prefs.ini at start: the window runs on the newest backup and,
// once it shows, says so and where the damaged file is, once.
TEST(MainWindowPreferencesAtStart, ADamagedFileRestoredFromItsBackupIsSaidAtTheFirstShow)
{
    // False keeps the window from being built yet. It reads its preferences while it is built, so
    // both files have to be in place before build().
    WindowFixture fixture(false);
    const QString prefs = fixture.settingsPath("prefs.ini");
    // Breaks off in the middle of a string, so it does not parse as JSON. It says true where the
    // backup says false, which shows later which of the two files was used.
    writeTestFile(prefs, R"({"ShowLaserPosition": true, "DeviceList": [{"Na)");
    writeTestFile(fixture.settingsPath("backup/prefs/20240315_181500.vtprefs"), R"({"ShowLaserPosition": false})");
    QStringList boxes;
    setAlertHandler([&boxes](const AlertBoxRequest &r) {
        boxes << r.title + QStringLiteral(": ") + r.text;
        return 0;
    });
    MainWindow &window = fixture.build();
    EXPECT_TRUE(boxes.isEmpty()); // nothing before the window shows
    EXPECT_FALSE(window.prefsLoadFailed());
    EXPECT_FALSE(appState().prefs->showLaserPosition);
    // Called twice on purpose: the second show must not bring the message again.
    QMetaObject::invokeMethod(&window, "main_first_shown", Qt::DirectConnection);
    QMetaObject::invokeMethod(&window, "main_first_shown", Qt::DirectConnection);
    // The handler writes to a local list and this test has no TearDown of its own, so the handler
    // is removed here.
    setAlertHandler({});
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Preferences Not Read: ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("restored from the backup of")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(prefs + ".damaged.old"))) << boxes[0].toStdString();
    // The damaged file is kept byte for byte under its new name, so the user can still get at what
    // it held.
    EXPECT_EQ(readAll(prefs + ".damaged.old"), R"({"ShowLaserPosition": true, "DeviceList": [{"Na)");
}

// A restart on preferences whose kept layers a MOPA user set: the 500 kHz
// layer comes back at 500 kHz; a dot time past every box comes back held,
// named in the log as it is read and once on the status line. Before, the
// frequency came back at 200 kHz and only a debug line said anything.
TEST(MainWindowPreferencesAtStart, KeptLayersComeBackAsWrittenAndAHeldValueIsSaidOnTheStatusLine)
{
    WindowFixture fixture(false);
    // The index of an entry is the key under which the checks below find it in defaultVectorCuts.
    // Just the dot time is out of range, so the status line names Dots and says nothing of Mopa.
    writeTestFile(fixture.settingsPath("prefs.ini"), R"({"CutList": [
        {"type": "Cut", "index": 3, "name": "Mopa", "frequency": 500000},
        {"type": "Cut", "index": 4, "name": "Dots", "dotMode": true, "dotTime": 100000}]})");
    MainWindow &window = fixture.build();
    EXPECT_EQ(appState().defaultVectorCuts.at(3)->subLayer(0).frequency, 500000);
    EXPECT_EQ(appState().defaultVectorCuts.at(4)->subLayer(0).dotTime, 5000.0f);
    EXPECT_EQ(window.highlitLabel()->text(), "Layer 'Dots': dotTime 100000 was set to 5000.");
    EXPECT_TRUE(appState().prefs->heldLayers.isEmpty()); // said once
}

TEST_F(MainWindowPreferences, SavedHandleStatesStayAsTheyAreWhenNotKept)
{
    for (QCheckBox *box : window().statusBar()->findChildren<QCheckBox *>())
        box->setChecked(true);
    // The opposite of the loaded file above: with this switch off, showMoveHandles is ignored and
    // the boxes keep what the user last set.
    prefs().saveDragHandleStates = false;
    prefs().showMoveHandles = false;
    window().applyPreferences(true);
    for (const QCheckBox *box : window().statusBar()->findChildren<QCheckBox *>())
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
}

TEST_F(MainWindowPreferences, FinishingTheSetUpFillsTheTextOptionsDockOptionsAndStartFocus)
{
    prefs().defaultFontHeight = 12.5f;
    prefs().dockMoveAsGroup = false;
    prefs().dockLockInner = false;
    prefs().noStartKeyboardFocus = false;
    // Run twice on the same window with the focus setting changed in between, so the set-up must
    // be repeatable and must act in both directions.
    window().finishPreferencesSetup();
    EXPECT_FLOAT_EQ(window().textOptions()->height, 12.5f);
    EXPECT_EQ(window().ui->pbStart->focusPolicy(), Qt::StrongFocus);

    prefs().noStartKeyboardFocus = true;
    window().finishPreferencesSetup();
    EXPECT_EQ(window().ui->pbStart->focusPolicy(), Qt::NoFocus);
}

TEST(MainWindowPreferencesArguments, DeviceNameFollowsDevname)
{
    struct Case
    {
        QStringList args;
        QString name;
    } cases[] = {
        {{"vantor", "--devname", "Shop Laser", "job.vtrn2"}, "Shop Laser"},
        {{"vantor", "job.vtrn2", "--devname"}, ""}, // nothing follows
        {{"vantor", "job.vtrn2"}, ""},
    };
    // A trailing --devname gives an empty name instead of a read past the end of the list. The
    // file name that follows "Shop Laser" does not become part of the name.
    for (const Case &c : cases)
        EXPECT_EQ(MainWindow::deviceNameArgument(c.args), c.name) << c.args.join(' ').toStdString();
}

// ---- SHX fonts ----

namespace {

class MainWindowShxFonts : public MainWindowPreferences
{
protected:
    // The font registry outlives the window. Loading with no folder set empties its SHX fonts, and
    // that needs the window, so it comes before the base class takes the window down.
    void TearDown() override
    {
        prefs().shxFontFolder.clear();
        window().loadShxFonts();
        MainWindowPreferences::TearDown();
    }
    // Every font file gets the same glyphs; the file name alone tells them apart, and its base
    // name becomes the family.
    void writeFont(const QString &name)
    {
        writeTestFile(fonts.filePath(name), shapesFile(basicGlyphs()));
    }
    static FontEntry favourite(uint32_t flags, const QString &family)
    {
        FontEntry e;
        e.flags = flags;
        e.family = family;
        return e;
    }
    QTemporaryDir fonts;
};

} // namespace

TEST_F(MainWindowShxFonts, LoadsTheFolderMarksExactFavouritesAndTellsTheFontChoosers)
{
    writeFont("simplex.shx");
    writeFont("romans.shx");
    prefs().shxFontFolder = fonts.path();
    // Only an SHX entry of the exact family is a favourite of this kind.
    prefs().fontFavorites = {favourite(FontEntry::Shx, "simplex"), favourite(FontEntry::Shx, "ROMANS"),
                             favourite(0, "romans")};
    QSignalSpy changed(qGuiApp, &QGuiApplication::fontDatabaseChanged);
    window().loadShxFonts();

    EXPECT_FALSE(window().shxFolderMissing());
    // One signal for the whole scan, not one per font. Qt's own font choosers refill their lists
    // on this signal.
    EXPECT_EQ(changed.count(), 1);
    const FontRegistry &registry = fontRegistry();
    ASSERT_TRUE(registry.hasShxFont("simplex"));
    ASSERT_TRUE(registry.hasShxFont("romans"));
    // simplex matches an SHX favourite letter for letter. romans does not: "ROMANS" differs in
    // case, and the entry spelled "romans" has no Shx flag.
    EXPECT_EQ(registry.shxFont("simplex").flags, FontEntry::Shx | FontEntry::Favourite);
    EXPECT_EQ(registry.shxFont("romans").flags, FontEntry::Shx);
    // The registry's combined list must carry the same marks as the lookup by name above.
    for (const FontEntry &e : registry.fonts) {
        if (!e.isShx())
            continue;
        EXPECT_EQ(e.flags & FontEntry::Favourite, e.family == "simplex" ? FontEntry::Favourite : 0u)
            << e.family.toStdString();
    }
}

TEST_F(MainWindowShxFonts, AMissingFolderIsFlaggedAndAnEmptySettingClears)
{
    writeFont("simplex.shx");
    prefs().shxFontFolder = fonts.path();
    window().loadShxFonts();
    ASSERT_TRUE(fontRegistry().hasShxFont("simplex"));

    // Created after the first load, so that load's signal is not in the counts.
    QSignalSpy changed(qGuiApp, &QGuiApplication::fontDatabaseChanged);
    prefs().shxFontFolder = fonts.filePath("gone");
    window().loadShxFonts();
    EXPECT_TRUE(window().shxFolderMissing());
    EXPECT_TRUE(fontRegistry().hasShxFont("simplex")); // the last scan's fonts stay
    // The signal comes even though the missing folder left the fonts as they were; the cleared
    // setting below then brings the second one.
    EXPECT_EQ(changed.count(), 1);

    prefs().shxFontFolder.clear();
    window().loadShxFonts();
    EXPECT_FALSE(window().shxFolderMissing());
    EXPECT_TRUE(fontRegistry().shxFonts.isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

// ---- importing preferences ----

TEST_F(MainWindowPreferences, AnImportedFileReplacesPrefsIniAndIsApplied)
{
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("shop.vtprefs");
    const QByteArray bytes = R"({"ShowLaserPosition": true, "ToolButtonSize": 4})";
    writeTestFile(source, bytes);
    // Makes sure that the value is off beforehand, so that finding it on afterwards can be the
    // work of the import alone.
    ASSERT_FALSE(prefs().showLaserPosition);

    EXPECT_TRUE(window().importPrefsFile(source));
    // The set-up that follows reselects the device, which stores the window's
    // settings again: prefs.ini holds the imported values, now written out
    // in full.
    const QJsonObject saved = QJsonDocument::fromJson(readAll(prefsPath())).object();
    EXPECT_EQ(saved.value("ShowLaserPosition"), QJsonValue(true));
    EXPECT_EQ(saved.value("ToolButtonSize"), QJsonValue(4));
    EXPECT_TRUE(prefs().showLaserPosition);
    EXPECT_TRUE(window().ui->pbShowLaserPos->isChecked());
    // Step 4 of the tool button sizes is 40 pixels, so the imported value was applied to the tool
    // bars and not merely stored.
    EXPECT_EQ(window().ui->tbMain->iconSize(), QSize(40, 40));
}

// Settings changed where they cannot be saved: the user hears it once with
// the system's reason, not at every later save, and again only after a save
// has worked in between.
TEST_F(MainWindowPreferences, AFailedSaveIsToldOnceWithItsReasonUntilASaveWorks)
{
    recordBoxes();
    writeTestFile(prefsPath(), R"({"ToolButtonSize": 2})");
    const QByteArray old = readAll(prefsPath());
    ScriptedDialogs dialogs;
    // This one answer serves all four openings of the settings dialog below; accepting the dialog
    // is what leads to a save.
    dialogs.answer("SettingsDialog", int(QDialog::Accepted));
    // Counts by title, so other boxes that may come up do not disturb the result.
    const auto failures = [this] {
        return int(std::count_if(boxes.cbegin(), boxes.cend(),
                                 [](const QString &b) { return b.startsWith("Settings Not Saved: "); }));
    };
    QString reason;
    {
        // The folder refuses new files until the end of this block, so the next save outside it
        // can work.
        ReadOnlyFolder locked(fixture->folder.path());
        if (!locked.available())
            GTEST_SKIP() << "no way to make a folder refuse new files here";
        // Provokes the same refusal to get the system's own wording, which differs between
        // platforms and languages and so cannot be written into the test.
        QFile probe(fixture->settingsPath("probe"));
        EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
        reason = probe.errorString();
        // Two failing saves in a row must give one box.
        window().ui->actionSettingsMenu->trigger();
        window().ui->actionSettingsMenu->trigger();
        ASSERT_EQ(failures(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes.last().contains(reason)) << boxes.last().toStdString();
        EXPECT_TRUE(boxes.last().contains(QDir::toNativeSeparators(fixture->folder.path())));
        EXPECT_EQ(readAll(prefsPath()), old);
    }
    // This save works, so the count stays at 1 and the file changes at last. It also re-arms the
    // message: the next failure is told again and the count becomes 2.
    window().ui->actionSettingsMenu->trigger();
    EXPECT_EQ(failures(), 1);
    EXPECT_NE(readAll(prefsPath()), old);
    {
        ReadOnlyFolder locked(fixture->folder.path());
        window().ui->actionSettingsMenu->trigger();
        EXPECT_EQ(failures(), 2);
    }
    // Two openings in the first block, one between the blocks and one in the second: a failed save
    // does not keep the dialog from opening again.
    EXPECT_EQ(dialogs.run().size(), 4);
}

TEST_F(MainWindowPreferences, AFailedCopyKeepsTheOldFileAndSaysSo)
{
    recordBoxes();
    writeTestFile(prefsPath(), R"({"ToolButtonSize": 2})");
    const QByteArray old = readAll(prefsPath());
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("shop.vtprefs");
    writeTestFile(source, R"({"ShowLaserPosition": true})");
    {
        ReadOnlyFolder locked(fixture->folder.path());
        if (!locked.available())
            GTEST_SKIP() << "no way to make a folder refuse new files here";
        EXPECT_FALSE(window().importPrefsFile(source));
    }
    EXPECT_EQ(readAll(prefsPath()), old);
    // The file could not be copied, so its values must not be in force either; otherwise the
    // window and prefs.ini would disagree.
    EXPECT_FALSE(prefs().showLaserPosition);
    // The save of the settings in force before the import fails too, and
    // says so first.
    ASSERT_EQ(boxes.size(), 2);
    // Both entries can be read because the size was asserted. The order shows that the settings in
    // force are saved before the copy is tried.
    EXPECT_TRUE(boxes.at(0).startsWith("Settings Not Saved: ")) << boxes.at(0).toStdString();
    EXPECT_TRUE(boxes.at(1).startsWith("Import Preferences: ")) << boxes.at(1).toStdString();
    EXPECT_TRUE(boxes.at(1).contains(source));
}

TEST_F(MainWindowPreferences, NothingHappensForAnEmptyPathOrAMissingFile)
{
    writeTestFile(prefsPath(), R"({"ToolButtonSize": 2})");
    const QByteArray old = readAll(prefsPath());
    // Both calls have to give up before the save that opens a real import, since that would
    // already rewrite the short prefs.ini in full.
    EXPECT_FALSE(window().importPrefsFile(QString()));
    EXPECT_FALSE(window().importPrefsFile(fixture->settingsPath("missing.vtprefs")));
    EXPECT_EQ(readAll(prefsPath()), old);
}

// The menu's Load Prefs Backup: the browser over the preference backups,
// answered with the keys on its list and its Load button.
TEST_F(MainWindowPreferences, ABackupChosenInTheBrowserBecomesThePreferences)
{
    writeTestFile(prefsPath(), R"({"ToolButtonSize": 2})");
    const QString backups = fixture->settingsPath("backup/prefs");
    writeTestFile(backups + "/20240101_100000.vtprefs", R"({"ShowLaserPosition": true, "ToolButtonSize": 4})");
    writeTestFile(backups + "/20240102_100000.vtprefs", R"({"ToolButtonSize": 3})");
    // Has no time stamp in its name, so the browser does not list it: three files, but two rows.
    writeTestFile(backups + "/copy.vtprefs", R"({"ToolButtonSize": 1})");
    ScriptedDialogs dialogs;
    QString shownFirst;
    int rows = 0;
    // Takes the place of the user while the dialog is open. The path and row count are copied out
    // because the browser may be gone once trigger() returns.
    dialogs.answer("BackupBrowser", [&](QDialog &d) {
        auto &browser = static_cast<BackupBrowser &>(d);
        EXPECT_EQ(browser.windowTitle(), "Load Preferences Backup");
        EXPECT_EQ(browser.parentWidget(), &window());
        browser.show();
        shownFirst = browser.selectedPath();
        rows = browser.lstBackups->count();
        // The newest backup, 20240102, is chosen at first. Up moves to 20240101, the one with
        // button size 4, so the result proves that the chosen row is loaded and not simply the
        // newest.
        QTest::keyClick(browser.lstBackups, Qt::Key_Up);
        // Load is found by its text and clicked, so the dialog ends through its own button and
        // result() is what the window gets to see.
        for (QAbstractButton *b : browser.buttonBox->buttons())
            if (b->text() == "Load")
                b->click();
        return browser.result();
    });

    // trigger() does nothing on a disabled action, so the action is enabled first.
    window().ui->actionLoad_Prefs_Backup->setEnabled(true);
    window().ui->actionLoad_Prefs_Backup->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BackupBrowser"});
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(shownFirst, backups + "/20240102_100000.vtprefs");
    const QJsonObject saved = QJsonDocument::fromJson(readAll(prefsPath())).object();
    EXPECT_EQ(saved.value("ToolButtonSize"), QJsonValue(4));
    EXPECT_EQ(saved.value("ShowLaserPosition"), QJsonValue(true));
    EXPECT_TRUE(prefs().showLaserPosition);

    // Cancelled with a row chosen: prefs.ini stays as it is.
    const QByteArray before = readAll(prefsPath());
    dialogs.answer("BackupBrowser", [&](QDialog &d) {
        auto &browser = static_cast<BackupBrowser &>(d);
        browser.show();
        QTest::keyClick(browser.lstBackups, Qt::Key_Down);
        browser.buttonBox->button(QDialogButtonBox::Cancel)->click();
        return browser.result();
    });
    window().ui->actionLoad_Prefs_Backup->trigger();
    EXPECT_EQ(readAll(prefsPath()), before);
}

TEST_F(MainWindowPreferences, ABundleChosenForImportOpensTheBundleDialog)
{
    writeTestFile(prefsPath(), R"({"ToolButtonSize": 2})");
    const QByteArray old = readAll(prefsPath());
    QTemporaryDir elsewhere;
    const QString bundle = elsewhere.filePath("shop.vtzip");
    writeTestFile(bundle, "PK");
    // Plays the file dialog and returns the bundle's path. The lambda refers to a local of this
    // test, and TearDown drops it.
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{bundle}; });
    ScriptedDialogs dialogs;
    dialogs.answer("BundleImportDialog", [&](QDialog &d) {
        EXPECT_EQ(static_cast<BundleImportDialog &>(d).bundlePath(), bundle);
        EXPECT_FALSE(static_cast<BundleImportDialog &>(d).deviceOnly());
        return int(QDialog::Accepted);
    });

    window().importPrefsFromDialog(true);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BundleImportDialog"});
    // Choosing a bundle hands it to its own dialog; its bytes are not copied over prefs.ini as
    // those of a plain preferences file are.
    EXPECT_EQ(readAll(prefsPath()), old);
}

// ---- the default layout ----

namespace {

// A controller that keeps files, and a galvo one.
class LayoutProtocol : public RecordingProtocol
{
public:
    bool controllerFiles = false;
    bool supportsControllerFiles() const override { return controllerFiles; }
};

class MainWindowLayout : public MainWindowPreferences
{
protected:
    // Asks whether the widget would be visible with the window shown, so the checks do not depend
    // on the window being on the screen.
    bool shown(QWidget *w) { return w->isVisibleTo(&window()); }
    // Needs the window's native handle, which the test that calls it asserts first.
    int screenHeight() { return window().windowHandle()->screen()->geometry().height(); }
};

} // namespace

TEST_F(MainWindowLayout, ATallWindowTabsTheLaserDockWithTheCuts)
{
    MainWindow &w = window();
    ASSERT_NE(w.windowHandle(), nullptr);
    // A window that must be as high as the screen leaves no room for two docks above each other,
    // which forces the tabbed arrangement.
    w.setMinimumHeight(screenHeight());
    w.restoreDefaultLayout();

    auto *cutLibrary = dock<CutLibraryWidget>(w);
    const QList<QDockWidget *> withCuts = w.tabifiedDockWidgets(w.ui->dwCuts);
    EXPECT_TRUE(withCuts.contains(w.ui->dwLaser));
    EXPECT_TRUE(withCuts.contains(cutLibrary));
    EXPECT_TRUE(withCuts.contains(dock<MoveLaserDock>(w)));
    EXPECT_EQ(w.dockWidgetArea(w.ui->dwCuts), Qt::RightDockWidgetArea);
}

// The offscreen screen is smaller than the window's smallest size, so the
// arrangement for a window that fits is asked for directly.
TEST_F(MainWindowLayout, AWindowThatFitsPutsTheLaserDockBelowTheCutsWithTheLibrary)
{
    MainWindow &w = window();
    w.arrangeDefaultDocks(false);

    auto *cutLibrary = dock<CutLibraryWidget>(w);
    EXPECT_FALSE(w.tabifiedDockWidgets(w.ui->dwCuts).contains(w.ui->dwLaser));
    EXPECT_EQ(w.dockWidgetArea(w.ui->dwLaser), Qt::RightDockWidgetArea);
    // The whole list is compared: the library is the one dock that shares the tabs with the laser
    // dock here, while in the tall window it sits with the cuts.
    EXPECT_EQ(w.tabifiedDockWidgets(w.ui->dwLaser), QList<QDockWidget *>{cutLibrary});
}

TEST_F(MainWindowLayout, ToolBarsReturnToTheirAreasAndDocksFollowTheController)
{
    MainWindow &w = window();
    // Three departures from the default: a bar shown that belongs hidden, one hidden that belongs
    // shown, and one moved to the left. The restore must undo all of them.
    w.ui->tbArrangeLong->show();
    w.ui->tbMain->hide();
    w.addToolBar(Qt::LeftToolBarArea, w.ui->tbText);
    w.restoreDefaultLayout();

    Ui::MainWindow &ui = *w.ui;
    for (QToolBar *bar : {ui.tbMain, ui.tbArrangement, ui.tbArrangeLong, ui.tbNumericEdits, ui.tbText, ui.tbModes,
                          ui.tbDocking})
        EXPECT_EQ(w.toolBarArea(bar), Qt::TopToolBarArea) << bar->objectName().toStdString();
    EXPECT_EQ(w.toolBarArea(ui.tbCutPalette), Qt::BottomToolBarArea);
    EXPECT_EQ(w.toolBarArea(ui.tbTools), Qt::LeftToolBarArea);
    EXPECT_EQ(w.toolBarArea(ui.tbBoolTools), Qt::LeftToolBarArea);
    // The numeric edits begin a new row of the top area instead of continuing the one before.
    EXPECT_TRUE(w.toolBarBreak(ui.tbNumericEdits));
    EXPECT_FALSE(shown(ui.tbArrangeLong));
    EXPECT_TRUE(shown(ui.tbMain));
    auto *art = dock<ArtBrowser>(w);
    EXPECT_EQ(w.dockWidgetArea(art), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(shown(art));
    EXPECT_FALSE(shown(dock<VariableTextWidget>(w)));

    // No controller: none of its docks.
    for (QDockWidget *d : std::initializer_list<QDockWidget *>{dock<ConsoleWidget>(w), dock<MacroDock>(w),
                                                               dock<LaserFilesWidget>(w), dock<MoveLaserDock>(w)})
        EXPECT_FALSE(shown(d)) << d->objectName().toStdString();

    LayoutProtocol protocol;
    protocol.controllerFiles = true;
    appState().protocol = &protocol;
    // The docks are matched to the protocol when the layout is restored, so it is restored again
    // after every change to the protocol.
    w.restoreDefaultLayout();
    EXPECT_TRUE(shown(dock<LaserFilesWidget>(w)));
    EXPECT_TRUE(dock<LaserFilesWidget>(w)->isEnabled());
    EXPECT_TRUE(shown(dock<MoveLaserDock>(w)));
    EXPECT_TRUE(dock<MoveLaserDock>(w)->isEnabled());

    protocol.controllerFiles = false;
    // A galvo controller without files loses both docks, and the move dock is disabled as well as
    // hidden, after the run above had shown and enabled it.
    protocol.galvo = true;
    w.restoreDefaultLayout();
    EXPECT_FALSE(shown(dock<LaserFilesWidget>(w)));
    EXPECT_FALSE(shown(dock<MoveLaserDock>(w)));
    EXPECT_FALSE(dock<MoveLaserDock>(w)->isEnabled());
}
