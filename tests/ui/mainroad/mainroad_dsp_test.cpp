// The main road of a new user with a Ruida machine, through the window only:
// a fresh settings folder, the licence and the first-start device list, the
// new-device wizard (Ruida over UDP at 127.0.0.1, 400 x 300 mm, origin front
// left), the fake controller on loopback UDP at its own port 50200 (the
// program binds 40200, both fixed, so the test runs in a network namespace of
// its own), File > Import of an SVG and a DXF, the layer editor, the numeric
// edit bar's position, Frame, Send (the job stored under its name), the
// File List dock's Start (the stored job run), Start (the job streamed and
// run), a second Start paused, resumed and stopped mid-job, File > Save,
// Exit, a second start and the recent file opened again. Every dialog the
// road touches is also opened from the window and cancelled, changing
// nothing. The fake reads each job from its bytes as the controller does.
//
// The design is the G-code road's: the SVG's black L (0, 0) to (0, 20) to
// (30, 20) and blue 10 x 4 rectangle at (40, 16), the DXF's black line (0, 0)
// to (20, 10), all centred by the edit bar on (200, 150). With the origin
// front left and Absolute Coords the job's origin is the machine's, so in
// job micrometres (round(mm x 1000)):
//   the L (175000, 160000), (175000, 140000), (205000, 140000);
//   the rectangle x 215000 .. 225000, y 140000 .. 144000;
//   the DXF line (190000, 145000) to (210000, 155000).
// The black layer cuts Line at 25 mm/s and 40 %: speed 25000 µm/s, power
// word round(40 x 163.83) = 6553. The blue one fills at 100 mm/s and 15 %
// every 0.2 mm: 100000 µm/s, round(15 x 163.83) = 2457, level rows 200 µm
// apart across the rectangle's 4 mm (20 rows, give or take an edge row).
// Layer records carry the pen colour as R + 256 G + 65536 B: black 0, blue
// 255 x 65536 = 16711680.

#include "tests/ui/mainroad/mainroadkit.h"

#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/protocolsupport.h"
#include "fakes/dsp/fakedsp.h"
#include "fakes/netnamespace.h"
#include "ui/dialogs/devices/gettargetfilenamedialog.h"
#include "ui/docks/laserfileswidget.h"

#include "ui_laserfileswidget.h"
#include "support/waitfor.h"


namespace {

const std::vector<RoadLayer> kLayers = {{QColor(0, 0, 0), QStringLiteral("Line"), 25.0, 40.0, 0.0},
                                        {QColor(0, 0, 255), QStringLiteral("Fill"), 100.0, 15.0, 0.2}};

struct Um
{
    int32_t x, y;
};

class MainRoadDsp : public MainRoadTest
{
protected:
    void SetUp() override
    {
        MainRoadTest::SetUp();
        // As the entry installs them: the name prompt and the transfer's
        // progress window.
        installProtocolDialogs();
        controller.registers[0x057E] = int32_t(0x65000000); // an RDC644XG
        controller.registers[0x0026] = 400000;              // the bed, µm
        controller.registers[0x0036] = 300000;
    }
    void TearDown() override
    {
        MainRoadTest::TearDown();
        setTargetFilenameHook({});
        setDspProgressFactory({});
    }

    Protocol_Ruida *ruida() { return dynamic_cast<Protocol_Ruida *>(appState().protocol); }

