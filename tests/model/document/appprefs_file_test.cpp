#include "model/document/appprefs.h"

#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/killedsaves.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Open retries waited out in a millisecond each.
class AppPrefsFile : public ::testing::Test
{
protected:
    void SetUp() override { AppPrefs::openRetryDelayMs = 1; }
    void TearDown() override { AppPrefs::openRetryDelayMs = 500; }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

const char kTwoDevices[] = R"({"DeviceList": [
    {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop",
     "DefaultCutList": [{"type": "Cut", "index": 5, "name": "Five", "speed": 42}]},
    {"Name": "JCZFiber", "Type": "TCP", "DisplayName": "Fiber",
     "CutList": [{"type": "Cut", "index": 2, "name": "Two"}]},
    {"Name": "Lost", "Type": "NoSuchConnection"},
    7]})";

} // namespace

TEST_F(AppPrefsFile, LoadResultsAndWhatTheyLog)
{
    writeTestFile(path("bad.ini"), "{ \"SimpleMode\": tru");
    writeTestFile(path("empty.ini"), "");
    writeTestFile(path("array.ini"), "[1, 2]");
    writeTestFile(path("good.ini"), R"({"SimpleMode": true})");
    QDir(dir.path()).mkdir("folder.ini"); // exists, but never opens for reading
    const struct
    {
        const char *file;
        int result;
        const char *logged; // a line that starts so
    } rows[] = {
        {"missing.ini", 1, "No preferences file found"},
        {"folder.ini", 2, "Couldn't open preferences file for reading"},
        {"bad.ini", 2, "illegal value"},
        {"empty.ini", 2, ""},
        {"array.ini", 2, ""},
        {"good.ini", 0, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        AppPrefs prefs;
        DebugCapture log;
        EXPECT_EQ(prefs.loadFile(path(r.file)), r.result);
        EXPECT_EQ(prefs.simpleMode, r.result == 0);
        if (*r.logged) {
            const QStringList lines = log.lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) {
                return l.startsWith(QLatin1String(r.logged));
            })) << lines.join('|').toStdString();
        }
    }
}

TEST_F(AppPrefsFile, KeysAreReadOnlyFromValuesOfTheirOwnType)
{
    AppPrefs prefs;
    prefs.simpleMode = true;
    prefs.serialPortExcludes = {QStringLiteral("ttyS0")};
    const QJsonObject json = QJsonDocument::fromJson(R"({
        "Svg96dpi": false,
        "SimpleMode": "false",
        "DXFUnits": 2.9,
        "Optimize_ByGroup": -2.9,
        "Optimize_ByLayer": 1e12,
        "DXFAutoClose": 0.5,
        "OutputTolerance": "0.2",
        "DefaultFontName": 12,
        "SHXPath": "/fonts",
        "DisplayTolerance": 2,
        "AlignH": 1,
        "GridSnapEnabled": false,
        "LastBarCode_CodeType": 20,
        "LastBarCode_ShowText": false,
        "RadialArray_Start": 10})").object();
    EXPECT_TRUE(prefs.fromJson(json));
    EXPECT_EQ(prefs.lastBarCode.barCodeType, 20);
    EXPECT_FALSE(prefs.lastBarCode.showText);
    EXPECT_FALSE(prefs.svg96dpi);
    EXPECT_TRUE(prefs.simpleMode); // a string is no boolean
    EXPECT_EQ(prefs.dxfUnits, 2);  // cut toward zero
    EXPECT_EQ(prefs.optimize.byGroup, -2);
    EXPECT_EQ(prefs.optimize.byLayer, 0); // beyond an int32: unusable
    EXPECT_FLOAT_EQ(prefs.dxfAutoClose, 0.5f);
    EXPECT_FLOAT_EQ(prefs.outputTolerance, 0.05f);
    EXPECT_EQ(prefs.defaultFontName, QStringLiteral("Arial"));
    EXPECT_EQ(prefs.shxFontFolder, QStringLiteral("/fonts"));
    EXPECT_FLOAT_EQ(prefs.curveTolerance, 2.0f);
    EXPECT_EQ(prefs.alignH(), 1); // the device keeps none here
    EXPECT_FALSE(prefs.gridSnapEnabled());
    // Emptied whenever the file has no list of its own.
    EXPECT_TRUE(prefs.serialPortExcludes.isEmpty());
}

