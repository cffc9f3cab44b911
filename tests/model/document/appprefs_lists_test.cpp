// The preferences' list rules: recent files, the four handle keys that are
// stored only on request, font favourites, the device-list clean-up and the
// profile import.

#include "model/document/appprefs.h"

#include "model/document/laserdevice.h"
#include "tests/support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The type goes into name, which the clean-up goes by, while displayName is the label the
// expectations compare. The object comes from new and is handed out raw, so each caller has to
// place it: here in a device list or a unique_ptr.
LaserDevice *deviceOf(const QString &type, const QString &displayName)
{
    auto *d = new LaserDevice;
    d->name = type;
    d->displayName = displayName;
    d->connectionTypeId = 0;
    return d;
}

// Keeps the list's order, so comparing the result checks the sequence of the surviving devices as
// well as which ones they are.
QStringList displayNames(const AppPrefs &p)
{
    QStringList names;
    for (const LaserDevice *d : p.devices.items())
        names << d->displayName;
    return names;
}

} // namespace

TEST(AppPrefsLists, RecentFilesKeepOneEntryPerPathNewestFirstAndAtMost24)
{
    AppPrefs p;
    p.recentFiles = {"/w/a.vtrn2", "/w/B.vtrn2", "/w/c.vtrn2"};
    // Differs from the stored "/w/B.vtrn2" in slashes and letter case, yet counts as the same
    // path: the old entry goes, and the new spelling, with forward slashes, moves to the front.
    p.addRecentFile("\\w\\b.VTRN2");
    EXPECT_EQ(p.recentFiles, QStringList({"/w/b.VTRN2", "/w/a.vtrn2", "/w/c.vtrn2"}));

    // Thirty new paths push out the three older ones too. Newest first, the 24 that stay are 29
    // down to 6.
    for (int i = 0; i < 30; ++i)
        p.addRecentFile(QString("/w/%1.vtrn2").arg(i));
    ASSERT_EQ(p.recentFiles.size(), 24);
    EXPECT_EQ(p.recentFiles.first(), "/w/29.vtrn2");
    EXPECT_EQ(p.recentFiles.last(), "/w/6.vtrn2");

    // Written always; read back up to the limit, strings only, appended.
    QJsonArray stored;
    for (int i = 0; i < 30; ++i)
        stored.append(i == 3 ? QJsonValue(7) : QJsonValue(QString("/r/%1").arg(i)));
    AppPrefs r;
    // The existing entry takes one of the 24 places, so 23 stored paths fit. "/r/0" to "/r/2" land
    // at positions 1 to 3, and since the number at index 3 uses up no place, "/r/4" follows at 4.
    r.recentFiles = {"/kept"};
    QJsonObject json = r.storedJson();
    EXPECT_EQ(json.value("RecentFiles").toArray().size(), 1);
    json.insert("RecentFiles", stored);
    r.fromJson(json);
    ASSERT_EQ(r.recentFiles.size(), 24);
    EXPECT_EQ(r.recentFiles.value(0), "/kept");
    EXPECT_EQ(r.recentFiles.value(3), "/r/2");
    EXPECT_EQ(r.recentFiles.value(4), "/r/4"); // the number was skipped
}

TEST(AppPrefsLists, HandleStatesAreStoredOnlyWhenAskedForAndTheNewKeysRoundTrip)
{
    AppPrefs p;
    p.showMoveHandles = false;
    // SaveDragHandleStates is still false here, so even a handle flag that was changed leaves no
    // key behind.
    const QJsonObject off = p.storedJson();
    for (const char *key : {"ShowScaleHandles", "ShowMoveHandles", "ShowRotateHandles", "ShowShearHandles"})
        EXPECT_FALSE(off.contains(key)) << key;
    AppPrefs fresh;
    QJsonObject withKeys = off;
    // Added by hand, because the record would not write it. The same JSON holds the switch as
    // false, which makes the reader ignore the key and leave the flag at its default of true.
    withKeys.insert("ShowMoveHandles", false);
    fresh.fromJson(withKeys);
    EXPECT_TRUE(fresh.showMoveHandles); // not read while the switch is off

    p.saveDragHandleStates = true;
    p.lastProjectPath = "/w";
    p.lastImportPath = "/i";
    // These values differ from the defaults checked below (0 against 1, 12.5 against 25, 9 against
    // 7), so a key that is not read back shows up as a failure.
    p.projectSaveVersion = 0;
    p.language = "de";
    p.defaultFontHeight = 12.5f;
    p.displayFontHeight = 9.0f;
    p.displayFontOffsetHDPI = -2.0f;
    p.noStartKeyboardFocus = false;
    FontEntry favourite;
    favourite.family = "Stencil";
    favourite.flags = 2 | 128;
    p.fontFavorites = {favourite};
    AppPrefs back;
    back.fromJson(p.storedJson());
    EXPECT_FALSE(back.showMoveHandles);
    EXPECT_TRUE(back.saveDragHandleStates);
    EXPECT_EQ(back.lastProjectPath, "/w");
    EXPECT_EQ(back.lastImportPath, "/i");
    EXPECT_EQ(back.projectSaveVersion, 0);
    EXPECT_EQ(back.language, "de");
    EXPECT_FLOAT_EQ(back.defaultFontHeight, 12.5f);
    EXPECT_FLOAT_EQ(back.displayFontHeight, 9.0f);
    EXPECT_FLOAT_EQ(back.displayFontOffsetHDPI, -2.0f);
    EXPECT_FALSE(back.noStartKeyboardFocus);
    ASSERT_EQ(back.fontFavorites.size(), 1);
    EXPECT_EQ(back.fontFavorites[0].family, "Stencil");
    EXPECT_EQ(back.fontFavorites[0].flags, 130u);

    // The defaults of a fresh record.
    const AppPrefs d;
    const QJsonObject json = d.storedJson();
    EXPECT_EQ(json.value("ProjectSaveVersion").toInt(-1), 1);
    EXPECT_EQ(json.value("DefaultFontHeight").toDouble(), 25.0);
    EXPECT_EQ(json.value("DisplayFontHeight").toDouble(), 7.0);
    EXPECT_EQ(json.value("DisplayFontOffsetHDPI").toDouble(-1), 0.0);
    EXPECT_EQ(json.value("NoStartKeyboardFocus"), QJsonValue(true));
    EXPECT_EQ(json.value("SaveDragHandleStates"), QJsonValue(false));
    // Comparing whole QJsonValues checks presence and type as well: a missing key yields
    // Undefined, which is not equal to an empty string.
    EXPECT_EQ(json.value("Language"), QJsonValue(QString()));
    EXPECT_EQ(json.value("LastProjectPath"), QJsonValue(QString()));
    EXPECT_EQ(json.value("RecentFiles"), QJsonValue(QJsonArray()));
}

