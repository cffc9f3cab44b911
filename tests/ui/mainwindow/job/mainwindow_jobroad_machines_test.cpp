// The job road end to end on the fake controllers: Start on GRBL streams the
// encoded job, Send on Ruida (over loopback UDP) stores it under the
// advanced job name, and Stop reaches a Ruida or says it did not.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/protocolsupport.h"
#include "fakes/dsp/fakedsp.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/gcodestreamready.h"
#include "support/radiomark.h"
#include "support/waitfor.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/originwidget.h"

#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include "ui_mainwindow.h"

#include <gtest/gtest.h>

namespace {

QList<Shape *> topLevel()
{
    QList<Shape *> out;
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
        out << s;
    return out;
}

// The bytes the protocol writes for the window's plan of the document.
QByteArray encodedJob(MainWindow &window, Protocol &protocol)
{
    QList<Shape *> shapes = topLevel();
    Rect2 bounds;
    bool out = false;
    window.checkOutputBounds(bounds, true, false, out);
    CutPlan plan;
    window.sendJob(shapes, bounds, MainWindow::JobBuildOnly, 2, &plan, nullptr);
    JobOptions options = jobroad::freshJobOptions();
    window.jobOptionsFromDevice(options, Point2(0.0f, 0.0f), plan.zStart, plan.jobBounds); // Absolute Coords
    QByteArray bytes;
    EXPECT_TRUE(protocol.GenerateCuts(plan, options, bytes, false));
    return bytes;
}

struct RoadAlerts
{
    RoadAlerts()
    {
        setAlertHandler([this](const AlertBoxRequest &b) {
            titles << b.title;
            return b.defaultIndex < 0 ? 0 : b.defaultIndex;
        });
    }
    ~RoadAlerts() { setAlertHandler(nullptr); }
    QStringList titles;
};

} // namespace

TEST(JobRoadMachines, StartOnGrblStreamsExactlyTheEncodedJobWithItsTimeEstimate)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    RoadAlerts alerts;
    LaserDevice device;
    device.homeOnStartup = false;
    device.positionTimerEnable = false;
    device.width = 100.0f;
    device.height = 100.0f;
    RecordingConnection connection;
    FakeGrbl grbl;
    connection.onWrite = [&](const QByteArray &bytes) { connection.serve(grbl.feed(bytes)); };
    gcodetest::Owner<Protocol_GRBL> protocol;
    protocol.setDevice(&device);
    ASSERT_TRUE(gcodetest::connectAndWaitIdle(protocol, connection));
    appState().protocol = &protocol;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));
    CutSetting layer;
    addToDocument({lineFrom(10, 10, 20, 10, &layer)});

    const QByteArray expected = encodedJob(window, protocol);
    ASSERT_FALSE(expected.isEmpty());
    QList<QByteArray> expectedLines;
    // The streamer keeps comments off the wire.
    for (const QByteArray &line : expected.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(';'))
            expectedLines << line.trimmed();
    const qsizetype before = grbl.lines().size();
    window.startJob();
    ASSERT_TRUE(pollUntil([&] { return grbl.lines().size() >= before + expectedLines.size(); }, kHangMs))
        << alerts.titles.join(", ").toStdString() << " got " << grbl.lines().mid(before).join("|").toStdString()
        << " expected " << expected.toStdString();
    EXPECT_EQ(grbl.lines().mid(before), expectedLines);
    // Absolute Coords: the line is cut where it was drawn.
    EXPECT_TRUE(expectedLines.contains("G1 X10S200F6000") || expectedLines.contains("G1 X20S200F6000"))
        << expected.toStdString();
    EXPECT_GT(protocol.jobTimeEstimate, 0.0f);
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();

    protocol.stop();
    protocol.stopThread();
    appState().protocol = nullptr;
    appState().device = nullptr;
}

