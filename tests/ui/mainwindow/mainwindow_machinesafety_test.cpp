// The window never leaves a laser on or a job half-sent, shown on the fake
// GRBL over a pseudo-terminal: a test fire goes off before Home, Start, a
// device switch and a close; a running job keeps its device against the
// device combo and "LASER:", and is stopped, tool off, before "FORCECLOSE"
// or a close tears the connection down. Home on a machine whose homing is
// off moves nothing and says why.

#include "tests/ui/mainwindow/grblwindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/instanceport.h"
#include "fakes/fakegrbl.h"
#include "model/document/projectdocument.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "model/document/devicelist.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/core_machinecontrol.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QUdpSocket>

namespace {

// The custom G-code flavour's GRBL blocks: its test fire.
const QByteArray kFireOn = "M3\nG1 F100 S";
const QByteArray kFireOff = "S0\nG0\nM5\n";

class MachineSafety : public GrblWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(replies.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        MainWindow::setCommandReplyPort(replies.localPort());
        // The stop before a close and the fire-off's wait for a busy
        // controller end only for a hang: the fake's answers come late on a
        // loaded machine.
        MainWindow::setJobStopWaitMs(kHangMs);
        Core_MachineControl::setFireOffWaitMs(kHangMs);
        GrblWindowTest::SetUp();
        // As the program wires them at start: the service's tool changes
        // reach the Move panel, whose Fire button follows them.
        appState().toolModel.connectParts();
    }
    void TearDown() override
    {
        ToolModel &model = appState().toolModel;
        QObject::disconnect(&model.settings(), nullptr, &model, nullptr);
        QObject::disconnect(&model.state(), nullptr, &model, nullptr);
        if (fixture && fixture->window) {
            activate(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        GrblWindowTest::TearDown();
        setSerialPortLister({});
        MainWindow::setCommandReplyPort(kInstanceReplyPort);
        MainWindow::setJobStopWaitMs(MainWindow::kJobStopWaitMs);
        Core_MachineControl::setFireOffWaitMs(Core_MachineControl::kFireOffWaitMs);
    }

    // A custom G-code machine of the GRBL kind (the family with a test fire)
    // on the fake's terminal, chosen in the device list, connected and idle;
    // test fire enabled at 5 %.
    Protocol_GCode_Base *connectGrbl(FakeGrblPty &machine)
    {
        LaserDevice *device = addGrblDevice(machine, QStringLiteral("Custom GCode"));
        device->setSettingString("GCodeFlavor", QStringLiteral("grbl"));
        device->setSettingBool("LaserFire_Enable", true);
        device->setSettingFloat("LaserFire_Power", 5.0f);
        // A device of no port, to switch to.
        addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Other Laser"));
        return chooseIdleGrbl(device);
    }
    QPushButton *fireButton() { return window().moveDock()->moveWidget()->pbFire; }
    // Fire pressed; true once the controller has taken the fire-on.
    bool fireOn(FakeGrblPty &machine, Protocol_GCode_Base &grbl)
    {
        QTest::mouseClick(fireButton(), Qt::LeftButton);
        return appState().toolModel.state().isLaserOn()
               && pollUntil([&] { return machine.grbl.received().contains(kFireOn); }, kHangMs)
               && pollUntil([&] { return gcodetest::streamIdle(grbl); }, kHangMs);
    }
    // A long job handed to the stream, running once this returns.
    static bool streamLongJob(FakeGrblPty &machine, Protocol_GCode_Base &grbl)
    {
        machine.grbl.blockTimeMs = 2;
        QByteArray job = "G90\nM4\nM8\n";
        for (int i = 0; i < 4000; ++i)
            job += "G1X" + QByteArray::number(i % 400 * 0.1, 'f', 1) + "S" + QByteArray::number(i % 1000) + "\n";
        job += "M9\nM5\nM2\n";
        {
            QMutexLocker lock(&grbl.jobLock);
            grbl.jobSegments = {job};
        }
        grbl.handOverCommand({}, true);
        const int start = machine.grbl.lineCount;
        return pollUntil([&] { return grbl.isBusy() && machine.grbl.lineCount > start + 20; }, kHangMs);
    }
    void stopsTheJobBeforeThePortCloses(bool forceClose);
    // The device record the protocol works on is one the preferences hold.
    static bool recordHeld(const Protocol_GCode_Base &grbl)
    {
        return appState().prefs->devices.items().contains(grbl.device) && appState().device == grbl.device;
    }
    void statusTick() { deliver(window().statusTimerId()); }
    // One call of the command channel's reader: a timer of none of the
    // window's three.
    void readChannel()
    {
        int id = 1;
        while (id == window().statusTimerId() || id == window().galvoTimerId() || id == window().autoSaveTimerId())
            ++id;
        deliver(id);
    }
    void deliver(int id)
    {
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&window(), &event);
    }
    QByteArray command(const QByteArray &datagram)
    {
        const quint16 port = window().commandSocketForTest()->localPort();
        if (sender.writeDatagram(datagram, QHostAddress::LocalHost, port) != datagram.size())
            return "not sent";
        if (!pollUntil([&] { return window().commandSocketForTest()->hasPendingDatagrams(); }, kHangMs))
            return "not queued";
        readChannel();
        if (!pollUntil([&] { return replies.hasPendingDatagrams(); }, kHangMs))
            return "no reply";
        return replies.receiveDatagram().data();
    }

    // The "Other Laser" devices' type, registered while the test runs.
    CapabilityDeviceType otherType;
    QUdpSocket sender;
    QUdpSocket replies;
};

// The bytes the controller took after the first from bytes.
QByteArray since(const FakeGrblPty &machine, qsizetype from)
{
    return machine.grbl.received().mid(from);
}

} // namespace

