// The bundle import: the entry checks and apply steps over temporary
// folders, and the dialog driven through its buttons and the model's check
// boxes. Bundles are built here with libzip, hostile ones included; the
// documents folder is a temporary home's.

#include "ui/dialogs/bundles/bundleimportdialog.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "io/zip/zipreader.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "tests/app/core/eventrecorder.h"
#include "tests/io/zip/zipkit.h"
#include "tests/support/envguard.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/bundles/zipactionmodel.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt's indented form ends in a line feed. The test that pads a member to an exact size has to take
// that byte off first.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// A file that can't be opened gives the same empty array as an empty file, so existence is proved
// only by comparing with content that isn't empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders and replaces a file already there. The ASSERT leaves only this
// helper: after a failed open the calling test runs on without its file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "source" starts out equal to "filename". "filename" names the archive member, while "source" is
// the name the target on disk is made from, so tests that want the two to differ overwrite
// "source" afterwards. With no group the key is left out altogether, and the dialog lists the
// entry under "Ungrouped".
QJsonObject entryJson(const QString &name, const QString &action, const QString &filename,
                      const QString &group = QString(), qint64 size = 0)
{
    QJsonObject e{{"name", name}, {"action", action}, {"filename", filename}, {"source", filename},
                  {"size", double(size)}};
    if (!group.isEmpty())
        e.insert("group", group);
    return e;
}

// Both version values are written as strings, since versionAccepted refuses a numeric "Bundle".
// Pass another version to get a rejected bundle or one that draws the newer-bundle warning.
QJsonObject manifestJson(const QJsonArray &entries, const QString &version = QStringLiteral("2.0.02"),
                         const QString &format = QStringLiteral("1.0"))
{
    return QJsonObject{{"VantorSoftware",
                        QJsonObject{{"guid", "ABCDEFGHIJ"},
                                    {"manifest", entries},
                                    {"version", QJsonObject{{"Bundle", format}, {"Vantor", version}}}}}};
}

// The list holds exactly one device because deviceFromDeviceList refuses any other count. Tests of
// bad lists build their JSON themselves.
QByteArray deviceMember(const QJsonObject &device)
{
    return json(QJsonObject{{"DeviceList", QJsonArray{device}}});
}

// Stands in for the main window.
struct RecordingHost : BundleImportHost
{
    // Borrowed from the fixture, which sets it in SetUp.
    AppPrefs *prefs = nullptr;
    int libraryLists = 0;
    QList<ArtLibrary *> artAdded;
    QStringList hotkeyFiles;
    // Counts requests, refused ones included, because the increment comes before the answer.
    int released = 0;
    // Set to false to play a window that can't give up its preferences at the moment.
    bool allowRelease = true;
    AppPrefs *preferences() override { return prefs; }
    bool releasePreferences() override
    {
        ++released;
        return allowRelease;
    }
    void cutLibrariesChanged() override { ++libraryLists; }
    void artLibraryAdded(ArtLibrary *library) override { artAdded << library; }
    void reloadHotkeys(const QString &path) override { hotkeyFiles << path; }
};

