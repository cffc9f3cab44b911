// Import Bundle reached as a user reaches it: a settings bundle written by
// the window's Export Bundle is read back through the window's Import
// Bundle into a fresh settings folder and documents folder, and a vendor
// bundle shows its page and imports its machine.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "tests/io/zip/zipkit.h"
#include "tests/support/envguard.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"

#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does. A comparison with
// bytes known not to be empty therefore also shows that the file exists.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folders are made first, because QFile creates the file but not the folders above it.
// The file is closed when the helper returns, so its bytes are on disk for the next reader. A
// failed ASSERT_TRUE leaves only this helper: the failure is recorded and the calling test goes
// on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers every file dialog with the next path.
struct FileAnswers
{
    // Paths are handed out in list order, one for each request. Once the list is used up, the
    // answer is an empty list, which is also how a cancelled file dialog looks. The handler holds
    // this object's address, so the object must stay alive and in place while dialogs can open.
    explicit FileAnswers(QStringList paths) : answers(std::move(paths))
    {
        setFileDialogHandler([this](const FileDialogRequest &, int &) {
            return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
        });
    }
    // Takes the handler away before the list it reads is gone. Where a test uses two of these, the
    // first must end before the second is made, or this line would clear the newer handler.
    ~FileAnswers() { setFileDialogHandler({}); }
    QStringList answers;
};

// A home and configuration folder of the test's own.
struct FreshHome
{
    // Declared first because both guards build their value from its path. Members are destroyed in
    // reverse order, so the guards end before the folder is deleted.
    QTemporaryDir home;
    EnvGuard homeGuard{"HOME", home.path().toUtf8()};
    // Given as well as HOME, because a set XDG_CONFIG_HOME takes precedence over .config below the
    // home folder. A value inherited from the shell would otherwise lead settings out of the
    // temporary folder.
    EnvGuard xdgGuard{"XDG_CONFIG_HOME", home.filePath(".config").toUtf8()};
};

// A bundle's manifest member listing the entries.
QByteArray manifestOf(const QJsonArray &entries)
{
    // The entries sit under the single top key, next to a ten-character guid and the version
    // record. This is the layout that the manifest writer's own test reads back.
    const QJsonObject manifest{
        {"VantorSoftware", QJsonObject{{"guid", "ABCDEFGHIJ"},
                                       {"manifest", entries},
                                       {"version", QJsonObject{{"Bundle", "1.0"}, {"Vantor", "2.0.02"}}}}}};
    return QJsonDocument(manifest).toJson();
}

