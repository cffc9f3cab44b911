// The bundle export dialog driven as a user drives it: the entry tree and
// its check boxes, All and None, OK through the scripted save dialog, the
// vendor form; every written bundle is read back with ZipReader and member
// by member with libzip.

#include "ui/dialogs/bundles/bundleexportdialog.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "io/zip/zipreader.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "tests/io/zip/zipkit.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/filedialogs.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates the parent folders first, so tests can name files in subfolders directly, and replaces a
// file that exists. It returns void because ASSERT_TRUE needs that.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, so comparing two missing files would succeed;
// tests compare against files they wrote.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The caller gets a bare pointer and appends it to the preferences. The guid matters most: it
// names the device's member in the archive, while two devices may share a display name.
LaserDevice *makeDevice(const QString &name, const QString &guid)
{
    auto *d = new LaserDevice;
    d->name = QStringLiteral("GRBL");
    d->displayName = name;
    d->guid = guid;
    d->width = 400;
    d->height = 300;
    return d;
}

// Returns the path it was given, so that making the image and queuing it as a file answer fit in
// one statement.
QString pngFile(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(path, "PNG");
    return path;
}

// The manifest file wraps its content in an object under "VantorSoftware", which holds the version
// and the entry list. Anything missing on the way gives an empty object, so the tests fail in
// their checks and not in here.
QJsonObject manifestOf(const QString &archive)
{
    ZipReader reader(archive);
    return QJsonDocument::fromJson(reader.readFile(QStringLiteral("VantorSoftware.json"), 1 << 20))
        .object()
        .value(QLatin1String("VantorSoftware"))
        .toObject();
}

// Unwraps the single device from the DeviceList of its member; an absent member gives an empty
// object.
QJsonObject deviceOf(const std::vector<RawMember> &members, const QString &name)
{
    for (const RawMember &m : members)
        if (m.name == name)
            return QJsonDocument::fromJson(m.content).object().value("DeviceList").toArray().at(0).toObject();
    return {};
}