TEST_F(AppPrefsFile, TheOlderLayerKeyTurnsDeviceLayersOff)
{
    const struct
    {
        const char *json;
        bool loads;
    } rows[] = {
        {R"({"LoadDefaultLayers": false, "LoadDefaultCutLayers": true})", false},
        {R"({"LoadDefaultLayers": true})", false}, // any value of it
        {R"({"LoadDefaultLayers": null, "LoadDefaultCutLayers": true})", true},
        {R"({"LoadDefaultCutLayers": false})", false},
        {R"({})", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.json);
        AppPrefs prefs;
        prefs.fromJson(QJsonDocument::fromJson(r.json).object());
        EXPECT_EQ(prefs.loadDefaultCutLayers, r.loads);
    }
}

TEST_F(AppPrefsFile, SavedFileReadsBackAndKeepsThePreviousOne)
{
    AppPrefs prefs;
    prefs.simpleMode = true;
    prefs.dxfUnits = 4;
    prefs.optimize.overlapDist = 0.125f;
    prefs.shxFontFolder = QStringLiteral("/usr/share/shx");
    prefs.loadDefaultCutLayers = false;
    prefs.setGridSpacing(2.5f); // no current device: the preference alone
    prefs.nodeCursorSize = 3;
    prefs.windowPosX = 40.0f;
    prefs.windowState = QByteArray("\x01\xff", 2);
    prefs.serialPortExcludes = {QStringLiteral("ttyUSB1"), QStringLiteral("ttyACM0")};
    const QString file = path("sub/prefs.ini"); // the folder is made
    ASSERT_TRUE(prefs.save(file));
    writeTestFile(file + ".old", "{\"SimpleMode\": false}"); // the generation before
    const QByteArray first = readTestFile(file);
    prefs.dxfUnits = 5;
    ASSERT_TRUE(prefs.save(file));
    EXPECT_EQ(readTestFile(file + ".old"), first);
    EXPECT_FALSE(QFile::exists(file + ".new"));

    AppPrefs back;
    ASSERT_EQ(back.loadFile(file), 0);
    EXPECT_EQ(back.storedJson(), prefs.storedJson());
    EXPECT_EQ(back.dxfUnits, 5);
    EXPECT_FALSE(back.loadDefaultCutLayers);
    EXPECT_FLOAT_EQ(back.gridSpacing(), 2.5f);
    EXPECT_EQ(back.nodeCursorSize, 3);
    EXPECT_FLOAT_EQ(back.windowPosX, 40.0f);
    EXPECT_EQ(back.windowState, QByteArray("\x01\xff", 2));
    EXPECT_EQ(back.serialPortExcludes, prefs.serialPortExcludes);

    // A fresh record's file holds the defaults, and an empty list is left out.
    const QJsonObject defaults = AppPrefs().storedJson();
    EXPECT_EQ(defaults.value("LoadDefaultCutLayers"), QJsonValue(true));
    EXPECT_EQ(defaults.value("Optimize_ByGroup"), QJsonValue(-1));
    EXPECT_EQ(defaults.value("DisplayTolerance"), QJsonValue(1.0));
    EXPECT_FALSE(defaults.contains("SerialPortExcludes"));
    EXPECT_EQ(defaults.value("DeviceList"), QJsonValue(QJsonArray()));
}

