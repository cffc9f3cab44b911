/*
 * Checks how backup files of the preferences and of the machine settings are listed, dated,
 * described and pruned, inside a temporary settings folder. The time stamp in a file's name
 * carries everything: it gives the order of the list, the date shown, and which files count as
 * oldest when room is made. Machine backups have one folder for each identifier, and
 * prepareMachineBackupPath() prunes that folder before it returns the path for the next file. The
 * fixture fixes the locale, because the descriptions contain dates in its short form.
 */
#include "model/document/backuphandler.h"

#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Formats with the default locale, so it gives the expected text only after SetUp has set that
// locale. The tests call it from their bodies for this reason.
QString dateText(int y, int mo, int d, int h, int mi, int s)
{
    return QLocale().toString(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QLocale::ShortFormat);
}

class BackupHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A static value shared by the whole program, so it would outlast the test if TearDown did
        // not set it back to 500.
        AppPrefs::openRetryDelayMs = 1;
    }
    void TearDown() override
    {
        AppPrefs::openRetryDelayMs = 500;
        QLocale::setDefault(QLocale::c());
    }
    // Spelled out by hand and not asked of the handler, so that a change of the handler's folder
    // makes a test fail.
    QString machineFolder(const QString &guid) const
    {
        return dir.path() + QStringLiteral("/backup/machine_settings/") + guid;
    }
    static QStringList names(const QFileInfoList &files)
    {
        QStringList out;
        for (const QFileInfo &f : files)
            out << f.fileName();
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir because it is built from dir's path. Members are destroyed in reverse, so
    // the settings folder is released before the temporary folder is deleted.
    ScopedSettingsFolder settings{dir.path()};
};

// "20240101_000000.vtset", one second apart.
QString machineName(int i)
{
    // Seconds carry over into minutes: 110 gives "20240101_000150.vtset". All parts have a fixed
    // width, so sorting by name is sorting by i.
    return BackupHandler::stamp(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i)) + ".vtset";
}

} // namespace

TEST_F(BackupHandlers, ListingKeepsMatchingRegularFilesOldestFirst)
{
    const PrefsBackupHandler prefs;
    EXPECT_EQ(prefs.folder(), dir.path() + "/backup/prefs");
    EXPECT_TRUE(prefs.backups().isEmpty());
    // Written out of order. "copy.vtprefs" has no stamp but the right ending, so it is listed,
    // after the digits. The ".vtset" file belongs to the other handler and is left out.
    for (const char *name : {"20240301_120000.vtprefs", "20231231_235959.vtprefs", "copy.vtprefs",
                             "20240101_000000.vtset", "notes.txt"})
        writeTestFile(prefs.folder() + "/" + name, "{}");
    QDir(prefs.folder()).mkdir("20250101_000000.vtprefs"); // a folder, not a backup
    EXPECT_EQ(names(prefs.backups()),
              (QStringList{"20231231_235959.vtprefs", "20240301_120000.vtprefs", "copy.vtprefs"}));
    EXPECT_EQ(prefs.title(), "Load Preferences Backup");

    const MachineBackupHandler machine("GUID-1");
    EXPECT_EQ(machine.folder(), machineFolder("GUID-1"));
    EXPECT_EQ(machine.title(), "Load Machine Settings Backup");
}

TEST_F(BackupHandlers, TheDateComesFromTheNameAlone)
{
    // Only the text before the first dot is read, so ".old" changes nothing. A stamp that is no
    // real date or time, such as 30 February or 24:60:00, gives an empty text, as do a missing
    // underscore and an empty name.
    const struct
    {
        const char *name;
        QString expected;
    } rows[] = {
        {"20240131_235959.vtset", dateText(2024, 1, 31, 23, 59, 59)},
        {"20240131_235959.old.vtprefs", dateText(2024, 1, 31, 23, 59, 59)},
        {"20241301_000000.vtset", QString()}, // month 13
        {"20240230_000000.vtset", QString()},
        {"20240131_246000.vtset", QString()},
        {"copy.vtset", QString()},
        {"20240131235959.vtset", QString()},
        {".vtset", QString()},
    };
    // None of these files exists, so the result cannot come from a file time.
    for (const auto &row : rows)
        EXPECT_EQ(BackupHandler::backupDate(QFileInfo(dir.filePath(row.name))), row.expected) << row.name;
    // The English short form, so a test's locale is what it reads.
    EXPECT_EQ(dateText(2024, 1, 31, 23, 59, 59), "1/31/24 11:59 PM");
}