TEST(AppPrefsLists, UnregisteredDeviceTypesLeaveTheListAndTheCurrentIndexFallsBack)
{
    AppPrefs p;
    p.devices.append(deviceOf("GRBL", "a"));
    p.devices.append(deviceOf("No Such Type", "b"));
    p.devices.append(deviceOf("", "c"));
    p.devices.append(deviceOf("GRBL", "d"));
    // Points at "c", which is itself removed for its empty type, so there is no device left to
    // follow and the index becomes 0.
    p.defaultDevice = 2;
    p.removeUnregisteredDevices();
    EXPECT_EQ(displayNames(p), QStringList({"a", "d"}));
    EXPECT_EQ(p.defaultDevice, 0);

    // With nothing to remove, a valid index has to come through unchanged instead of being reset
    // to 0.
    p.defaultDevice = 1;
    p.removeUnregisteredDevices();
    EXPECT_EQ(displayNames(p), QStringList({"a", "d"}));
    EXPECT_EQ(p.defaultDevice, 1);

    // Entries going before the current one leave it on its own device.
    AppPrefs q;
    for (const char *type : {"", "GRBL", "Gone", "Gone", "GRBL", "Gone"})
        q.devices.append(deviceOf(type, QString("at %1").arg(q.devices.size())));
    // Index 4 is the device "at 4". Entries 0, 2 and 3 before it are removed, so it moves to 4 - 3
    // = 1; the removed entry 5 lies behind it and does not count.
    q.defaultDevice = 4;
    q.removeUnregisteredDevices();
    EXPECT_EQ(displayNames(q), QStringList({"at 1", "at 4"}));
    EXPECT_EQ(q.defaultDevice, 1);
}

TEST(AppPrefsLists, AnImportedProfileGetsTheFirstFreeCounterAndBadFilesAddNothing)
{
    QTemporaryDir dir;
    AppPrefs p;
    p.devices.append(deviceOf("GRBL", "Shop"));
    p.devices.append(deviceOf("GRBL", "Shop (1)"));
    // Serves only to produce the profile's JSON and never joins the list, so the unique_ptr keeps
    // it.
    std::unique_ptr<LaserDevice> source(deviceOf("GRBL", "Shop"));
    QJsonObject profile;
    ASSERT_TRUE(source->writeJson(profile, false));
    const QString path = dir.filePath("shop.vtdev");
    writeTestFile(path, QJsonDocument(QJsonObject{{"DeviceList", QJsonArray{profile}}}).toJson());

    QString fromFile;
    // The returned pointer is the newly added device under its final name, while fromFile receives
    // the name as the file has it. "Shop" and "Shop (1)" are taken, so the counter stops at 2.
    LaserDevice *added = p.importDevicesFromFile(path, &fromFile);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->displayName, "Shop (2)");
    EXPECT_EQ(fromFile, "Shop");
    EXPECT_EQ(p.devices.size(), 3);

    // Valid JSON without a device list, JSON cut off inside the array, and an empty file.
    for (const QByteArray &bad : {QByteArray("{}"), QByteArray("{\"DeviceList\": ["), QByteArray()}) {
        writeTestFile(path, bad);
        EXPECT_EQ(p.importDevicesFromFile(path), nullptr) << bad.constData();
    }
    EXPECT_EQ(p.importDevicesFromFile(dir.filePath("absent.vtdev")), nullptr);
    // Still the two original devices plus the one good import, so none of the four failed calls
    // left a partial entry.
    EXPECT_EQ(p.devices.size(), 3);
}