TEST_F(AppPrefsFile, AFailedSaveLeavesTheFileAsItWas)
{
    const QString file = path("prefs.ini");
    writeTestFile(file, "{\"SimpleMode\": true}");
    AppPrefs prefs;

    // The new file cannot be opened at all.
    QDir(dir.path()).mkdir("prefs.ini.new");
    {
        DebugCapture log;
        EXPECT_FALSE(prefs.save(file));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Couldn't open preferences file for writing")));
    }
    EXPECT_EQ(readTestFile(file), "{\"SimpleMode\": true}");
    QDir(dir.path()).rmdir("prefs.ini.new");

    // It opens, but the disk is full: nothing half written takes its place.
    ASSERT_TRUE(QFile::link("/dev/full", file + ".new"));
    EXPECT_FALSE(prefs.save(file));
    EXPECT_EQ(readTestFile(file), "{\"SimpleMode\": true}");
    EXPECT_FALSE(QFileInfo(file + ".new").isSymLink());
    EXPECT_FALSE(QFile::exists(file + ".old"));
}

// A save that cannot be made says why, in the system's words, and the
// file stays as it was.
TEST_F(AppPrefsFile, AFailedSaveGivesTheSystemsReason)
{
    const QString file = path("prefs.ini");
    const QByteArray old = "{\"SimpleMode\": true}";
    AppPrefs prefs;
    prefs.windowState = QByteArray(4096, 'x'); // more than the size limit below

    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "file size limit");
        writeTestFile(file, old);
        QString reason;
        QString expected = QStringLiteral("File too large");
        bool saved = true;
        if (readOnly) {
            ReadOnlyFolder locked(dir.path());
            if (!locked.available())
                continue;
            // What the system says to any new file there (not the same words
            // for an owner without the write bit and for an immutable folder).
            QFile probe(path("probe"));
            EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
            expected = probe.errorString();
            saved = prefs.save(file, &reason);
        } else {
            FileSizeLimit limit(1024);
            ASSERT_TRUE(limit.active());
            saved = prefs.save(file, &reason);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, expected);
        EXPECT_EQ(readTestFile(file), old);
        EXPECT_FALSE(QFile::exists(file + ".new"));
    }
}

TEST_F(AppPrefsFile, TheRecordOwnsItsDevicesAndCopiesThemDeeply)
{
    AppPrefs prefs;
    prefs.fromJson(QJsonDocument::fromJson(kTwoDevices).object());
    ASSERT_EQ(prefs.devices.size(), 2); // the unknown type and the number are left out
    const LaserDevice *grbl = prefs.devices.at(0);
    const LaserDevice *fiber = prefs.devices.at(1);
    EXPECT_EQ(grbl->displayName, QStringLiteral("Shop"));
    ASSERT_EQ(grbl->defaultVectorCuts.size(), 1);
    EXPECT_EQ(grbl->defaultVectorCuts.at(0)->name, QStringLiteral("Five"));
    ASSERT_EQ(fiber->jczVectorCuts.size(), 1);

    AppPrefs copy;
    copy = prefs;
    AppPrefs constructed(prefs);
    for (const AppPrefs *other : {&copy, &constructed}) {
        ASSERT_EQ(other->devices.size(), 2);
        EXPECT_NE(other->devices.at(0), grbl);
        EXPECT_NE(other->devices.at(0)->defaultVectorCuts.at(0), grbl->defaultVectorCuts.at(0));
        EXPECT_NE(other->devices.at(1)->jczVectorCuts.at(0), fiber->jczVectorCuts.at(0));
        EXPECT_EQ(other->devices.at(0)->defaultVectorCuts.at(0)->name, QStringLiteral("Five"));
    }
    // The original goes; the copies keep their own (the sanitizer build
    // sees any shared layer).
    prefs = AppPrefs();
    EXPECT_TRUE(prefs.devices.isEmpty());
    EXPECT_FLOAT_EQ(copy.devices.at(0)->defaultVectorCuts.at(0)->subLayer(0).speed, 42.0f);

    // A list that is not an array keeps the devices; an empty one empties it.
    copy.fromJson(QJsonDocument::fromJson(R"({"DeviceList": {}})").object());
    EXPECT_EQ(copy.devices.size(), 2);
    copy.fromJson(QJsonDocument::fromJson(R"({"DeviceList": []})").object());
    EXPECT_TRUE(copy.devices.isEmpty());

    // Saved and read back, the devices come again.
    const QString file = path("prefs.ini");
    ASSERT_TRUE(constructed.save(file));
    AppPrefs back;
    ASSERT_EQ(back.loadFile(file), 0);
    ASSERT_EQ(back.devices.size(), 2);
    EXPECT_EQ(back.devices.at(1)->name, QStringLiteral("JCZFiber"));
    ASSERT_EQ(back.devices.at(1)->jczVectorCuts.size(), 1);
    EXPECT_EQ(back.devices.at(1)->jczVectorCuts.at(0)->name, QStringLiteral("Two"));
}

