// The Faelite dialogs as a user reaches them: a Faelite device chosen in the
// real window's device list, on the fake firmware with the card console,
// the menu action triggered and the dialog it opens used through its
// buttons; the bytes the machine receives are checked.

#include "tests/ui/mainwindow/devicewindowkit.h"
#include "tests/ui/mainwindow/actionskit.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/protocolsupport.h"
#include "fakes/faelite/fakefaelitecard.h"
#include "fakes/fakegrbl.h"
#include "fakes/tcppeer.h"
#include "support/actwhen.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "model/document/appprefs.h"
#include "model/document/devicelist.h"
#include "ui/dialogs/devices/editgenericnumberdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/wizards/faelite/faelite2testfire.h"
#include "ui/wizards/faelite/faelite3wifiwizard.h"
#include "ui/wizards/faelite/faelitecalibratewizard.h"
#include "ui/wizards/faelite/faelitelenscleanwizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QNetworkDatagram>

#include "ui_laserfileswidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

class FaeliteRoad : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setSerialPortLister({});
        DeviceWindowTest::TearDown();
    }

    // The Faelite of that type chosen in the device list, connected and idle.
    // prepare sets the device up before it is chosen.
    Protocol_GCode_Base *connect(const QString &type, int bytesPerSecond = 0,
                                 const std::function<void(LaserDevice &)> &prepare = {})
    {
        machine = std::make_unique<FakeGrblPty>(bytesPerSecond);
        card.install(machine->grbl);
        const SerialPortRecord port = machine->record(8137, 33241);
        setSerialPortLister([port] { return QList<SerialPortRecord>{port}; });
        device = addDevice(type, 0);
        if (prepare)
            prepare(*device);
        device->setSettingString("CommPort", port.name); // the port the user chose
        device->homeOnStartup = false;
        // The tests read the machine's lines; the position poll's queries
        // would come between them.
        device->positionTimerEnable = false;
        device->setSettingBool("EnableDTR", true); // no settle second
        window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        EXPECT_TRUE(chooseInDeviceList(device));
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(appState().protocol);
        if (gcode) {
            EXPECT_EQ(gcode->name(), type);
            EXPECT_TRUE(processUntil([&] { return gcodetest::streamIdle(*gcode); }, kHangMs));
        }
        return gcode;
    }


    // Connect to WIFI from the menu: the first network of the scan, the
    // password "secret", and once the join's answer is in, seen reads the
    // wizard before it closes. Whether the wizard came up.
    bool joinWifi(Protocol_GCode_Base &protocol, const std::function<void(Faelite3WifiWizard &)> &seen)
    {
        return useFromMenu<Faelite3WifiWizard>(form().actionConnect_to_WIFI, [&](Faelite3WifiWizard &w) {
            ASSERT_TRUE(processUntil([&] { return w.currentId() == 1; }, kHangMs));
            ASSERT_TRUE(processUntil([&] { return !protocol.isBusy(); }, kHangMs)); // the scan's "ok"
            w.lwNetworkList->setCurrentRow(0);
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            QTest::keyClicks(w.lePassword, "secret");
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            processUntil([&] { return !w.watching(); }, kHangMs);
            seen(w);
            w.reject();
        });
    }

    QByteArray sentSince(qsizetype from) const { return machine->grbl.received().mid(from); }
    // The machine's lines since from, without the status queries.
    QList<QByteArray> linesSince(qsizetype from) const { return machine->grbl.lines().mid(from); }

    std::unique_ptr<FakeGrblPty> machine;
    FakeFaeliteCard card;
    LaserDevice *device = nullptr;
};

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(FaeliteRoad, TestFireFiresWithOneLineEndAndSwitchesOffAsItGoes)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    const qsizetype from = machine->grbl.received().size();
    QByteArray whileOpen;
    const bool used = useFromMenu<Faelite2TestFire>(form().actionTest_Fire_Faelite, [&](Faelite2TestFire &dialog) {
        EXPECT_EQ(dialog.protocol(), protocol);
        dialog.sbLaserValue->setValue(12.5);
        click(dialog.pbFireLaser);
        processUntil([&] { return sentSince(from).contains("fire 12.5\n"); }, kHangMs);
        whileOpen = sentSince(from);
        click(dialog.buttonBox->button(QDialogButtonBox::Close));
    });
    ASSERT_TRUE(used);
    EXPECT_EQ(whileOpen, QByteArray("fire 12.5\n"));
    ASSERT_TRUE(processUntil([&] { return sentSince(from) == "fire 12.5\nfire off\n"; }, kHangMs))
        << sentSince(from).constData();
}