// A null button is recorded as a failure instead of being clicked. The assertion returns from this
// helper only, so the dialog answer that called it still runs on and returns its result.
void clickButton(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The test runs in two stages that share only the archive and the expected values. The inner block
// fills one window's settings and exports them; its end destroys that window before the second one
// is built. What the later checks compare against is declared outside the block for that reason.
TEST(BundleImportFromWindow, AnExportedSettingsBundleGivesAFreshInstallationTheSameSetUp)
{
    // Made before any WindowFixture, so that both windows run with the temporary home. The
    // imported libraries are later looked for below this same folder.
    FreshHome user;
    QTemporaryDir files;
    const QString archive = files.filePath("shop.vtzip");
    const QString libraryPath = files.filePath("libs/Wood.clb");
    // Spaces and line breaks matter here: the imported files are compared byte for byte, so an
    // import that parsed and rewrote the JSON in another layout would fail.
    QByteArray hotkeys = "{\n    \"actionSave\": \"Ctrl+Alt+S\"\n}\n";
    QByteArray presets = "{\"Photo\": {\"Contrast\": 3}}";
    QByteArray libraryBytes;
    QByteArray artBytes;
    bool selectImported = false;
    {
        WindowFixture source;
        AppPrefs *prefs = appState().prefs;
        ASSERT_NE(prefs, nullptr);
        CutLibrary library;
        library.setDisplayName(QStringLiteral("Wood"));
        QDir().mkpath(files.filePath("libs"));
        ASSERT_TRUE(library.save(libraryPath));
        // The saved file is read back as the reference, so the test needs no knowledge of the
        // library format.
        libraryBytes = bytesOf(libraryPath);
        prefs->materialLibraries << libraryPath;
        auto *device = new LaserDevice;
        device->name = QStringLiteral("GRBL");
        device->displayName = QStringLiteral("Shop Laser");
        device->guid = QStringLiteral("SHOPLASER1");
        // The same full path that was added to materialLibraries. It points into the exporting
        // side's folder, so after the import it must have changed to the imported copy's path.
        device->lastDevLibraryPath = libraryPath;
        prefs->devices.append(device);
        // Inverted instead of set to a fixed value, so the exported setting differs from the one
        // this window started with. If it starts as false, true is exported, and a second window
        // that also starts as false can only show true through the import.
        selectImported = !prefs->selectImportedShapes;
        prefs->selectImportedShapes = selectImported;
        writeBytes(source.settingsPath("hotkeys.json"), hotkeys);
        writeBytes(source.settingsPath("presets/image_presets.vtimg"), presets);
        ArtLibrary art;
        ASSERT_TRUE(art.createEmpty(files.filePath("Shapes.vtart")));
        artBytes = bytesOf(files.filePath("Shapes.vtart"));
        ASSERT_TRUE(ArtLibrary::registerLibrary(files.filePath("Shapes.vtart")));

        // A single path, so the export's file question gets the archive and any further one would
        // be answered as cancelled.
        FileAnswers answers({archive});
        ScriptedDialogs dialogs;
        // The answer presses the dialog's own OK button, so the export runs inside the dialog. The
        // Accepted result is checked here because the value returned to the window is deliberately
        // a different one.
        dialogs.answer("BundleExportDialog", [](QDialog &d) {
            d.show();
            clickButton(d.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok));
            EXPECT_EQ(d.result(), int(QDialog::Accepted));
            return int(QDialog::Rejected); // done already; no second export
        });
        source.window->ui->actionExport_Bundle->trigger();
        // Art libraries are registered through static functions, not through the window, so they
        // are unloaded by hand. Otherwise Shapes could still be registered when the second stage
        // checks that the import registered it.
        ArtLibrary::unloadAll();
    }
    ASSERT_TRUE(QFileInfo(archive).isFile());

    WindowFixture fresh;
    QStringList alerts;
    // Message boxes are answered with 0 and collected, so an unexpected one shows up with its text
    // in the failure message. The handler refers to a local list and is removed again right after
    // the import.
    setAlertHandler([&alerts](const AlertBoxRequest &box) {
        alerts << box.title + ": " + box.text;
        return 0;
    });
    AppPrefs *prefs = appState().prefs;
    // Confirms the starting point: with no device here, the single device found later must have
    // come from the bundle.
    ASSERT_TRUE(prefs->devices.items().isEmpty());
    FileAnswers answers({archive});
    ScriptedDialogs dialogs;
    QStringList statuses;
    dialogs.answer("BundleImportDialog", [&statuses](QDialog &d) {
        auto &dialog = static_cast<BundleImportDialog &>(d);
        // The walk also visits group nodes, so only entries of class "reader" are noted. It runs
        // before Import is pressed and so records what the dialog planned to do, not what it did.
        dialog.model()->root().forEach([&statuses](ZipAction *a) {
            if (a->value("class").toString() == QLatin1String("reader"))
                statuses << a->value("name").toString() + ":" + a->value("status").toString();
        });
        clickButton(d.findChild<QPushButton *>("pbImport"));
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        return int(QDialog::Accepted);
    });
    // Everything below relies on the import being finished when trigger returns; the dialog is
    // answered within this call.
    fresh.window->ui->actionImport_Bundle->trigger();
    setAlertHandler({});
    // Exactly one dialog may have opened, so the import asked no further question.
    ASSERT_EQ(dialogs.run(), QList<QByteArray>{"BundleImportDialog"});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(' ').toStdString();
    EXPECT_EQ(statuses, (QStringList{"Settings:merge", "Hotkeys:merge", "Image Presets:merge", "Shop Laser:merge",
                                     "Wood:merge", "Shapes:merge"}));

    // Fetched again instead of reusing the earlier pointer, so the checks read the preferences the
    // application holds after the import.
    prefs = appState().prefs;
    const QString documents = user.home.filePath("Documents/Vantor/");
    const QString importedLibrary = documents + "MaterialLibraries/Wood.clb";
    EXPECT_EQ(prefs->selectImportedShapes, selectImported);
    ASSERT_EQ(prefs->devices.items().size(), 1);
    const LaserDevice *device = prefs->devices.items().first();
    EXPECT_EQ(device->displayName, QStringLiteral("Shop Laser"));
    EXPECT_EQ(device->guid, QStringLiteral("SHOPLASER1"));
    // The link was rewritten: libs/Wood.clb of the exporting side has become
    // MaterialLibraries/Wood.clb below the new documents folder, the same path that
    // materialLibraries must now contain.
    EXPECT_EQ(device->lastDevLibraryPath, importedLibrary);
    EXPECT_EQ(bytesOf(importedLibrary), libraryBytes);
    EXPECT_TRUE(prefs->materialLibraries.contains(importedLibrary));
    EXPECT_EQ(bytesOf(fresh.settingsPath("hotkeys.json")), hotkeys);
    EXPECT_EQ(bytesOf(fresh.settingsPath("presets/image_presets.vtimg")), presets);
    EXPECT_EQ(bytesOf(documents + "ArtLibraries/Shapes.vtart"), artBytes);
    // The byte comparison proves only that the file was copied. An index of 0 or more shows that
    // the library was registered too.
    EXPECT_GE(ArtLibrary::indexOfLibrary(documents + "ArtLibraries/Shapes.vtart"), 0);
    ArtLibrary::unloadAll();
}

