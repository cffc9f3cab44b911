/*
 * Runs the loading, saving, restoring, importing, exporting and transfer of preferences against
 * real files in temporary folders. The fixture redirects the settings folder, makes its own record
 * the live preferences, and answers message boxes and the file dialog with handlers that record
 * each request and return a preset answer. A test lays out files, sets the answers, calls a
 * function, then compares the files, the live record and the recorded requests. The app state and
 * the handlers are shared with the code under test, so they are set before each test and put back
 * after it.
 */
#include "ui/prefs/preferencefiles.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/backuphandler.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/envguard.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Sorted by name, which for stamps such as 20240101_090000 and 20240315_181500 is also the order
// in time: first() is the oldest backup and last() the newest. Files with another suffix are left
// out.
QStringList backupNames(const QString &settings)
{
    return QDir(settings + "/backup/prefs").entryList({"*.vtprefs"}, QDir::Files, QDir::Name);
}

// A settings folder of its own, a live preferences record, and the boxes
// and the file dialog answered and recorded.
class PreferenceFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One millisecond in place of the 500 that TearDown sets, so that a retry costs a test
        // next to no time.
        AppPrefs::openRetryDelayMs = 1;
        folder = std::make_unique<ScopedSettingsFolder>(settings.path());
        savedPrefs = appState().prefs;
        // Saved although SetUp does not replace it: a test may set a device of its own, and
        // loading preferences can reset the pointer to null.
        savedDevice = appState().device;
        savedDocument = appState().document;
        appState().prefs = &live;
        appState().document = nullptr;
        // The handler captures the fixture and reads boxAnswer when a box is raised, so a test can
        // change the answer between calls. Two boxes raised within one call get the same answer.
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r;
            return boxAnswer;
        });
        setFileDialogHandler([this](const FileDialogRequest &r, int &) {
            dialogs << r;
            return dialogAnswer;
        });
    }
    void TearDown() override
    {
        // Both handlers hold a pointer to this fixture and must be gone before it is destroyed, or
        // a later box would write into a dead object.
        setFileDialogHandler({});
        setAlertHandler({});
        // live is a member of the fixture, so the app state must stop pointing to it here.
        appState().prefs = savedPrefs;
        appState().device = savedDevice;
        appState().document = savedDocument;
        // Ends the redirection while the temporary folder it names still exists.
        folder.reset();
        AppPrefs::openRetryDelayMs = 500;
    }
    // Full path of a name in the test's settings folder; subfolders are part of the name, as in
    // s("backup/prefs/notes.txt").
    QString s(const QString &name) const { return settings.path() + "/" + name; }

    // Stands before folder because members are destroyed in reverse order: the temporary directory
    // has to outlast the redirection to it.
    QTemporaryDir settings;
    AppPrefs live;
    QList<AlertBoxRequest> boxes;
    // Index of the button pressed: 0 is Yes and 1 is No in a yes/no box.
    int boxAnswer = 0;
    QList<FileDialogRequest> dialogs;
    // The chosen paths; an empty list stands for a cancelled dialog.
    QStringList dialogAnswer;

private:
    std::unique_ptr<ScopedSettingsFolder> folder;
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    ProjectDocument *savedDocument = nullptr;
};

// A configuration folder of its own, where the release build's settings
// folder is found.
struct ReleaseChannel
{
    // The order of the members matters, as they are initialised in the order they stand: the
    // directory must exist before xdg names it, and both variables must be set before folder is
    // resolved. Moved up, folder would be looked for in the real configuration of whoever runs the
    // tests.
    QTemporaryDir config;
    EnvGuard xdg{"XDG_CONFIG_HOME", config.path().toUtf8()};
    EnvGuard env{"VT_SETTINGSFOLDER", QByteArray()};
    const QStringList args{"Vantor"};
    const QString folder = resolveSettingsFolder(args, true);
};

} // namespace

