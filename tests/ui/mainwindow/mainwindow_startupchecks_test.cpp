// The start-up checks on a temporary settings folder: the licence, the
// first device (or none), the restore offer of the first instance only, the
// daily update check, and the machine-control service the window makes.
// Dialogs answer through the scripted factory, boxes through their seam,
// and the program's exit through the window's replaceable function.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "app/core/debuglog.h"
#include "app/core/onlineaddresses.h"
#include "fakes/http/fakehttpserver.h"
#include "model/document/projectdocument.h"
#include "support/testfiles.h"
#include "support/waitfor.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/help/checkforupdatesdialog.h"
#include "ui/help/core_docs.h"
#include "ui/help/documentfingerprint.h"
#include "ui/help/eulaviewer.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/device/newdevicewizardwalk.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<int> s_exits;

void recordExit(int code)
{
    s_exits << code;
}

class StartupChecks : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        uiUnitsBefore = appState().uiUnits.mode;
        deviceUnitsBefore = appState().deviceUnits.mode;
        DeviceWindowTest::SetUp();
        s_exits.clear();
        exitBefore = std::exchange(MainWindow::exitProgram, recordExit);
        dayBefore = std::exchange(MainWindow::dayOfYear, [] { return 200; });
        // Nothing of these tests waits for the update check unless it asks.
        appState().prefs->autoCheckForUpdates = false;
    }
    void TearDown() override
    {
        MainWindow::exitProgram = exitBefore;
        MainWindow::dayOfYear = dayBefore;
        DeviceWindowTest::TearDown();
        // The unit sets are the program's; "No Machine" switches them.
        appState().uiUnits.setMode(uiUnitsBefore);
        appState().deviceUnits.setMode(deviceUnitsBefore);
    }
    static QString licenceFingerprint() { return QString::fromLatin1(EULAViewer(nullptr).licenceFingerprint()); }
    void acceptLicence() { appState().prefs->lastAcceptedEULA = licenceFingerprint(); }
    // Both are slots the window queues itself.
    void run() { QMetaObject::invokeMethod(&window(), "runStartupChecks", Qt::DirectConnection); }
    void runUpdateCheck() { QMetaObject::invokeMethod(&window(), "runUpdateCheck", Qt::DirectConnection); }
    QString marker() const { return MainWindow::restoreMarkerPath(); }
    QStringList titles() const
    {
        QStringList out;
        for (const AlertBoxRequest &box : boxes)
            out << box.title;
        return out;
    }
    // A saved project of one shape and a marker naming it as the copy of
    // project.
    QString leaveCrashCopy(const QString &project)
    {
        ProjectDocument copy;
        copy.setListSharing(true);
        const QString path = dir.filePath("copy_backup.vtrn2");
        EXPECT_TRUE(copy.saveToFile(path, 1, QString()));
        writeTestFile(marker(), (project + "\n" + path + "\n").toUtf8());
        return path;
    }

    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    void (*exitBefore)(int) = nullptr;
    int (*dayBefore)() = nullptr;
    int uiUnitsBefore = 0;
    int deviceUnitsBefore = 0;
};

TEST_F(StartupChecks, ADeclinedLicenceEndsTheProgramWithZeroAndAskedNothingElse)
{
    // An older text was accepted: the changed one is asked for, and rejected.
    appState().prefs->lastAcceptedEULA = QString::fromLatin1(documentFingerprint("an older licence"));
    dialogs.answer("EULAViewer", [](QDialog &d) {
        QPushButton *reject = static_cast<EULAViewer &>(d).form()->buttonBox->button(QDialogButtonBox::Cancel);
        EXPECT_EQ(reject->text(), "Reject");
        QTest::mouseClick(reject, Qt::LeftButton);
        return d.result();
    });
    run();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Vantor EULA");
    EXPECT_EQ(boxes[0].text, "In order to continue using Vantor, you must accept the End User License Agreement. "
                             "Vantor will now close.");
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Warning);
    EXPECT_EQ(s_exits, QList<int>{0});
    EXPECT_EQ(dialogs.made(), QList<QByteArray>{"EULAViewer"});
}