TEST(JobRoadMachines, SendOnRuidaStoresTheJobUnderTheAutoIncrementedName)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    RoadAlerts alerts;
    LaserDevice device;
    device.width = 100.0f;
    device.height = 100.0f;
    device.setSettingBool("AutoIncrementFilename", true);
    // The controller on loopback UDP, reached through the real UDP
    // connection: every packet scrambled, checksummed and acknowledged.
    FakeDspCore core(DspFamily::Ruida);
    core.registers[0x057E] = int32_t(0x65000000);
    core.textRegisters[0x057F] = "FW";
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port()); // an ephemeral local port
    udp.setHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(udp.open(1000));
    Protocol_Ruida protocol;
    protocol.setConnection(&udp);
    protocol.detectionNeeded = false;
    protocol.controllerFound = true;
    protocol.setDevice(&device);
    appState().protocol = &protocol;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));
    const QByteArray savedName = appState().lastControllerFileName;
    appState().lastControllerFileName = "JOB07";
    QList<TargetFilenameRequest> prompts;
    setTargetFilenameHook([&](TargetFilenameRequest &r) {
        prompts << r;
        return true; // the offered name as it stands
    });
    CutSetting layer;
    addToDocument({squareAt(10, 10, 20, &layer)});

    window.outputJob(MainWindow::JobSend, nullptr);

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].name, QByteArray("JOB08"));
    ASSERT_FALSE(core.files.isEmpty()) << alerts.titles.join(", ").toStdString();
    EXPECT_EQ(core.files.last().name, QByteArray("JOB08"));
    EXPECT_EQ(appState().lastControllerFileName, QByteArray("JOB08"));
    EXPECT_TRUE(core.ranFiles.isEmpty()); // Send stores only
    EXPECT_EQ(core.checksumErrors, 0);
    // The stored job is the one the window encodes for the square.
    EXPECT_EQ(core.files.last().content, encodedJob(window, protocol));

    setTargetFilenameHook({});
    appState().lastControllerFileName = savedName;
    appState().protocol = nullptr;
    appState().device = nullptr;
}

// The window's Stop on a Ruida over loopback UDP while its job runs: a reply
// lost on the way costs no stop, and a controller that answers nothing has
// its stop said as not confirmed.
TEST(JobRoadMachines, StopReachesARuidaThatLosesAReplyAndOneThatNeverAnswersIsSaid)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    RoadAlerts alerts;
    LaserDevice device;
    FakeDspCore core(DspFamily::Ruida);
    core.registers[0x057E] = int32_t(0x65000000);
    core.busy = true; // the status word reads running
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port());
    udp.setHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(udp.open(1000));
    Protocol_Ruida protocol;
    protocol.setConnection(&udp);
    // The peer answers from a thread of its own: the user's wait, which a
    // loaded machine's loopback meets; only the lost reply runs it out.
    protocol.ackWaitMs = Protocol_Ruida::kAckWaitMs;
    protocol.detectionNeeded = false;
    protocol.controllerFound = true;
    protocol.setDevice(&device);
    appState().protocol = &protocol;
    appState().device = &device;
    window.ui->pbStop->setEnabled(true);

    // The second packet after the press loses its reply (a status read's,
    // had one gone first).
    core.dropAckOfPacket = int(core.packets.size()) + 1;
    QTest::mouseClick(window.ui->pbStop, Qt::LeftButton);
    EXPECT_EQ(core.stops, 1);
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();

    core.silent = true;
    QTest::mouseClick(window.ui->pbStop, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Stop not confirmed"});

    appState().protocol = nullptr;
    appState().device = nullptr;
}

// A poll that lost the controller for longer than the network time-out
// clears its found flag; the window's Stop goes out all the same, once the
// network is back and while it is still gone (then said).
TEST(JobRoadMachines, StopReachesARuidaTheLastPollLost)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    RoadAlerts alerts;
    LaserDevice device;
    FakeDspCore core(DspFamily::Ruida);
    core.registers[0x057E] = int32_t(0x65000000);
    core.busy = true;
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port());
    udp.setHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(udp.open(1000));
    Protocol_Ruida protocol;
    protocol.setConnection(&udp);
    // As above: the peer's own thread answers within the user's wait.
    protocol.ackWaitMs = Protocol_Ruida::kAckWaitMs;
    protocol.detectionNeeded = false;
    protocol.setDevice(&device);
    ASSERT_TRUE(protocol.detectController());
    ASSERT_TRUE(protocol.isReady());
    struct Active
    {
        Active(Protocol &p, LaserDevice &d)
        {
            appState().protocol = &p;
            appState().device = &d;
        }
        ~Active()
        {
            appState().protocol = nullptr;
            appState().device = nullptr;
        }
    } active(protocol, device);
    window.ui->pbStop->setEnabled(true);

    // Silent past the network time-out (shortened): the search gives up.
    core.silent = true;
    protocol.networkTimeoutMs = 1;
    EXPECT_FALSE(protocol.detectController());
    ASSERT_FALSE(protocol.isReady());
    QTest::mouseClick(window.ui->pbStop, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Stop not confirmed"});

    core.silent = false;
    alerts.titles.clear();
    QTest::mouseClick(window.ui->pbStop, Qt::LeftButton);
    EXPECT_EQ(core.stops, 1);
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();
}