// With neither a prefs.ini nor a backup there is nothing to load: the result is false, the value
// set beforehand survives, and no file or folder appears, not even an empty one for backups.
TEST_F(PreferenceFiles, AFirstRunChangesNothing)
{
    live.simpleMode = true;
    EXPECT_FALSE(loadPreferencesOrNewestBackup());
    EXPECT_TRUE(live.simpleMode);
    EXPECT_TRUE(QDir(settings.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PreferenceFiles, AnUnreadableFileGivesWayToTheNewestBackup)
{
    writeTestFile(s("prefs.ini"), "{ not json");
    // Each file holds its own number, so the value loaded tells which one was taken: 3 is the
    // newest backup and 1 the older. 5 would mean that notes.txt was taken for a backup, being
    // last both by name and in the order of writing.
    writeTestFile(s("backup/prefs/20240101_090000.vtprefs"), R"({"DXFUnits": 1})");
    writeTestFile(s("backup/prefs/20240315_181500.vtprefs"), R"({"DXFUnits": 3})");
    writeTestFile(s("backup/prefs/notes.txt"), R"({"DXFUnits": 5})");
    LaserDevice current;
    appState().device = &current;
    DebugCapture log;
    PrefsRestore restore;
    EXPECT_TRUE(loadPreferencesOrNewestBackup(&restore));
    EXPECT_EQ(live.dxfUnits, 3);
    // The backup's own bytes are now in prefs.ini, not a new text written from the live record.
    EXPECT_EQ(readTestFile(s("prefs.ini")), R"({"DXFUnits": 3})");
    // The damaged file, which still holds the last run's settings, is kept.
    EXPECT_TRUE(restore.damaged);
    EXPECT_EQ(restore.keptAs, s("prefs.ini.damaged.old"));
    EXPECT_EQ(readTestFile(restore.keptAs), "{ not json");
    EXPECT_EQ(restore.backup, s("backup/prefs/20240315_181500.vtprefs"));
    EXPECT_EQ(appState().device, nullptr); // chosen again from the loaded list
    const QStringList lines = log.lines();
    const qsizetype failed = lines.indexOf("Failed to load prefs.ini");
    // indexOf gives -1 when the line is missing, and failed + 1 would then point to the first line
    // of the log. Where the failure is the last line, value() yields an empty string instead of
    // reading past the end.
    ASSERT_GE(failed, 0);
    EXPECT_EQ(lines.value(failed + 1),
              "Attempting to load most recent backup: " + s("backup/prefs/20240315_181500.vtprefs"));
}

// A prefs.ini that does not read is moved to a name of its own, which no
// later save of the preferences takes, before a backup (or, without one,
// the first save) takes its place; the note says which settings are in use
// and where the damaged file is.
TEST_F(PreferenceFiles, ADamagedFileIsKeptAsideAndTheNoteSaysWhatIsInUse)
{
    // Breaks off inside the device list, so the whole text fails to parse although its first key
    // is complete.
    const QByteArray cut = R"({"DXFUnits": 2, "DeviceList": [{"Name": "GRBL", "DisplayName": "Shop")";
    const struct
    {
        const char *what;
        bool backup;
        bool loaded;
        const char *says;
    } cases[] = {
        {"a cut-off file and one backup", true, true, "They were restored from the backup of "},
        {"a cut-off file and no backup", false, false, "there is no backup of them to restore"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder. Without this the second case, which needs to
        // find no backup, would meet the one written for the first.
        QDir(settings.path()).removeRecursively();
        QDir().mkpath(settings.path());
        writeTestFile(s("prefs.ini"), cut);
        // Occupies the plain name, so the damaged file has to go to prefs.ini.damaged.old.2 and
        // the earlier one must keep its content.
        writeTestFile(s("prefs.ini.damaged.old"), "an earlier one");
        if (c.backup)
            writeTestFile(s("backup/prefs/20240315_181500.vtprefs"), R"({"DXFUnits": 3})");
        PrefsRestore restore;
        EXPECT_EQ(loadPreferencesOrNewestBackup(&restore), c.loaded);
        const QString kept = s("prefs.ini.damaged.old.2");
        EXPECT_EQ(restore.keptAs, kept);
        EXPECT_EQ(readTestFile(kept), cut);
        EXPECT_EQ(readTestFile(s("prefs.ini.damaged.old")), "an earlier one");
        const QString note = prefsRestoreNote(restore);
        EXPECT_TRUE(note.contains(c.says)) << note.toStdString();
        EXPECT_TRUE(note.contains(QDir::toNativeSeparators(kept))) << note.toStdString();
        if (c.backup) {
            EXPECT_TRUE(note.contains(BackupHandler::backupDate(QFileInfo(restore.backup)))) << note.toStdString();
        }
        // Saves after it, each keeping the file it replaces as ".old", leave it be.
        ASSERT_TRUE(backupAndSavePreferences());
        // A second save is needed for the case without a backup: the damaged file was moved away,
        // so the first save finds no prefs.ini to replace and this one is the first that does.
        ASSERT_TRUE(backupAndSavePreferences());
        EXPECT_EQ(readTestFile(kept), cut);
    }
    // A file that reads, or none at all, has nothing to say.
    EXPECT_TRUE(prefsRestoreNote(PrefsRestore{}).isEmpty());
}

TEST_F(PreferenceFiles, OverlaysChangeOnlyTheKeysTheyHold)
{
    writeTestFile(s("prefs.ini"), R"({"DXFUnits": 1, "SimpleMode": true})");
    writeTestFile(s("defaultprefs.ini"), R"({"DXFUnits": 4})");
    ASSERT_TRUE(loadPreferences());
    // The overlay's 4 wins over the 1 in prefs.ini, while SimpleMode, which the overlay does not
    // name, keeps the value from prefs.ini.
    EXPECT_EQ(live.dxfUnits, 4);
    EXPECT_TRUE(live.simpleMode);

    // An overlay that does not parse is passed over without failing the load. The units return to
    // the 1 of prefs.ini, so the 4 of the previous load does not linger in the live record.
    writeTestFile(s("defaultprefs.ini"), R"({"DXFUnits": )");
    ASSERT_TRUE(loadPreferences());
    EXPECT_EQ(live.dxfUnits, 1);
    EXPECT_TRUE(live.simpleMode);
}

TEST_F(PreferenceFiles, LoadingKeepsTheStartUpHighDpiFlag)
{
    // The flag comes from the environment at start and is never stored, so
    // a file (even one naming the key) must not switch the sizes back.
    writeTestFile(s("prefs.ini"), R"({"DXFUnits": 2, "highDpi": false})");
    live.highDpi = true;
    ASSERT_TRUE(loadPreferences());
    // Shows that the file was really read, so that the flag checked next was kept and not merely
    // never reached.
    EXPECT_EQ(live.dxfUnits, 2);
    EXPECT_TRUE(live.highDpi);
}

TEST_F(PreferenceFiles, SavingKeepsAtMost250Backups)
{
    // No prefs.ini yet: it is written, and there is nothing to back up.
    live.dxfUnits = 2;
    ASSERT_TRUE(backupAndSavePreferences());
    EXPECT_TRUE(backupNames(settings.path()).isEmpty());
    // Kept for the end of the test, where the new backup must equal these bytes, which still hold
    // the value 2.
    const QByteArray saved = readTestFile(s("prefs.ini"));
    EXPECT_TRUE(saved.contains("\"DXFUnits\": 2"));

    // Writes the stamps 20200101_000000 to 20200101_000259, padded to six digits so that they sort
    // by number. The save adds one backup, which makes 261, and 11 must go to come down to 250:
    // 000000 to 000010. That leaves 000011 at index 0, 000259 at index 248 and the new backup at
    // index 249.
    for (int i = 0; i < 260; ++i)
        writeTestFile(s(QStringLiteral("backup/prefs/20200101_%1.vtprefs").arg(i, 6, 10, QLatin1Char('0'))), "{}");
    live.dxfUnits = 3;
    // The new backup is named for a second within the call, however long
    // the call takes: stamps of this form sort as the times do.
    const auto stampNow = [] {
        return QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss").toStdString();
    };
    const std::string before = stampNow();
    ASSERT_TRUE(backupAndSavePreferences());
    const std::string after = stampNow();
    const QStringList names = backupNames(settings.path());
    ASSERT_EQ(names.size(), 250);
    EXPECT_EQ(names.first(), "20200101_000011.vtprefs"); // the 11 oldest went
    EXPECT_EQ(names.at(248), "20200101_000259.vtprefs");
    // Cutting the 8 characters of the suffix leaves the 15 of the stamp, which are checked as a
    // date and then compared as text.
    const QString stamp = names.last().chopped(QStringLiteral(".vtprefs").size());
    EXPECT_TRUE(QDateTime::fromString(stamp, "yyyyMMdd_hhmmss").isValid()) << stamp.toStdString();
    EXPECT_GE(stamp.toStdString(), before);
    EXPECT_LE(stamp.toStdString(), after);
    EXPECT_EQ(readTestFile(s("backup/prefs/" + names.last())), saved); // the file as it was
    EXPECT_TRUE(readTestFile(s("prefs.ini")).contains("\"DXFUnits\": 3"));
}

TEST_F(PreferenceFiles, LegacyBackupsMoveIntoTheirFolder)
{
    writeTestFile(s("backup/old1.vtprefs"), "a");
    writeTestFile(s("backup/old2.ini"), "b");
    // A namesake already in the target folder. The move does not overwrite it: old2.ini stays
    // where it was and the log names it, so both contents survive, while old1.vtprefs has no rival
    // and moves.
    writeTestFile(s("backup/legacy/old2.ini"), "kept");
    DebugCapture log;
    moveLegacyBackups();
    EXPECT_EQ(readTestFile(s("backup/legacy/old1.vtprefs")), "a");
    EXPECT_EQ(readTestFile(s("backup/legacy/old2.ini")), "kept");
    EXPECT_EQ(readTestFile(s("backup/old2.ini")), "b");
    EXPECT_TRUE(log.lines().contains("Unable to move: " + s("backup/old2.ini")));
    // The folders for current backups are there after the call, though no file in this test
    // belongs in them.
    EXPECT_TRUE(QDir(s("backup/prefs")).exists());
    EXPECT_TRUE(QDir(s("backup/machine_settings")).exists());
}

TEST_F(PreferenceFiles, ChoosingAFileToImport)
{
    ProjectDocument doc;
    // A modified document stops the import with an error box before the file dialog opens, which
    // is why no dialog is recorded and the returned path is empty.
    doc.modified = true;
    appState().document = &doc;
    EXPECT_EQ(choosePrefsImportFile(true), QString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    EXPECT_FALSE(boxes[0].yesNo);
    EXPECT_EQ(boxes[0].title, "Import Preferences");
    EXPECT_EQ(boxes[0].text, "You may not import preferences with an active project. Please select "
                             "File > New from the menu and try again.");
    EXPECT_TRUE(dialogs.isEmpty());
    // Without a document the check passes and the rows below reach the dialog. The boxes are
    // emptied too, so that each row counts its own.
    appState().document = nullptr;
    boxes.clear();

    // The overwrite question comes up when ask is set and the file ends in .vtprefs, in capitals
    // or not. In the first row the answer No is ready, but a .vtzip raises no question and its
    // path is returned. In the second the question is asked, gets that No, and the result is an
    // empty string.
    const struct
    {
        const char *chosen;
        bool ask;
        int answer; // 0 Yes, 1 No
        bool asked;
        bool returned;
    } rows[] = {
        {"/tmp/bundle.vtzip", true, 1, false, true},
        {"/tmp/old.VTPREFS", true, 1, true, false},
        {"/tmp/old.vtprefs", true, 0, true, true},
        {"/tmp/old.vtprefs", false, 1, false, true},
        {"", true, 0, false, false}, // cancelled
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.chosen);
        boxes.clear();
        dialogs.clear();
        dialogAnswer = *r.chosen ? QStringList{QString::fromLatin1(r.chosen)} : QStringList();
        boxAnswer = r.answer;
        EXPECT_EQ(choosePrefsImportFile(r.ask), r.returned ? QString::fromLatin1(r.chosen) : QString());
        // Ends the test if no dialog was recorded, since dialogs[0] would then read from an empty
        // list.
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].caption, "Import Prefences");
        EXPECT_EQ(dialogs[0].filters, QStringList{"Vantor Preferences (*.vtprefs *.vtzip *.vtvendor)"});
        EXPECT_EQ(dialogs[0].startFolder, defaultDocumentsFolder());
        EXPECT_EQ(dialogs[0].mode, FileDialogOpenFile);
        ASSERT_EQ(boxes.size(), r.asked ? 1 : 0);
        if (r.asked) {
            EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Warning);
            EXPECT_TRUE(boxes[0].yesNo);
            EXPECT_EQ(boxes[0].defaultIndex, 0);
            EXPECT_EQ(boxes[0].title, "Import Preferences");
            EXPECT_EQ(boxes[0].text, "Current preferences will be overwritten. Continue?");
        }
    }
}