// Fire on the Move panel, then each road: the fire-off is the first thing
// the controller gets, before the road's own first byte; a move after it
// carries no power (S0), and the Fire button reads off.
TEST_F(MachineSafety, TheTestFireGoesOffBeforeEveryRoadThatMovesOrStarts)
{
    enum Road { Home, Start, DeviceSwitch, Jog, GoTo, SavedPosition, Macro };
    const struct
    {
        Road road;
        const char *name;
        QByteArray next; // what the road itself sends
    } roads[] = {
        {Home, "Home", "$H\n"},
        {Start, "Start", "\nM2\n"},
        {DeviceSwitch, "device switch", ""},
        // The 10 mm jog step and the 6000 mm/min jog speed of the settings.
        {Jog, "jog pad", "G1 X10Y0S0F6000\n"},
        {GoTo, "go to", "G1 X120Y80S0F6000\n"},
        {SavedPosition, "saved position", "G1 X50Y40S0F6000\n"},
        {Macro, "macro", "G1 X100 Y100 F3000\n"},
    };
    for (const auto &c : roads) {
        SCOPED_TRACE(c.name);
        FakeGrblPty machine;
        Protocol_GCode_Base *grbl = connectGrbl(machine);
        ASSERT_NE(grbl, nullptr);
        if (c.road == Start)
            addDrawing();
        MoveLaserWidget *move = window().moveDock()->moveWidget();
        appState().device->userCoords = {{QStringLiteral("Corner"), 50.0f, 40.0f, 0.0f, false}};
        move->reloadSavedPositions();
        ASSERT_TRUE(fireOn(machine, *grbl));
        const qsizetype before = machine.grbl.received().size();
        const auto sent = [&](const QByteArray &bytes) {
            return pollUntil([&] { return since(machine, before).contains(bytes); }, kHangMs);
        };
        switch (c.road) {
        case Home:
            QTest::mouseClick(form().pbHome, Qt::LeftButton);
            ASSERT_TRUE(sent("$H")) << since(machine, before).constData();
            break;
        case Jog:
            QTest::mouseClick(move->pbJogXPos, Qt::LeftButton);
            ASSERT_TRUE(sent(c.next)) << since(machine, before).constData();
            break;
        case GoTo:
            move->sbXCoord->setValue(120.0);
            move->sbYCoord->setValue(80.0);
            QTest::mouseClick(move->pbGoToPos, Qt::LeftButton);
            ASSERT_TRUE(sent(c.next)) << since(machine, before).constData();
            break;
        case SavedPosition:
            move->cbSavedPositions->setCurrentIndex(0);
            emit move->cbSavedPositions->activated(0);
            ASSERT_TRUE(sent(c.next)) << since(machine, before).constData();
            break;
        case Macro: {
            auto *macros = window().findChild<MacroWidget *>();
            ASSERT_NE(macros, nullptr);
            appState().device->macros = {{QStringLiteral("Corner"), QString::fromLatin1(c.next)}};
            macros->rebuild();
            QTest::mouseClick(macros->buttons().first(), Qt::LeftButton);
            ASSERT_TRUE(sent(c.next)) << since(machine, before).constData();
            break;
        }
        case Start:
            QTest::mouseClick(form().pbStart, Qt::LeftButton);
            ASSERT_TRUE(pollUntil([&] { return machine.grbl.lines().contains("M2"); }, kHangMs))
                << since(machine, before).constData() << (boxes.isEmpty() ? "" : boxes.last().text.toStdString());
            break;
        case DeviceSwitch: {
            const QPointer<Protocol> old = grbl;
            form().cbDeviceList->setCurrentIndex(form().cbDeviceList->findText(QStringLiteral("Other Laser")));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(old.isNull()); // the port closed with its protocol
            break;
        }
        }
        const QByteArray tail = since(machine, before);
        EXPECT_TRUE(tail.startsWith(kFireOff)) << tail.left(200).constData();
        EXPECT_GE(tail.indexOf(c.next, kFireOff.size()), kFireOff.size()) << tail.left(200).constData();
        EXPECT_FALSE(appState().toolModel.state().isLaserOn());
        QCoreApplication::processEvents();
        EXPECT_FALSE(fireButton()->isChecked());
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appState().prefs->devices.clear();
    }
}