// Puts a preferences record of its own into the shared state and replaces the alert and file
// dialogs by scripts. A test fills the preferences and the settings folder, queues paths in
// answers, opens the dialog and clicks; alerts and requests then show what the dialog asked or
// reported.
class BundleExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put the shared pointer back; the replacement is a member and
        // dies with the fixture.
        before = appState().prefs;
        appState().prefs = &prefs;
        // The save dialog has to start in this folder, which the first test checks in the recorded
        // request.
        prefs.lastExportPath = out.path();
        setAlertHandler([this](const AlertBoxRequest &box) {
            // Title and text are joined as "title: text", so one string comparison covers both.
            alerts << box.title + QStringLiteral(": ") + box.text;
            return 0;
        });
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            requests << request;
            // With no answer queued the file dialog counts as cancelled. A test that expects a
            // file must queue one path for each request, in order.
            if (answers.isEmpty())
                return QStringList();
            return QStringList{answers.takeFirst()};
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the preferences it was built on and the handlers are still
        // in place.
        dialog.reset();
        setFileDialogHandler({});
        setAlertHandler({});
        appState().prefs = before;
    }

    // Saves a real library and registers it in the preferences. Call it before open(), since the
    // entry tree is built from that list. The tree shows the display name, but the bundle uses the
    // file name.
    QString library(const QString &relative, const QString &displayName)
    {
        const QString path = settingsDir.filePath("libs/" + relative);
        QDir().mkpath(QFileInfo(path).path());
        CutLibrary lib;
        lib.setDisplayName(displayName);
        EXPECT_TRUE(lib.save(path));
        prefs.materialLibraries << path;
        return path;
    }

    // Builds and shows a fresh dialog, replacing an earlier one. Preferences, libraries and
    // vendor.json have to be ready by then.
    BundleExportDialog &open(bool vendor)
    {
        dialog = std::make_unique<BundleExportDialog>(nullptr, vendor);
        dialog->show();
        return *dialog;
    }
    // Finds the first entry of that name only; of two devices called "Laser" it gives the one
    // added first.
    ZipAction *entry(const QString &name) { return dialog->model()->root().findFirst("name", name); }
    void setChecked(const QString &name, bool checked)
    {
        // Goes through setData with the check state role, the path a click on the check box takes,
        // so the model can update the links that depend on the entry.
        ZipActionModel *model = dialog->model();
        ASSERT_TRUE(model->setData(model->indexOf(entry(name)), checked ? Qt::Checked : Qt::Unchecked,
                                   Qt::CheckStateRole));
    }
    bool linkEnabled(const QString &name)
    {
        // Column 3 shows the library a device is linked to. It is enabled only while that library
        // will be in the bundle too.
        return dialog->model()->flags(dialog->model()->indexOf(entry(name), 3)).testFlag(Qt::ItemIsEnabled);
    }
    void click(const char *objectName)
    {
        // Looked up anew at each click, since the buttons of the vendor form need not exist while
        // the list is shown.
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickOk()
    {
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }
    QStringList memberNames(const std::vector<RawMember> &members)
    {
        QStringList names;
        for (const RawMember &m : members)
            names << m.name;
        return names;
    }
    // Flat names, deflate, and each manifest entry's "size" equal to its
    // member's length; the manifest last.
    void expectWellFormed(const QString &archive)
    {
        // Reads the archive with libzip instead of the program's own reader, so a mistake shared
        // by writer and reader cannot hide.
        const auto members = readRawMembers(archive);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(members.back().name, QStringLiteral("VantorSoftware.json"));
        for (const RawMember &m : members) {
            EXPECT_FALSE(m.name.contains('/') || m.name.contains('\\')) << m.name.toStdString();
            EXPECT_EQ(m.method, ZIP_CM_DEFLATE) << m.name.toStdString();
        }
        // Goes from the manifest to the members: every entry must name a member that exists. The
        // reverse is not asked, because vendor.json and the manifest itself are members as well.
        for (const QJsonValue &v : manifestOf(archive).value("manifest").toArray()) {
            const QJsonObject e = v.toObject();
            const auto found = std::find_if(members.begin(), members.end(), [&e](const RawMember &m) {
                return m.name == e.value("filename").toString();
            });
            ASSERT_NE(found, members.end()) << e.value("filename").toString().toStdString();
            // JSON numbers are doubles, so the size is turned back into an integer before it is
            // compared with the length of the unpacked content.
            EXPECT_EQ(qint64(e.value("size").toDouble()), found->content.size()) << found->name.toStdString();
        }
    }

    // Members are destroyed from the bottom up: the dialog before the preferences, and the folder
    // guard before the directory it points to.
    QTemporaryDir settingsDir;
    ScopedSettingsFolder settings{settingsDir.path()};
    QTemporaryDir out;
    AppPrefs prefs;
    AppPrefs *before = nullptr;
    QStringList alerts;
    QList<FileDialogRequest> requests;
    QStringList answers;
    std::unique_ptr<BundleExportDialog> dialog;
};

} // namespace