TEST_F(AppPrefsFile, MainWindowKeysKeepTheirDefaultsAndSurviveTheFile)
{
    const QJsonObject defaults = AppPrefs().storedJson();
    EXPECT_EQ(defaults.value("UseSystemClipboard"), QJsonValue(true));
    EXPECT_EQ(defaults.value("AutoSaveSeconds"), QJsonValue(120));
    EXPECT_EQ(defaults.value("ShowRotaryOnMain"), QJsonValue(false));
    EXPECT_EQ(defaults.value("ShowCylinderCorrectionOnMain"), QJsonValue(false));
    EXPECT_EQ(defaults.value("ShowLockedShapesWarning"), QJsonValue(true));
    EXPECT_EQ(defaults.value("LockAspect"), QJsonValue(true));
    EXPECT_EQ(defaults.value("AnchorH"), QJsonValue(1));
    EXPECT_EQ(defaults.value("AnchorV"), QJsonValue(1));
    EXPECT_EQ(defaults.value("ToolButtonSize"), QJsonValue(2));
    EXPECT_EQ(defaults.value("ToolButtonSizeHDPI"), QJsonValue(0));
    EXPECT_FALSE(defaults.contains("ArtLibraries")); // only a list with entries
    EXPECT_EQ(defaults.value("FontRecents"), QJsonValue(QJsonArray()));
    const AppPrefs fresh;
    EXPECT_EQ(fresh.toolButtonStepMinHDPI, -5);
    EXPECT_EQ(fresh.toolButtonStepMaxHDPI, 5);
    EXPECT_EQ(fresh.fontStepMinHDPI, -4);
    EXPECT_EQ(fresh.fontStepMaxHDPI, 4);

    AppPrefs prefs;
    prefs.useSystemClipboard = false;
    prefs.autoSaveSeconds = 0;
    prefs.showRotaryOnMain = true;
    prefs.showCylinderCorrectionOnMain = true;
    prefs.showLockedShapesWarning = false;
    prefs.lockAspect = false;
    prefs.anchorH = 2;
    prefs.anchorV = 0;
    prefs.artLibraries = {QStringLiteral("/art/a.vtart"), QStringLiteral("/art/b.vtart")};
    FontEntry shx;
    shx.family = QStringLiteral("romans");
    shx.flags = FontEntry::Shx;
    prefs.addRecentFont(shx);
    const QString file = path("prefs.ini");
    ASSERT_TRUE(prefs.save(file));
    const QJsonObject stored = QJsonDocument::fromJson(readTestFile(file)).object();
    EXPECT_EQ(stored.value("FontRecents"),
              QJsonValue(QJsonArray{QJsonObject{{"flags", 2}, {"name", "romans"}}}));

    AppPrefs back;
    ASSERT_EQ(back.loadFile(file), 0);
    EXPECT_EQ(back.storedJson(), prefs.storedJson());
    EXPECT_FALSE(back.useSystemClipboard);
    EXPECT_EQ(back.autoSaveSeconds, 0);
    EXPECT_EQ(back.anchorH, 2);
    EXPECT_EQ(back.anchorV, 0);
    EXPECT_EQ(back.artLibraries, prefs.artLibraries);
    ASSERT_EQ(back.fontRecents.size(), 1);
    EXPECT_EQ(back.fontRecents[0].family, QStringLiteral("romans"));
    EXPECT_TRUE(back.fontRecents[0].isShx());

    // A file without the art list keeps it; its recent fonts are added to
    // the list, an entry already there (same flags, same name) once.
    writeTestFile(path("overlay.ini"), R"({"ArtLibraries": 5, "FontRecents": [
        {"flags": 2, "name": "romans"}, {"name": "Arial"}, 7]})");
    ASSERT_EQ(back.loadFile(path("overlay.ini")), 0);
    EXPECT_EQ(back.artLibraries, prefs.artLibraries);
    ASSERT_EQ(back.fontRecents.size(), 2);
    EXPECT_EQ(back.fontRecents[1].family, QStringLiteral("Arial"));
    EXPECT_EQ(back.fontRecents[1].flags, 0u);
}

