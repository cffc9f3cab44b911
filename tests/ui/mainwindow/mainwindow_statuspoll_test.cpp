// The window's timers driven by delivered timer events: the status tick with
// the recording protocol behind the window, the message drain fed from test
// threads, the galvo input poll and the auto-save check.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "tests/ui/mainwindow/actionskit.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laserstatus.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordinggalvoprotocol.h"
#include "job/plan/cutplan.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "support/gcodestreamready.h"
#include "support/linepath.h"
#include "support/waitfor.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "tests/CoreGui/laser/galvo/tvk/tvkrig.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/galvo/galvoinputreader.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/repeat/repeatmarking_galvo.h"
#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QThread>
#include <QTimerEvent>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

class StatusPoll : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        MainWindow::promptRunHook = [this](const char *name) { prompts << QString::fromLatin1(name); };
        console = window().findChild<ConsoleWidget *>();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override
    {
        MainWindow::promptRunHook = {};
        // A test's own protocol is gone before the window goes.
        if (appState().protocol == borrowed)
            appState().protocol = nullptr;
        DeviceWindowTest::TearDown();
    }

    void deliver(int timerId)
    {
        ASSERT_NE(timerId, 0);
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(&window(), &event);
    }
    void statusTick() { deliver(window().statusTimerId()); }
    void galvoTick() { deliver(window().galvoTimerId()); }
    // The recording protocol behind the window, without a device.
    void useProtocol(RecordingProtocol &p) { appState().protocol = borrowed = &p; }
    // A galvo device made current, so its 50 ms poll runs; its protocol.
    RecordingProtocol &activateGalvo()
    {
        type.setUp([](RecordingProtocol &p) { p.galvo = true; });
        activate(addDevice(CapabilityDeviceType::kName, 10));
        EXPECT_NE(window().galvoTimerId(), 0);
        return *CapabilityDeviceType::last();
    }

    QString stateText() { return form().lsLaserStatus->lblStatus->text(); }
    QString statusLabel() { return window().highlitLabel()->text(); }
    QString consoleText() const { return console->teConsole->toPlainText(); }
    QString consoleHtml() const { return console->teConsole->document()->toHtml(); }
    MoveLaserWidget &movePanel() { return *window().moveDock()->moveWidget(); }
    

    CapabilityDeviceType type;
    Protocol *borrowed = nullptr;
    ConsoleWidget *console = nullptr;
    QStringList prompts;
};

} // namespace

// The state line, the caption and the panels follow what the protocol
// reports, tick by tick.
TEST_F(StatusPoll, TheStateLineFollowsTheProtocol)
{
    struct Case
    {
        const char *name;
        bool connected, busy, galvo, paused, alarm;
        float elapsed;
        const char *state;
    };
    const Case cases[] = {
        {"offline", false, true, false, false, false, 3.0f, "Disconnected"},
        {"idle", true, false, false, false, false, -1.0f, "Ready"},
        {"running", true, true, false, false, false, 5.0f, "Busy"},
        {"paused", true, true, false, true, false, 5.0f, "Paused"},
        {"in alarm", true, false, false, false, true, -1.0f, "Alarm"},
        {"in alarm while a command waits", true, true, false, false, true, -1.0f, "Alarm"},
        {"in alarm but offline", false, false, false, false, true, -1.0f, "Disconnected"},
        {"galvo framing", true, true, true, false, false, -1.0f, "Framing"},
        {"galvo framing done", true, false, true, false, false, -1.0f, "Ready"},
        {"galvo framing paused", true, true, true, true, false, -1.0f, "Paused"},
        {"framing time on another kind", true, true, false, false, false, -1.0f, "Busy"},
    };
    RecordingProtocol protocol;
    useProtocol(protocol);
    for (const Case &c : cases) {
        protocol.connected = c.connected;
        protocol.busy = c.busy;
        protocol.galvo = c.galvo;
        protocol.paused = c.paused;
        protocol.alarm = c.alarm;
        protocol.elapsed = c.elapsed;
        statusTick();
        EXPECT_TRUE(stateText().startsWith(QLatin1String(c.state))) << c.name << ": " << stateText().toStdString();
    }

    // Without a protocol: disconnected.
    appState().protocol = nullptr;
    statusTick();
    EXPECT_TRUE(stateText().startsWith(QLatin1String("Disconnected")));
}

