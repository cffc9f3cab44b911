// Export Bundle reached as a user reaches it: the window's menu action opens
// the real dialog, whose OK writes the window's devices into the file the
// save dialog names.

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

#include "ui_mainwindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BundleExportFromWindow, ExportBundleWritesTheWindowsDevicesThroughTheRealDialog)
{
    WindowFixture fixture;
    AppPrefs *prefs = appState().prefs;
    ASSERT_NE(prefs, nullptr);
    auto *device = new LaserDevice;
    device->name = QStringLiteral("GRBL");
    device->displayName = QStringLiteral("Shop Laser");
    device->guid = QStringLiteral("SHOPLASER1");
    prefs->devices.append(device);

    QTemporaryDir out;
    const QString archive = out.filePath("shop.vtzip");
    setFileDialogHandler([&archive](const FileDialogRequest &, int &) { return QStringList{archive}; });
    ScriptedDialogs dialogs;
    QStringList offered;
    dialogs.answer("BundleExportDialog", [&offered](QDialog &d) {
        auto &dialog = static_cast<BundleExportDialog &>(d);
        dialog.show();
        dialog.model()->root().forEach([&offered](ZipAction *a) { offered << a->value("name").toString(); });
        return int(QDialog::Accepted); // OK
    });
    fixture.window->ui->actionExport_Bundle->trigger();
    setFileDialogHandler({});

    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BundleExportDialog"});
    EXPECT_TRUE(offered.contains("Shop Laser"));
    const auto members = readRawMembers(archive);
    ASSERT_GE(members.size(), 3u);
    EXPECT_EQ(members.front().name, QStringLiteral("settings.vtprefs"));
    EXPECT_EQ(members.back().name, QStringLiteral("VantorSoftware.json"));
    const auto device_member = std::find_if(members.begin(), members.end(),
                                            [](const RawMember &m) { return m.name == "SHOPLASER1.vtdev"; });
    ASSERT_NE(device_member, members.end());
    const QJsonArray list = QJsonDocument::fromJson(device_member->content).object().value("DeviceList").toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).toObject().value("DisplayName").toString(), QStringLiteral("Shop Laser"));
    ZipReader reader(archive);
    EXPECT_FALSE(reader.readFile("vantorsoftware.json", 1 << 20).isEmpty());
}