    // Send, the name prompt answered with `name` (OK) or cancelled (empty).
    void sendWithName(const QByteArray &name)
    {
        ScriptedDialogs dialogs;
        bool asked = false;
        dialogs.answer("GetTargetFilenameDialog", [&](QDialog &d) {
            auto &prompt = static_cast<GetTargetFilenameDialog &>(d);
            prompt.show();
            asked = true;
            if (name.isEmpty()) {
                QTest::keyClicks(prompt.leEdit, QStringLiteral("X"));
                QTest::mouseClick(prompt.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            } else {
                prompt.leEdit->selectAll();
                QTest::keyClicks(prompt.leEdit, QString::fromLatin1(name));
                QTest::mouseClick(prompt.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }
            return prompt.result();
        });
        ASSERT_TRUE(form().pbSendFile->isVisible());
        ASSERT_TRUE(form().pbSendFile->isEnabled());
        QTest::mouseClick(form().pbSendFile, Qt::LeftButton);
        EXPECT_TRUE(asked) << "no name prompt: " << dialogs.run().join(", ").toStdString();
    }

    // Every cut of a job against the design above.
    static void expectDesignCut(const RuidaJob &job)
    {
        EXPECT_TRUE(job.complete);
        EXPECT_TRUE(job.hasChecksum && job.checksumMatches) << "the trailer's checksum";
        EXPECT_EQ(job.startFrom, 2) << "Absolute Coords";
        EXPECT_EQ(job.malformedMoves, 0);
        const auto near = [](int32_t a, int32_t b) { return std::abs(a - b) <= 1; };
        const auto joins = [&](const RuidaJobStep &s, Um a, Um b) {
            return (near(s.x0, a.x) && near(s.y0, a.y) && near(s.x1, b.x) && near(s.y1, b.y))
                || (near(s.x0, b.x) && near(s.y0, b.y) && near(s.x1, a.x) && near(s.y1, a.y));
        };
        const Um lTop{175000, 160000}, lCorner{175000, 140000}, lFoot{205000, 140000};
        const Um dxfFrom{190000, 145000}, dxfTo{210000, 155000};
        bool side1 = false, side2 = false, line = false;
        QList<int32_t> rows;
        for (const RuidaJobStep &s : job.cuts()) {
            const std::string at = std::to_string(s.x0) + "," + std::to_string(s.y0) + " to "
                                   + std::to_string(s.x1) + "," + std::to_string(s.y1);
            const RuidaLayerRecord record = job.layers.value(s.layer);
            if (joins(s, lTop, lCorner) || joins(s, lCorner, lFoot) || joins(s, dxfFrom, dxfTo)) {
                side1 = side1 || joins(s, lTop, lCorner);
                side2 = side2 || joins(s, lCorner, lFoot);
                line = line || joins(s, dxfFrom, dxfTo);
                EXPECT_EQ(s.speed, 25000) << at;
                EXPECT_EQ(s.maxPower, 6553) << at;
                EXPECT_EQ(record.colour, 0) << at;
                EXPECT_EQ(record.speed, 25000) << at;
                EXPECT_EQ(record.maxPower, 6553) << at;
                continue;
            }
            // A fill row: level, across the rectangle, end to end.
            EXPECT_EQ(s.y0, s.y1) << "a burn off the design: " << at;
            EXPECT_GE(s.y1, 140000 - 1) << at;
            EXPECT_LE(s.y1, 144000 + 1) << at;
            EXPECT_NEAR(std::min(s.x0, s.x1), 215000, 50) << at;
            EXPECT_NEAR(std::max(s.x0, s.x1), 225000, 50) << at;
            EXPECT_EQ(s.speed, 100000) << at;
            EXPECT_EQ(s.maxPower, 2457) << at;
            EXPECT_EQ(record.colour, 16711680) << at;
            EXPECT_EQ(record.speed, 100000) << at;
            EXPECT_EQ(record.maxPower, 2457) << at;
            rows << s.y1;
        }
        EXPECT_TRUE(side1 && side2) << "the L";
        EXPECT_TRUE(line) << "the DXF line";
        std::sort(rows.begin(), rows.end());
        EXPECT_GE(rows.size(), 19);
        EXPECT_LE(rows.size(), 21);
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], 200, 11) << i;
    }

    FakeDspCore controller{DspFamily::Ruida};
};

// The absolute XY moves (D9 10 00 X Y) among packets, and the laser powers
// set for them (C6 01, 02, 21 and 22 with a 14-bit word).
QList<QPair<int32_t, int32_t>> headTargets(const QList<QByteArray> &packets)
{
    QList<QPair<int32_t, int32_t>> out;
    const auto value = [](const QByteArray &b, int at) {
        uint32_t v = 0;
        for (int i = 0; i < 5; ++i)
            v = (v << 7) | (uint8_t(b[at + i]) & 0x7F);
        return int32_t(v);
    };
    for (const QByteArray &p : packets)
        for (int i = 0; i + 13 <= p.size(); ++i)
            if (uint8_t(p[i]) == 0xD9 && p[i + 1] == 0x10 && p[i + 2] == 0x00)
                out << qMakePair(value(p, i + 3), value(p, i + 8));
    return out;
}
QList<int> movePowers(const QList<QByteArray> &packets)
{
    QList<int> out;
    for (const QByteArray &p : packets)
        for (int i = 0; i + 4 <= p.size(); ++i)
            if (uint8_t(p[i]) == 0xC6 && QByteArray("\x01\x02\x21\x22", 4).contains(p[i + 1]))
                out << ((uint8_t(p[i + 2]) & 0x7F) << 7 | (uint8_t(p[i + 3]) & 0x7F));
    return out;
}

} // namespace