TEST_F(PreferenceFiles, ReplacingAndExportingCopyWholeOrNotAtAll)
{
    QTemporaryDir other;
    writeTestFile(s("prefs.ini"), "current");
    writeTestFile(other.filePath("import.vtprefs"), "imported");
    // The failing calls come first: finding "current" afterwards shows that neither an empty path
    // nor a missing source costs the existing file.
    EXPECT_FALSE(replacePrefsFile(QString()));
    EXPECT_FALSE(replacePrefsFile(other.filePath("missing.vtprefs")));
    EXPECT_EQ(readTestFile(s("prefs.ini")), "current");
    EXPECT_TRUE(replacePrefsFile(other.filePath("import.vtprefs")));
    EXPECT_EQ(readTestFile(s("prefs.ini")), "imported");

    writeTestFile(other.filePath("export.vtprefs"), "old export");
    // Exports prefs.ini as it stands now, so the target must hold "imported", left there by the
    // replacement above.
    exportPrefsFile(other.filePath("export.vtprefs")); // an existing file is replaced
    EXPECT_EQ(readTestFile(other.filePath("export.vtprefs")), "imported");
    // A copy that succeeds raises no box; the next test shows the one raised by a failed export.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PreferenceFiles, ACopyIntoAReadOnlyFolderKeepsTheOldFile)
{
    QTemporaryDir other;
    writeTestFile(s("prefs.ini"), "{ broken");
    writeTestFile(s("backup/prefs/20240101_090000.vtprefs"), R"({"DXFUnits": 3})");
    writeTestFile(other.filePath("import.vtprefs"), "imported");
    writeTestFile(other.filePath("export.vtprefs"), "old export");
    {
        // The lock lasts for this block, because the write of "current" after it needs the folder
        // writable again. Meanwhile the damaged file can neither be moved aside nor be replaced by
        // the backup, so loading returns false and the file stays as it was.
        ReadOnlyFolder locked(settings.path());
        if (!locked.available())
            GTEST_SKIP() << "no way to make a folder read-only here";
        EXPECT_FALSE(loadPreferencesOrNewestBackup());
        EXPECT_EQ(readTestFile(s("prefs.ini")), "{ broken");
        EXPECT_FALSE(replacePrefsFile(other.filePath("import.vtprefs")));
        EXPECT_EQ(readTestFile(s("prefs.ini")), "{ broken");
    }
    writeTestFile(s("prefs.ini"), "current");
    {
        ReadOnlyFolder locked(other.path());
        // An assertion and not a skip: the first lock worked, so this one has to work as well.
        ASSERT_TRUE(locked.available());
        exportPrefsFile(other.filePath("export.vtprefs"));
    }
    EXPECT_EQ(readTestFile(other.filePath("export.vtprefs")), "old export");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    EXPECT_TRUE(boxes[0].text.contains(other.filePath("export.vtprefs")));
}

TEST_F(PreferenceFiles, CopyingAFolderKeepsWhatIsThere)
{
    QTemporaryDir from, to;
    writeTestFile(from.filePath("prefs.ini"), "release");
    writeTestFile(from.filePath("hotkeys.json"), "release keys");
    writeTestFile(from.filePath(".hidden"), "h");
    writeTestFile(from.filePath("themes/dark.json"), "theme");
    writeTestFile(from.filePath("themes/deeper/x.txt"), "x");
    writeTestFile(to.filePath("hotkeys.json"), "mine");
    // Followed, this link would lead from themes/loop to the top folder and so to themes/loop
    // again without end. The copy has to leave it out, and the last check on the target looks for
    // it.
    ASSERT_TRUE(QFile::link(from.path(), from.filePath("themes/loop"))); // back up the tree
    // Nothing failed: a file already there is kept, which is no failure.
    EXPECT_EQ(copyFolderContents(QDir(from.path()), QDir(to.path())), QStringList{});
    EXPECT_EQ(readTestFile(to.filePath("prefs.ini")), "release");
    EXPECT_EQ(readTestFile(to.filePath("hotkeys.json")), "mine");
    // Hidden files are not taken along.
    EXPECT_FALSE(QFile::exists(to.filePath(".hidden")));
    EXPECT_EQ(readTestFile(to.filePath("themes/dark.json")), "theme");
    EXPECT_EQ(readTestFile(to.filePath("themes/deeper/x.txt")), "x");
    EXPECT_FALSE(QFileInfo::exists(to.filePath("themes/loop")));

    copyFolderContents(QDir(from.filePath("missing")), QDir(to.path())); // nothing
    // A target folder that does not exist is not created; the call does nothing.
    copyFolderContents(QDir(from.path()), QDir(to.filePath("missing")));
    EXPECT_FALSE(QFileInfo::exists(to.filePath("missing")));
}

TEST_F(PreferenceFiles, APreReleaseOffersTheReleaseSettings)
{
    ReleaseChannel channel;
    const QStringList &args = channel.args;
    const QString &release = channel.folder;
    // If both were the same folder, the checks on what was copied would compare files with
    // themselves.
    ASSERT_NE(release, settings.path());
    writeTestFile(release + "/hotkeys.json", "release keys");
    writeTestFile(s("hotkeys.json"), "mine");

    // Each stop, in its order; nothing is asked.
    offerPreferencesTransfer("Release", args);
    offerPreferencesTransfer("Beta", args); // no prefs.ini in the release folder
    // From here on the release folder has a prefs.ini, so each silent call below is stopped by
    // something else: the --prefsdir argument, a prefs.ini of its own, a backup of its own, or a
    // settings folder that is the release folder itself. Each obstacle is taken away before the
    // next is set up, so that one alone must be enough.
    writeTestFile(release + "/prefs.ini", "{}");
    offerPreferencesTransfer("Beta", {"Vantor", "--prefsdir", settings.path()});
    writeTestFile(s("prefs.ini"), "{}");
    offerPreferencesTransfer("Beta", args);
    QFile::remove(s("prefs.ini"));
    writeTestFile(s("backup/prefs/20240101_090000.vtprefs"), "{}");
    offerPreferencesTransfer("Beta", args);
    QFile::remove(s("backup/prefs/20240101_090000.vtprefs"));
    {
        ScopedSettingsFolder same(release);
        offerPreferencesTransfer("Beta", args);
    }
    EXPECT_TRUE(boxes.isEmpty());

    // No obstacle is left, so the question appears. Answered with No, it is the single box, and
    // nothing is copied.
    boxAnswer = 1; // No
    offerPreferencesTransfer("Beta", args);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Information);
    EXPECT_TRUE(boxes[0].yesNo);
    // Index 1 puts the default on No, unlike the import question, whose default is 0, Yes.
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    EXPECT_EQ(boxes[0].title, "Preferences Transfer");
    EXPECT_EQ(boxes[0].text,
              "You appear to be running a pre-release version of Vantor without existing "
              "preferences.\n\nHowever we have detected preferences from a release version.\n\n"
              "Would you like those release preferences transfered to this pre-release version?");
    EXPECT_FALSE(QFile::exists(s("prefs.ini")));

    boxes.clear();
    boxAnswer = 0;
    offerPreferencesTransfer("Beta", args);
    // The question, answered with Yes, and then the report. The transfer fills in the missing
    // prefs.ini but keeps the hotkeys.json already there.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(readTestFile(s("prefs.ini")), "{}");
    EXPECT_EQ(readTestFile(s("hotkeys.json")), "mine");
    EXPECT_EQ(boxes[1].icon, AlertBoxIcon::Information);
    EXPECT_FALSE(boxes[1].yesNo);
    EXPECT_EQ(boxes[1].title, "Preferences Transfer");
    EXPECT_EQ(boxes[1].text, QStringLiteral("Preferences have been transfered from: \n\n%1 \nto \n%2 "
                                            "\n\nVantor will now continue to launch with these "
                                            "preferences.")
                                 .arg(release, settings.path()));
}