// Here the archive is put together by hand, with a vendor record next to the device and the
// manifest. The page text is taken while the dialog is open; the device is checked after the
// import, both in the preferences and in the window's list.
TEST(BundleImportFromWindow, AVendorBundleShowsItsPageAndImportsItsMachine)
{
    FreshHome user;
    QTemporaryDir files;
    const QString archive = files.filePath("acme.vtvendor");
    LaserDevice made;
    made.name = QStringLiteral("GRBL");
    made.guid = QStringLiteral("ACMEFORTY1");
    made.displayName = QStringLiteral("Acme 40");
    // Takes the first device out of the generated document. It is wrapped again below in an object
    // that holds DeviceList alone, so nothing else from that document reaches the archive.
    const QJsonObject device = QJsonDocument::fromJson(deviceBundleJson(made, true, QImage()))
                                   .object()
                                   .value("DeviceList")
                                   .toArray()
                                   .at(0)
                                   .toObject();
    // Both filename and source must equal the archive member's name used below, since the manifest
    // entry refers to the device data by that name.
    const QJsonObject entry{{"name", "Acme 40"},           {"group", "Devices"},
                            {"action", "import-device"},   {"icon", "protocol:GRBL"},
                            {"filename", "ACMEFORTY1.vtdev"}, {"source", "ACMEFORTY1.vtdev"}};
    const QJsonObject vendor{{"vendor_name", "Acme"}, {"vendor_about", "Lasers"}, {"vendor_url", "acme.example"}};
    ASSERT_TRUE(writeRawArchive(
        archive, {{"ACMEFORTY1.vtdev", QJsonDocument(QJsonObject{{"DeviceList", QJsonArray{device}}}).toJson()},
                  {"vendor.json", QJsonDocument(vendor).toJson()},
                  {"VantorSoftware.json", manifestOf({entry})}}));

    WindowFixture fixture;
    QStringList alerts;
    setAlertHandler([&alerts](const AlertBoxRequest &box) {
        alerts << box.title;
        return 0;
    });
    FileAnswers answers({archive});
    ScriptedDialogs dialogs;
    QString page;
    dialogs.answer("BundleImportDialog", [&page](QDialog &d) {
        // Read before Import is pressed. If the label is missing, page stays empty and the two
        // content checks fail.
        if (auto *label = d.findChild<QLabel *>("lblVendorInfo"))
            page = label->text();
        clickButton(d.findChild<QPushButton *>("pbImport"));
        return int(QDialog::Accepted);
    });
    fixture.window->ui->actionImport_Bundle->trigger();
    setAlertHandler({});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(' ').toStdString();
    EXPECT_TRUE(page.contains("<p>Acme</p>"));
    EXPECT_TRUE(page.contains("<a href=\"https://acme.example\">acme.example</a>"));
    const auto &devices = appState().prefs->devices.items();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first()->displayName, QStringLiteral("Acme 40"));
    // A device in the preferences does not prove that the window shows it, so the combo box is
    // searched as well; findText gives -1 when the name is absent.
    EXPECT_GE(fixture.window->ui->cbDeviceList->findText("Acme 40"), 0) << "the device list rebuilt";
}