// Outside galvo markers the caption is left alone while the job runs, and
// reads "Pause" again once it ends or the connection drops.
TEST_F(StatusPoll, TheResumeCaptionLastsAsLongAsTheJob)
{
    RecordingProtocol protocol;
    useProtocol(protocol);
    for (const bool dropConnection : {false, true}) {
        protocol.connected = true;
        protocol.busy = true;
        protocol.paused = false;
        form().pbPause->setEnabled(true);
        form().pbPause->click(); // the user pauses the job: Resume is offered
        ASSERT_FALSE(window().pauseShowsPause());
        statusTick();
        EXPECT_EQ(form().pbPause->text(), QStringLiteral("Resume"));
        EXPECT_FALSE(window().pauseShowsPause());
        if (dropConnection)
            protocol.connected = false;
        else
            protocol.busy = false;
        statusTick();
        EXPECT_EQ(form().pbPause->text(), QStringLiteral("Pause")) << dropConnection;
        EXPECT_TRUE(window().pauseShowsPause());
        protocol.paused = false;
    }
}

TEST_F(StatusPoll, ProgressTimesRotaryBoxAndMovePage)
{
    RecordingProtocol protocol;
    protocol.busy = true;
    protocol.overrides = true;
    protocol.progress = 0.4567f;
    protocol.elapsed = 64.6f;
    protocol.remaining = 119.5f;
    useProtocol(protocol);

    statusTick();
    // The bar holds 1000ths, truncated; the times are whole seconds.
    EXPECT_EQ(form().lsLaserStatus->progressBar->value(), 456);
    EXPECT_TRUE(stateText().startsWith(QLatin1String("Busy : 1:05 (2:00)"))) << stateText().toStdString();
    // The override page, fresh at 100 %.
    EXPECT_TRUE(movePanel().adjustPageShown());
    EXPECT_EQ(movePanel().swPanes->currentWidget(), movePanel().pg_Adjust);
    EXPECT_EQ(movePanel().speedPercent(), 100);
    EXPECT_EQ(movePanel().powerPercent(), 100);
    EXPECT_EQ(movePanel().lblSpeedPercent->text(), "100%");
    // The page already shown keeps what the user set.
    window().moveDock()->setEnabled(true);
    QTest::mouseClick(movePanel().pbPowerSub10, Qt::LeftButton);
    statusTick();
    EXPECT_EQ(movePanel().powerPercent(), 90);
    EXPECT_EQ(protocol.calls.filter("setPowerOverride").size(), 1);
    // No progress (or no overrides): the jog page, again at 100 %, and
    // nothing more sent.
    protocol.progress = -1.0f;
    statusTick();
    EXPECT_FALSE(movePanel().adjustPageShown());
    EXPECT_EQ(movePanel().swPanes->currentWidget(), movePanel().pg_Move);
    EXPECT_EQ(movePanel().powerPercent(), 100);
    protocol.progress = 0.5f;
    protocol.overrides = false;
    statusTick();
    EXPECT_FALSE(movePanel().adjustPageShown());
    EXPECT_EQ(protocol.calls.filter("Override").size(), 1);

    // Without a protocol the panel keeps its page.
    protocol.overrides = true;
    statusTick();
    ASSERT_TRUE(movePanel().adjustPageShown());
    appState().protocol = nullptr;
    statusTick();
    EXPECT_TRUE(movePanel().adjustPageShown());
    appState().protocol = &protocol;

    // The rotary box: a rotary on the controller needs the connection.
    struct Case
    {
        bool rotary, readBack, connected, enabled;
    };
    const Case cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, false, true},
    };
    for (const Case &c : cases) {
        protocol.rotary = c.rotary;
        protocol.rotaryReadBack = c.readBack;
        protocol.connected = c.connected;
        statusTick();
        EXPECT_EQ(form().cbRotaryEnabled->isEnabled(), c.enabled) << c.readBack << c.connected;
    }
    // Without a rotary the box is left as it is.
    protocol.rotary = false;
    protocol.connected = true;
    statusTick();
    EXPECT_TRUE(form().cbRotaryEnabled->isEnabled());
    protocol.connected = false;
    statusTick();
    EXPECT_TRUE(form().cbRotaryEnabled->isEnabled());
}