TEST_F(StartupChecks, AnAcceptedLicenceAndARegisteredDeviceLeaveOnlyTheRestoreOffer)
{
    // Accepted in the viewer: recorded, and not asked again on the next run.
    addDevice("GRBL", 0);
    dialogs.answer("EULAViewer", [](QDialog &d) {
        QPushButton *accept = static_cast<EULAViewer &>(d).form()->buttonBox->button(QDialogButtonBox::Ok);
        EXPECT_EQ(accept->text(), "Accept");
        QTest::mouseClick(accept, Qt::LeftButton);
        return d.result();
    });
    dialogs.answer("InitialDeviceDialog", 2);
    run();
    EXPECT_EQ(appState().prefs->lastAcceptedEULA, licenceFingerprint());
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"EULAViewer"});
    EXPECT_TRUE(boxes.isEmpty());

    // A crash copy: offered, and restored under the project's own path.
    const QString project = dir.filePath("plan.vtrn2");
    leaveCrashCopy(project);
    setAlertHandler([this](const AlertBoxRequest &box) {
        boxes.append(box);
        return box.title == "Restore File Found" ? 0 : 1;
    });
    run();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"EULAViewer"}); // made, not asked again
    ASSERT_EQ(titles(), QStringList{"Restore File Found"});
    EXPECT_EQ(boxes[0].text, "It appears your last project wasn't closed properly, but we have a backup.\n"
                             "Would you like to load it?\nProject: " + project);
    EXPECT_EQ(boxes[0].defaultIndex, 1); // No
    EXPECT_EQ(appState().document->filePath, project);
    EXPECT_TRUE(appState().document->modified);
    EXPECT_FALSE(QFileInfo::exists(marker()));
    EXPECT_TRUE(s_exits.isEmpty());
}