// The card machines have no fire command: with the device's fire and
// framing switches on, the Move panel offers no Fire, framing stays dark
// and a fire request lights nothing and sends nothing.
TEST_F(FaeliteRoad, TheCardMachinesOfferNoFire)
{
    for (const char *type : {"Faelite 2 / Core", "Faelite Pro"}) {
        SCOPED_TRACE(type);
        Protocol_GCode_Base *protocol = connect(QString::fromLatin1(type), 0, [](LaserDevice &d) {
            d.setSettingBool("LaserFire_Enable", true);
            d.setSettingBool("LaserFrame_Enable", true);
            d.setSettingFloat("LaserFire_Power", 5.0f);
        });
        ASSERT_NE(protocol, nullptr);
        EXPECT_FALSE(protocol->supportsFire());
        MoveLaserWidget *panel = window().findChild<MoveLaserDock *>()->moveWidget();
        EXPECT_FALSE(panel->pbFire->isVisibleTo(window().findChild<MoveLaserDock *>()));
        EXPECT_FALSE(window().frameWithLaser());
        const qsizetype from = machine->grbl.lines().size();
        appState().machineControl->Fire_clicked();
        EXPECT_FALSE(appState().toolModel.state().isLaserOn());
        QTest::qWait(50);
        EXPECT_TRUE(linesSince(from).isEmpty());
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        machine.reset();
    }
}

TEST_F(FaeliteRoad, FocusCalibrationBurnsTheProgramAndWritesTheCardOnFinish)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    QFile resource(QLatin1String(Faelite2CalibrateWizard::kProgram));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    QList<QByteArray> program = resource.readAll().trimmed().split('\n');
    const qsizetype from = machine->grbl.lines().size();
    QList<QByteArray> streamed;
    const bool used =
        useFromMenu<Faelite2CalibrateWizard>(form().actionCalibrate_Your_Faelite2, [&](Faelite2CalibrateWizard &w) {
            QAbstractButton *next = w.button(QWizard::NextButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, kHangMs)); // the machine is there
            for (int page = 0; page < 4; ++page)
                click(next);
            ASSERT_EQ(w.currentId(), 4);
            processUntil([&] { return !protocol->isBusy() && linesSince(from).size() >= program.size(); }, kHangMs);
            streamed = linesSince(from);
            w.sbCalibrateVertical->setValue(1.0);
            w.sbCalibrateHorizontal->setValue(2.0);
            click(next);
            click(w.button(QWizard::FinishButton));
        });
    ASSERT_TRUE(used);
    // After the card's offset was read, the program whole.
    const qsizetype start = streamed.indexOf(program.first());
    ASSERT_GE(start, 0);
    EXPECT_EQ(streamed.mid(start, program.size()), program);
    EXPECT_EQ(card.file("/sd/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 1.5\n}\n"));
    EXPECT_TRUE(boxes.isEmpty());
}

