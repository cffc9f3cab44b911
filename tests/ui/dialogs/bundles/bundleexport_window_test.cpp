// Export Bundle and Export Vendor Bundle reached as a user reaches them: the
// window's menu action opens the real dialog, whose OK writes the window's
// devices into the file the save dialog names.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "io/zip/zipreader.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/io/zip/zipkit.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/alerts/alertbox.h"

#include "ui_mainwindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(BundleExportFromWindow, ExportBundleWritesTheWindowsDevicesThroughTheRealDialog)
{
    // The window fixture has to stand before the preferences are read from the shared state, since
    // the devices are added to the record the window works with.
    WindowFixture fixture;
    AppPrefs *prefs = appState().prefs;
    ASSERT_NE(prefs, nullptr);
    auto *device = new LaserDevice;
    device->name = QStringLiteral("GRBL");
    device->displayName = QStringLiteral("Shop Laser");
    // The guid becomes the name of the device's member in the archive, SHOPLASER1.vtdev, which is
    // looked up below.
    device->guid = QStringLiteral("SHOPLASER1");
    prefs->devices.append(device);

    QTemporaryDir out;
    const QString archive = out.filePath("shop.vtzip");
    // Answers the save dialog with one fixed path. The handler is global and refers to a local
    // variable, so it is taken out again right after the action.
    setFileDialogHandler([&archive](const FileDialogRequest &, int &) { return QStringList{archive}; });
    ScriptedDialogs dialogs;
    QStringList offered;
    // The answer is registered under the class name, which is what makes the static_cast valid.
    // The lambda plays the user while the dialog is open, and its return value is the dialog's
    // result.
    dialogs.answer("BundleExportDialog", [&offered](QDialog &d) {
        auto &dialog = static_cast<BundleExportDialog &>(d);
        dialog.show();
        // The walk visits group headings as well as entries, so the test only asks whether the
        // device is among the names.
        dialog.model()->root().forEach([&offered](ZipAction *a) { offered << a->value("name").toString(); });
        return int(QDialog::Accepted); // OK
    });
    fixture.window->ui->actionExport_Bundle->trigger();
    setFileDialogHandler({});

    // Exactly one dialog may have been run, and it must be the export dialog.
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BundleExportDialog"});
    EXPECT_TRUE(offered.contains("Shop Laser"));
    const auto members = readRawMembers(archive);
    // Settings, one device and the manifest make three at least. Stopping here also protects
    // front() and back(), which need a vector that is not empty.
    ASSERT_GE(members.size(), 3u);
    EXPECT_EQ(members.front().name, QStringLiteral("settings.vtprefs"));
    EXPECT_EQ(members.back().name, QStringLiteral("VantorSoftware.json"));
    // Only the first and last places are fixed by this test, so the device is searched for by
    // name.
    const auto device_member = std::find_if(members.begin(), members.end(),
                                            [](const RawMember &m) { return m.name == "SHOPLASER1.vtdev"; });
    ASSERT_NE(device_member, members.end());
    // A device member has the form of a preferences file: a DeviceList array, here with a single
    // device.
    const QJsonArray list = QJsonDocument::fromJson(device_member->content).object().value("DeviceList").toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).toObject().value("DisplayName").toString(), QStringLiteral("Shop Laser"));
    ZipReader reader(archive);
    // The name is given in lower case although the member is stored as VantorSoftware.json, so the
    // reader must find it regardless of case.
    EXPECT_FALSE(reader.readFile("vantorsoftware.json", 1 << 20).isEmpty());
}