TEST_F(StartupChecks, OnlyTheFirstInstanceReadsAReadableMarkerAndRemovesIt)
{
    acceptLicence();
    addDevice("GRBL", 0);
    const QString project = dir.filePath("plan.vtrn2");
    struct Case
    {
        const char *name;
        bool firstInstance;
        QString marker; // %1 the project, %2 the saved copy
        bool offered;
        bool markerStays;
    };
    const Case cases[] = {
        {"second instance", false, "%1\n%2\n", false, true},
        {"first instance", true, "%1\n%2\n", true, false},
        {"empty lines", true, "\n\n", false, false},
        {"copy gone", true, "%1\n/nonexistent/copy.vtrn2\n", false, false},
    };
    setAlertHandler([this](const AlertBoxRequest &box) {
        boxes.append(box);
        return 1; // No
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const QString copy = leaveCrashCopy(project);
        QString text = c.marker;
        text.replace("%1", project).replace("%2", copy);
        writeTestFile(marker(), text.toUtf8());
        window().setFirstInstance(c.firstInstance);
        run();
        EXPECT_EQ(titles().contains("Restore File Found"), c.offered);
        EXPECT_EQ(QFileInfo::exists(marker()), c.markerStays);
        QFile::remove(marker());
    }

    // A marker that cannot be read (a folder, since root reads every file)
    // is ignored and left.
    boxes.clear();
    ASSERT_TRUE(QDir().mkpath(marker()));
    window().setFirstInstance(true);
    run();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(QFileInfo(marker()).isDir());
    QDir(marker()).removeRecursively();
}

TEST_F(StartupChecks, WithoutAUsableDeviceTheDeviceListAndThenTheFirstDeviceDialogAsk)
{
    acceptLicence();
    // A profile of a type this build does not know is not usable.
    addDevice("Unknown Laser 9000", 0);
    ASSERT_EQ(MainWindow::countUsableDevices(), 0);
    bool startupFlag = false;
    dialogs.answer("DevicesDialog", [&](QDialog &d) {
        startupFlag = static_cast<DevicesDialog &>(d).atStartup();
        return int(QDialog::Rejected);
    });

    // Any answer but 0 and 1 ends the program, adding nothing: the Quit button.
    dialogs.answer("InitialDeviceDialog", [](QDialog &d) {
        auto &initial = static_cast<InitialDeviceDialog &>(d);
        QTest::mouseClick(initial.pbQuit, Qt::LeftButton);
        return initial.result();
    });
    run();
    EXPECT_TRUE(startupFlag);
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"DevicesDialog", "InitialDeviceDialog"}));
    EXPECT_EQ(s_exits, QList<int>{0});
    EXPECT_EQ(appState().prefs->devices.size(), 1);

    // 0 asks again at the next turn of the event loop, from the start.
    s_exits.clear();
    dialogFactory().run.clear();
    int asked = 0;
    dialogs.answer("InitialDeviceDialog", [&](QDialog &) { return ++asked == 1 ? 0 : 2; });
    run();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(processUntil([&] { return asked == 2; }, kHangMs));
    EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"DevicesDialog", "InitialDeviceDialog", "DevicesDialog",
                                                 "InitialDeviceDialog"}));
    EXPECT_EQ(s_exits, QList<int>{0});

    // "Go back and create a device profile" opens the device list again,
    // where Create Manually runs the new-device wizard; a device added
    // there asks no more.
    dialogFactory().run.clear();
    s_exits.clear();
    dialogs.answer("InitialDeviceDialog", InitialDeviceDialog::AskAgain);
    dialogs.answer("NewDeviceWizard", [](QDialog &d) {
        return walkNewDeviceWizard(static_cast<NewDeviceWizard &>(d), "GRBL", "Workshop");
    });
    int lists = 0;
    dialogs.answer("DevicesDialog", [&](QDialog &d) {
        if (++lists == 1)
            return int(QDialog::Rejected);
        auto &list = static_cast<DevicesDialog &>(d);
        QTest::mouseClick(list.pbAddNew, Qt::LeftButton);
        QTest::mouseClick(list.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    run();
    ASSERT_TRUE(processUntil([&] { return lists == 2; }, kHangMs));
    EXPECT_EQ(dialogs.run(),
              (QList<QByteArray>{"DevicesDialog", "InitialDeviceDialog", "DevicesDialog", "NewDeviceWizard"}));
    EXPECT_TRUE(s_exits.isEmpty());
    ASSERT_FALSE(appState().prefs->devices.isEmpty());
    EXPECT_EQ(appState().prefs->devices.items().last()->displayName, "Workshop");
    EXPECT_EQ(MainWindow::countUsableDevices(), 1);
}

TEST_F(StartupChecks, WorkingWithoutAMachineLeavesOneNoMachineDeviceInMillimetresPerMinute)
{
    acceptLicence();
    AppPrefs &prefs = *appState().prefs;
    prefs.simpleMode = true;
    prefs.setDefaultUnits(0);
    // The user clicks the dialog's dummy-machine button.
    dialogs.answer("InitialDeviceDialog", [](QDialog &d) {
        auto &initial = static_cast<InitialDeviceDialog &>(d);
        QTest::mouseClick(initial.pbNoDevice, Qt::LeftButton);
        return initial.result();
    });
    const QString project = dir.filePath("plan.vtrn2");
    leaveCrashCopy(project);
    run();
    ASSERT_EQ(prefs.devices.size(), 1);
    const LaserDevice &device = *prefs.devices.at(0);
    EXPECT_EQ(device.name, "No Machine");
    EXPECT_EQ(device.displayName, "No Machine");
    EXPECT_EQ(device.connectionTypeId, 10);
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName("No Machine");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(device.width, type->defaultWidth);
    EXPECT_EQ(device.height, type->defaultHeight);
    EXPECT_FALSE(prefs.simpleMode);
    EXPECT_EQ(prefs.defaultUnits(), 1);
    // Selected through the device list's change.
    EXPECT_EQ(appState().device, &device);
    EXPECT_EQ(window().ui->cbDeviceList->currentText(), "No Machine");
    EXPECT_EQ(prefs.units(), 1);
    EXPECT_EQ(appState().uiUnits.mode, 1);
    // The restore offer is not made on this road.
    EXPECT_FALSE(titles().contains("Restore File Found"));
    EXPECT_TRUE(s_exits.isEmpty());
}

TEST_F(StartupChecks, TheUpdateCheckRunsOncePerDayNumberOnlyWithDevicesAndNoNotesPending)
{
    acceptLicence();
    AppPrefs &prefs = *appState().prefs;
    struct Case
    {
        const char *name;
        bool autoCheck;
        bool notes;
        bool devices;
        int lastDay;
        bool queued;
    };
    // Day 200 stands for today; last year's day 200 counts as today too.
    const Case cases[] = {
        {"off", false, false, true, 0, false},
        {"notes pending", true, true, true, 0, false},
        {"no device", true, false, false, 0, false},
        {"same day number", true, false, true, 200, false},
        {"another day", true, false, true, 199, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.devices.clear();
        appState().device = nullptr;
        if (c.devices)
            addDevice("GRBL", 0);
        prefs.autoCheckForUpdates = c.autoCheck;
        prefs.lastUpdateCheck = c.lastDay;
        window().notesPending = c.notes;
        runUpdateCheck();
        EXPECT_EQ(prefs.lastUpdateCheck, c.queued ? 200 : c.lastDay);
    }
    window().notesPending = false;

    // The queued shot starts a silent check 2 s later, and nothing runs
    // twice. The release server is a loopback one that never answers, so
    // the check stays open.
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.silent = true;
        return r;
    });
    const OnlineAddresses saved = onlineAddresses();
    onlineAddresses().releaseServer = QStringLiteral("http://%1").arg(server.hostText());
    window().docs()->indexUrl = QStringLiteral("http://%1/AppDocs/index.json").arg(server.hostText());
    QElapsedTimer clock;
    clock.start();
    const bool reached = processUntil([&] { return window().updateDialog() != nullptr; }, kHangMs);
    EXPECT_TRUE(reached);
    EXPECT_GE(clock.elapsed(), 1500); // not before its 2 s
    QPointer<CheckForUpdatesDialog> dialog = window().updateDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->automaticCheck());
    EXPECT_FALSE(dialog->isVisible());
    runUpdateCheck();
    processUntil([] { return false; }, 2500);
    EXPECT_EQ(window().updateDialog(), dialog.data());
    dialog->reject();
    EXPECT_EQ(window().updateDialog(), nullptr);
    onlineAddresses() = saved;
}