// Next on the first page lowers the unit over the bed's middle.
TEST_F(FaeliteRoad, LensCleaningNextMovesTheUnit)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite 2 / Core"));
    ASSERT_NE(protocol, nullptr);
    const qsizetype from = machine->grbl.lines().size();
    QList<QByteArray> first;
    const bool used =
        useFromMenu<FaeliteLensCleanWizard>(form().actionClean_Your_Faelite2_Lens, [&](FaeliteLensCleanWizard &w) {
            QAbstractButton *next = w.button(QWizard::NextButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return next->isEnabled(); }, kHangMs)); // connected
            click(next);
            EXPECT_EQ(w.currentId(), 1);
            processUntil([&] { return linesSince(from).size() >= 3; }, kHangMs);
            first = linesSince(from);
            w.reject();
        });
    ASSERT_TRUE(used);
    EXPECT_EQ(first, (QList<QByteArray>{"G0X250Y150", "G0Z-10", "G28.3Z0"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FaeliteRoad, WifiJoinSwitchesTheDeviceToTcpAtTheReportedAddress)
{
    TcpPeer peer(false);
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite Pro"));
    ASSERT_NE(protocol, nullptr);
    device->setSettingInt("NetworkPort", peer.port());
    card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet,Office>");
    card.script("WIFI-JOIN:", "<Idle|NETJOIN:Success,127.0.0.1,HomeNet>");
    const qsizetype from = machine->grbl.received().size();
    QString message;
    ASSERT_TRUE(joinWifi(*protocol, [&](Faelite3WifiWizard &w) { message = w.lblConnectMsg->text(); }));
    EXPECT_EQ(message, "Connection successful");
    EXPECT_TRUE(sentSince(from).startsWith("WIFI-SCAN\nWIFI-JOIN:HomeNet,secret\n")) << sentSince(from).constData();
    EXPECT_EQ(device->connectionTypeId, 3);
    EXPECT_EQ(device->info, "127.0.0.1");
    // The device list's refresh made the new connection.
    ASSERT_NE(appState().connection, nullptr);
    EXPECT_EQ(appState().connection->connectionType(), 3);
}

// "Unsuccessful" is no success, though it holds "Success" and an address:
// the wizard shows the failure and the device keeps its serial connection.
TEST_F(FaeliteRoad, AnUnsuccessfulWifiJoinKeepsTheDeviceWhereItWas)
{
    Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite Pro"));
    ASSERT_NE(protocol, nullptr);
    card.script("WIFI-SCAN", "<Idle|NETSCAN:HomeNet,Office>");
    card.script("WIFI-JOIN:", "<Idle|NETJOIN:Unsuccessful,127.0.0.1,HomeNet>");
    const QString before = device->info;
    QString message;
    bool retry = false;
    ASSERT_TRUE(joinWifi(*protocol, [&](Faelite3WifiWizard &w) {
        message = w.lblConnectMsg->text();
        retry = w.pbRetryPassword->isEnabled();
    }));
    EXPECT_EQ(message, "Connection failed - Password likely incorrect");
    EXPECT_TRUE(retry);
    EXPECT_EQ(device->connectionTypeId, 0);
    EXPECT_EQ(device->info, before);
    ASSERT_NE(appState().connection, nullptr);
    EXPECT_NE(appState().connection->connectionType(), 3);
}

namespace {

// The Faelite Pro's card with six job files in the File List dock.
class FaeliteFileList : public FaeliteRoad
{
protected:
    void TearDown() override
    {
        setKeyboardModifiersReader(nullptr);
        setFileDialogHandler({});
        setTargetFilenameHook({});
        FaeliteRoad::TearDown();
    }
    LaserFilesWidget &dock() { return *window().findChild<LaserFilesWidget *>(); }
    // The job file the file dialog picks, stored on the card as "BADGE";
    // empty when it could not be written.
    QString pickJobFile(const QByteArray &job)
    {
        const QString path = fixture->settingsPath(QStringLiteral("badge.gcode"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(job) != job.size())
            return {};
        f.close();
        setFileDialogHandler([path](const FileDialogRequest &, int &) { return QStringList{path}; });
        setTargetFilenameHook([](TargetFilenameRequest &r) {
            r.name = "BADGE";
            return true;
        });
        return path;
    }
    void statusTick()
    {
        QTimerEvent event(window().statusTimerId());
        QCoreApplication::sendEvent(&window(), &event);
    }
    QTreeWidget &tree() { return *dock().form()->twFiles; }
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            out << tree().topLevelItem(i)->text(1);
        return out;
    }
    // Rows chosen as a user does: a click, then Ctrl-clicks.
    void select(std::initializer_list<int> rows)
    {
        Qt::KeyboardModifiers held;
        for (int row : rows) {
            const QRect r = tree().visualItemRect(tree().topLevelItem(row));
            QTest::mouseClick(tree().viewport(), Qt::LeftButton, held, r.center());
            held = Qt::ControlModifier;
        }
    }
    // The card's "rm" lines since the command at from.
    QList<QByteArray> removals(qsizetype from) const
    {
        QList<QByteArray> out;
        for (const QByteArray &c : card.commands().mid(from))
            if (c.startsWith("rm "))
                out << c;
        return out;
    }
    // The end of one case of a table: the device box is free again once
    // what held the machine has ended, the hooks are put back and the
    // device and its machine go.
    void endCase()
    {
        EXPECT_TRUE(processUntil([&] {
            statusTick();
            return form().cbDeviceList->isEnabled();
        }, kHangMs));
        setKeyboardModifiersReader(nullptr);
        setFileDialogHandler({});
        setTargetFilenameHook({});
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appState().prefs->devices.clear();
        machine.reset();
    }
    Protocol_GCode_Base *connectWithFiles()
    {
        card.setJobs({"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"});
        Protocol_GCode_Base *protocol = connect(QStringLiteral("Faelite Pro"));
        if (protocol) {
            dock().show();
            QTest::mouseClick(dock().form()->pbRefresh, Qt::LeftButton);
        }
        return protocol;
    }
    CapabilityDeviceType otherType;
};

} // namespace

// TWO and FIVE chosen, Delete with Shift held (no question): exactly those
// two go, whatever the user does while the dock waits for the controller
// between them: another row chosen and Delete pressed again, a device
// switch, a connection reset or a preferences import (refused until the
// deletion ends); a machine that goes ends the deletion with nothing more
// sent.
TEST_F(FaeliteFileList, DeleteRemovesExactlyTheChosenFilesWhateverHappensWhileItWaits)
{
    enum Meanwhile { Nothing, DeleteAgain, DeviceSwitch, ConnectionReset, MachineGone, PreferencesImport };
    // The card lists its files by name: TWO is the last row and goes first.
    const QList<QByteArray> both{"rm /jobs/TWO.gcode", "rm /jobs/FIVE.gcode"};
    const QList<QByteArray> first{"rm /jobs/TWO.gcode"};
    const struct
    {
        const char *name;
        Meanwhile meanwhile;
        QList<QByteArray> removed;
    } cases[] = {
        {"nothing", Nothing, both},
        {"Delete again", DeleteAgain, both},
        {"device switch", DeviceSwitch, both},
        {"connection reset", ConnectionReset, both},
        {"machine gone", MachineGone, first},
        {"preferences import", PreferencesImport, both},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Protocol_GCode_Base *protocol = connectWithFiles();
        ASSERT_NE(protocol, nullptr);
        LaserDevice *faelite = device;
        addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Other Laser"));
        {
            const QSignalBlocker quiet(form().cbDeviceList);
            form().cbDeviceList->refreshDevices();
        }
        ASSERT_EQ(shown(), (QStringList{"FIVE", "FOUR", "ONE", "SIX", "THREE", "TWO"}));
        const QString prefsFile = fixture->settingsPath(QStringLiteral("shop.vtprefs"));
        if (c.meanwhile == PreferencesImport) {
            AppPrefs record = *appState().prefs;
            record.devices.reset({copyDevice(*faelite)});
            ASSERT_TRUE(record.save(prefsFile));
            setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{prefsFile}; });
        }
        const QPointer<Protocol> before = protocol;
        const qsizetype from = card.commands().size();
        dock().deleteWaitMs = 200;
        select({int(shown().indexOf("TWO")), int(shown().indexOf("FIVE"))});
        setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        const ActWhen meanwhile([&] { return dock().isDeleting(); }, [&] {
            switch (c.meanwhile) {
            case Nothing:
                break;
            case DeleteAgain:
                // The click turns Delete on again; the press starts nothing.
                select({int(shown().indexOf("ONE"))});
                EXPECT_TRUE(dock().form()->pbDelete->isEnabled());
                QTest::mouseClick(dock().form()->pbDelete, Qt::LeftButton);
                break;
            case DeviceSwitch:
                form().cbDeviceList->setCurrentIndex(form().cbDeviceList->findText(QStringLiteral("Other Laser")));
                break;
            case ConnectionReset:
                emit form().pbDevices->customContextMenuRequested(QPoint(1, 1));
                break;
            case MachineGone:
                machine->closeTerminal();
                break;
            case PreferencesImport:
                form().actionImport_Prefs->trigger();
                break;
            }
        });
        QTest::mouseClick(dock().form()->pbDelete, Qt::LeftButton);
        EXPECT_TRUE(meanwhile.acted());
        EXPECT_FALSE(dock().isDeleting());
        EXPECT_EQ(removals(from), c.removed);
        if (c.meanwhile == PreferencesImport) {
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_EQ(boxes.last().title, "Import Preferences");
            EXPECT_TRUE(boxes.last().text.contains("deletes its files")) << boxes.last().text.toStdString();
        }
        if (c.meanwhile != MachineGone) {
            EXPECT_EQ(card.jobs(), (QList<QByteArray>{"FOUR", "ONE", "SIX", "THREE"}));
            EXPECT_EQ(appState().protocol, before.data());
            EXPECT_EQ(appState().device, faelite);
            EXPECT_EQ(shown(), (QStringList{"FOUR", "ONE", "SIX", "THREE"}));
        }
        // The switch refused during the deletion is taken after it.
        endCase();
    }
}