// Posted from several threads at once, every record is shown, in the order
// each thread posted it; outside the G-code family only on the status line.
TEST_F(StatusPoll, DrainsMessagesFromSeveralThreadsInOrder)
{
    RecordingProtocol protocol;
    protocol.gcodeDialect = true;
    useProtocol(protocol);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < 50; ++i)
                window().postMessage(QStringLiteral("thread %1 line %2").arg(t).arg(i), 0);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(kHangMs));
    statusTick();
    const QStringList lines = consoleText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 200);
    for (int t = 0; t < 4; ++t) {
        qsizetype at = -1;
        for (int i = 0; i < 50; ++i) {
            const qsizetype next = lines.indexOf(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            ASSERT_GT(next, at) << t << " " << i;
            at = next;
        }
    }
    EXPECT_TRUE(window().takeProtocolMessages().isEmpty());

    console->teConsole->clear();
    protocol.gcodeDialect = false;
    window().postMessage(QStringLiteral("Job sent"), 0);
    window().postMessage(QStringLiteral("error:9"), 2);
    statusTick();
    EXPECT_EQ(statusLabel(), QStringLiteral("error:9"));
    EXPECT_TRUE(consoleText().isEmpty());
}

// The G-code family's messages by code, and the prompts they schedule.
TEST_F(StatusPoll, GCodeMessagesGoToTheConsoleByCode)
{
    RecordingProtocol protocol;
    protocol.gcodeDialect = true;
    protocol.softLimitPrefix = QStringLiteral("error:15");
    useProtocol(protocol);
    const QString lost = QCoreApplication::translate("gcode_thread", "Connection lost");
    struct Case
    {
        const char *name;
        QString text;
        int code;
        bool alarmHelper, lostHelper;
        bool raised, error, onStatusLine;
        const char *prompt; // or null
    };
    const Case cases[] = {
        {"console line", "ok", 0, true, true, false, false, false, nullptr},
        {"status text", "Homing", -1, true, true, false, false, true, nullptr},
        {"error", "error:9", 2, true, true, true, true, false, nullptr},
        {"soft limit", "error:15 (soft limit)", 2, true, true, false, true, false, nullptr},
        {"size mismatch", "Machine size mismatch", -3, true, true, false, false, false, "ShowMachineSizeMismatch"},
        {"alarm 2", "ALARM:2", 0, true, true, false, false, false, "ShowAlarm2Help"},
        {"alarm 2, helper off", "ALARM:2", 0, false, true, false, false, false, nullptr},
        {"other alarm", "ALARM:3", 0, true, true, false, false, false, nullptr},
        {"connection lost", lost, 2, true, true, true, true, false, "ShowConnectionLostHelp"},
        {"connection lost, helper off", lost, 2, true, false, true, true, false, nullptr},
    };
    for (const Case &c : cases) {
        console->teConsole->clear();
        console->hide();
        window().highlitLabel()->clear();
        prompts.clear();
        appState().prefs->showAlarm2Helper = c.alarmHelper;
        appState().prefs->showConnectionLostHelper = c.lostHelper;
        // Trailing line ends are the queue's to trim.
        window().postMessage(c.text + QStringLiteral("\r\n"), c.code);
        statusTick();
        EXPECT_EQ(consoleText(), c.text) << c.name;
        EXPECT_EQ(consoleHtml().contains(QLatin1String("#8b0000")), c.error) << c.name; // darkred
        EXPECT_EQ(!console->isHidden(), c.raised) << c.name;
        EXPECT_EQ(statusLabel() == c.text, c.onStatusLine) << c.name;
        // The prompt comes later, out of the tick.
        EXPECT_TRUE(prompts.isEmpty()) << c.name;
        if (c.prompt)
            EXPECT_TRUE(processUntil([&] { return !prompts.isEmpty(); }, kHangMs)) << c.name;
        else
            processUntil([] { return false; }, 120);
        EXPECT_EQ(prompts, c.prompt ? QStringList{QString::fromLatin1(c.prompt)} : QStringList()) << c.name;
    }
}