// A number its field cannot hold is refused with one warning naming its key;
// the record is then what a file without the value gives, and it saves and
// reads back whole (an infinity would have gone to the file as null).
TEST_F(AppPrefsFile, NumbersThatDoNotFitTheirFieldAreRefusedAndTheRecordReadsBack)
{
    const struct
    {
        const char *input;
        const char *sameAs; // the file the record must equal once read
        const char *key;    // named by the one warning
    } rows[] = {
        {R"({"GridSnap": 8.9e38})", "{}", "GridSnap"},
        {R"({"DisplayTolerance": -1e39, "SimpleMode": true})", R"({"SimpleMode": true})", "DisplayTolerance"},
        {R"({"WindowSizeX": 6.7e38})", "{}", "WindowSizeX"},
        {R"({"DXFUnits": 3e9})", "{}", "DXFUnits"},
        {R"({"FontRecents": [{"flags": -1, "name": "Arial"}]})", R"({"FontRecents": [{"name": "Arial"}]})",
         "FontRecents.flags"},
        {R"({"DeviceList": [{"Name": "GRBL", "Type": "Serial", "GUID": "Ab3De6Gh9J", "Width": 6.7e38,
                             "Height": 400}]})",
         R"({"DeviceList": [{"Name": "GRBL", "Type": "Serial", "GUID": "Ab3De6Gh9J", "Height": 400}]})", "Width"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.input);
        AppPrefs prefs;
        {
            DebugCapture log;
            prefs.fromJson(QJsonDocument::fromJson(r.input).object());
            const QStringList lines = log.lines();
            EXPECT_EQ(lines.size(), 1) << lines.join('|').toStdString();
            EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("\"%1\"").arg(QLatin1String(r.key))))
                << lines.join('|').toStdString();
        }
        AppPrefs expected;
        expected.fromJson(QJsonDocument::fromJson(r.sameAs).object());
        EXPECT_EQ(prefs.storedJson(), expected.storedJson());

        const QString file = path("prefs.ini");
        ASSERT_TRUE(prefs.save(file));
        EXPECT_FALSE(readTestFile(file).contains("null"));
        AppPrefs back;
        {
            DebugCapture quiet;
            ASSERT_EQ(back.loadFile(file), 0);
            EXPECT_TRUE(quiet.lines().isEmpty()) << quiet.lines().join('|').toStdString();
        }
        EXPECT_EQ(back.storedJson(), prefs.storedJson());
    }

    // The field's own range is taken in full: the largest float, and flags
    // with the top bit set, come back as they went.
    AppPrefs edge;
    edge.setGridSnap(std::numeric_limits<float>::max());
    FontEntry font;
    font.family = QStringLiteral("Arial");
    font.flags = 0x80000002u;
    edge.fontFavorites = {font};
    ASSERT_TRUE(edge.save(path("edge.ini")));
    AppPrefs back;
    ASSERT_EQ(back.loadFile(path("edge.ini")), 0);
    EXPECT_EQ(back.gridSnap(), std::numeric_limits<float>::max());
    ASSERT_EQ(back.fontFavorites.size(), 1);
    EXPECT_EQ(back.fontFavorites[0].flags, 0x80000002u);
    EXPECT_EQ(back.storedJson(), edge.storedJson());
}