// Export Vendor Bundle from the menu: OK first refuses the empty vendor
// record, then the user fills the vendor form, saves it, ticks the device
// and presses OK again; the bundle carries the device and the vendor file.
TEST(BundleExportFromWindow, ExportVendorBundleAsksForTheVendorInfoThenWritesIt)
{
    WindowFixture fixture;
    AppPrefs *prefs = appState().prefs;
    ASSERT_NE(prefs, nullptr);
    auto *device = new LaserDevice;
    device->name = QStringLiteral("GRBL");
    device->displayName = QStringLiteral("Acme 40");
    device->guid = QStringLiteral("ACMEFORTY1");
    prefs->devices.append(device);

    QTemporaryDir out;
    QImage banner(512, 256, QImage::Format_ARGB32);
    banner.fill(Qt::blue);
    ASSERT_TRUE(banner.save(out.filePath("banner.png"), "PNG"));
    const QString archive = out.filePath("acme.vtvendor");
    // The answers are used up in the order the dialog asks: first the banner image, then the path
    // of the bundle. The captions recorded below confirm that order.
    QStringList answers{out.filePath("banner.png"), archive};
    QStringList captions;
    setFileDialogHandler([&](const FileDialogRequest &request, int &) {
        captions << request.caption;
        // An empty list stands for a cancelled file dialog, so an unexpected extra request writes
        // nothing.
        return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    });
    QStringList alerts;
    setAlertHandler([&alerts](const AlertBoxRequest &box) {
        alerts << box.title;
        return 0;
    });

    ScriptedDialogs dialogs;
    // Neither Accepted nor Rejected has the value -1, so the final check fails if the script never
    // reaches the second OK.
    int closedWith = -1;
    dialogs.answer("BundleExportDialog", [&](QDialog &d) {
        auto &dialog = static_cast<BundleExportDialog &>(d);
        dialog.show();
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "empty vendor fields keep it open";

        QTest::mouseClick(dialog.findChild<QPushButton *>("pbEditVendorInfo"), Qt::LeftButton);
        QTest::keyClicks(dialog.findChild<QLineEdit *>("leVendorName"), "Acme");
        QTest::keyClicks(dialog.findChild<QPlainTextEdit *>("teVendorAbout"), "Lasers");
        QTest::keyClicks(dialog.findChild<QLineEdit *>("leVendorUrl"), "acme.example");
        QTest::keyClicks(dialog.findChild<QLineEdit *>("leSupportUrl"), "acme.example/help");
        QTest::keyClicks(dialog.findChild<QLineEdit *>("leSupportEmail"), "help@acme.example");
        // This click takes the first file answer; the archive path stays queued for the second OK.
        QTest::mouseClick(dialog.findChild<QPushButton *>("pbBannerImage"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>("pbSaveVendorInfo"), Qt::LeftButton);

        // The row is looked up only after the vendor form was saved, because saving rebuilds the
        // entries and clears their ticks.
        ZipActionModel *model = dialog.model();
        ZipAction *row = model->root().findFirst("name", QStringLiteral("Acme 40"));
        // An ASSERT cannot be used here, as it returns without a value and this lambda returns
        // int. The check is therefore followed by an if.
        EXPECT_NE(row, nullptr);
        if (row)
            model->setData(model->indexOf(row), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Read before the lambda returns, because its Rejected would otherwise hide how OK closed
        // the dialog.
        closedWith = dialog.result();
        // The OK above did the work; the factory's own close must not
        // export a second time.
        return int(QDialog::Rejected);
    });
    fixture.window->ui->actionExport_Vendor_Bundle->trigger();
    setFileDialogHandler({});
    setAlertHandler({});

    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BundleExportDialog"});
    // One alert in all: the first OK is refused and the second passes without a box.
    EXPECT_EQ(alerts, QStringList{"Vendor Info"});
    EXPECT_EQ(captions, (QStringList{"Import Image File", "Export Vantor Vendor Bundle"}));
    EXPECT_EQ(closedWith, int(QDialog::Accepted));
    const auto members = readRawMembers(archive);
    QStringList names;
    for (const RawMember &m : members)
        names << m.name;
    // The list is exact: a vendor bundle has no settings.vtprefs, and the vendor file stands
    // between the device and the manifest.
    EXPECT_EQ(names, (QStringList{"ACMEFORTY1.vtdev", "vendor.json", "VantorSoftware.json"}));
    // The size is checked before indexing because the comparison above does not stop the test when
    // it fails.
    const QJsonObject vendor = QJsonDocument::fromJson(members.size() > 1 ? members[1].content : QByteArray()).object();
    EXPECT_EQ(vendor.value("vendor_name").toString(), QStringLiteral("Acme"));
    EXPECT_FALSE(vendor.value("banner_png").toString().isEmpty());
}