// A line GRBL refuses (M117, error:20) on two roads that hand the machine
// text the user brought: Run GCode of a file, and lines pasted into the
// console. The lines already in the controller run, then the laser goes
// off, and the status line says so; the laser dock reads what GRBL reports:
// "Laser on" while it holds the laser on at rest (M3 in laser mode), never
// "Ready".
TEST_F(MachineSafety, ARefusedLineLeavesTheLaserOffAndTheDockReadsWhatGrblReports)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("from another program.gcode"));
    {
        QByteArray text = "G90\nM3 S200\n";
        for (int i = 0; i < 600; ++i) {
            if (i == 300)
                text += "M117 hello\n";
            text += "G1X" + QByteArray::number(i % 200 * 0.1, 'f', 1) + "Y" + QByteArray::number(i % 5) + "F6000\n";
        }
        text += "M5\n";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });
    const QString off = QStringLiteral("Job halted by the controller: the laser was switched off.");
    const auto state = [this] { return form().lsLaserStatus->lblStatus->text(); };
    const auto shows = [&](const QString &word) {
        return pollUntil([&] {
            statusTick();
            return state().startsWith(word);
        }, kHangMs);
    };
    enum Road { RunFile, ConsolePaste };
    for (const Road road : {RunFile, ConsolePaste}) {
        SCOPED_TRACE(road == RunFile ? "Run GCode" : "console paste");
        FakeGrblPty machine;
        machine.grbl.refuse("M117", 20);
        machine.grbl.blockTimeMs = 2;
        LaserDevice *device = addGrblDevice(machine, QStringLiteral("GRBL"));
        device->positionTimerEnable = true; // the status reports while idle
        Protocol_GCode_Base *grbl = chooseIdleGrbl(device);
        ASSERT_NE(grbl, nullptr);
        EXPECT_TRUE(shows(QStringLiteral("Ready"))) << state().toStdString();

        // The laser on at rest, as GRBL reports it.
        ASSERT_TRUE(grbl->sendCommandWithTimeout("M3 S200\n", true));
        EXPECT_TRUE(shows(QStringLiteral("Laser on"))) << state().toStdString();
        ASSERT_TRUE(grbl->sendCommandWithTimeout("M5\n", true));
        EXPECT_TRUE(shows(QStringLiteral("Ready"))) << state().toStdString();

        const int before = machine.grbl.lineCount;
        window().highlitLabel()->clear();
        if (road == RunFile) {
            ASSERT_TRUE(form().pbRunFile->isVisible());
            QTest::mouseClick(form().pbRunFile, Qt::LeftButton);
        } else {
            auto *console = window().findChild<ConsoleWidget *>();
            ASSERT_NE(console, nullptr);
            console->leConsoleEntry->setText(QStringLiteral("M3 S200\nG1X5F600\nM117 hi\nG1X10\nG1X20"));
            QTest::keyClick(console->leConsoleEntry, Qt::Key_Return);
        }
        EXPECT_TRUE(pollUntil([&] {
            statusTick();
            return window().highlitLabel()->text() == off;
        }, 60000)) << window().highlitLabel()->text().toStdString();
        QList<QByteArray> lines = machine.grbl.lines().mid(before);
        lines.removeAll(QByteArray()); // the line ends of the status polls
        const qsizetype refused = std::max(lines.indexOf("M117 hello"), lines.indexOf("M117 hi"));
        ASSERT_GE(refused, 0) << lines.size();
        EXPECT_EQ(lines.indexOf("M5", refused), lines.size() - 1);
        if (road == ConsolePaste) {
            EXPECT_EQ(lines.mid(refused), (QList<QByteArray>{"M117 hi", "M5"})); // one by one: nothing after
        }
        EXPECT_EQ(machine.grbl.spindleMode(), 5);
        EXPECT_EQ(machine.grbl.spindleSpeedAtRest(), 0.0);
        EXPECT_TRUE(shows(QStringLiteral("Ready"))) << state().toStdString();
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appState().prefs->devices.clear();
    }
    setFileDialogHandler({});
}