TEST_F(BackupHandlers, MachineBackupPathsPruneToFortyNineFirst)
{
    const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
    const QString folder = machineFolder("GUID-1");
    for (int i = 0; i < 50; ++i)
        writeTestFile(folder + "/" + machineName(i), "{}");
    // Does not match the backup ending, so it must neither count towards the limit nor be deleted.
    writeTestFile(folder + "/keep.txt", "");

    // 50: the oldest goes, so the new one makes 50 again.
    const QString path = prepareMachineBackupPath("GUID-1", when);
    EXPECT_EQ(path, folder + "/20250607_080910.vtset");
    QStringList left = names(MachineBackupHandler("GUID-1").backups());
    // 49 and not 50: the function only returns a path, and writing the file is left to the caller.
    ASSERT_EQ(left.size(), 49);
    EXPECT_EQ(left.first(), machineName(1));
    EXPECT_TRUE(QFile::exists(folder + "/keep.txt"));

    // 49: nothing is deleted; a second in the same second gets the same name.
    EXPECT_EQ(prepareMachineBackupPath("GUID-1", when), path);
    EXPECT_EQ(names(MachineBackupHandler("GUID-1").backups()), left);

    // 60 (a folder that outgrew the limit) come down to 49 at once.
    for (int i = 100; i < 111; ++i)
        writeTestFile(folder + "/" + machineName(i), "{}");
    prepareMachineBackupPath("GUID-1", when);
    left = names(MachineBackupHandler("GUID-1").backups());
    ASSERT_EQ(left.size(), 49);
    // The folder held 1 to 49, and 100 to 110 add eleven, which makes 60. The eleven oldest, 1 to
    // 11, go; 12 to 49 are 38 files, and with the eleven new ones 49 are left.
    EXPECT_EQ(left.first(), machineName(12));
    EXPECT_EQ(left.last(), machineName(110));
}

TEST_F(BackupHandlers, AMachineWithoutAGuidGetsNoBackups)
{
    EXPECT_TRUE(prepareMachineBackupPath(QString()).isEmpty());
    // Even the parent folder is not made when the identifier is empty.
    EXPECT_FALSE(QDir(dir.path() + "/backup").exists());
}

// An identifier that is no plain folder name below the machine backups gets
// no backup: no folder is made for it, and nothing where its path would
// lead is listed or pruned.
TEST_F(BackupHandlers, AnIdentifierThatNamesNoFolderOfItsOwnGetsNoBackupAndPrunesNothing)
{
    const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
    const QString machines = dir.path() + "/backup/machine_settings";
    // Each target gets 50 backups, the number at which a prune deletes one, so a wrongly accepted
    // identifier would show as 49. The null character is added as a QChar because a plain literal
    // would end there.
    const struct
    {
        QString guid;
        QString leadsTo; // where the path would go, with 50 backups to lose
    } rows[] = {
        {"../x", dir.path() + "/backup/x"},
        {"../../x", dir.path() + "/x"},
        {"..", dir.path() + "/backup"},
        {".", machines},
        {"a/b", machines + "/a/b"},
        {dir.filePath("abs"), dir.filePath("abs")},
        {"a\\b", machines + "/a\\b"},
        {QString("a") + QChar(0) + "b", machines + "/a"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.guid.toStdString());
        for (int i = 0; i < 50; ++i)
            writeTestFile(row.leadsTo + "/" + machineName(i), "{}");
        EXPECT_TRUE(prepareMachineBackupPath(row.guid, when).isEmpty());
        EXPECT_TRUE(MachineBackupHandler(row.guid).folder().isEmpty());
        EXPECT_TRUE(MachineBackupHandler(row.guid).backups().isEmpty());
        EXPECT_EQ(QDir(row.leadsTo).entryList({"*.vtset"}, QDir::Files).size(), 50);
        // Each row starts from a clean target. Row "a/b" leaves its parent "a" behind, and the
        // last row, which leads to "a", removes it. The folder listing at the end depends on that
        // order.
        QDir(row.leadsTo).removeRecursively();
    }
    // A plain name is still its own folder.
    EXPECT_EQ(prepareMachineBackupPath("Ab3De6Gh9J", when), machines + "/Ab3De6Gh9J/20250607_080910.vtset");
    // An accepted identifier does get its folder made, although no backup has been written yet.
    EXPECT_EQ(QDir(machines).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Ab3De6Gh9J"});
}

TEST_F(BackupHandlers, PreferenceBackupsListTheirDevicesEscaped)
{
    const PrefsBackupHandler handler;
    const QString withDevices = handler.folder() + "/20240131_235959.vtprefs";
    // Names come from the user's file and end up in HTML, so markup in either name must appear as
    // text. The type of the device is not shown.
    writeTestFile(withDevices, R"({"DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop <b>&</b>"},
        {"Name": "<img src=x>", "Type": "TCP", "DisplayName": "Fiber"}]})");
    const QString date = dateText(2024, 1, 31, 23, 59, 59);
    EXPECT_EQ(handler.describeBackup(QFileInfo(withDevices)),
              "<b>Backup Created:</b> " + date
                  + "\n\n<h2>Devices:</h2>\n\n<ul>\n"
                    "<li>GRBL (Shop &lt;b&gt;&amp;&lt;/b&gt;)</li>\n"
                    "<li>&lt;img src=x&gt; (Fiber)</li>\n</ul>\n");

    // No devices, an unreadable file, a file that is no JSON: the defaults.
    writeTestFile(handler.folder() + "/20240201_000000.vtprefs", R"({"SimpleMode": true})");
    writeTestFile(handler.folder() + "/20240202_000000.vtprefs", "{ broken");
    // A folder in place of the file makes opening fail. backups() would skip it, but
    // describeBackup() takes any path it is given.
    QDir(handler.folder()).mkdir("20240203_000000.vtprefs");
    for (const char *name : {"20240201_000000.vtprefs", "20240202_000000.vtprefs", "20240203_000000.vtprefs"}) {
        const QFileInfo file(handler.folder() + "/" + name);
        // The date line survives all three cases, since it needs the name and not the content.
        EXPECT_EQ(handler.describeBackup(file),
                  "<b>Backup Created:</b> " + BackupHandler::backupDate(file) + "\n\nNo configured devices found.\n\n")
            << name;
    }
}