// Fixture for the import tests. googletest builds a new one for each test, so folders,
// preferences, host and alert list start fresh. The application state, import host, alert handler
// and loaded art libraries are global, however, and SetUp and TearDown must install and clear them
// in pairs.
class BundleImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put back whatever preferences the process had before this
        // test.
        before = appState().prefs;
        appState().prefs = &prefs;
        host.prefs = &prefs;
        setBundleImportHost(&host);
        // Answers each alert at once, so no box waits for a user, and records it as "title: text".
        // Tests compare against that joined form.
        setAlertHandler([this](const AlertBoxRequest &box) {
            alerts << box.title + QStringLiteral(": ") + box.text;
            return 0;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the host, the preferences and the alert handler it may use
        // are still installed.
        dialog.reset();
        // Loaded libraries are kept globally. One left over would shift the index the art library
        // test expects to be 0, or make an entry count as already loaded.
        ArtLibrary::unloadAll();
        // The handler captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        setAlertHandler({});
        setBundleImportHost(nullptr);
        appState().prefs = before;
    }

    // Without an argument the result ends in a slash. filesOutside relies on that: as a prefix it
    // matches only what lies inside the folder, not a sibling whose name merely starts the same
    // way.
    QString documents(const QString &relative = QString()) const
    {
        return home.filePath(QStringLiteral("Documents/Vantor/") + relative);
    }
    // A bundle of these members, the manifest last.
    QString bundle(const QList<QPair<QString, QByteArray>> &members, const QJsonArray &entries,
                   const QString &version = QStringLiteral("2.0.02"))
    {
        QList<QPair<QString, QByteArray>> all = members;
        all.append({QStringLiteral("VantorSoftware.json"), json(manifestJson(entries, version))});
        // The running number gives b1.vtzip, b2.vtzip and so on, so a test can open several
        // bundles without one overwriting another.
        const QString path = out.filePath(QStringLiteral("b%1.vtzip").arg(++bundles));
        // EXPECT rather than ASSERT, because googletest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_TRUE(writeRawArchive(path, all));
        return path;
    }
    // Replaces the previous dialog. The new one is fully built before the assignment destroys the
    // old one, and any entry or model pointer taken from the old one must not be used afterwards.
    BundleImportDialog &open(const QString &path, bool deviceOnly = false)
    {
        dialog = std::make_unique<BundleImportDialog>(nullptr, path, deviceOnly);
        return *dialog;
    }
    // Returns the first row with this name, or null. Group rows carry names too, so an entry named
    // like a group could find the group instead.
    ZipAction *entry(const QString &name) { return dialog->model()->root().findFirst("name", name); }
    // A row that isn't there gives "<missing>", which keeps it apart from a row whose status is
    // empty.
    QString status(const QString &name)
    {
        ZipAction *e = entry(name);
        return e ? e->value("status").toString() : QStringLiteral("<missing>");
    }
    // Also false when the row doesn't exist, so an expectation of false should be paired with one
    // on its status.
    bool checked(const QString &name) { return entry(name) && entry(name)->value("checked").toBool(); }
    // Uses the check state role, the way a view would when the user clicks the box. It works on
    // rows the dialog left unchecked, such as an entry in error, which is how a test forces such
    // an entry to be applied.
    void setChecked(const QString &name, bool on)
    {
        ZipActionModel *model = dialog->model();
        ASSERT_TRUE(model->setData(model->indexOf(entry(name)), on ? Qt::Checked : Qt::Unchecked,
                                   Qt::CheckStateRole));
    }
    // Finds the button by object name, so renaming one in the dialog fails here with that name in
    // the message. The ASSERT ends only this helper, not the test.
    void click(const char *objectName)
    {
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The pointer returned is the one held in the list, so a test can go on changing the device
    // after it was added.
    LaserDevice *addDevice(const QString &name, const QString &guid)
    {
        auto *d = new LaserDevice;
        d->name = QStringLiteral("GRBL");
        d->displayName = name;
        d->guid = guid;
        d->width = 400;
        d->height = 300;
        prefs.devices.append(d);
        return d;
    }
    // Goes through the exporter's own routine, so the devices offered to the import have the form
    // an export writes. The single device is then unwrapped so that tests can alter its keys and
    // wrap it again with deviceMember.
    QJsonObject deviceJson(const LaserDevice &device)
    {
        return QJsonDocument::fromJson(deviceBundleJson(device, false, QImage()))
            .object()
            .value("DeviceList")
            .toArray()
            .at(0)
            .toObject();
    }
    // Every file under the temporary roots that is not where a bundle may
    // write: the documents folders and the settings folder.
    QStringList filesOutside()
    {
        // The settings folder is a temporary root of its own and isn't walked, so nothing written
        // there is reported.
        QStringList stray;
        for (const QTemporaryDir *root : {&home, &out}) {
            // Hidden entries are included so that something dropped into a folder such as .config
            // is noticed.
            QDirIterator it(root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Bundles are excused only under the output root, where bundle() puts them; a
                // .vtzip under the home folder is reported. Other files a test creates under the
                // output root count as strays as well.
                if (path.startsWith(documents()) || (root == &out && path.endsWith(".vtzip")))
                    continue;
                stray << path;
            }
        }
        return stray;
    }

    // Declaration order matters from here on. Each guard takes its path from a folder declared
    // above it, and since members are destroyed in reverse, the environment is restored before the
    // folder is deleted.
    QTemporaryDir home;
    EnvGuard homeGuard{"HOME", home.path().toUtf8()};
    EnvGuard xdgGuard{"XDG_CONFIG_HOME", home.filePath(".config").toUtf8()};
    QTemporaryDir settingsDir;
    // Must follow settingsDir, whose path it reads while it is being constructed.
    ScopedSettingsFolder settings{settingsDir.path()};
    QTemporaryDir out;
    int bundles = 0;
    AppPrefs prefs;
    AppPrefs *before = nullptr;
    RecordingHost host;
    QStringList alerts;
    // Declared last, so even without TearDown it would be destroyed before the preferences and
    // host it works with.
    std::unique_ptr<BundleImportDialog> dialog;
};

} // namespace

// ---- the shared routines ----