// An imported profile with a bed beyond the float range keeps the default
// bed, now and after the preferences are saved and read again.
TEST_F(AppPrefsFile, AnImportedProfileWithAnEndlessBedKeepsTheDefaultBed)
{
    const QString profile = path("big.vtdev");
    writeTestFile(profile, R"({"DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Big",
                               "Width": 6.7e38, "Settings": {"GridSnap": 8.9e38}}]})");
    AppPrefs prefs;
    LaserDevice *added = nullptr;
    {
        DebugCapture log;
        added = prefs.importDevicesFromFile(profile);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join('|').toStdString();
    }
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->width, 300.0f);
    // The open settings object keeps what the file said; the typed getter
    // never hands out infinity, so the preference's own value stays.
    float snap = 1.0f;
    EXPECT_FALSE(added->getSettingFloat("GridSnap", snap));
    EXPECT_EQ(snap, 1.0f);

    ASSERT_TRUE(prefs.save(path("prefs.ini")));
    AppPrefs back;
    ASSERT_EQ(back.loadFile(path("prefs.ini")), 0);
    ASSERT_EQ(back.devices.size(), 1);
    EXPECT_EQ(back.devices.at(0)->width, 300.0f);
    EXPECT_EQ(back.storedJson(), prefs.storedJson());
}

TEST(AppPrefs, RecentFontsHoldTheThreeNewestAndKeepTheirPlace)
{
    auto font = [](const char *family, uint32_t flags = 0) {
        FontEntry f;
        f.family = QLatin1String(family);
        f.flags = flags;
        return f;
    };
    auto families = [](const AppPrefs &p) {
        QStringList names;
        for (const FontEntry &f : p.fontRecents)
            names.append(f.family + (f.isShx() ? QStringLiteral("/shx") : QString()));
        return names;
    };
    AppPrefs prefs;
    prefs.addRecentFont(font("A"));
    prefs.addRecentFont(font("B"));
    prefs.addRecentFont(font("C"));
    EXPECT_EQ(families(prefs), (QStringList{"C", "B", "A"}));
    prefs.addRecentFont(font("A")); // already listed: stays where it is
    EXPECT_EQ(families(prefs), (QStringList{"C", "B", "A"}));
    prefs.addRecentFont(font("a")); // names compare with their case
    EXPECT_EQ(families(prefs), (QStringList{"a", "C", "B"}));
    prefs.addRecentFont(font("C", FontEntry::Shx)); // an SHX font of the same name is another font
    EXPECT_EQ(families(prefs), (QStringList{"C/shx", "a", "C"}));
}

TEST_F(AppPrefsFile, AFirstSaveMakesNoOldFileAndTheDeviceWriterSkipsNullEntries)
{
    const QString file = path("new/deeper/prefs.ini");
    ASSERT_TRUE(AppPrefs().save(file));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + ".old"));
    EXPECT_FALSE(QFile::exists(file + ".new"));

    LaserDevice a, b;
    a.displayName = QStringLiteral("A");
    b.displayName = QStringLiteral("B");
    const QJsonArray written = writeDeviceListJson({&a, nullptr, &b});
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].toObject().value("DisplayName").toString(), "A");
    EXPECT_EQ(written[1].toObject().value("DisplayName").toString(), "B");
}

// Killed at any moment of a save, prefs.ini names a whole file, the one
// before or the one after, and the generation kept beside it is whole too.
TEST_F(AppPrefsFile, AKillDuringASaveAlwaysLeavesAWholeFile)
{
    const QString file = path("prefs.ini");
    AppPrefs prefs;
    prefs.lastProjectPath = QStringLiteral("first");
    ASSERT_TRUE(prefs.save(file));
    const QStringList generations{"first", "even", "odd"};
    QStringList faults;
    const auto readsWhole = [&](const QString &name, int kill) {
        AppPrefs back;
        const int rc = back.loadFile(name);
        if (rc != 0 || !generations.contains(back.lastProjectPath))
            faults << QStringLiteral("kill %1: %2 gave %3").arg(kill).arg(QFileInfo(name).fileName()).arg(rc);
    };
    const int landed = killDuringSaves(
        200,
        [&](int i) {
            prefs.lastProjectPath = i % 2 ? QStringLiteral("odd") : QStringLiteral("even");
            prefs.save(file);
        },
        [&](int kill) {
            readsWhole(file, kill);
            if (QFileInfo::exists(file + ".old"))
                readsWhole(file + ".old", kill);
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : left) {
                if (name != "prefs.ini" && name != "prefs.ini.old" && name != "prefs.ini.new")
                    faults << QStringLiteral("kill %1 left %2").arg(kill).arg(name);
            }
        });
    EXPECT_GT(landed, 150); // the kills fell during saves
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first: " << faults.value(0).toStdString();
}