TEST_F(StartupChecks, TheMachineControlServiceBelongsToTheWindowAndServesTheMovePanel)
{
    Core_MachineControl *control = appState().machineControl;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parent(), &window());
    auto *move = window().findChild<MoveLaserWidget *>();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->machineControl(), control);
}

} // namespace

TEST(StartupCheckKeys, ReadAndWrittenUnderTheirNamesWithTheirDefaults)
{
    AppPrefs prefs;
    EXPECT_TRUE(prefs.autoCheckForUpdates);
    EXPECT_EQ(prefs.lastUpdateCheck, 0);
    EXPECT_TRUE(prefs.lastLibraryPath.isEmpty());
    prefs.fromJson(QJsonObject{{"AutoCheckForUpdates", false}, {"LastUpdateCheck", 17},
                               {"LastLibraryPath", "/libs/plywood.clb"}});
    const QJsonObject json = prefs.toJson();
    EXPECT_EQ(json.value("AutoCheckForUpdates"), QJsonValue(false));
    EXPECT_EQ(json.value("LastUpdateCheck"), QJsonValue(17));
    // The old global library moves into the library list when read.
    EXPECT_EQ(json.value("LastLibraryPath"), QJsonValue(QString()));
    EXPECT_EQ(prefs.materialLibraries, QStringList{QStringLiteral("/libs/plywood.clb")});
}