TEST_F(BundleImportTest, TargetsAreReservedOncePerBundleAndNeverOverAFile)
{
    // The call creates the folder and returns it with a trailing slash, which is why the names
    // below can simply be appended.
    const QString folder = documentsSubfolder("MaterialLibraries");
    EXPECT_EQ(folder, documents("MaterialLibraries/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    writeFile(folder + "beech.clb", "on disk");
    BundleImportSession session;
    // beech.clb exists on disk, so the first free name is beech_1.clb.
    EXPECT_EQ(reserveTargetPath(session, folder, "beech.clb"), folder + "beech_1.clb");
    // beech_1.clb was never written. It is skipped only because the session remembers handing it
    // out, which keeps two entries of one bundle from sharing a target.
    EXPECT_EQ(reserveTargetPath(session, folder, "beech.clb"), folder + "beech_2.clb");
    EXPECT_EQ(reserveTargetPath(session, folder, "oak.clb"), folder + "oak.clb");
    EXPECT_EQ(reserveTargetPath(session, folder, "oak.clb"), folder + "oak_1.clb");
    EXPECT_EQ(reserveTargetPath(session, folder, "my.lib.clb"), folder + "my.lib.clb");
    // The number goes before the first dot, not the last: my.lib.clb becomes my_1.lib.clb.
    EXPECT_EQ(reserveTargetPath(session, folder, "my.lib.clb"), folder + "my_1.lib.clb");
    // No oak.clb was ever written, so a session without memory of the earlier calls gets the plain
    // name again.
    BundleImportSession next;
    EXPECT_EQ(reserveTargetPath(next, folder, "oak.clb"), folder + "oak.clb") << "reservations are the dialog's";
}

TEST_F(BundleImportTest, NamesFromABundleKeepOnlyTheirLastComponent)
{
    // An empty result means the name is unusable. That covers the dot names, a name ending in a
    // slash, and one with backslashes, which is refused whole rather than split. The explicit
    // length of 3 keeps the zero character inside the string; without it the case would test a
    // plain "x".
    const struct
    {
        QString name, expected;
    } cases[] = {
        {"x.clb", "x.clb"},           {"../x.clb", "x.clb"},   {"../../.config/autostart/x.desktop", "x.desktop"},
        {"/etc/passwd", "passwd"},    {"..", ""},              {".", ""},
        {"", ""},                     {"a/..", ""},            {"..\\..\\x.clb", ""},
        {QString::fromLatin1("x\0y", 3), ""},     {"dir/", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bundleFileName(c.name), c.expected) << c.name.toStdString();
}

TEST_F(BundleImportTest, JsonKeysAreNumberedUpToTheLimit)
{
    QJsonObject o{{"A", 1}, {"B", 2}};
    EXPECT_EQ(uniqueJsonKey(o, "C", 999), QStringLiteral("C"));
    // A key already in use gets the lowest free number in brackets, starting from 1.
    EXPECT_EQ(uniqueJsonKey(o, "A", 999), QStringLiteral("A (1)"));
    o.insert("A (1)", 3);
    EXPECT_EQ(uniqueJsonKey(o, "A", 999), QStringLiteral("A (2)"));
    // "A (1)" is already there, so filling 2 to 999 leaves no number within the limit.
    for (int n = 2; n <= 999; ++n)
        o.insert(QStringLiteral("A (%1)").arg(n), n);
    // An empty key tells the caller that no name was left. The presets check has to treat that as
    // an error rather than store under an empty key.
    EXPECT_EQ(uniqueJsonKey(o, "A", 999), QString());
}

TEST_F(BundleImportTest, ASharedFileIsStoredOncePerContentUnderItsHash)
{
    // SHA-1 of "lens correction" begins 0df5084b9c14acdb (worked out apart
    // from the program).
    const QString first = storeSharedFile("CorFiles", "Lens.COR", "lens correction");
    // The stored name is the base name, the first 16 hexadecimal digits of the hash, and the
    // extension in lower case, so "Lens.COR" ends in ".cor".
    EXPECT_EQ(first, documents("CorFiles/Lens.0df5084b9c14acdb.cor"));
    EXPECT_EQ(fileBytes(first), QByteArray("lens correction"));
    // Content decides: the second name, other.cor, is dropped and the path of the existing copy
    // comes back.
    EXPECT_EQ(storeSharedFile("CorFiles", "other.cor", "lens correction"), first) << "same content, one copy";
    // Folders in the given name are cut off, so the file stays in CorFiles.
    const QString second = storeSharedFile("CorFiles", "../../Lens.cor", "other content");
    EXPECT_TRUE(second.startsWith(documents("CorFiles/Lens."))) << second.toStdString();
    EXPECT_NE(second, first);
    // Nothing usable is left of "..", and the empty path reports that the file wasn't stored.
    EXPECT_EQ(storeSharedFile("CorFiles", "..", "x"), QString());
    EXPECT_TRUE(filesOutside().isEmpty()) << filesOutside().join(' ').toStdString();
}

// The accepted shape is an object whose "DeviceList" is an array holding one object. Two devices,
// a number in place of the device, an object in place of the array and a bare array each give an
// undefined value, which can't be mistaken for a device.
TEST_F(BundleImportTest, OnlyOneDeviceObjectIsADevice)
{
    const QJsonObject device{{"GUID", "A"}};
    EXPECT_EQ(deviceFromDeviceList(QJsonObject{{"DeviceList", QJsonArray{device}}}), QJsonValue(device));
    EXPECT_TRUE(deviceFromDeviceList(QJsonObject{{"DeviceList", QJsonArray{device, device}}}).isUndefined());
    EXPECT_TRUE(deviceFromDeviceList(QJsonObject{{"DeviceList", QJsonArray{1}}}).isUndefined());
    EXPECT_TRUE(deviceFromDeviceList(QJsonObject{{"DeviceList", device}}).isUndefined());
    EXPECT_TRUE(deviceFromDeviceList(QJsonArray{device}).isUndefined());
}

TEST(BundleVersion, AcceptedFromOneSixAndNewerOnesWarned)
{
    const struct
    {
        QString format, version;
        bool accepted, newer;
    } cases[] = {
        {"1.0", "1.5.9", false, false}, {"1.0", "1.6.0", true, false},  {"1.0", "2.0.0", true, false},
        {"1.0", "0.9.9", false, false}, {"1.0", "0.0.1", false, false}, {"1.0", "1.6", false, false},
        {"1.1", "2.0.0", false, false}, {"1.0", "2.1.0", true, true},   {"1.0", "3.0.0", true, true},
        {"1.0", "2.0.99", true, false}, {"1.0", "1.9.0", true, false},  {"1.0", "x.y.z", false, false},
        {"1.0", "1.6.0.1", false, false},
    };
    for (const auto &c : cases) {
        // Starts as true so that the call has to write false itself, also for versions it refuses.
        bool newer = true;
        const QJsonObject version{{"Bundle", c.format}, {"Vantor", c.version}};
        EXPECT_EQ(BundleImportDialog::versionAccepted(version, "2.0.02", &newer), c.accepted)
            << c.format.toStdString() << " " << c.version.toStdString();
        EXPECT_EQ(newer, c.newer) << c.version.toStdString();
    }
    bool newer = false;
    // Values of the wrong type are refused as well: a plain string in place of the version object,
    // then a number in place of the format string.
    EXPECT_FALSE(BundleImportDialog::versionAccepted(QJsonValue("2.0.0"), "2.0.02", &newer));
    EXPECT_FALSE(BundleImportDialog::versionAccepted(QJsonObject{{"Bundle", 1.0}, {"Vantor", "2.0.0"}}, "2.0.02",
                                                     &newer));
}

// ---- the dialog ----

TEST_F(BundleImportTest, TheTreeListsObjectsUnderTheirGroupsAndWarnsOfNewerBundles)
{
    // The string and the 7 are not objects and must be passed over without stopping the entries
    // after them.
    QJsonArray entries{entryJson("Loose", "import-hotkeys", "hotkeys.json"), QJsonValue("a string"), 7,
                       entryJson("Wood", "import-cutlib", "Wood.clb", "Material Libraries", 9)};
    const QString path = bundle({{"hotkeys.json", "{}"}, {"Wood.clb", "<lib/>"}}, entries, "2.1.0");
    open(path);
    // Comparing the whole list also proves that the warning came once and nothing else was said.
    EXPECT_EQ(alerts, QStringList{"Newer Bundle Format: Warning: This bundle was created with a later version of "
                                  "the application."});
    QStringList tree;
    dialog->model()->root().forEach([&tree](ZipAction *a) { tree << a->value("name").toString(); });
    // Rows are visited depth first, each group before its entries, and the groups stand in the
    // order the manifest first needs them.
    EXPECT_EQ(tree, (QStringList{"Ungrouped", "Loose", "Material Libraries", "Wood"}));
    EXPECT_EQ(entry("Wood")->value("size").toLongLong(), 9);
    EXPECT_EQ(entry("Wood")->value("class").toString(), QStringLiteral("reader"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bundle Import"));
    EXPECT_TRUE(dialog->findChild<QWidget *>("saVendorInfo")->isHidden()) << "no vendor.json";

    // A rejected manifest lists nothing and says nothing.
    alerts.clear();
    // Version 1.5.9 is just below the oldest accepted one, 1.6.0.
    open(bundle({{"hotkeys.json", "{}"}}, {entryJson("Keys", "import-hotkeys", "hotkeys.json")}, "1.5.9"));
    EXPECT_EQ(dialog->model()->rowCount(), 0);
    EXPECT_TRUE(alerts.isEmpty());
    open(out.filePath("missing.vtzip"));
    EXPECT_EQ(dialog->model()->rowCount(), 0);
}

// In this mode the settings entry gets no row at all, while the tool library is listed but comes
// up as an error and unchecked.
TEST_F(BundleImportTest, DeviceOnlyModeListsDevicesAndTheirLibrariesOnly)
{
    const QJsonObject device{{"GUID", "NEWDEVICE1"}, {"DisplayName", "New"}, {"Name", "GRBL"}};
    QJsonArray entries{entryJson("Settings", "import-settings", "settings.vtprefs", "Application"),
                       entryJson("New", "import-device", "NEWDEVICE1.vtdev", "Devices"),
                       entryJson("Wood", "import-cutlib", "Wood.clb", "Material Libraries"),
                       entryJson("Bits", "import-toollib", "bits.tlb", "Tool Libraries")};
    open(bundle({{"settings.vtprefs", "{}"}, {"NEWDEVICE1.vtdev", deviceMember(device)}, {"Wood.clb", "<lib/>"},
                 {"bits.tlb", "x"}},
                entries),
         true);
    EXPECT_EQ(entry("Settings"), nullptr);
    EXPECT_EQ(status("New"), QStringLiteral("merge"));
    EXPECT_EQ(status("Wood"), QStringLiteral("merge"));
    EXPECT_EQ(status("Bits"), QStringLiteral("error"));
    EXPECT_FALSE(checked("Bits"));
    EXPECT_TRUE(checked("New"));
}

TEST_F(BundleImportTest, AllAndNoneSpareDoneRowsAndLinksFollowTheLibrarysCheck)
{
    // The same bytes as the bundle's member, so the entry is done before anything is imported.
    writeFile(settingsDir.filePath("hotkeys.json"), "{\"keys\": 1}");
    QJsonObject device = entryJson("New", "import-device", "NEWDEVICE1.vtdev", "Devices");
    // "link-name" is the text shown in the device's notes column; "link-filename" ties the device
    // to the library entry with that file name.
    device.insert("link-name", "Wood");
    device.insert("link-filename", "Wood.clb");
    QJsonArray entries{entryJson("Hotkeys", "import-hotkeys", "hotkeys.json", "Application"), device,
                       entryJson("Wood", "import-cutlib", "Wood.clb", "Material Libraries")};
    open(bundle({{"hotkeys.json", "{\"keys\": 1}"},
                 {"NEWDEVICE1.vtdev", deviceMember({{"GUID", "NEWDEVICE1"}, {"DisplayName", "New"}})},
                 {"Wood.clb", "<lib/>"}},
                entries));
    ZipActionModel *model = dialog->model();
    EXPECT_EQ(status("Hotkeys"), QStringLiteral("done"));
    // A done row is disabled, so the user can't change its check.
    EXPECT_FALSE(model->flags(model->indexOf(entry("Hotkeys"))).testFlag(Qt::ItemIsEnabled));
    // Looks the index up on each call and reads column 3 of the device row, whose enabled state
    // shows whether the linked library will come along.
    const auto notesEnabled = [&] { return model->flags(model->indexOf(entry("New"), 3)).testFlag(Qt::ItemIsEnabled); };
    EXPECT_TRUE(notesEnabled());
    EXPECT_EQ(model->data(model->indexOf(entry("New"), 3)).toString(), QStringLiteral("Wood"));

    setChecked("Wood", false);
    EXPECT_FALSE(notesEnabled());
    setChecked("Wood", true);
    EXPECT_TRUE(notesEnabled());

    click("pbSelectNone");
    EXPECT_TRUE(checked("Hotkeys")) << "done keeps its check";
    EXPECT_FALSE(checked("New"));
    EXPECT_FALSE(checked("Wood"));
    EXPECT_FALSE(notesEnabled());
    click("pbSelectAll");
    EXPECT_TRUE(checked("Hotkeys"));
    EXPECT_TRUE(checked("Wood"));
    EXPECT_TRUE(notesEnabled());

    // Import with nothing new checked: nothing applied, no device event.
    click("pbSelectNone");
    // Created after the dialog was opened, so it holds only what the import itself sends.
    EventRecorder events;
    click("pbImport");
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // The done hotkeys row is still checked at this point, so this also shows that a check alone
    // doesn't cause an apply.
    EXPECT_FALSE(events.types().contains(DeviceListChanged));
    EXPECT_TRUE(host.hotkeyFiles.isEmpty()) << "done is never applied";
    EXPECT_TRUE(prefs.devices.items().isEmpty());
}

TEST_F(BundleImportTest, TheVendorPageShowsTheVendorsRecordEscaped)
{
    // The values cover markup characters, a line break, an address with no scheme, which gets
    // https in the link but not in its text, and a scheme that must not become a link.
    const QJsonObject vendor{{"vendor_name", "Acme <b>"},
                             {"vendor_about", "One\nTwo < three"},
                             {"vendor_url", "acme.example"},
                             {"support_url", "file:///etc/passwd"},
                             {"support_email", "help@acme.example"}};
    // The manifest has no entries; the vendor page doesn't depend on there being any.
    open(bundle({{"vendor.json", json(vendor)}}, {}));
    const auto *page = dialog->findChild<QLabel *>("lblVendorInfo");
    ASSERT_NE(page, nullptr);
    const QString html = page->text();
    EXPECT_TRUE(html.contains("<p>Acme &lt;b&gt;</p>"));
    EXPECT_TRUE(html.contains("<p>One<br/>Two &lt; three</p>"));
    EXPECT_TRUE(html.contains("<a href=\"https://acme.example\">acme.example</a>"));
    EXPECT_TRUE(html.contains("<a href=\"mailto:help@acme.example\">help@acme.example</a>"));
    EXPECT_FALSE(html.contains("href=\"file:")) << "other schemes stay text";
    EXPECT_FALSE(dialog->findChild<QWidget *>("saVendorInfo")->isHidden());
    EXPECT_NE(dialog->findChild<QWidget *>("vendorSplitter"), nullptr);
}

// ---- the checks and applies ----

TEST_F(BundleImportTest, ArtLibrariesDoneWhenLoadedRegisteredOnlyWhenInPlace)
{
    // Built under the output folder only to obtain the bytes of a real library. This copy is never
    // offered to the import as a file.
    const QString source = out.filePath("src/Shapes.vtart");
    QDir().mkpath(out.filePath("src"));
    ArtLibrary made;
    ASSERT_TRUE(made.createEmpty(source));
    const QByteArray bytes = fileBytes(source);
    const QString target = documents("ArtLibraries/Shapes.vtart");
    // The same bytes already stand at the target, but the library isn't loaded.
    writeFile(target, bytes);
    QJsonArray entries{entryJson("Shapes", "import-artlib", "Shapes.vtart", "Art Libraries", bytes.size())};
    const QString path = bundle({{"Shapes.vtart", bytes}}, entries);

    open(path);
    // Not done yet, since the library still has to be loaded. The copy is skipped, and the path is
    // the existing file instead of a numbered second one.
    EXPECT_EQ(status("Shapes"), QStringLiteral("merge"));
    EXPECT_TRUE(entry("Shapes")->value("skip-file").toBool());
    EXPECT_EQ(entry("Shapes")->value("path").toString(), target);
    click("pbImport");
    ASSERT_EQ(host.artAdded.size(), 1);
    EXPECT_EQ(host.artAdded.first()->path, target);
    EXPECT_EQ(ArtLibrary::indexOfLibrary(target), 0);

    // The same bundle again: now that the import has loaded the library, nothing is left to do.
    open(path);
    EXPECT_EQ(status("Shapes"), QStringLiteral("done")) << "identical and loaded";
}

TEST_F(BundleImportTest, CutLibrariesGoBesideAnOtherFileAndJoinTheList)
{
    writeFile(documents("MaterialLibraries/beech.clb"), "someone else's");
    QJsonObject second = entryJson("Beech again", "import-cutlib", "beech_1.clb", "Material Libraries");
    // The target name comes from "source". beech.clb is on disk and beech_1.clb is reserved for
    // the first entry, so this one gets beech_2.clb, although its member is called beech_1.clb.
    second.insert("source", "beech.clb");
    QJsonObject hostile = entryJson("Escape", "import-cutlib", "x.clb", "Material Libraries");
    hostile.insert("source", "../../../x.clb");
    QJsonObject backslash = entryJson("Back", "import-cutlib", "y.clb", "Material Libraries");
    // Backslashes leave no usable name, so this entry gets an error where the one above is reduced
    // to x.clb.
    backslash.insert("source", "..\\..\\y.clb");
    QJsonArray entries{entryJson("Beech", "import-cutlib", "beech.clb", "Material Libraries"), second, hostile,
                       backslash};
    open(bundle({{"beech.clb", "<one/>"}, {"beech_1.clb", "<two/>"}, {"x.clb", "<x/>"}, {"y.clb", "<y/>"}},
                entries));
    // Targets are settled while the bundle is opened, before the import button is pressed.
    EXPECT_EQ(entry("Beech")->value("path").toString(), documents("MaterialLibraries/beech_1.clb"));
    EXPECT_EQ(entry("Beech again")->value("path").toString(), documents("MaterialLibraries/beech_2.clb"));
    EXPECT_EQ(entry("Escape")->value("path").toString(), documents("MaterialLibraries/x.clb"));
    EXPECT_EQ(status("Back"), QStringLiteral("error"));
    click("pbImport");
    EXPECT_EQ(fileBytes(documents("MaterialLibraries/beech.clb")), QByteArray("someone else's"));
    EXPECT_EQ(fileBytes(documents("MaterialLibraries/beech_1.clb")), QByteArray("<one/>"));
    EXPECT_EQ(fileBytes(documents("MaterialLibraries/beech_2.clb")), QByteArray("<two/>"));
    EXPECT_EQ(fileBytes(documents("MaterialLibraries/x.clb")), QByteArray("<x/>"));
    // In tree order, with the numbered names actually written and without the entry in error.
    EXPECT_EQ(prefs.materialLibraries,
              (QStringList{documents("MaterialLibraries/beech_1.clb"), documents("MaterialLibraries/beech_2.clb"),
                           documents("MaterialLibraries/x.clb")}));
    // The host is told once for each library added.
    EXPECT_EQ(host.libraryLists, 3);
    EXPECT_TRUE(filesOutside().isEmpty()) << filesOutside().join(' ').toStdString();
}

TEST_F(BundleImportTest, PresetsMergeKeepingTheOldValueUnderANumberedKey)
{
    const QString target = settingsDir.filePath("presets/image_presets.vtimg");
    // A is in both files with different values, B only here and C only in the bundle, so each case
    // of the merge occurs once.
    writeFile(target, json({{"A", "old"}, {"B", "b"}}));
    QJsonArray entries{entryJson("Image Presets", "import-imagepresets", "image_presets.vtimg", "Application")};
    open(bundle({{"image_presets.vtimg", json({{"A", "new"}, {"C", "c"}})}}, entries));
    EXPECT_EQ(status("Image Presets"), QStringLiteral("merge"));
    click("pbImport");
    const QJsonObject merged = QJsonDocument::fromJson(fileBytes(target)).object();
    // The bundle's value takes the plain key and the user's old one moves to "A (1)". Keys found
    // on one side only are carried over unchanged.
    EXPECT_EQ(merged, (QJsonObject{{"A", "new"}, {"A (1)", "old"}, {"B", "b"}, {"C", "c"}}));

    // The file now holds A as "new" and B as "b". Everything the bundle brings is there already,
    // and the extra keys on disk don't matter.
    open(bundle({{"image_presets.vtimg", json({{"A", "new"}, {"B", "b"}})}}, entries));
    EXPECT_EQ(status("Image Presets"), QStringLiteral("done"));

    // A and all 999 numbered forms are taken, so there is nowhere to put the old value and the
    // merge has to be refused.
    QJsonObject full{{"A", "x"}};
    for (int n = 1; n <= 999; ++n)
        full.insert(QStringLiteral("A (%1)").arg(n), n);
    writeFile(target, json(full));
    open(bundle({{"image_presets.vtimg", json({{"A", "y"}})}}, entries));
    EXPECT_EQ(status("Image Presets"), QStringLiteral("error"));

    // Checked by hand, an entry whose member is not JSON leaves the file.
    open(bundle({{"image_presets.vtimg", "not json"}}, entries));
    EXPECT_EQ(status("Image Presets"), QStringLiteral("error"));
    setChecked("Image Presets", true);
    click("pbImport");
    // The file still holds the full set from above: a failed apply must not touch it.
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(target)).object(), full);
    EXPECT_EQ(dialog->failures(), QStringList{"Image Presets"});

    // No presets yet: the member is copied.
    const QString tests = settingsDir.filePath("presets/material_test_presets.vtmt");
    open(bundle({{"material_test_presets.vtmt", "{\"T\": 1}"}},
                {entryJson("Material Test Presets", "import-materialtestpresets", "material_test_presets.vtmt")}));
    EXPECT_EQ(status("Material Test Presets"), QStringLiteral("merge"));
    click("pbImport");
    // Byte for byte the member, not the indented form a rewrite through json() would give.
    EXPECT_EQ(fileBytes(tests), QByteArray("{\"T\": 1}"));
}

TEST_F(BundleImportTest, DevicesAreClonesOnlyWhenTheirSettingsAgree)
{
    LaserDevice *existing = addDevice("Shop", "SHOPLASER1");
    existing->lastDevLibraryPath = out.filePath("mine.clb");
    QJsonObject same = deviceJson(*existing);
    // The library path belongs to the machine the device came from, so a difference in it alone
    // must not make this another device.
    same.insert("LastDevLibraryPath", "theirs.clb");
    QJsonObject other = same;
    // Keeps the GUID of the existing device but changes a real setting, so it has to come in as a
    // second device.
    other.insert("DisplayName", "Shop changed");
    QJsonObject twoDevices{{"DeviceList", QJsonArray{same, same}}};
    QJsonObject noGuid = same;
    noGuid.remove("GUID");

    QJsonArray entries{entryJson("Same", "import-device", "same.vtdev", "Devices"),
                       entryJson("Other", "import-device", "other.vtdev", "Devices"),
                       entryJson("Two", "import-device", "two.vtdev", "Devices"),
                       entryJson("NoGuid", "import-device", "noguid.vtdev", "Devices"),
                       entryJson("Missing", "import-device", "missing.vtdev", "Devices")};
    open(bundle({{"same.vtdev", deviceMember(same)},
                 {"other.vtdev", deviceMember(other)},
                 {"two.vtdev", json(twoDevices)},
                 {"noguid.vtdev", deviceMember(noGuid)}},
                entries));
    EXPECT_EQ(status("Same"), QStringLiteral("clone")) << "only the library path differs";
    // A clone starts unchecked, which is why only "Other" is added below.
    EXPECT_FALSE(checked("Same"));
    EXPECT_EQ(status("Other"), QStringLiteral("merge"));
    EXPECT_TRUE(checked("Other"));
    EXPECT_EQ(status("Two"), QStringLiteral("error"));
    EXPECT_EQ(status("NoGuid"), QStringLiteral("error"));
    EXPECT_EQ(status("Missing"), QStringLiteral("error"));

    EventRecorder events;
    click("pbImport");
    // The existing device and "Other"; the clone and the three entries in error add nothing.
    ASSERT_EQ(prefs.devices.items().size(), 2) << "a second device";
    const LaserDevice *added = prefs.devices.items().last();
    EXPECT_EQ(added->displayName, QStringLiteral("Shop changed"));
    // SHOPLASER1 is taken by the existing device, so the added one needs a GUID of its own.
    EXPECT_NE(added->guid, QStringLiteral("SHOPLASER1"));
    // The bundle's "theirs.clb" is dropped: this entry has no link to a library in the bundle.
    EXPECT_EQ(added->lastDevLibraryPath, QString());
    EXPECT_TRUE(events.types().contains(DeviceListChanged));
}

TEST_F(BundleImportTest, CorrectionDataIsStoredOnceAndADeviceFollowsItsLibrary)
{
    // Makes a device that carries its correction file inside its settings, as base64 text beside
    // the file's name.
    const auto device = [this](const QString &guid, const QString &correction) {
        LaserDevice made;
        made.name = QStringLiteral("GRBL");
        made.guid = guid;
        made.displayName = guid;
        QJsonObject d = deviceJson(made);
        QJsonObject settings = d.value("Settings").toObject();
        settings.insert("CorrectionFile", correction);
        settings.insert("CorrectionData", QString::fromLatin1(QByteArray("lens correction").toBase64()));
        d.insert("Settings", settings);
        return d;
    };
    // The device comes before its library in the manifest, so the link has to work whatever the
    // order of the two entries.
    QJsonObject first = entryJson("First", "import-device", "first.vtdev", "Devices");
    first.insert("link-filename", "Wood.clb");
    first.insert("link-name", "Wood");
    QJsonArray entries{first, entryJson("Second", "import-device", "second.vtdev", "Devices"),
                       entryJson("Wood", "import-cutlib", "Wood.clb", "Material Libraries")};
    open(bundle({{"first.vtdev", deviceMember(device("FIRSTONE01", "lens.cor"))},
                 {"second.vtdev", deviceMember(device("SECONDONE2", "../../lens.cor"))},
                 {"Wood.clb", "<wood/>"}},
                entries));
    click("pbImport");
    ASSERT_EQ(prefs.devices.items().size(), 2);
    // Both names reduce to lens.cor and both contents are equal, so the two devices end up with
    // this one path.
    const QString stored = documents("CorFiles/lens.0df5084b9c14acdb.cor");
    for (const LaserDevice *d : prefs.devices.items()) {
        QString file;
        EXPECT_TRUE(d->getSettingString("CorrectionFile", file));
        EXPECT_EQ(file, stored);
        QString data;
        // Once the file is stored, the embedded copy must be gone from the settings, or at least
        // empty.
        EXPECT_FALSE(d->getSettingString("CorrectionData", data) && !data.isEmpty());
    }
    EXPECT_EQ(QDir(documents("CorFiles")).entryList(QDir::Files).size(), 1);
    // The link is turned into the path where the library was really written.
    EXPECT_EQ(prefs.devices.items().first()->lastDevLibraryPath, documents("MaterialLibraries/Wood.clb"));
    EXPECT_EQ(fileBytes(documents("MaterialLibraries/Wood.clb")), QByteArray("<wood/>"));
    EXPECT_TRUE(filesOutside().isEmpty()) << filesOutside().join(' ').toStdString();
}

TEST_F(BundleImportTest, SettingsAreDoneWhenTheyAgreeAndOtherwiseReplaceThePreferences)
{
    addDevice("Shop", "SHOPLASER1");
    prefs.recentFiles = QStringList{"/work/a.vtp"};
    QJsonObject current = prefs.storedJson();
    // These keys are taken out so that the bundle says nothing about them. The check must then
    // ignore them, and the import must keep the current values.
    for (const char *key : {"DeviceList", "RecentFiles", "WindowPosX", "WindowSizeX", "ArtLibraries"})
        current.remove(key);
    QJsonArray entries{entryJson("Settings", "import-settings", "settings.vtprefs", "Application")};
    open(bundle({{"settings.vtprefs", json(current)}}, entries));
    EXPECT_EQ(status("Settings"), QStringLiteral("done")) << "missing keys agree";

    QJsonObject changed = current;
    // Flipping one setting is enough to turn "done" into "merge".
    changed.insert("SelectImportedShapes", !prefs.selectImportedShapes);
    open(bundle({{"settings.vtprefs", json(changed)}}, entries));
    EXPECT_EQ(status("Settings"), QStringLiteral("merge"));
    EventRecorder events;
    click("pbImport");
    // The window is asked exactly once to let go of the preferences before they are replaced.
    EXPECT_EQ(host.released, 1);
    EXPECT_EQ(prefs.selectImportedShapes, changed.value("SelectImportedShapes").toBool());
    ASSERT_EQ(prefs.devices.items().size(), 1) << "kept from the current preferences";
    EXPECT_EQ(prefs.devices.items().first()->guid, QStringLiteral("SHOPLASER1"));
    EXPECT_EQ(prefs.recentFiles, QStringList{"/work/a.vtp"});
    // The device is back in the list, but none is current after the replacement.
    EXPECT_EQ(appState().device, nullptr);
    EXPECT_TRUE(events.types().contains(PreferencesReloaded));

    // A window that cannot let go now (a job running) replaces nothing.
    host.allowRelease = false;
    // Flipped from the value just imported, so that this bundle differs again and there is
    // something to refuse.
    changed.insert("SelectImportedShapes", !prefs.selectImportedShapes);
    // This local hides the fixture's member of the same name, which TearDown still needs.
    const bool before = prefs.selectImportedShapes;
    open(bundle({{"settings.vtprefs", json(changed)}}, entries));
    click("pbImport");
    EXPECT_EQ(prefs.selectImportedShapes, before);
    EXPECT_EQ(dialog->failures(), QStringList{"Settings"});
}

TEST_F(BundleImportTest, JsonMembersAreReadUpToOneMebibyte)
{
    // The current preferences themselves, so the entry is done whenever its member can be read,
    // and an error can only come from the size.
    const QJsonObject current = prefs.storedJson();
    QByteArray member = json(current);
    member.chop(1); // the final line feed
    ASSERT_EQ(member.back(), '}');
    // The spaces needed to reach the limit exactly: a member of 2000 bytes gets the limit less
    // 2000.
    const qsizetype pad = BundleJsonLimit - member.size();
    // Stops the test if the preferences alone ever fill the limit, since there would be nothing
    // left to pad.
    ASSERT_GT(pad, 0);
    QByteArray exact = member;
    // Goes in before the closing brace, where JSON ignores white space, so the content stays the
    // same while the size grows.
    exact.insert(exact.size() - 1, QByteArray(pad, ' '));
    ASSERT_EQ(quint64(exact.size()), BundleJsonLimit);
    QJsonArray entries{entryJson("Settings", "import-settings", "settings.vtprefs", "Application")};
    open(bundle({{"settings.vtprefs", exact}}, entries));
    EXPECT_EQ(status("Settings"), QStringLiteral("done"));
    // One more space takes the member a single byte past the limit.
    exact.insert(exact.size() - 1, ' ');
    open(bundle({{"settings.vtprefs", exact}}, entries));
    EXPECT_EQ(status("Settings"), QStringLiteral("error"));
}

TEST_F(BundleImportTest, HostileBundlesAreRefusedOrStayInsideTheirFolders)
{
    // A manifest above the limit lists nothing.
    QJsonArray many;
    // Each entry takes over 100 bytes, so the manifest comes to more than two million. Its member
    // exists and its entries are well formed, which leaves the size as the reason for refusal.
    for (int i = 0; i < 20000; ++i)
        many.append(entryJson(QStringLiteral("Entry %1").arg(i), "import-cutlib", "x.clb", "Material Libraries"));
    open(bundle({{"x.clb", "<x/>"}}, many));
    EXPECT_EQ(dialog->model()->rowCount(), 0);

    // A missing member: reported, nothing registered, nothing left behind.
    QJsonArray entries{entryJson("Gone", "import-cutlib", "gone.clb", "Material Libraries"),
                       entryJson("Gone art", "import-artlib", "gone.vtart", "Art Libraries"),
                       entryJson("Keys", "import-hotkeys", "keys.json", "Application")};
    // The user's own hotkeys, which a failed import must leave as they are.
    writeFile(settingsDir.filePath("hotkeys.json"), "{\"mine\": 1}");
    // Only the manifest is in this archive, so none of the three entries has a member behind it.
    open(bundle({}, entries));
    click("pbImport");
    EXPECT_TRUE(prefs.materialLibraries.isEmpty());
    EXPECT_TRUE(host.artAdded.isEmpty());
    EXPECT_TRUE(host.hotkeyFiles.isEmpty());
    EXPECT_EQ(fileBytes(settingsDir.filePath("hotkeys.json")), QByteArray("{\"mine\": 1}"));
    EXPECT_EQ(dialog->failures(), (QStringList{"Gone", "Gone art", "Keys"})) << "tree order";
    // Fatal, because last() on an empty list isn't allowed.
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().contains("Gone art"));
    EXPECT_TRUE(filesOutside().isEmpty()) << filesOutside().join(' ').toStdString();
    // Hidden files are listed too, so that a temporary file with a leading dot would be found.
    EXPECT_TRUE(QDir(documents("MaterialLibraries")).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "no half-written file";
}