// The window's Pause on the controllers whose pause is one toggle: the
// caption follows the toggle sent, the second press resumes (one more
// toggle, not a third), and Stop gives Pause back.
TEST(JobRoadMachines, PauseOnAToggleControllerShowsResumeAndTheNextPressResumes)
{
    auto run = [](DspFamily family, Protocol &protocol, FakeDspCore &core, QByteArray toggle) {
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        RoadAlerts alerts;
        LaserDevice device;
        appState().protocol = &protocol;
        appState().device = &device;
        QPushButton *pause = window.ui->pbPause;
        pause->setEnabled(true);
        window.ui->pbStop->setEnabled(true);
        auto toggles = [&] { return core.packets.count(toggle); };
        core.busy = true; // the status word, where there is one, reads a running job

        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_EQ(toggles(), 1) << int(family);
        EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
        EXPECT_TRUE(protocol.isPaused());
        QTest::mouseClick(pause, Qt::LeftButton);
        EXPECT_EQ(toggles(), 2);
        EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
        EXPECT_FALSE(protocol.isPaused());
        // Pause is never sent twice in a row: the second would resume.
        EXPECT_TRUE(protocol.pause());
        EXPECT_FALSE(protocol.pause());
        EXPECT_EQ(toggles(), 3);
        EXPECT_TRUE(protocol.isPaused());
        QTest::mouseClick(window.ui->pbStop, Qt::LeftButton);
        EXPECT_FALSE(protocol.isPaused());
        EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();
        appState().protocol = nullptr;
        appState().device = nullptr;
    };
    {
        FakeDspCore core(DspFamily::Topwisdom);
        FakeDspConnection link(core, 0);
        link.open(0);
        Protocol_Topwisdom protocol;
        protocol.setConnection(&link);
        protocol.controllerFound = true;
        run(DspFamily::Topwisdom, protocol, core, QByteArray(1, char(0xCE)));
    }
    {
        FakeDspCore core(DspFamily::Trocen);
        FakeDspConnection link(core, 2);
        link.open(0);
        Protocol_Trocen protocol;
        protocol.setConnection(&link);
        protocol.ackWaitMs = 30;
        protocol.controllerFound = true;
        run(DspFamily::Trocen, protocol, core, QByteArray("\xD8\x44", 2));
    }
}

// Start on a TopWisdom and on a Trocen with the job's top-right point chosen
// in the Laser dock's origin chooser (horizontal index 2, vertical 0): the
// job the controller gets is placed by that point. By hand: TopWisdom's
// E0 0B byte is 3 x 0 + 2 = 2 (the fresh record's bottom left would give
// 3 x 2 + 0 = 6); Trocen's E8 17 flag without mirroring is 9 + 2 + 8 x 2 = 27
// (bottom left: 9 + 2 + 8 x 6 = 59).
TEST(JobRoadMachines, StartOnTopwisdomAndTrocenPlacesTheJobByTheChosenPoint)
{
    const auto run = [](DspFamily family, Protocol &protocol, FakeDspCore &core, const QByteArray &chosen,
                        const QByteArray &fresh) {
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        RoadAlerts alerts;
        LaserDevice device;
        device.width = 100.0f;
        device.height = 100.0f;
        protocol.setDevice(&device);
        appState().protocol = &protocol;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        CutSetting layer;
        addToDocument({squareAt(10, 10, 20, &layer)});
        window.updateOutputButtons();
        // The chooser is open in the modes that place a job by its point.
        QComboBox *modes = window.ui->cbCutOrigin;
        ASSERT_GE(modes->findData(0), 0);
        modes->setCurrentIndex(modes->findData(0)); // Current Position
        clickRadioMark(window.ui->owJobOrigin->rb_UR);
        ASSERT_TRUE(window.ui->owJobOrigin->rb_UR->isChecked());
        core.packets.clear();
        setTargetFilenameHook([](TargetFilenameRequest &) { return true; }); // the offered name
        QTest::mouseClick(window.ui->pbStart, Qt::LeftButton);
        setTargetFilenameHook({});
        // The job goes out on the protocol's transfer, after the click.
        QByteArray arrived;
        EXPECT_TRUE(processUntil(
            [&] {
                arrived.clear();
                for (const QByteArray &p : core.packets)
                    arrived += p;
                return arrived.contains(chosen.left(2));
            },
            kHangMs))
            << int(family) << " " << alerts.titles.join(", ").toStdString();
        EXPECT_TRUE(arrived.contains(chosen))
            << int(family) << " " << arrived.mid(arrived.indexOf(chosen.left(2)), 3).toHex().constData();
        EXPECT_FALSE(arrived.contains(fresh)) << int(family);
        appState().protocol = nullptr;
        appState().device = nullptr;
    };
    {
        dsptest::XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, dsptest::kUdp);
        rig.protocol.controllerFound = true;
        run(DspFamily::Topwisdom, rig.protocol, rig.core, QByteArray("\xE0\x0B\x02", 3),
            QByteArray("\xE0\x0B\x06", 3));
    }
    {
        dsptest::XorRig<Protocol_Trocen> rig(DspFamily::Trocen, dsptest::kUdp);
        rig.protocol.ackWaitMs = dsptest::kShortWaitMs;
        rig.protocol.controllerFound = true;
        run(DspFamily::Trocen, rig.protocol, rig.core, QByteArray("\xE8\x17\x1B", 3), QByteArray("\xE8\x17\x3B", 3));
    }
}