// Without a protocol the tick shows Disconnected and leaves the messages
// and the command socket for a later tick.
TEST_F(StatusPoll, AMissingProtocolLeavesTheQueueForLater)
{
    RecordingProtocol protocol;
    protocol.gcodeDialect = true;
    window().postMessage(QStringLiteral("Grbl 1.1f"), 0);
    statusTick();
    EXPECT_TRUE(stateText().startsWith(QLatin1String("Disconnected")));
    EXPECT_TRUE(consoleText().isEmpty());
    useProtocol(protocol);
    statusTick();
    EXPECT_EQ(consoleText(), QStringLiteral("Grbl 1.1f"));
}

// A modal dialog postpones the auto-save by the check's 10 s each time.
TEST_F(StatusPoll, AModalDialogPostponesTheAutoSave)
{
    appState().prefs->autoSaveSeconds = 60;
    appState().document->modified = true;
    window().startAutoSaveTimer();
    ASSERT_NE(window().autoSaveTimerId(), 0);
    const qint64 start = window().autoSaveStartTime();
    QDialog modal(&window());
    modal.setModal(true);
    modal.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    deliver(window().autoSaveTimerId());
    deliver(window().autoSaveTimerId());
    EXPECT_EQ(window().autoSaveStartTime(), start + 20);
    modal.hide();
    appState().document->modified = false;
}

// The galvo poll: the start and frame inputs lead to the Start and Frame
// buttons' roads, unless the poll refuses first.
TEST_F(StatusPoll, GalvoInputsStartOrFrameUnlessRefused)
{
    ScriptedDialogs dialogs;
    RecordingProtocol &protocol = activateGalvo();
    LaserDevice *device = appState().device;
    // Start asks the checklist question (answered No): the start road was taken.
    device->setSettingBool("Checklist", true);
    device->checklist = QStringLiteral("Lid closed");
    // Start goes straight on rather than through the framing dialog.
    device->setSettingBool("RequireFrameBeforeStart", false);
    // One vector layer set to output, or none (the tool layers never count).
    struct Saved
    {
        CutSetting *layer;
        qint32 priority;
        bool output;
        qint32 type;
    };
    QList<Saved> saved;
    for (const bool image : {false, true})
        for (CutSetting *layer : defaultCutSettingList(image))
            saved.append({layer, layer->priority, layer->doOutput, layer->subLayer(0).type});
    ASSERT_GE(saved.size(), 2);
    auto layersOutput = [&](bool on) {
        for (const Saved &l : saved)
            l.layer->doOutput = false;
        saved[0].layer->priority = 0;
        saved[0].layer->doOutput = on;
        saved[0].layer->subLayer(0).type = CutType_Line;
        // Output, but a tool layer.
        saved[1].layer->priority = 0;
        saved[1].layer->doOutput = true;
        saved[1].layer->subLayer(0).type = CutType_Tool;
    };
    auto confirmations = [&] {
        return std::count_if(boxes.begin(), boxes.end(),
                             [](const AlertBoxRequest &b) { return b.title == QLatin1String("Confirm Start"); });
    };

    struct Case
    {
        const char *name;
        bool start, frame, cutSelected, layers, modal, framingOpen, monitorOff;
        qsizetype starts;
        bool framed;
        const char *notice;
    };
    const Case cases[] = {
        {"start", true, false, false, true, false, false, false, 1, false, ""},
        {"frame", false, true, false, true, false, false, false, 0, true, ""},
        {"start and frame", true, true, false, true, false, false, false, 0, true, ""},
        {"cut selected, nothing selected", true, false, true, true, false, false, false, 0, false,
         "Start Marking triggered, but nothing selected."},
        {"no layer set to output", true, false, false, false, false, false, false, 0, false,
         "Start Marking triggered, but no layers set to output."},
        {"modal dialog", true, true, false, true, true, false, false, 0, false, ""},
        {"framing dialog", true, true, false, true, false, true, false, 0, false, ""},
        {"monitor off", true, false, false, true, false, false, true, 0, false, ""},
    };
    appState().prefs->ignoreStartIfMonitorOff = true;
    for (const Case &c : cases) {
        boxes.clear();
        dialogFactory().made.clear();
        window().highlitLabel()->clear();
        protocol.startInput = c.start;
        protocol.frameInput = c.frame;
        protocol.inputReads = 0;
        form().cbCutSelected->setChecked(c.cutSelected);
        layersOutput(c.layers);
        // A dialog that reads the inputs itself (the framing dialog).
        std::optional<GalvoInputReader> reader;
        if (c.framingOpen)
            reader.emplace();
        window().monitorOff = c.monitorOff;
        QDialog modal(&window());
        if (c.modal) {
            modal.setModal(true);
            modal.show();
        }
        galvoTick();
        modal.hide();
        EXPECT_EQ(confirmations(), c.starts) << c.name;
        EXPECT_EQ(dialogFactory().made.contains("FrameAdvanced"), c.framed) << c.name;
        EXPECT_EQ(statusLabel(), QString::fromLatin1(c.notice)) << c.name;
        // The framing dialog reads the inputs itself.
        EXPECT_EQ(protocol.inputReads, c.framingOpen ? 0 : 2) << c.name;
    }
    window().monitorOff = false;
    form().cbCutSelected->setChecked(false);
    layersOutput(true);

    // A held input triggers on every tick, a latched one once per press.
    for (const bool latch : {false, true}) {
        boxes.clear();
        protocol.inputsLatch = latch;
        protocol.startInput = true;
        protocol.frameInput = false;
        galvoTick();
        galvoTick();
        EXPECT_EQ(confirmations(), latch ? 1 : 2) << latch;
    }
    protocol.startInput = false;
    for (const Saved &l : saved) {
        l.layer->priority = l.priority;
        l.layer->doOutput = l.output;
        l.layer->subLayer(0).type = l.type;
    }
}