// Start (Queue on the Pro) sends the file alone: the card machines have no
// test fire, so a fire request before it lights nothing that Start would
// have to switch off.
TEST_F(FaeliteFileList, StartSendsTheFileAloneAndAFireRequestLightsNothing)
{
    Protocol_GCode_Base *protocol = connectWithFiles();
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(dock().form()->pbRun->text(), "Queue");
    appState().machineControl->Fire_clicked();
    ASSERT_FALSE(appState().toolModel.state().isLaserOn());
    const qsizetype from = machine->grbl.received().size();
    select({int(shown().indexOf("TWO"))});
    QTest::mouseClick(dock().form()->pbRun, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return sentSince(from).contains("M23 /jobs/TWO.gcode\n"); }, kHangMs))
        << sentSince(from).constData();
    EXPECT_EQ(sentSince(from), "M23 /jobs/TWO.gcode\n");
    EXPECT_FALSE(appState().toolModel.state().isLaserOn());
}

// Every road into the card's answer wait (the File List's Upload, which
// stores and starts the job; Upload new Firmware; the focus Z offset's
// write) waits with the window's events running while the protocol reads
// idle between its steps. Whatever the user does 400 ms into it is refused
// until it ends: a device switch, Devices, a preferences import, the File
// List's Delete, a second Upload, the window's close, Home and Pause (said).
// The file reaches the card whole, and the device and protocol are the ones
// the transfer began on. The Upload's run is part of the job: Stop during
// the transfer takes it back (no start order, and said).
TEST_F(FaeliteFileList, ATransferToTheCardHoldsTheMachineWhateverHappensWhileItWaits)
{
    enum Road { Upload, Firmware, FocusOffset };
    enum Meanwhile { DeviceSwitch, DevicesButton, PreferencesImport, Delete, UploadAgain, Stop, Pause, Close, Home };
    const struct
    {
        const char *name;
        Road road;
        Meanwhile meanwhile;
    } cases[] = {
        {"upload, device switch", Upload, DeviceSwitch},
        {"upload, Devices", Upload, DevicesButton},
        {"upload, preferences import", Upload, PreferencesImport},
        {"upload, Delete", Upload, Delete},
        {"upload, Upload again", Upload, UploadAgain},
        {"upload, Stop", Upload, Stop},
        {"upload, Pause", Upload, Pause},
        {"upload, close", Upload, Close},
        {"upload, Home", Upload, Home},
        {"firmware, device switch", Firmware, DeviceSwitch},
        {"focus offset, device switch", FocusOffset, DeviceSwitch},
    };
    const QByteArray job = "G21\nG90\nG0 X10 Y10\nG1 X20 Y20 S30 F1200\nM5\n";
    const QByteArray firmware = QByteArray(3000, '\x5a');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Protocol_GCode_Base *protocol = connectWithFiles();
        ASSERT_NE(protocol, nullptr);
        auto *pro = qobject_cast<Protocol_FaeliteCard *>(protocol);
        ASSERT_NE(pro, nullptr);
        pro->settleSteps = 10; // a second of answering the window
        LaserDevice *faelite = device;
        addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Other Laser"));
        {
            const QSignalBlocker quiet(form().cbDeviceList);
            form().cbDeviceList->refreshDevices();
        }
        const QString jobFile = fixture->settingsPath(QStringLiteral("badge.gcode"));
        const QString firmwareFile = fixture->settingsPath(QStringLiteral("fw2.bin"));
        const QString prefsFile = fixture->settingsPath(QStringLiteral("shop.vtprefs"));
        for (const auto &[path, bytes] : {std::pair{jobFile, job}, std::pair{firmwareFile, firmware}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        {
            AppPrefs record = *appState().prefs;
            record.devices.reset({copyDevice(*faelite)});
            ASSERT_TRUE(record.save(prefsFile));
        }
        int uploads = 0;
        setFileDialogHandler([&](const FileDialogRequest &request, int &) {
            if (request.caption.contains(QLatin1String("firmware")))
                return QStringList{firmwareFile};
            if (request.filters.join(QString()).contains(QLatin1String("vtprefs")))
                return QStringList{prefsFile};
            ++uploads;
            return QStringList{jobFile};
        });
        setTargetFilenameHook([](TargetFilenameRequest &r) {
            r.name = "BADGE";
            return true;
        });
        ScriptedDialogs dialogs;
        dialogs.answer("EditGenericNumberDialog", [](QDialog &d) {
            static_cast<EditGenericNumberDialog &>(d).sbValue->setValue(2.5);
            return int(QDialog::Accepted);
        });
        // Were the refusals to fail, the list would be committed, not hang.
        dialogs.answer("DevicesDialog", int(QDialog::Accepted));
        const QPointer<Protocol> before = protocol;
        const qsizetype from = card.commands().size();
        boxes.clear();
        select({int(shown().indexOf("TWO"))});
        setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        // Acted on while the transfer holds the machine.
        const ActWhen meanwhile([&] { return before && before->isTransferring(); }, [&] {
            switch (c.meanwhile) {
            case DeviceSwitch:
                form().cbDeviceList->setCurrentIndex(form().cbDeviceList->findText(QStringLiteral("Other Laser")));
                break;
            case DevicesButton:
                QTest::mouseClick(form().pbDevices, Qt::LeftButton);
                break;
            case PreferencesImport:
                form().actionImport_Prefs->trigger();
                break;
            case Delete:
                QTest::mouseClick(dock().form()->pbDelete, Qt::LeftButton);
                break;
            case UploadAgain:
                QTest::mouseClick(dock().form()->pbUpload, Qt::LeftButton);
                break;
            case Stop:
                form().pbStop->setEnabled(true);
                QTest::mouseClick(form().pbStop, Qt::LeftButton);
                break;
            case Pause:
                form().pbPause->setEnabled(true);
                QTest::mouseClick(form().pbPause, Qt::LeftButton);
                break;
            case Close:
                window().close();
                break;
            case Home:
                appState().machineControl->HomeXY_clicked();
                break;
            }
        });
        switch (c.road) {
        case Upload:
            QTest::mouseClick(dock().form()->pbUpload, Qt::LeftButton);
            break;
        case Firmware:
            form().actionUpload_new_Firmware->trigger();
            break;
        case FocusOffset:
            form().actionEdit_Calibration_Value->trigger();
            break;
        }
        EXPECT_TRUE(meanwhile.acted());
        ASSERT_FALSE(before.isNull());
        EXPECT_EQ(appState().protocol, before.data());
        EXPECT_EQ(appState().device, faelite);
        EXPECT_FALSE(before->isTransferring());
        const QList<QByteArray> commands = card.commands().mid(from);
        for (const QByteArray &line : commands)
            EXPECT_FALSE(line.startsWith("rm ")) << line.constData();
        switch (c.road) {
        case Upload:
            EXPECT_EQ(uploads, 1);
            EXPECT_EQ(card.file("/jobs/BADGE.gcode"), job);
            EXPECT_EQ(commands.count("M23 /jobs/BADGE.gcode"), c.meanwhile == Stop ? 0 : 1);
            EXPECT_EQ(commands.count("M23 /system/on_boot.gcode"), 0); // the Home
            break;
        case Firmware:
            EXPECT_EQ(card.file("/system/fw2.bin"), firmware);
            break;
        case FocusOffset:
            EXPECT_EQ(card.file("/system/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 2.5\n}\n"));
            break;
        }
        const char *refusedBy = c.meanwhile == DevicesButton       ? "Devices"
                                : c.meanwhile == PreferencesImport ? "Import Preferences"
                                                                   : nullptr;
        // The import's own question comes first, under the same title.
        int refusals = 0;
        for (const AlertBoxRequest &box : std::as_const(boxes)) {
            EXPECT_NE(box.title, "Transfer failed");
            refusals += refusedBy && box.title == QLatin1String(refusedBy)
                        && box.text.contains("while the machine takes a file");
        }
        EXPECT_EQ(refusals, refusedBy ? 1 : 0);
        EXPECT_FALSE(dialogs.run().contains("DevicesDialog"));
        QStringList titles;
        for (const AlertBoxRequest &box : std::as_const(boxes))
            titles << box.title;
        if (c.meanwhile == Close) {
            EXPECT_TRUE(window().isVisible());
            EXPECT_TRUE(titles.contains("Transfer under way")) << titles.join(", ").toStdString();
        }
        if (c.meanwhile == Pause) {
            EXPECT_TRUE(titles.contains("Pause")) << titles.join(", ").toStdString();
        }
        if (c.meanwhile == Stop) {
            auto *console = window().findChild<QPlainTextEdit *>(QStringLiteral("teConsole"));
            QString said = console ? console->toPlainText() : QString();
            for (const auto &message : window().takeProtocolMessages())
                said += message.first;
            EXPECT_TRUE(said.contains("its job will not run")) << said.toStdString();
        }
        // The switch refused during the transfer is free again after it.
        endCase();
    }
}

// Run File stores the job on the card and starts it there: it plays with
// nothing streamed, and the machine reads busy from its start order. A jog
// and Start are refused while the card's reports give another state than
// Idle (PAUSED too), and taken once a report reads Idle; a Stop ends the
// hold at once. A firmware whose reports carry no state is let go after a
// few reports, never held for good. With the poll off the hold asks for the
// reports itself.
TEST_F(FaeliteFileList, ACardJobTheWindowStartedHoldsTheMachineUntilTheCardReportsIdle)
{
    enum End { ReportsIdle, Stop, NoState };
    const struct
    {
        const char *name;
        End end;
        bool poll;
    } cases[] = {
        {"the card reports Idle", ReportsIdle, true},
        {"Stop", Stop, true},
        {"reports without a state", NoState, true},
        {"the card reports Idle, the poll off", ReportsIdle, false},
    };
    const QByteArray job = "G21\nG90\nG0 X10 Y10\nG1 X20 Y20 S30 F1200\nM5\n";
    // Something for Start to cut.
    appState().document->addShape(lineFrom(10, 10, 30, 10, appState().defaultVectorCuts.at(1)), true);
    window().updateOutputButtons();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        card.reportState(c.end == NoState ? QByteArray() : QByteArrayLiteral("Idle"));
        card.playState(c.end == NoState ? QByteArray() : QByteArrayLiteral("Running"));
        Protocol_GCode_Base *protocol = connectWithFiles();
        ASSERT_NE(protocol, nullptr);
        auto *pro = qobject_cast<Protocol_FaeliteCard *>(protocol);
        ASSERT_NE(pro, nullptr);
        pro->settleSteps = 1;
        protocol->pollStatus = c.poll;
        const QString jobFile = pickJobFile(job);
        ASSERT_FALSE(jobFile.isEmpty());
        MoveLaserWidget *panel = window().findChild<MoveLaserDock *>()->moveWidget();
        auto reportsSeen = [&](int n) {
            const int from = machine->grbl.statusQueries;
            return processUntil([&] { return machine->grbl.statusQueries >= from + n; }, kHangMs);
        };
        // A jog and Start; whether either reached the card.
        auto jogAndStart = [&] {
            EXPECT_TRUE(form().pbStart->isEnabled());
            const qsizetype from = card.commands().size();
            panel->pbJogXPos->click();
            QTest::mouseClick(form().pbStart, Qt::LeftButton);
            QTest::qWait(200);
            return card.commands().mid(from);
        };
        boxes.clear();
        form().pbRunFile->setEnabled(true);
        QTest::mouseClick(form().pbRunFile, Qt::LeftButton);
        ASSERT_EQ(card.file("/jobs/BADGE.gcode"), job);
        ASSERT_TRUE(card.commands().contains("M23 /jobs/BADGE.gcode"));
        // From its start order, before any report came.
        EXPECT_TRUE(protocol->isBusy());
        if (c.end == NoState) {
            EXPECT_TRUE(processUntil([&] { return !protocol->isBusy(); }, kHangMs)) << "held for good";
        } else {
            ASSERT_TRUE(reportsSeen(2));
            EXPECT_EQ(card.state(), "Running");
            EXPECT_TRUE(protocol->isBusy());
            EXPECT_EQ(jogAndStart(), QList<QByteArray>());
            card.reportState("PAUSED");
            ASSERT_TRUE(reportsSeen(2));
            EXPECT_TRUE(protocol->isPaused());
            EXPECT_TRUE(protocol->isBusy());
            EXPECT_EQ(jogAndStart(), QList<QByteArray>());
            if (c.end == Stop) {
                form().pbStop->setEnabled(true);
                QTest::mouseClick(form().pbStop, Qt::LeftButton);
                EXPECT_TRUE(card.commands().contains("M25")) << card.commands().join(" | ").constData();
                EXPECT_FALSE(protocol->isBusy());
            } else {
                card.reportState("idle"); // any case
                EXPECT_TRUE(processUntil([&] { return !protocol->isBusy(); }, kHangMs));
            }
        }
        // Free again: the jog goes out, and Start streams the job.
        const qsizetype from = card.commands().size();
        panel->pbJogXPos->click();
        EXPECT_TRUE(processUntil([&] { return card.commands().size() > from; }, kHangMs)) << "the jog";
        if (c.end == ReportsIdle) {
            ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*protocol) && !protocol->isBusy(); }, kHangMs));
            EXPECT_TRUE(form().pbStart->isEnabled());
            boxes.clear();
            QTest::mouseClick(form().pbStart, Qt::LeftButton);
            QStringList said;
            for (const AlertBoxRequest &box : std::as_const(boxes))
                said << box.title + ": " + box.text;
            EXPECT_TRUE(processUntil([&] { return card.commands().mid(from).contains("M913"); }, kHangMs))
                << card.commands().mid(from).join(" | ").constData() << said.join(" / ").toStdString();
            processUntil([&] { return gcodetest::streamIdle(*protocol) && !protocol->isBusy(); }, kHangMs);
        }
        for (const AlertBoxRequest &box : std::as_const(boxes))
            EXPECT_NE(box.title, "Transfer failed");
        // The stopped card reports its pause over.
        processUntil(
            [&] { return gcodetest::streamIdle(*protocol) && !protocol->isBusy() && !protocol->isPaused(); }, kHangMs);
        endCase();
    }
}