TEST_F(BundleExportTest, ASettingsBundleHoldsTheTreeInOrderWithUniqueNamesAndLinks)
{
    // Recent files and the last project folder are personal to this computer; the key check
    // further down expects them to be left out of the bundle.
    prefs.recentFiles << QStringLiteral("/home/someone/design.svg");
    prefs.lastProjectPath = QStringLiteral("/home/someone");
    writeFile(settingsDir.filePath("hotkeys.json"), "{\"keys\": []}");
    writeFile(settingsDir.filePath("presets/image_presets.vtimg"), "{\"presets\": 1}");
    // Both libraries are called Wood.clb but lie in different folders, which forces the export to
    // rename one in the flat archive.
    const QString woodA = library("a/Wood.clb", "Wood A");
    const QString woodB = library("b/Wood.clb", "Wood B");
    const QString lens = settingsDir.filePath("lens.cor");
    writeFile(lens, QByteArray("\x01\x02correction", 12));
    // Two machines of one display name: both are offered and written.
    LaserDevice *first = makeDevice("Laser", "AAAAAAAAAA");
    first->lastDevLibraryPath = woodA;
    first->setSettingString("CorrectionFile", lens);
    LaserDevice *second = makeDevice("Laser", "BBBBBBBBBB");
    second->lastDevLibraryPath = woodB;
    // This file is never created: the device refers to a correction file that is lost.
    second->setSettingString("CorrectionFile", settingsDir.filePath("gone.cor"));
    prefs.devices.append(first);
    prefs.devices.append(second);

    open(false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Bundle"));
    QStringList tree;
    dialog->model()->root().forEach([&tree](ZipAction *a) { tree << a->value("name").toString(); });
    // Ten nodes, of which Application, Devices and Material Libraries are headings. The other
    // seven are the entries that the manifest lists later.
    EXPECT_EQ(tree, (QStringList{"Application", "Settings", "Hotkeys", "Image Presets", "Devices", "Laser", "Laser",
                                 "Material Libraries", "Wood A", "Wood B"}));
    EXPECT_TRUE(linkEnabled("Laser"));

    const QString archive = out.filePath("set-up.vtzip");
    answers << archive;
    clickOk();
    // Asserted because the next lines index the first request.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, QStringLiteral("Export Vantor Bundle"));
    EXPECT_EQ(requests[0].filters, QStringList{"Vantor Bundle (*.vtzip)"});
    EXPECT_EQ(requests[0].startFolder, out.path());
    EXPECT_EQ(requests[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog->isVisible());
    // The lost correction file must not raise an alert; the export goes through without it.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    expectWellFormed(archive);
    const auto members = readRawMembers(archive);
    // Members follow the tree. Devices are named by guid, so equal display names do not clash, and
    // the second Wood.clb becomes Wood_1.clb. Seven entries and the manifest make eight members.
    EXPECT_EQ(memberNames(members),
              (QStringList{"settings.vtprefs", "hotkeys.json", "image_presets.vtimg", "AAAAAAAAAA.vtdev",
                           "BBBBBBBBBB.vtdev", "Wood.clb", "Wood_1.clb", "VantorSoftware.json"}));
    // Files are stored byte for byte, and the contents of the two libraries show which one got the
    // new name.
    EXPECT_EQ(members[1].content, fileBytes(settingsDir.filePath("hotkeys.json")));
    EXPECT_EQ(members[5].content, fileBytes(woodA));
    EXPECT_EQ(members[6].content, fileBytes(woodB));

    // The settings member drops window state, personal paths and the device list, as devices
    // travel in members of their own. The list of material libraries stays.
    const QJsonObject prefsMember = QJsonDocument::fromJson(members[0].content).object();
    for (const char *key : {"RecentFiles", "DeviceList", "LastProjectPath", "LastExportPath", "WindowPosX",
                            "WindowState", "ArtLibraries"})
        EXPECT_FALSE(prefsMember.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(prefsMember.contains("MaterialLibraries"));

    const QJsonObject a = deviceOf(members, "AAAAAAAAAA.vtdev");
    // The full library path is replaced by the member's name in the archive, as the folder means
    // nothing on another computer.
    EXPECT_EQ(a.value("LastDevLibraryPath").toString(), QStringLiteral("Wood.clb"));
    EXPECT_EQ(a.value("Settings").toObject().value("CorrectionFile").toString(), QStringLiteral("lens.cor"));
    // The content of the correction file travels inside the device as base64, next to its bare
    // file name.
    EXPECT_EQ(QByteArray::fromBase64(a.value("Settings").toObject().value("CorrectionData").toString().toLatin1()),
              fileBytes(lens));
    const QJsonObject b = deviceOf(members, "BBBBBBBBBB.vtdev");
    EXPECT_EQ(b.value("Settings").toObject().value("CorrectionFile").toString(), settingsDir.filePath("gone.cor"))
        << "a lost correction file keeps its text";
    // Without a readable file there is no data key at all, not an empty one.
    EXPECT_FALSE(b.value("Settings").toObject().contains("CorrectionData"));

    const QJsonObject manifest = manifestOf(archive);
    EXPECT_EQ(manifest.value("version").toObject().value("Vantor").toString(), appVersionText());
    const QJsonArray entries = manifest.value("manifest").toArray();
    ASSERT_EQ(entries.size(), 7);
    // Counting from zero, entry 0 is the settings, 3 and 4 are the devices, 5 and 6 the libraries.
    const QJsonObject secondDevice = entries.at(4).toObject();
    // The link has to follow the renaming: it names Wood_1.clb, the member that really holds Wood
    // B, and not the original Wood.clb.
    EXPECT_EQ(secondDevice.value("link-filename").toString(), QStringLiteral("Wood_1.clb"));
    EXPECT_EQ(secondDevice.value("link-name").toString(), QStringLiteral("Wood B"));
    EXPECT_EQ(secondDevice.value("action").toString(), QStringLiteral("import-device"));
    EXPECT_EQ(secondDevice.value("icon").toString(), QStringLiteral("protocol:GRBL"));
    // The source keeps the file's original name, although the member itself is called Wood_1.clb.
    EXPECT_EQ(entries.at(6).toObject().value("source").toString(), QStringLiteral("Wood.clb"));
    EXPECT_EQ(entries.at(0).toObject().value("group").toString(), QStringLiteral("Application"));
}

TEST_F(BundleExportTest, NoneThenOkWritesOnlyTheManifest)
{
    writeFile(settingsDir.filePath("hotkeys.json"), "{}");
    library("Wood.clb", "Wood");
    prefs.devices.append(makeDevice("Laser", "AAAAAAAAAA"));
    open(false);
    // Unticks all entries, which are ticked at first in a settings bundle.
    click("pbSelectNone");
    const QString archive = out.filePath("empty.vtzip");
    answers << archive;
    clickOk();
    const auto members = readRawMembers(archive);
    EXPECT_EQ(memberNames(members), QStringList{"VantorSoftware.json"});
    // An empty list must still be written as an array. The next check alone would pass without the
    // key too, since toArray() gives an empty array for a missing value.
    EXPECT_TRUE(manifestOf(archive).value("manifest").isArray());
    EXPECT_TRUE(manifestOf(archive).value("manifest").toArray().isEmpty());
}

TEST_F(BundleExportTest, UncheckingALibraryGreysItsDevicesLinkAndDropsTheLinkFromTheBundle)
{
    const QString wood = library("Wood.clb", "Wood");
    // A library file that exists but is not in the list: its name shows, greyed.
    const QString other = settingsDir.filePath("elsewhere/Other.clb");
    QDir().mkpath(QFileInfo(other).path());
    CutLibrary lib;
    lib.setDisplayName("Other");
    ASSERT_TRUE(lib.save(other));
    LaserDevice *linked = makeDevice("Linked", "AAAAAAAAAA");
    // This device points to a library in the list, so its link depends on that entry's tick; the
    // one below points to a library outside the list.
    linked->lastDevLibraryPath = wood;
    LaserDevice *outside = makeDevice("Outside", "BBBBBBBBBB");
    outside->lastDevLibraryPath = other;
    prefs.devices.append(linked);
    prefs.devices.append(outside);
    open(false);

    EXPECT_TRUE(linkEnabled("Linked"));
    // The name is read from the library file itself, since no entry carries it.
    EXPECT_EQ(dialog->model()->data(dialog->model()->indexOf(entry("Outside"), 3)).toString(), QStringLiteral("Other"));
    EXPECT_FALSE(linkEnabled("Outside"));
    // Ticked off, on and off again, to show that the link follows the library in both directions.
    // The last state is the one exported.
    setChecked("Wood", false);
    EXPECT_FALSE(linkEnabled("Linked"));
    setChecked("Wood", true);
    EXPECT_TRUE(linkEnabled("Linked"));
    setChecked("Wood", false);

    const QString archive = out.filePath("b.vtzip");
    answers << archive;
    clickOk();
    expectWellFormed(archive);
    const QJsonArray entries = manifestOf(archive).value("manifest").toArray();
    QJsonObject device;
    for (const QJsonValue &v : entries)
        if (v.toObject().value("name") == QStringLiteral("Linked"))
            device = v.toObject();
    // An empty object would pass the two "does not contain" checks below, so the entry has to be
    // found first.
    ASSERT_FALSE(device.isEmpty());
    EXPECT_FALSE(device.contains("link-name"));
    EXPECT_FALSE(device.contains("link-filename"));
    // Compared as a JSON value, so the key has to be present and false; toBool() would also give
    // false for a missing key.
    EXPECT_EQ(device.value("link-checked"), QJsonValue(false));
}

TEST_F(BundleExportTest, AFileNamedVendorJsonIsStoredUnderAFreeName)
{
    // A library whose file name equals that of the vendor file. The name is kept free even in a
    // settings bundle, which carries no vendor file.
    const QString path = settingsDir.filePath("libs/vendor.json");
    writeFile(path, "{}");
    CutLibrary lib;
    lib.setDisplayName("V");
    ASSERT_TRUE(lib.save(path));
    prefs.materialLibraries << path;
    open(false);
    const QString archive = out.filePath("v.vtzip");
    answers << archive;
    clickOk();
    // The renaming follows the pattern for duplicates, with _1 before the extension, although no
    // other member uses the name.
    EXPECT_EQ(memberNames(readRawMembers(archive)),
              (QStringList{"settings.vtprefs", "vendor_1.json", "VantorSoftware.json"}));
}

TEST_F(BundleExportTest, AFailedArchiveSaysSoKeepsTheDialogOpenAndTheOldFileWhole)
{
    const QString wood = library("Wood.clb", "Wood");
    open(false);
    const QString archive = out.filePath("old.vtzip");
    // An earlier bundle already stands at the chosen path, so a failed export could destroy
    // something.
    writeFile(archive, "an earlier bundle");
    // The library goes between building the tree and writing.
    QFile::remove(wood);
    answers << archive;
    clickOk();
    // Exactly one box, and the checks below index it.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Export Failed: ")) << alerts[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    // The old bundle must survive unchanged, so the target may be replaced only after the new
    // archive is complete.
    EXPECT_EQ(fileBytes(archive), QByteArray("an earlier bundle"));
    // The entry keeps its plain file name after the failed attempt, so a second try does not start
    // from a name such as Wood_1.clb.
    EXPECT_EQ(entry("Wood")->value("filename").toString(), QStringLiteral("Wood.clb"));

    // A cancelled file dialog leaves it open as well, without a box.
    clickOk();
    // No answer is queued this time, so the request counts as cancelled and the number of alerts
    // stays at one.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(alerts.size(), 1);

    // A folder that cannot exist: the archive cannot be written.
    click("pbSelectNone");
    // None was clicked first so that the lost library is no longer part of the export; the missing
    // folder is then the only reason left to fail.
    answers << out.filePath("missing/folder/b.vtzip");
    clickOk();
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BundleExportTest, AVendorBundleNeedsItsFieldsAndCarriesTheVendorFile)
{
    library("Wood.clb", "Wood");
    prefs.devices.append(makeDevice("Laser", "AAAAAAAAAA"));
    writeFile(settingsDir.filePath("hotkeys.json"), "{}");
    open(true);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Vendor Bundle"));
    QStringList tree;
    // A plus after the name marks a ticked entry, so one list shows both the order and the state.
    dialog->model()->root().forEach([&tree](ZipAction *a) {
        tree << a->value("name").toString() + (a->value("checked").toBool() ? "+" : "");
    });
    // The hotkeys file exists but is not offered: a vendor bundle leaves out the whole Application
    // group.
    EXPECT_EQ(tree, (QStringList{"Devices", "Laser", "Material Libraries", "Wood"})) << "offered, none selected";

    clickOk();
    EXPECT_EQ(alerts, QStringList{"Vendor Info: Some vendor information fields are still empty"});
    // The vendor check comes before the save dialog, so no path has been asked for yet.
    EXPECT_TRUE(requests.isEmpty());

    // The vendor form: texts typed, a banner chosen, a device image refused.
    setChecked("Laser", true);
    click("pbEditVendorInfo");
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
    // OK stays disabled while the form is open, so a bundle cannot be written with texts that are
    // not saved yet.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(dialog->findChild<QLineEdit *>("leVendorName"), "Acme Lasers");
    dialog->findChild<QPlainTextEdit *>("teVendorAbout")->setPlainText("Line one\nLine <two>");
    QTest::keyClicks(dialog->findChild<QLineEdit *>("leVendorUrl"), "acme.example");
    QTest::keyClicks(dialog->findChild<QLineEdit *>("leSupportUrl"), "https://acme.example/help");
    QTest::keyClicks(dialog->findChild<QLineEdit *>("leSupportEmail"), "help@acme.example");
    // The banner has to fit into 1024 x 512: 2048 x 512 is halved to 1024 x 256, which keeps its
    // proportions.
    answers << pngFile(out.filePath("banner.png"), 2048, 512);
    click("pbBannerImage");
    // Too small to be accepted, so the label says so and the saved record holds no device image.
    answers << pngFile(out.filePath("small.png"), 100, 100);
    click("pbDeviceImage");
    EXPECT_EQ(dialog->findChild<QLabel *>("lblDeviceImage")->text(), QStringLiteral("Image Too Small"));
    click("pbSaveVendorInfo");
    EXPECT_TRUE(ok->isEnabled());

    // Read from the settings folder, to show that saving reached the disk and not only the
    // dialog's record.
    const QJsonObject saved = QJsonDocument::fromJson(fileBytes(settingsDir.filePath("vendor.json"))).object();
    EXPECT_EQ(saved.value("vendor_name").toString(), QStringLiteral("Acme Lasers"));
    EXPECT_EQ(saved.value("vendor_about").toString(), QStringLiteral("Line one\nLine <two>"));
    EXPECT_EQ(saved.value("device_png").toString(), QString());
    QImage banner;
    ASSERT_TRUE(banner.loadFromData(QByteArray::fromBase64(saved.value("banner_png").toString().toLatin1())));
    EXPECT_EQ(banner.size(), QSize(1024, 256)) << "fitted into 1024 x 512";
    EXPECT_EQ(dialog->vendorRecord(), saved);
    EXPECT_FALSE(entry("Laser")->value("checked").toBool()) << "saving rebuilds the list";
    // The page shows the about text as text, escaped.
    const QString page = dialog->findChild<QLabel *>("lblVendorInfo")->text();
    EXPECT_TRUE(page.contains("Line one<br/>Line &lt;two&gt;"));
    EXPECT_TRUE(page.contains("<a href=\"https://acme.example\">acme.example</a>"));

    // Ticked a second time, because saving the form rebuilt the list and cleared the first tick.
    setChecked("Laser", true);
    const QString archive = out.filePath("acme.vtvendor");
    answers << archive;
    clickOk();
    // The last request is the one for the bundle; the banner and the device image came before it.
    EXPECT_EQ(requests.last().caption, QStringLiteral("Export Vantor Vendor Bundle"));
    EXPECT_EQ(requests.last().filters, QStringList{"Vantor Vendor Bundle (*.vtvendor)"});
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    expectWellFormed(archive);
    const auto members = readRawMembers(archive);
    // Wood was left unticked and is missing here, so only chosen entries are written. The vendor
    // file is added without having an entry in the tree.
    EXPECT_EQ(memberNames(members), (QStringList{"AAAAAAAAAA.vtdev", "vendor.json", "VantorSoftware.json"}));
    EXPECT_EQ(members[1].content, fileBytes(settingsDir.filePath("vendor.json")));
    const QJsonObject device = deviceOf(members, "AAAAAAAAAA.vtdev");
    // Both checks are needed: an absent key would also read as an empty text, but here the key
    // must exist with an empty value.
    EXPECT_TRUE(device.value("Settings").toObject().contains("DeviceIcon"));
    EXPECT_EQ(device.value("Settings").toObject().value("DeviceIcon").toString(), QString())
        << "no icon and no vendor image";
}

TEST_F(BundleExportTest, AVendorDeviceImageBecomesTheIconOfDevicesWithoutOne)
{
    QImage image(300, 150, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Written before the dialog opens, which reads the vendor record from this file. Only a name
    // and the device image are filled in.
    writeFile(settingsDir.filePath("vendor.json"),
              QJsonDocument(QJsonObject{{"vendor_name", "A"}, {"device_png", QString::fromLatin1(png.toBase64())}})
                  .toJson());
    LaserDevice *plain = makeDevice("Plain", "AAAAAAAAAA");
    LaserDevice *own = makeDevice("Own", "BBBBBBBBBB");
    // Any text that is not empty counts as the device's own icon, and it must come out unchanged.
    own->setSettingString("DeviceIcon", QStringLiteral("b3du")); // kept as it is
    prefs.devices.append(plain);
    prefs.devices.append(own);
    open(true);
    // The 300 x 150 vendor image already serves as icon in the tree; scaled to 64 wide it is 32
    // high.
    EXPECT_EQ(entry("Plain")->value("icon-pixmap").value<QPixmap>().height(), 32);

    // Takes the icon text out of the JSON of one device, so that deviceBundleJson can be checked
    // directly without writing an archive.
    const auto iconOf = [](const QByteArray &member) {
        return QJsonDocument::fromJson(member).object().value("DeviceList").toArray().at(0).toObject()
            .value("Settings").toObject().value("DeviceIcon").toString();
    };
    QImage icon;
    // The flag in the middle selects the vendor form of the record. With false, as in the last
    // check, the same image is passed in but ignored.
    ASSERT_TRUE(icon.loadFromData(QByteArray::fromBase64(iconOf(deviceBundleJson(*plain, true, image)).toLatin1())));
    EXPECT_EQ(icon.size(), QSize(64, 32)) << "fitted into 64 x 64";
    EXPECT_EQ(iconOf(deviceBundleJson(*own, true, image)), QStringLiteral("b3du"));
    EXPECT_TRUE(iconOf(deviceBundleJson(*plain, false, image)).isEmpty()) << "settings bundles add none";
}

TEST_F(BundleExportTest, AVendorFileThatCannotBeWrittenSaysSoAndKeepsTheForm)
{
    // A folder where the file would go: the save cannot replace it.
    QDir().mkpath(settingsDir.filePath("vendor.json"));
    open(true);
    click("pbEditVendorInfo");
    QTest::keyClicks(dialog->findChild<QLineEdit *>("leVendorName"), "Acme");
    click("pbSaveVendorInfo");
    // The alert comes from the save button; OK is not involved.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Vendor Info: The vendor information could not be saved"));
    // The form with its typed text is still there and OK is still disabled, so the user can try
    // again without losing anything.
    EXPECT_NE(dialog->findChild<QPushButton *>("pbSaveVendorInfo"), nullptr);
    EXPECT_FALSE(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog->findChild<QLineEdit *>("leVendorName")->text(), QStringLiteral("Acme"));
}

TEST_F(BundleExportTest, APresetDeviceIsOfferedAloneAndSelectedAlone)
{
    writeFile(settingsDir.filePath("hotkeys.json"), "{}");
    library("Wood.clb", "Wood");
    LaserDevice *a = makeDevice("A", "AAAAAAAAAA");
    prefs.devices.append(a);
    prefs.devices.append(makeDevice("B", "BBBBBBBBBB"));
    // Not built through open(), because the device has to be set between construction and show().
    dialog = std::make_unique<BundleExportDialog>(nullptr, false);
    dialog->setDevice(a);
    dialog->show();
    QStringList tree;
    dialog->model()->root().forEach([&tree](ZipAction *node) {
        // Headings cannot be ticked, so this leaves only the entries in the list.
        if (node->value("checkable").toBool())
            tree << node->value("name").toString() + (node->value("checked").toBool() ? "+" : "");
    });
    // Device B is not offered at all, while settings, hotkeys and the library are offered without
    // a tick; only A is selected.
    EXPECT_EQ(tree, (QStringList{"Settings", "Hotkeys", "A+", "Wood"}));
}