// A TVK card's start input is a level. With framing before Start (a
// galvo's default), a foot switch press opens Live Framing; held on over
// the dialog's reads it marks nothing, and only a release and a second press
// start the marking.
TEST_F(StatusPoll, AHeldTvkFootSwitchFramesButOnlyTheNextPressMarks)
{
    ScriptedDialogs dialogs;
    RecordingProtocol &windows = activateGalvo();
    appState().device->setSettingBool("RequireFrameBeforeStart", true);
    TvkRig rig;
    rig.p.settings.startMarkPortBit = 3;
    rig.p.settings.startMarkBitHigh = true;
    appState().protocol = &rig.p; // the inputs are the card's
    CutSetting *layer = appState().defaultVectorCuts.at(1);
    const qint32 priority = layer->priority;
    const bool output = layer->doOutput;
    layer->priority = 0;
    layer->doOutput = true;
    appState().document->addShape(squareAt(10, 10, 10, layer), true);
    auto press = [&](bool down) { rig.sdk.answer("read_io_port", down ? 0x0008u : 0u); };
    auto reads = [&] { return rig.sdk.count("read_io_port"); };

    press(false);
    galvoTick(); // seen released
    int opened = 0;
    bool startedWhileHeld = true, startedOnSecondPress = false;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        auto &framing = static_cast<FrameAdvanced &>(d);
        ++opened;
        // The same press, still held, over many of the dialog's reads.
        const int from = reads();
        auto marking = [&] { return framing.startRequested || framing.running(); };
        processUntil([&] { return marking() || reads() >= from + 20; }, kHangMs);
        startedWhileHeld = marking();
        press(false);
        const int released = reads();
        processUntil([&] { return reads() >= released + 5; }, kHangMs);
        press(true);
        startedOnSecondPress = processUntil(marking, kHangMs);
        framing.startRequested = false;
        return int(QDialog::Rejected);
    });
    press(true);
    galvoTick();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(startedWhileHeld) << "a held press framed and marked at once";
    EXPECT_TRUE(startedOnSecondPress);
    // Still held after the dialog: the window's next read starts nothing.
    galvoTick();
    EXPECT_EQ(opened, 1);

    press(false);
    layer->priority = priority;
    layer->doOutput = output;
    appState().protocol = &windows;
}

// The refusal's notice goes after 2 s.
TEST_F(StatusPoll, TheRefusedStartNoticeIsCleared)
{
    RecordingProtocol &protocol = activateGalvo();
    protocol.inputsLatch = true;
    protocol.startInput = true;
    form().cbCutSelected->setChecked(true);
    galvoTick();
    EXPECT_EQ(statusLabel(), QStringLiteral("Start Marking triggered, but nothing selected."));
    EXPECT_TRUE(processUntil([&] { return statusLabel().isEmpty(); }, kHangMs));
    form().cbCutSelected->setChecked(false);
}