// With homing off in the controller ("$22=0") Home does nothing; each press,
// from the laser dock or the Move tab's house, says why on the status line,
// once. GRBL refuses the first "$H"; nothing more is sent after it.
TEST_F(MachineSafety, HomeWithHomingOffSaysWhyOnTheStatusLine)
{
    FakeGrblPty machine;
    machine.grbl.settings[22] = "0";
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    const QString off = Protocol_GCode_Base::homingOffText();
    QLabel *status = window().highlitLabel();
    auto *console = window().findChild<ConsoleWidget *>();
    ASSERT_NE(console, nullptr);
    auto told = [&] { return console->findChild<QPlainTextEdit *>()->toPlainText().count(off); };
    const struct
    {
        const char *name;
        QPushButton *button;
    } presses[] = {{"laser dock", form().pbHome},
                   {"Move tab", window().moveDock()->moveWidget()->pbHomeXY},
                   {"laser dock again", form().pbHome}};
    int count = 0;
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        status->clear();
        ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
        QTest::mouseClick(press.button, Qt::LeftButton);
        ++count;
        EXPECT_TRUE(pollUntil([&] {
            statusTick();
            return status->text() == off;
        }, kHangMs)) << status->text().toStdString();
        EXPECT_EQ(told(), count);
    }
    EXPECT_EQ(machine.grbl.lines().count("$H"), 1);
}

// Closing the window with the test fire on: the fire-off reaches the
// controller before the port closes (nothing can arrive after).
TEST_F(MachineSafety, ClosingTheWindowSwitchesTheTestFireOff)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(fireOn(machine, *grbl));
    const qsizetype before = machine.grbl.received().size();
    EXPECT_TRUE(window().close());
    fixture->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(since(machine, before), kFireOff);
}

// The Fire button's off is taken while the controller still owes the
// fire-on's answer: it waits for it, then goes out.
TEST_F(MachineSafety, TheFireOffIsTakenWhileTheControllerIsBusy)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    machine.replyDelayMs = 300;
    QTest::mouseClick(fireButton(), Qt::LeftButton);
    ASSERT_TRUE(pollUntil([&] { return grbl->isBusy(); }, kHangMs));
    QTest::mouseClick(fireButton(), Qt::LeftButton);
    EXPECT_FALSE(appState().toolModel.state().isLaserOn());
    ASSERT_TRUE(pollUntil([&] { return machine.grbl.received().endsWith(kFireOff); }, kHangMs))
        << machine.grbl.received().right(80).constData();
}