TEST_F(BackupHandlers, MachineBackupsListTheirSettings)
{
    const MachineBackupHandler handler("GUID-1");
    const QString file = handler.folder() + "/20240131_235959.vtset";
    // Twelve entries give nine lines. Whole numbers print without decimals and others with five,
    // so 80 stays "80" and 12.5 becomes "12.50000". A null value or a missing description leaves
    // its place empty, while an entry without an ID, one without a value and the bare 7 are
    // dropped.
    writeTestFile(file, R"({"Name": "GRBL", "Settings": [
        {"ID": "0x78", "Desc": "X steps", "Value": 80},
        {"ID": "0x79", "Desc": "Y steps", "Value": 12.5},
        {"ID": "0x7a", "Desc": "Half", "Value": 0.5},
        {"ID": "0x1", "Desc": "Invert", "Value": true},
        {"ID": "0x2", "Desc": "Homing", "Value": false},
        {"ID": "0x3", "Desc": "Mode", "Value": "Laser <on>"},
        {"ID": "0x4", "Desc": "Unknown choice", "Value": null},
        {"ID": "0x5", "Value": 3},
        {"Desc": "No id", "Value": 1},
        {"ID": "0x6", "Desc": "No value"},
        7,
        {"ID": "0x7", "Desc": "A & B", "Value": 12}]})");
    const QString head = "<b>Backup Created:</b> " + dateText(2024, 1, 31, 23, 59, 59) + "\n\n";
    EXPECT_EQ(handler.describeBackup(QFileInfo(file)),
              head
                  + "<h2>Settings:</h2>\n\n<ul>\n"
                    "<li><b>X steps:</b> 80</li>\n"
                    "<li><b>Y steps:</b> 12.50000</li>\n"
                    "<li><b>Half:</b> 0.50000</li>\n"
                    "<li><b>Invert:</b> true</li>\n"
                    "<li><b>Homing:</b> false</li>\n"
                    "<li><b>Mode:</b> Laser &lt;on&gt;</li>\n"
                    "<li><b>Unknown choice:</b> </li>\n"
                    "<li><b>:</b> 3</li>\n"
                    "<li><b>A &amp; B:</b> 12</li>\n"
                    "</ul>\n");

    // Empty, unreadable, corrupt, and nothing read from the controller.
    const QString empty = handler.folder() + "/20240201_000000.vtset";
    writeTestFile(empty, "");
    // An empty file is not reported as a parse error: only the date line remains.
    EXPECT_EQ(handler.describeBackup(QFileInfo(empty)), "<b>Backup Created:</b> " + BackupHandler::backupDate(QFileInfo(empty)) + "\n\n");
    const QString folder = handler.folder() + "/20240202_000000.vtset";
    QDir().mkpath(folder);
    EXPECT_EQ(handler.describeBackup(QFileInfo(folder)), "<b>Backup Created:</b> " + BackupHandler::backupDate(QFileInfo(folder)) + "\n\n");
    const QString corrupt = handler.folder() + "/20240203_000000.vtset";
    writeTestFile(corrupt, "{\"Settings\": [");
    QJsonParseError error;
    // The same broken text is parsed here to get the offset and message, so the test does not
    // depend on Qt's wording.
    QJsonDocument::fromJson("{\"Settings\": [", &error);
    EXPECT_EQ(handler.describeBackup(QFileInfo(corrupt)),
              "<b>Backup Created:</b> " + BackupHandler::backupDate(QFileInfo(corrupt))
                  + "\n\nMachine settings parse error:\n" + QString::number(error.offset) + " "
                  + error.errorString());
    const QString none = handler.folder() + "/20240204_000000.vtset";
    writeTestFile(none, R"({"Name": "GRBL", "Settings": []})");
    // An empty list keeps its heading, unlike the preferences, which then say that no devices were
    // found.
    EXPECT_TRUE(handler.describeBackup(QFileInfo(none)).endsWith("\n\n<h2>Settings:</h2>\n\n<ul>\n</ul>\n"));
}