// "FORCECLOSE" over the command channel during a card upload that would
// start its job (a slow link): the run is taken back, so the file reaches
// the card whole with no start order, and the program ends once the
// transfer is over: the quit then closes the window, as the application's
// quit closes every window, and the close is not refused.
TEST_F(FaeliteFileList, AForcedCloseDuringAnUploadThatRunsItsJobEndsTheProgramWithoutTheRun)
{
    QUdpSocket replies, sender;
    ASSERT_TRUE(replies.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    const quint16 replyPortWas = MainWindow::commandReplyPort();
    MainWindow::setCommandReplyPort(replies.localPort());
    int quits = 0;
    bool transferAtQuit = true, closed = false;
    Protocol_GCode_Base *protocol = nullptr;
    MainWindow::quitHook = [&] {
        ++quits;
        transferAtQuit = protocol && protocol->isTransferring();
        closed = window().close();
    };
    const auto putBack = qScopeGuard([replyPortWas] {
        MainWindow::quitHook = {};
        MainWindow::setCommandReplyPort(replyPortWas);
    });
    card.setJobs({"ONE"});
    protocol = connect(QStringLiteral("Faelite Pro"), 8000);
    ASSERT_NE(protocol, nullptr);
    dock().show();
    QByteArray job;
    for (int i = 0; job.size() < 12000; ++i)
        job += "G1 X" + QByteArray::number(i % 300) + " Y" + QByteArray::number(i % 200) + " S30 F1200\n";
    const QString jobFile = pickJobFile(job);
    ASSERT_FALSE(jobFile.isEmpty());
    const qsizetype from = card.commands().size();
    const qint64 bytesBefore = machine->bytesIn();
    QByteArray answer;
    // Some of the upload in, while it still holds the machine.
    const ActWhen meanwhile([&] { return protocol->isTransferring() && machine->bytesIn() > bytesBefore + 2000; }, [&] {
        const quint16 port = window().commandSocketForTest()->localPort();
        sender.writeDatagram(QByteArrayLiteral("FORCECLOSE"), QHostAddress::LocalHost, port);
        pollUntil([&] { return window().commandSocketForTest()->hasPendingDatagrams(); }, kHangMs);
        // The channel's reader: a timer of the window that is none of its own.
        int id = 1;
        while (id == window().statusTimerId() || id == window().galvoTimerId() || id == window().autoSaveTimerId())
            ++id;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&window(), &event);
        if (pollUntil([&] { return replies.hasPendingDatagrams(); }, kHangMs))
            answer = replies.receiveDatagram().data();
    });
    QTest::mouseClick(dock().form()->pbUpload, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return quits > 0; }, kHangMs)) << "the program never ended";
    EXPECT_TRUE(meanwhile.acted());
    EXPECT_EQ(answer, "OK");
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(transferAtQuit);
    EXPECT_TRUE(closed);
    EXPECT_EQ(card.file("/jobs/BADGE.gcode"), job);
    EXPECT_EQ(card.commands().mid(from).count("M23 /jobs/BADGE.gcode"), 0) << "the job was started";
    QStringList titles;
    for (const AlertBoxRequest &box : std::as_const(boxes))
        titles << box.title;
    EXPECT_FALSE(titles.contains("Transfer under way")) << titles.join(", ").toStdString();
}