TEST_F(MainRoadDsp, FromAFreshStartThroughSendStartAndStopToTheRecentFileAfterARestart)
{
    // The controller's fixed ports, on a loopback of the test's own only.
    if (!fakes::inLauncherNamespace({"lo"}))
        GTEST_SKIP() << "needs the loopback-only namespace of scripts/netns-run.sh";
    FakeDspUdpPeer peer(controller, 50200);
    ASSERT_EQ(peer.port(), 50200);

    // First start: the licence, the empty device list, Create Manually.
    firstStart(
        QStringLiteral("Ruida"), QStringLiteral("Shop Ruida"), 400, 300,
        [](NewDeviceWizard &w) {
            EXPECT_TRUE(w.pbRR->isChecked()) << "the rear right suggested";
            clickMark(w.pbFL);
            EXPECT_TRUE(w.pbFL->isChecked());
        },
        {}, QStringLiteral("127.0.0.1"));
    ASSERT_EQ(appState().prefs->devices.size(), 1);
    LaserDevice *device = appState().prefs->devices.items().first();
    EXPECT_EQ(device->displayName, "Shop Ruida");
    EXPECT_EQ(device->info, "127.0.0.1");
    EXPECT_FLOAT_EQ(device->width, 400.0f);
    EXPECT_FLOAT_EQ(device->height, 300.0f);
    EXPECT_FALSE(device->mirrorX);
    EXPECT_FALSE(device->mirrorY);
    ASSERT_TRUE(chooseDevice(QStringLiteral("Shop Ruida")));
    ASSERT_NE(ruida(), nullptr);
    ASSERT_TRUE(processUntil([&] { return ruida()->isReady(); }, kHangMs)) << "the controller was not found";
    EXPECT_EQ(ruida()->model, RDC644XG);
    EXPECT_EQ(controller.checksumErrors, 0);

    cancelDeviceDialogs(QStringLiteral("Ruida"));

    // The design.
    importFiles({writeFile("panel.svg", roadSvg("#0000FF")), writeFile("line.dxf", kRoadDxf)});
    ASSERT_EQ(appState().document->allShapes(false).size(), 3);
    cancelImport();
    setLayersInEditor(kLayers);
    cancelLayerEditor();
    moveAllWithEditBar(200.0, 150.0);

    // Frame: the head goes round the job's bounds, and nothing runs.
    qsizetype before = controller.packets.size();
    ASSERT_TRUE(form().pbFrame->isEnabled());
    QTest::mouseClick(form().pbFrame, Qt::LeftButton);
    {
        const QList<QPair<int32_t, int32_t>> frame = headTargets(controller.packets.mid(before));
        for (const auto &corner : {qMakePair(175000, 140000), qMakePair(225000, 140000),
                                   qMakePair(225000, 160000), qMakePair(175000, 160000)})
            EXPECT_TRUE(frame.contains(corner)) << "the frame misses " << corner.first << ", " << corner.second;
        EXPECT_TRUE(controller.jobsRun().isEmpty()) << "the frame ran a job";
        // The laser off: every power of the frame's moves is 0.
        const QList<int> powers = movePowers(controller.packets.mid(before));
        EXPECT_EQ(powers.size(), 4);
        EXPECT_EQ(powers.count(0), powers.size()) << "the frame fired the laser";
    }

    // Send: the name prompt cancelled stores nothing; then the job is stored
    // under the name typed, and nothing runs.
    before = controller.packets.size();
    sendWithName({});
    EXPECT_TRUE(controller.files.isEmpty());
    EXPECT_FALSE(controller.receiving());
    EXPECT_TRUE(boxes.isEmpty()) << boxTitles().join(", ").toStdString();
    sendWithName("ROADJOB");
    ASSERT_EQ(controller.files.size(), 1) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(controller.files[0].name, QByteArray("ROADJOB"));
    EXPECT_TRUE(controller.ranFiles.isEmpty()) << "Send stores only";
    EXPECT_TRUE(controller.jobsRun().isEmpty());
    {
        SCOPED_TRACE("the stored job");
        expectDesignCut(readRuidaJob(controller.files[0].content));
    }

    // The File List dock shows it; its Start runs the stored job.
    auto *list = window().findChild<LaserFilesWidget *>();
    ASSERT_NE(list, nullptr);
    if (!list->isVisible())
        list->toggleViewAction()->trigger();
    ASSERT_TRUE(list->isVisible());
    QTest::mouseClick(list->form()->pbRefresh, Qt::LeftButton);
    QTreeWidget *rows = list->form()->twFiles;
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("ROADJOB"));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->topLevelItem(0)).center());
    ASSERT_TRUE(list->form()->pbRun->isEnabled());
    QTest::mouseClick(list->form()->pbRun, Qt::LeftButton);
    EXPECT_EQ(controller.ranFiles, QList<int>{1});
    ASSERT_TRUE(processUntil([&] { return controller.jobsRun().size() == 1 && !controller.jobRunning(); }, kHangMs));
    {
        SCOPED_TRACE("the stored job run");
        const RuidaJob job = controller.jobsRun().first();
        expectDesignCut(job);
        EXPECT_EQ(controller.stepsDone().size(), job.steps.size());
    }

    // Start: the job streamed and run whole.
    ASSERT_TRUE(form().pbStart->isEnabled());
    qsizetype done = controller.stepsDone().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return controller.jobsRun().size() == 2 && !controller.jobRunning(); }, kHangMs))
        << boxTitles().join(", ").toStdString();
    {
        SCOPED_TRACE("the job streamed");
        const RuidaJob job = controller.jobsRun().last();
        expectDesignCut(job);
        EXPECT_EQ(controller.stepsDone().size() - done, job.steps.size());
    }
    EXPECT_EQ(controller.ranFiles.size(), 1) << "Start streams, it runs no stored file";
    EXPECT_EQ(controller.checksumErrors, 0);
    EXPECT_EQ(controller.aborts, 0);

    // Start again, paced so it is caught running (100 ms a move or cut, some
    // 4.5 s the job); Pause holds it, the same button resumes it, Stop ends
    // it.
    controller.stepMs = 100;
    const qsizetype firstRun = controller.stepsDone().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return controller.stepsDone().size() > firstRun + 3; }, kHangMs))
        << boxTitles().join(", ").toStdString();
    ASSERT_EQ(controller.jobsRun().size(), 3);
    const qsizetype total = controller.jobsRun().last().steps.size();
    ASSERT_TRUE(controller.jobRunning());
    const QString pauseCaption = form().pbPause->text();
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    EXPECT_EQ(controller.pauses, 1) << "no pause (D8 02)";
    EXPECT_NE(form().pbPause->text(), pauseCaption) << "the button does not offer Resume";
    const qsizetype held = controller.stepsDone().size();
    processFor(300);
    EXPECT_EQ(controller.stepsDone().size(), held) << "the machine went on while paused";
    EXPECT_TRUE(controller.jobRunning());
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    EXPECT_EQ(controller.resumes, 1) << "no resume (D8 03)";
    EXPECT_EQ(form().pbPause->text(), pauseCaption);
    ASSERT_TRUE(processUntil([&] { return controller.stepsDone().size() > held + 2; }, kHangMs)) << "not resumed";
    ASSERT_TRUE(controller.jobRunning());
    QTest::mouseClick(form().pbStop, Qt::LeftButton);
    EXPECT_EQ(controller.stops, 1) << "no stop (D8 01)";
    EXPECT_FALSE(controller.jobRunning());
    const qsizetype stoppedAt = controller.stepsDone().size();
    EXPECT_LT(stoppedAt - firstRun, total) << "the stop came after the job";
    processFor(300);
    EXPECT_EQ(controller.stepsDone().size(), stoppedAt) << "the machine went on after the stop";
    controller.stepMs = 0;

    // Save, quit, start again, open the recent file.
    const QString project = saveAs(QStringLiteral("road.vtrn2"));
    quitAndStartAgain();
    ASSERT_TRUE(appState().device);
    EXPECT_EQ(appState().device->displayName, "Shop Ruida");
    EXPECT_EQ(appState().device->info, "127.0.0.1");
    EXPECT_FLOAT_EQ(appState().device->width, 400.0f);
    EXPECT_FLOAT_EQ(appState().device->height, 300.0f);
    // And the controller found again on its port.
    ASSERT_NE(ruida(), nullptr);
    EXPECT_TRUE(processUntil([&] { return ruida()->isReady(); }, kHangMs));
    openRecent(project);
    expectDesignBack(kLayers, Rect2(175.0f, 140.0f, 50.0f, 20.0f), 3);
    EXPECT_EQ(controller.checksumErrors, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxTitles().join(", ").toStdString();
}