// A pause the marker makes itself turns the caption to Resume on the next
// 50 ms tick, with the door's notice when the door caused it.
TEST_F(StatusPoll, AGalvoSelfPauseOffersResume)
{
    RecordingProtocol &protocol = activateGalvo();
    protocol.busy = true;
    galvoTick();
    EXPECT_EQ(form().pbPause->text(), QStringLiteral("Pause"));
    for (const bool door : {false, true}) {
        window().highlitLabel()->clear();
        protocol.paused = true;
        protocol.doorOpen = door;
        galvoTick();
        EXPECT_EQ(form().pbPause->text(), QStringLiteral("Resume")) << door;
        EXPECT_FALSE(window().pauseShowsPause());
        EXPECT_EQ(statusLabel(), door ? QStringLiteral("Door opened - automatically paused.") : QString()) << door;
        // The job ends: the status tick gives Pause back.
        protocol.paused = false;
        protocol.busy = false;
        statusTick();
        EXPECT_EQ(form().pbPause->text(), QStringLiteral("Pause")) << door;
        protocol.busy = true;
    }
    protocol.busy = false;
    protocol.doorOpen = false;
}

// The real GRBL stream over a pseudo-terminal: the terminal hangs up in the
// middle of a job, the stream's "Connection lost" reaches the console as an
// error and the connection-lost prompt follows.
TEST_F(StatusPoll, ALostGrblLinkReachesTheConsoleAndThePrompt)
{
    FakeGrblPty machine;
    machine.injectAsOnlyPort();
    machine.grbl.blockTimeMs = 1;
    LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0);
    device->setSettingString("CommPort", machine.record().name); // the port the user chose
    device->homeOnStartup = false;
    device->positionTimerEnable = false;
    device->setSettingBool("EnableDTR", true); // no settle second
    appState().prefs->showConnectionLostHelper = true;
    window().show();
    ASSERT_TRUE(chooseInDeviceList(device));
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));

    QByteArray job = "G90\nM4\n";
    for (int i = 0; i < 3000; ++i)
        job += "G1X" + QByteArray::number(i % 400 * 0.1, 'f', 1) + "S" + QByteArray::number(i % 1000) + "\n";
    job += "M5\n";
    machine.closeAfterLines = machine.grbl.lineCount + 200;
    {
        QMutexLocker lock(&grbl->jobLock);
        grbl->jobSegments = {job};
    }
    grbl->handOverCommand({}, true);

    const QString lost = QCoreApplication::translate("gcode_thread", "Connection lost");
    ASSERT_TRUE(processUntil([&] { return prompts.contains(QStringLiteral("ShowConnectionLostHelp")); }, kHangMs))
        << consoleText().right(400).toStdString();
    EXPECT_TRUE(consoleText().split(QLatin1Char('\n')).contains(lost));
    EXPECT_TRUE(consoleHtml().contains(QLatin1String("#8b0000")));
    EXPECT_FALSE(console->isHidden());

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// The state line as GRBL's status reports tell it, polled while idle:
// "Alarm" while it reports Alarm (it refuses Start and Frame then, so never
// "Ready"), "Ready" once unlocked, "Busy" while a job streams, "Paused"
// once the pause has gone out, and "Alarm" again after a stop in motion on
// a machine that homes.
TEST_F(StatusPoll, TheStateLineSaysAlarmAndPausedAsTheControllerReports)
{
    FakeGrblPty machine;
    machine.injectAsOnlyPort();
    LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0);
    device->setSettingString("CommPort", machine.record().name); // the port the user chose
    device->homeOnStartup = false;
    device->positionTimerEnable = true; // the status reports come in while idle
    device->setSettingBool("EnableDTR", true); // no settle second
    window().show();
    ASSERT_TRUE(chooseInDeviceList(device));
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    const auto shows = [&](const char *word) {
        return processUntil([&] {
            statusTick();
            return stateText().startsWith(QLatin1String(word));
        }, kHangMs);
    };
    EXPECT_TRUE(shows("Ready")) << stateText().toStdString();
    machine.grbl.raiseAlarm(8);
    EXPECT_TRUE(shows("Alarm")) << stateText().toStdString();
    ASSERT_TRUE(grbl->sendCommandWithTimeout("$X\n", true));
    EXPECT_TRUE(shows("Ready")) << stateText().toStdString();

    machine.grbl.blockTimeMs = 2;
    QByteArray job = "G90\nM4\n";
    for (int i = 0; i < 3000; ++i)
        job += "G1X" + QByteArray::number(i % 400 * 0.1, 'f', 1) + "S" + QByteArray::number(i % 1000) + "\n";
    job += "M5\n";
    {
        QMutexLocker lock(&grbl->jobLock);
        grbl->jobSegments = {job};
    }
    grbl->handOverCommand({}, true);
    EXPECT_TRUE(shows("Busy")) << stateText().toStdString();
    ASSERT_TRUE(grbl->pause());
    EXPECT_TRUE(shows("Paused")) << stateText().toStdString();
    ASSERT_TRUE(grbl->stop());
    EXPECT_TRUE(shows("Alarm")) << stateText().toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// A GRBL whose remembered terminal was removed: the port box keeps it as