// A settings bundle's kept layers pass the preferences' door: a value past
// every box is held, and the window says so once the import is through.
TEST(BundleImportFromWindow, HeldValuesOfTheImportedSettingsAreSaid)
{
    FreshHome user;
    QTemporaryDir files;
    const QString archive = files.filePath("dots.vtzip");
    // The window's default layers, which the import changes, go with it.
    WindowFixture fixture;
    // Starts from the window's own stored settings, so the archive member is a full settings
    // document in which only the keys changed below differ.
    QJsonObject settings = appState().prefs->storedJson();
    for (const char *key : {"DeviceList", "RecentFiles", "WindowPosX", "WindowSizeX", "ArtLibraries"})
        settings.remove(key);
    settings.insert("SelectImportedShapes", !appState().prefs->selectImportedShapes);
    // One layer at index 3 whose dotTime of 100000 lies far above the 5000 it should be held to.
    // The index decides where the result is read after the import.
    settings.insert("CutList", QJsonArray{QJsonObject{{"type", "Cut"}, {"index", 3}, {"name", "Dots"},
                                                      {"dotMode", true}, {"dotTime", 100000}}});
    const QJsonObject entry{{"name", "Settings"},
                            {"group", "Application"},
                            {"action", "import-settings"},
                            {"filename", "settings.vtprefs"},
                            {"source", "settings.vtprefs"}};
    ASSERT_TRUE(writeRawArchive(archive, {{"settings.vtprefs", QJsonDocument(settings).toJson()},
                                          {"VantorSoftware.json", manifestOf({entry})}}));
    QStringList alerts;
    setAlertHandler([&alerts](const AlertBoxRequest &box) {
        alerts << box.title + ": " + box.text;
        return 0;
    });
    FileAnswers answers({archive});
    ScriptedDialogs dialogs;
    dialogs.answer("BundleImportDialog", [](QDialog &d) {
        clickButton(d.findChild<QPushButton *>("pbImport"));
        return int(QDialog::Accepted);
    });
    fixture.window->ui->actionImport_Bundle->trigger();
    setAlertHandler({});
    // Index 3 matches the index in the CutList written above. The value must arrive as 5000, and
    // the window's label must name the layer, the key, the value sent and the value kept. The
    // empty alert list shows that no message box was used for it.
    const float dotTime = appState().defaultVectorCuts.at(3)->subLayer(0).dotTime;
    const QString said = fixture.window->highlitLabel()->text();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(' ').toStdString();
    EXPECT_EQ(dotTime, 5000.0f);
    EXPECT_EQ(said, QStringLiteral("Layer 'Dots': dotTime 100000 was set to 5000."));
}