// Frame with the laser on from a device file whose fire power its fields
// could not hold (they stop at 20 %), on the Ruida over loopback UDP: the
// frame's four power words are the 14-bit word of 20 % (3277), not 80 %'s
// (13106), and a file's -1 % frames at none, never wrapped round to 99 %.
TEST(JobRoadMachines, FrameOnRuidaBurnsAtTheFirePowerItsFieldsAllow)
{
    for (const auto &[filed, word] : {std::pair{80.0, 3277}, std::pair{-1.0, 0}}) {
        SCOPED_TRACE(filed);
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        RoadAlerts alerts;
        LaserDevice device;
        QJsonObject file;
        file.insert(QStringLiteral("Name"), QStringLiteral("Ruida"));
        file.insert(QStringLiteral("Width"), 100.0);
        file.insert(QStringLiteral("Height"), 100.0);
        file.insert(QStringLiteral("Settings"), QJsonObject{{QStringLiteral("LaserFire_Enable"), true},
                                                            {QStringLiteral("LaserFrame_Enable"), true},
                                                            {QStringLiteral("LaserFire_Power"), filed}});
        device.readJson(file);
        FakeDspCore core(DspFamily::Ruida);
        core.registers[0x057E] = int32_t(0x65000000);
        core.textRegisters[0x057F] = "FW";
        FakeDspUdpPeer peer(core);
        ASSERT_NE(peer.port(), 0);
        Connection_UDP udp;
        udp.setPorts(0, peer.port());
        udp.setHost(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(udp.open(1000));
        Protocol_Ruida protocol;
        protocol.setConnection(&udp);
        protocol.detectionNeeded = false;
        protocol.controllerFound = true;
        protocol.setDevice(&device);
        appState().protocol = &protocol;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        window.applyLaserFireSettings(&device);
        CutSetting layer;
        addToDocument({squareAt(10, 10, 20, &layer)});
        window.updateOutputButtons();

        auto *frame = window.findChild<QPushButton *>(QStringLiteral("pbFrame"));
        ASSERT_NE(frame, nullptr);
        // Shift held: the frame fires at the fire power.
        setKeyboardModifiersReader([] { return Qt::ShiftModifier; });
        QTest::mouseClick(frame, Qt::LeftButton);
        setKeyboardModifiersReader({});
        QByteArray expected;
        dsp::append14(expected, word);
        QList<QByteArray> powers;
        for (const QByteArray &p : core.packets)
            if (p.startsWith(QByteArray("\xC6", 1)))
                powers << p;
        EXPECT_EQ(powers, (QList<QByteArray>{QByteArray("\xC6\x01", 2) + expected, QByteArray("\xC6\x02", 2) + expected,
                                             QByteArray("\xC6\x21", 2) + expected,
                                             QByteArray("\xC6\x22", 2) + expected}))
            << alerts.titles.join(", ").toStdString();
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
}