// missing and nothing else is opened, though a silent terminal is listed;
// Start and Frame say it is not connected. On the silent terminal itself the
// port opens, but the state line does not read Ready before an answer.
TEST_F(StatusPoll, AMissingPortIsKeptAndASilentMachineIsNotReady)
{
    // The silent one first, so the removed one's number is not reused for it.
    PtyPair silent; // nothing answers behind it
    ASSERT_TRUE(silent.isOpen());
    QString gone;
    {
        PtyPair removed;
        ASSERT_TRUE(removed.isOpen());
        gone = removed.record().name;
    }
    const SerialPortRecord listed = silent.record();
    setSerialPortLister([listed] { return QList<SerialPortRecord>{listed}; });
    // Something to start and frame, so the buttons are enabled.
    addToDocument({squareAt(10, 10)});
    window().updateOutputButtons();

    struct Case
    {
        const char *name;
        QString port;
        bool missing;
        QString text;
    };
    const Case cases[] = {
        {"removed", gone, true,
         QStringLiteral("The laser's port %1 is missing.\nPlug the laser in, or choose its port in the Laser window.")
             .arg(gone)},
        {"silent", listed.name, false,
         QStringLiteral("The laser on %1 has not answered.\nCheck that it is switched on, or choose its port in the "
                        "Laser window.")
             .arg(listed.name)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0, QString::fromLatin1(c.name));
        device->homeOnStartup = false;
        device->setSettingBool("EnableDTR", true);
        device->setSettingString("CommPort", c.port);
        ASSERT_TRUE(chooseInDeviceList(device));
        auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
        ASSERT_NE(grbl, nullptr);

        QComboBox *ports = form().cbSerialPort;
        EXPECT_EQ(ports->currentData().toString(), c.port);
        EXPECT_EQ(ports->currentText(), c.missing ? c.port + QStringLiteral(" (missing)") : c.port);
        EXPECT_EQ(ports->count(), c.missing ? 3 : 2) << "(Auto), the listed terminal, the missing one";
        QString stored;
        device->getSettingString("CommPort", stored);
        EXPECT_EQ(stored, c.port);
        if (c.missing) {
            // The worker looks for its port every 250 ms: long enough for two
            // looks, and the listed terminal heard nothing.
            processUntil([] { return false; }, 600);
            EXPECT_FALSE(grbl->isConnected());
            char byte = 0;
            EXPECT_LT(::read(silent.master(), &byte, 1), 1);
        } else {
            ASSERT_TRUE(processUntil([&] { return grbl->isConnected(); }, kHangMs));
        }
        statusTick();
        EXPECT_TRUE(stateText().startsWith(QLatin1String("Disconnected"))) << stateText().toStdString();

        for (QPushButton *button : {form().pbStart, form().pbFrame}) {
            boxes.clear();
            button->click();
            ASSERT_EQ(boxes.size(), 1) << button->objectName().toStdString();
            EXPECT_EQ(boxes.first().title, QStringLiteral("Not connected"));
            EXPECT_EQ(boxes.first().text, c.text);
            EXPECT_EQ(boxes.first().icon, AlertBoxIcon::Critical);
        }
        activate(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setSerialPortLister({});
}

// Showing the window restores its stored place, on the first show only.
TEST_F(StatusPoll, TheFirstShowRestoresTheStoredPlace)
{
    AppPrefs &prefs = *appState().prefs;
    prefs.windowState = window().saveState(0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    prefs.windowPosX = float(screen.x() + 20);
    prefs.windowPosY = float(screen.y() + 20);
    const QSize stored = window().minimumSizeHint().expandedTo(QSize(700, 500)) + QSize(10, 10);
    prefs.windowSizeX = float(stored.width());
    prefs.windowSizeY = float(stored.height());
    window().show();
    EXPECT_EQ(window().size(), stored);
    window().hide();
    prefs.windowSizeX = float(stored.width() + 200);
    window().show();
    EXPECT_EQ(window().size(), stored);
    window().hide();
}

// The job's times as the status line shows them while it runs.
TEST_F(StatusPoll, TheStatusLineShowsTheJobTimes)
{
    struct Case
    {
        float elapsed, remaining;
        const char *text;
    };
    const Case cases[] = {
        {75.0f, 3725.0f, "Busy : 1:15 (1:02:05)"},
        // Past its estimate a job has no time left, never less.
        {3725.0f, -30.0f, "Busy : 1:02:05 (0:00)"},
        {9.0f, -1.0f, "Busy : 0:09"},
    };
    RecordingProtocol protocol;
    protocol.busy = true;
    useProtocol(protocol);
    for (const Case &c : cases) {
        protocol.elapsed = c.elapsed;
        protocol.remaining = c.remaining;
        statusTick();
        EXPECT_EQ(stateText(), QString::fromLatin1(c.text));
        EXPECT_TRUE(form().lsLaserStatus->progressBar->isVisibleTo(form().lsLaserStatus));
    }
}

// A foot-switch press on the board (its start latch, cleared as it is read)
// while a dialog that acts on the inputs is open: the window's own tick
// leaves the press alone, and the dialog takes it.
TEST_F(StatusPoll, AFootSwitchPressReachesTheDialogThatIsOpen)
{
    RecordingProtocol &windows = activateGalvo();
    JczRig rig;
    rig.thread->startMarkPortBit = 2;
    rig.thread->startMarkBitHigh = true;
    ASSERT_TRUE(rig.startIdle());
    appState().protocol = &rig.owner; // the inputs are the board's
    RecordingGalvoProtocol dialogs;   // what the marking dialogs drive
    LaserDevice device;
    device.width = device.height = 100.0f;
    dialogs.setDevice(&device);
    GalvoWindowHost *hostWas = galvoWindowHost();
    setGalvoWindowHost(nullptr); // no job runs behind the dialogs
    std::unique_ptr<Shape> square(linePath(nullptr, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true));
    CutPlan plan;

    auto press = [&] {
        rig.board.locked([&] { rig.board.inputWire = uint16_t(~0x0004); });
        QThread::msleep(80);
        rig.board.locked([&] { rig.board.inputWire = 0xFFFF; });
        return pollUntil([&] { return rig.thread->markLatch.triggered.load(); }, kHangMs);
    };
    const char *names[] = {"Repeat Marking", "Rotary Marking", "Live Framing"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog;
        FrameAdvanced *framing = nullptr;
        if (name == names[0]) {
            dialog = std::make_unique<RepeatMarking_Galvo>(&window(), &dialogs, &device);
        } else if (name == names[1]) {
            auto runner = std::make_unique<RotaryRunner_Galvo>(&window());
            runner->protocol = &dialogs;
            runner->device = &device;
            runner->plan = &plan;
            dialog = std::move(runner);
        } else {
            auto frame = std::make_unique<FrameAdvanced>(&window());
            frame->protocol = &rig.owner;
            frame->setShapes({square.get()}, {});
            frame->configure(true, false, false, false, false); // as the Material Test opens it
            frame->beginFraming();
            framing = frame.get();
            dialog = std::move(frame);
        }
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(press());
        galvoTick();
        EXPECT_TRUE(rig.thread->markLatch.triggered.load()) << "the window took the press";
        EXPECT_TRUE(processUntil([&] { return !rig.thread->markLatch.triggered.load(); }, kHangMs))
            << "the dialog never read it";
        if (framing) {
            EXPECT_TRUE(processUntil([&] { return framing->startRequested; }, kHangMs));
        }
        dialog->hide();
        dialog.reset();
    }
    setGalvoWindowHost(hostWas);
    rig.stop();
    appState().protocol = &windows;
}