// A target that takes not everything: the box says what was not copied and
// with which preferences the start goes on, never that all were transfered.
TEST_F(PreferenceFiles, ATransferThatCopiesNotEverythingSaysWhatItLeftBehind)
{
    ReleaseChannel channel;
    const QStringList &args = channel.args;
    const QString &release = channel.folder;
    writeTestFile(release + "/prefs.ini", "{}");
    writeTestFile(release + "/themes/dark.json", "theme");
    // Made beforehand so that the second case has a folder to lock on its own.
    ASSERT_TRUE(QDir().mkpath(s("themes")));
    // With the whole settings folder locked prefs.ini cannot arrive and the start goes on with
    // defaults. With just themes locked prefs.ini arrives, dark.json does not, and the closing
    // sentence speaks of the preferences that were copied.
    const struct
    {
        const char *what;
        QString locked;
        QString notCopied;
        bool prefsArrive;
        const char *goesOn;
    } cases[] = {
        {"a read-only settings folder", settings.path(), "prefs.ini", false,
         "Vantor will now continue to launch with its default preferences."},
        {"a read-only folder inside it", s("themes"), QDir::toNativeSeparators("themes/dark.json"), true,
         "Vantor will now continue to launch with the preferences that were copied."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(s("prefs.ini"));
        // A dark.json left by the first case would be kept by the second, which counts as no
        // failure, and the expected warning would not come.
        QFile::remove(s("themes/dark.json"));
        boxes.clear();
        boxAnswer = 0;
        {
            ReadOnlyFolder locked(c.locked);
            if (!locked.available())
                GTEST_SKIP() << "no way to make a folder read-only here";
            offerPreferencesTransfer("Beta", args);
        }
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1].icon, AlertBoxIcon::Warning);
        EXPECT_EQ(boxes[1].title, "Preferences Transfer");
        EXPECT_TRUE(boxes[1].text.startsWith("Not all preferences could be transfered from: "))
            << boxes[1].text.toStdString();
        // Compares whole lines, so the name must stand on a line of its own; a longer path that
        // merely contains it does not count.
        EXPECT_TRUE(boxes[1].text.split('\n').contains(c.notCopied)) << boxes[1].text.toStdString();
        EXPECT_TRUE(boxes[1].text.endsWith(c.goesOn)) << boxes[1].text.toStdString();
        EXPECT_EQ(QFile::exists(s("prefs.ini")), c.prefsArrive);
    }
}