// A running job keeps its device: the combo is disabled and a change made
// to it anyway, or "LASER:", changes nothing; the job streams on to its end.
TEST_F(MachineSafety, ARunningJobKeepsItsDevice)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(streamLongJob(machine, *grbl));
    statusTick();
    EXPECT_FALSE(form().cbDeviceList->isEnabled());
    // Nor another port: the box is disabled, and a change made to it anyway
    // leaves the port in force and the connection standing.
    QComboBox *portBox = form().cbSerialPort;
    EXPECT_FALSE(portBox->isEnabled());
    const int portRow = portBox->currentIndex();
    ASSERT_GT(portRow, 0);
    const Connection *connection = appState().connection;
    portBox->setCurrentIndex(0);
    EXPECT_EQ(portBox->currentIndex(), portRow);
    EXPECT_EQ(appState().protocol, grbl);
    EXPECT_EQ(appState().connection, connection);
    const int row = form().cbDeviceList->currentIndex();
    form().cbDeviceList->setCurrentIndex(form().cbDeviceList->findText(QStringLiteral("Other Laser")));
    EXPECT_EQ(form().cbDeviceList->currentIndex(), row);
    EXPECT_EQ(appState().protocol, grbl);
    EXPECT_EQ(command("LASER:Other Laser"), QByteArray("!"));
    EXPECT_EQ(appState().protocol, grbl);
    EXPECT_EQ(form().cbDeviceList->currentIndex(), row);

    // Paused is running too.
    ASSERT_TRUE(grbl->pause());
    ASSERT_TRUE(pollUntil([&] { return grbl->isPaused(); }, kHangMs));
    EXPECT_EQ(command("LASER:Other Laser"), QByteArray("!"));
    statusTick();
    EXPECT_FALSE(portBox->isEnabled());
    portBox->setCurrentIndex(0);
    EXPECT_EQ(portBox->currentIndex(), portRow);
    EXPECT_EQ(appState().connection, connection);
    grbl->resume();

    ASSERT_TRUE(pollUntil([&] { return !grbl->isBusy(); }, 60000));
    EXPECT_EQ(machine.grbl.lines().last(), QByteArray("M2"));
    EXPECT_FALSE(machine.grbl.received().contains('\x18'));
    statusTick();
    EXPECT_TRUE(form().cbDeviceList->isEnabled());
    EXPECT_TRUE(portBox->isEnabled());
    EXPECT_EQ(command("LASER:Other Laser"), QByteArray("OK"));
    EXPECT_NE(appState().protocol, grbl);
}

// "FORCECLOSE" and a close stop a running job as Stop does: the reset and
// the tool-off reach the controller before the port closes, and the rest
// of the job never goes.
void MachineSafety::stopsTheJobBeforeThePortCloses(bool forceClose)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(streamLongJob(machine, *grbl));
    const qsizetype before = machine.grbl.received().size();
    // Streaming asks before closing; the user goes on.
    if (forceClose)
        EXPECT_EQ(command("FORCECLOSE"), QByteArray("OK"));
    else
        EXPECT_TRUE(window().close());
    // Stopped before the window goes.
    EXPECT_FALSE(grbl->isBusy());
    fixture->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray tail = since(machine, before);
    const qsizetype reset = tail.indexOf('\x18');
    ASSERT_GE(reset, 0) << tail.right(120).constData();
    EXPECT_TRUE(tail.mid(reset).contains("M5\n")) << tail.mid(reset).constData();
    EXPECT_FALSE(machine.grbl.lines().contains("M2"));
}

TEST_F(MachineSafety, ForceCloseStopsTheJobBeforeThePortCloses)
{
    stopsTheJobBeforeThePortCloses(true);
}

TEST_F(MachineSafety, CloseStopsTheJobBeforeThePortCloses)
{
    stopsTheJobBeforeThePortCloses(false);
}

// Importing preferences with the machine connected: the protocol goes, as
// on a device switch, before the device records it works on are replaced,
// and the imported device connects. Under a running job the import is
// refused with a message and nothing changes.
TEST_F(MachineSafety, ImportingPreferencesReleasesTheDeviceFirst)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    LaserDevice *old = appState().device;
    ASSERT_NE(old, nullptr);

    // The file to import: the same machine under another name.
    AppPrefs record = *appState().prefs;
    LaserDevice *imported = copyDevice(*old);
    imported->displayName = QStringLiteral("Imported GRBL");
    record.devices.reset({imported});
    const QString path = fixture->settingsPath(QStringLiteral("shop.vtprefs"));
    ASSERT_TRUE(record.save(path));
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });

    // Refused while a job runs: the job, its device and the file stay.
    ASSERT_TRUE(streamLongJob(machine, *grbl));
    boxes.clear();
    form().actionImport_Prefs->trigger();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().title, QStringLiteral("Import Preferences"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("job is running"))) << boxes.last().text.toStdString();
    EXPECT_EQ(appState().protocol, grbl);
    EXPECT_EQ(appState().device, old);
    EXPECT_TRUE(grbl->isBusy());
    ASSERT_TRUE(grbl->stop());
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));

    // Accepted when idle: the old pair is gone before the records are.
    const QPointer<Protocol> before = grbl;
    boxes.clear();
    form().actionImport_Prefs->trigger();
    setFileDialogHandler({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(appState().device, nullptr);
    EXPECT_EQ(appState().device->displayName, QStringLiteral("Imported GRBL"));
    auto *now = dynamic_cast<Protocol_GCode_Base *>(appState().protocol);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->device, appState().device);
    EXPECT_TRUE(appState().prefs->devices.items().contains(now->device));
    EXPECT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*now); }, kHangMs));
}