// The kept layers enter at the preferences' door: a MOPA's 500 kHz and a
// galvo's 5000 passes load as written (before, 200 kHz and, on the next
// start, for good); a dot time of 100000 ms, past every box, is held to
// 5000 and named in the log and for the window to say.
TEST_F(AppPrefsFile, KeptLayersLoadAsAnyBoxTakesAndEachValueHeldIsLoggedAndKept)
{
    ScopedLayerLists lists;
    writeTestFile(path("prefs.ini"), R"({"CutList": [
        {"type": "Cut", "index": 3, "name": "Mopa", "frequency": 500000, "numPasses": 5000},
        {"type": "Cut", "index": 4, "name": "Dots", "dotMode": true, "dotTime": 100000}]})");
    AppPrefs prefs;
    DebugCapture log;
    ASSERT_EQ(prefs.loadFile(path("prefs.ini")), 0);
    const CutSubLayer &mopa = appState().defaultVectorCuts.at(3)->subLayer(0);
    EXPECT_EQ(mopa.frequency, 500000);
    EXPECT_EQ(mopa.numPasses, 5000);
    EXPECT_EQ(appState().defaultVectorCuts.at(4)->subLayer(0).dotTime, 5000.0f);
    const QString held = QStringLiteral("Layer 'Dots': dotTime 100000 was set to 5000.");
    EXPECT_EQ(prefs.heldLayers, QStringList{held});
    EXPECT_TRUE(log.lines().contains(held)) << log.lines().join('|').toStdString();
    // The window takes the list; the record a later load copies from keeps it.
    AppPrefs live;
    live = prefs;
    EXPECT_EQ(live.heldLayers, QStringList{held});
}

// The default cut and image settings, which new layers start from, pass
// the same door: a value past every box is held and named.
TEST_F(AppPrefsFile, TheDefaultSettingsAreHeldAndNamedAsTheKeptLayers)
{
    AppState &state = appState();
    ASSERT_NE(state.defaultCutSetting, nullptr);
    ASSERT_NE(state.defaultImgSetting, nullptr);
    const CutSetting cutWas = *state.defaultCutSetting;
    const CutSetting imageWas = *state.defaultImgSetting;
    ScopedLayerLists lists;
    writeTestFile(path("prefs.ini"), R"({
        "DefaultCutSetting": {"type": "Cut", "name": "Default", "dotTime": 100000},
        "DefaultImgSetting": {"type": "Image", "name": "Photo", "dpi": 500000, "numPasses": 5000}})");
    AppPrefs prefs;
    ASSERT_EQ(prefs.loadFile(path("prefs.ini")), 0);
    const float dotTime = state.defaultCutSetting->subLayer(0).dotTime;
    const float dpi = state.defaultImgSetting->dpi;
    const qint32 passes = state.defaultImgSetting->subLayer(0).numPasses;
    *state.defaultCutSetting = cutWas;
    *state.defaultImgSetting = imageWas;
    EXPECT_EQ(dotTime, 5000.0f);
    EXPECT_EQ(dpi, 254000.0f); // the galvo editor's most
    EXPECT_EQ(passes, 5000);   // a galvo's, kept
    EXPECT_EQ(prefs.heldLayers, (QStringList{"Layer 'Default': dotTime 100000 was set to 5000.",
                                             "Layer 'Photo': dpi 500000 was set to 254000."}));
}