// The device list while a job runs or is paused: the Devices button and
// Manage Devices say why and open nothing; a list opened before the job
// began keeps its OK and its Import from deleting the records (the reason
// is shown and the dialog stays open). When idle, OK lets the protocol go
// before the records, and the new list's device connects.
TEST_F(MachineSafety, TheDeviceListLeavesTheRecordOfARunningJob)
{
    FakeGrblPty machine;
    Protocol_GCode_Base *grbl = connectGrbl(machine);
    ASSERT_NE(grbl, nullptr);
    LaserDevice *record = appState().device;
    const QList<LaserDevice *> devices = appState().prefs->devices.items();
    const QString profile = fixture->settingsPath(QStringLiteral("spare.vtdev"));
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{profile}; });
    const auto refusedWithReason = [&] {
        return !boxes.isEmpty() && boxes.last().title == QStringLiteral("Devices")
               && boxes.last().text.contains(QStringLiteral("job is running"));
    };

    ASSERT_TRUE(streamLongJob(machine, *grbl));
    const struct
    {
        const char *name;
        std::function<void()> open;
    } entries[] = {
        {"Devices button", [&] { QTest::mouseClick(form().pbDevices, Qt::LeftButton); }},
        {"Manage Devices", [&] { form().actionDevice_Management->trigger(); }},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.name);
        boxes.clear();
        EXPECT_FALSE(useWhileOpen<DevicesDialog>(e.open, [](DevicesDialog &d) { d.reject(); }));
        EXPECT_TRUE(refusedWithReason()) << (boxes.isEmpty() ? "" : boxes.last().text.toStdString());
        EXPECT_TRUE(recordHeld(*grbl));
    }
    ASSERT_TRUE(grbl->stop());
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));

    // Opened while idle, the job started meanwhile (a second start's
    // command, say); then running, then paused.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        bool stayedOpen = false;
        EXPECT_TRUE(useWhileOpen<DevicesDialog>([&] { QTest::mouseClick(form().pbDevices, Qt::LeftButton); },
                                  [&](DevicesDialog &d) {
                                      ASSERT_TRUE(streamLongJob(machine, *grbl));
                                      if (paused) {
                                          ASSERT_TRUE(grbl->pause());
                                          ASSERT_TRUE(pollUntil([&] { return grbl->isPaused(); }, kHangMs));
                                      }
                                      boxes.clear();
                                      QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                                      EXPECT_TRUE(refusedWithReason());
                                      boxes.clear();
                                      QTest::mouseClick(d.pbImport, Qt::LeftButton);
                                      EXPECT_TRUE(refusedWithReason());
                                      stayedOpen = d.isVisible();
                                      d.reject();
                                  }));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(appState().protocol, grbl);
        EXPECT_TRUE(recordHeld(*grbl));
        EXPECT_EQ(appState().prefs->devices.items(), devices);
        if (paused)
            grbl->resume();
        ASSERT_TRUE(grbl->stop());
        ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    }
    // The job's record took what the machine did after it.
    QTest::mouseClick(window().moveDock()->moveWidget()->pbSetFinishPos, Qt::LeftButton);
    EXPECT_TRUE(recordHeld(*grbl));

    // Idle: the old pair goes before the records, and the device the new
    // list names as its default connects.
    const QPointer<Protocol> old = grbl;
    EXPECT_TRUE(useWhileOpen<DevicesDialog>([&] { QTest::mouseClick(form().pbDevices, Qt::LeftButton); },
                              [](DevicesDialog &d) {
                                  d.lvDevices->item(0)->setSelected(true);
                                  QTest::mouseClick(d.pbMakeDefault, Qt::LeftButton);
                                  QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                              }));
    setFileDialogHandler({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    auto *now = dynamic_cast<Protocol_GCode_Base *>(appState().protocol);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(recordHeld(*now));
    EXPECT_NE(now->device, record);
    EXPECT_EQ(now->device->displayName, QStringLiteral("Custom GCode"));
    EXPECT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*now); }, kHangMs));
}
