// Galvo work through the real window on the JCZ protocol and the fake
// board: two runs through Start, after which the fill layer's auto-rotate
// step has turned its angle by numPasses x anglePerPass (a layer that does
// not rotate is left alone); and Frame, which opens live framing, whose
// outline, live offset and in-dialog run reach the board, whose repeats of a
// serial number each mark their own, and whose run a lost link cuts off.

#include "app/core/appstate.h"
#include "app/core/eventrecorder.h"
#include "CoreGui/laser/galvo/galvoflags.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// Each mark of the run's packets with the jump or mark before it: whether
// the hatch line runs along X (same y), along Y (same x), or neither.
struct Hatch
{
    int alongX = 0, alongY = 0, other = 0;
};

Hatch hatchOf(const std::vector<FakeJczBoard::Record> &records)
{
    Hatch h;
    bool have = false;
    uint16_t x = 0, y = 0;
    for (const FakeJczBoard::Record &r : records) {
        if (!r.packet)
            continue;
        for (const JczCmd &c : r.commands) {
            if (c.opcode != 0x8001 && c.opcode != 0x8005)
                continue;
            if (c.opcode == 0x8005 && have) {
                if (c.p[1] == y && c.p[0] != x)
                    ++h.alongX;
                else if (c.p[0] == x && c.p[1] != y)
                    ++h.alongY;
                else
                    ++h.other;
            }
            x = c.p[0];
            y = c.p[1];
            have = true;
        }
    }
    return h;
}

// A field position in board units: 0x8000 at the centre of the 100 mm field.
uint16_t boardWord(double mm)
{
    return uint16_t(0x8000 + std::lround(mm * 655.35));
}

// The distinct x and y of every jump (0x8001) or mark (0x8005) sent, but
// for the jump to the very centre that opens a list after a stop.
struct Targets
{
    std::set<uint16_t> x, y;
};

Targets targetsOf(const std::vector<FakeJczBoard::Record> &records, uint16_t opcode)
{
    Targets t;
    for (const FakeJczBoard::Record &r : records) {
        if (!r.packet)
            continue;
        for (const JczCmd &c : r.commands) {
            if (c.opcode == opcode && !(c.p[0] == 0x8000 && c.p[1] == 0x8000)) {
                t.x.insert(c.p[0]);
                t.y.insert(c.p[1]);
            }
        }
    }
    return t;
}

} // namespace

TEST(MainWindowGalvoRuns, EachRunTurnsTheFillOfARotatingLayer)
{
    ActionsFixture fixture;
    AlertRecorder alerts;
    JczRig rig;
    LaserDevice device;
    device.width = device.height = 100.0f;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    ASSERT_TRUE(rig.startIdle());
    appState().protocol = &rig.owner;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));

    // Two layers of the vector list in use: a fill turning 90 degrees a run,
    // and a cut, whose record the runs leave as it is.
    ASSERT_GE(appState().defaultVectorCuts.size(), 2);
    CutSetting *fill = appState().defaultVectorCuts.at(0);
    CutSetting *cut = appState().defaultVectorCuts.at(1);
    const QList<CutSubLayer> fillWas = fill->subLayers, cutWas = cut->subLayers;
    const bool fillOutput = fill->doOutput, cutOutput = cut->doOutput;
    fill->doOutput = cut->doOutput = true;
    ASSERT_FALSE(fill->subLayers.isEmpty());
    CutSubLayer &hatch = fill->subLayers[0];
    hatch.type = CutType_Fill;
    hatch.suboutput = true;
    hatch.angle = 0.0f;
    hatch.interval = 1.0f;
    hatch.numPasses = 1;
    hatch.autoRotate = true;
    hatch.anglePerPass = 90.0f;
    hatch.angleOffset = 0.0f;
    appState().document->addShape(squareAt(40, 40, 10, fill), true);
    appState().document->addShape(lineFrom(10, 80, 30, 80, cut), true);
    const CutSubLayer cutBefore = cut->subLayers.value(0);

    const auto run = [&]() -> Hatch {
        rig.board.clearLog();
        fixture.window.startJob();
        EXPECT_TRUE(processUntil([&] { return !rig.board.packets().empty() && !rig.owner.isBusy(); }, kHangMs))
            << alerts.titles.join(", ").toStdString();
        return hatchOf(rig.board.records());
    };

    // First run: angle 0, the hatch runs along X; then the layer has turned.
    const Hatch first = run();
    EXPECT_GT(first.alongX, 5);
    EXPECT_EQ(first.alongY, 0);
    EXPECT_FLOAT_EQ(fill->subLayers[0].angleOffset, 90.0f);

    // Second run: 0 + 90, the hatch runs along Y.
    const Hatch second = run();
    EXPECT_GT(second.alongY, 5);
    EXPECT_LE(second.alongX, 2) << "only the cut line at y 80 runs along X";
    EXPECT_FLOAT_EQ(fill->subLayers[0].angleOffset, 180.0f);
    EXPECT_FLOAT_EQ(cut->subLayers.value(0).angleOffset, cutBefore.angleOffset);
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();

    EXPECT_TRUE(rig.stop());
    fill->subLayers = fillWas;
    cut->subLayers = cutWas;
    fill->doOutput = fillOutput;
    cut->doOutput = cutOutput;
    appState().protocol = nullptr;
    appState().device = nullptr;
}

// On a 20 mm field the board's 16-bit speed word carries at most 15649 mm/s
// (65535 / 4.1877 units per mm/s). A layer at 20000 mm/s is named by the
// job check before the job is written; answered No nothing reaches the
// board, answered Yes the board gets the word's most, 65535, where the
// wrapped word would be 18218.
TEST(MainWindowGalvoRuns, ASpeedPastTheBoardsWordIsSaidBeforeTheJobAndCapped)
{
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer == 0 ? "Yes" : "No");
        ActionsFixture fixture;
        AlertRecorder alerts(answer);
        JczRig rig;
        LaserDevice device;
        device.width = device.height = 20.0f;
        device.setSettingFloat("MaxSpeed", 20000.0f);
        rig.owner.setDevice(&device);
        rig.owner.loadDeviceSettings();
        ASSERT_TRUE(rig.startIdle());
        appState().protocol = &rig.owner;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(20.0f, 20.0f));
        ASSERT_GE(appState().defaultVectorCuts.size(), 2);
        CutSetting *cut = appState().defaultVectorCuts.at(1);
        const QList<CutSubLayer> cutWas = cut->subLayers;
        const bool cutOutput = cut->doOutput;
        cut->doOutput = true;
        cut->subLayers[0].speed = 20000.0f;
        appState().document->addShape(lineFrom(5, 10, 15, 10, cut), true);

        rig.board.clearLog();
        fixture.window.startJob();
        EXPECT_EQ(alerts.titles, QStringList{QStringLiteral("Speed capped")});
        const QString said = alerts.texts.value(0);
        EXPECT_TRUE(said.contains(QLatin1String("mark speed 20000"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("15649"))) << said.toStdString();
        if (answer == 0) {
            EXPECT_TRUE(processUntil([&] { return !rig.board.packets().empty() && !rig.owner.isBusy(); }, kHangMs));
            std::vector<uint16_t> marks;
            for (const FakeJczBoard::Record &r : rig.board.records())
                for (const JczCmd &c : r.commands)
                    if (r.packet && c.opcode == 0x800C)
                        marks.push_back(c.p[0]);
            EXPECT_EQ(marks, std::vector<uint16_t>{65535});
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(rig.board.packets().empty());
        }

        EXPECT_TRUE(rig.stop());
        cut->subLayers = cutWas;
        cut->doOutput = cutOutput;
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
}

TEST(MainWindowGalvoRuns, FrameTracesTheDesignLiveAndRunsItInsideTheDialog)
{
    ActionsFixture fixture;
    AlertRecorder alerts;
    EventRecorder events;
    JczRig rig;
    LaserDevice device;
    device.width = device.height = 100.0f;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    // Ready, busy and done outputs, so the end of a job would show on the wire.
    rig.thread->readyPortBit = 0;
    rig.thread->busyPortBit = 1;
    rig.thread->doneMarkPortBit = 3;
    rig.thread->doneMarkDuration = 5;
    ASSERT_TRUE(rig.startIdle());
    appState().protocol = &rig.owner;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));

    ASSERT_GE(appState().defaultVectorCuts.size(), 2);
    CutSetting *cut = appState().defaultVectorCuts.at(1);
    const bool cutOutput = cut->doOutput;
    cut->doOutput = true;
    // A 10 mm square about the field's centre: corners 5 mm either side.
    appState().document->addShape(squareAt(45, 45, 10, cut), true);
    fixture.window.updateOutputButtons();

    const std::set<uint16_t> corners = {boardWord(-5), boardWord(5)};
    Targets framed, moved, marked;
    float dx = 0.0f;
    bool openWhileFraming = false;
    qsizetype finishedEvents = -1;
    int donePulses = -1;
    ScriptedDialogs dialogs;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        auto &dialog = static_cast<FrameAdvanced &>(d);
        openWhileFraming = advancedFrameOpen();
        // The dialog's own timer feeds the frame loop.
        rig.board.clearLog();
        EXPECT_TRUE(processUntil([&] { return targetsOf(rig.board.records(), 0x8001).x.size() >= 2; }, kHangMs));
        framed = targetsOf(rig.board.records(), 0x8001);

        // One step right: the loop restarts on the moved outline.
        QTest::keyClick(&dialog, Qt::Key_Right);
        dx = dialog.liveOffset.x;
        const std::set<uint16_t> movedX = {boardWord(-5 + dx), boardWord(5 + dx)};
        rig.board.clearLog();
        // A pass of the old outline already on its way may still land after
        // the clear (a loaded machine shows it): it is cleared again, and
        // the wait is for a pass on the moved outline alone.
        EXPECT_TRUE(processUntil(
            [&] {
                const std::set<uint16_t> x = targetsOf(rig.board.records(), 0x8001).x;
                if (std::any_of(x.begin(), x.end(), [&](uint16_t v) { return !movedX.count(v); })) {
                    rig.board.clearLog();
                    return false;
                }
                return x == movedX;
            },
            kHangMs));
        moved = targetsOf(rig.board.records(), 0x8001);

        // Start inside the dialog: the job runs on the board, whose thread
        // leaves the end-of-job outputs and event to the dialog, so each
        // comes once.
        rig.board.clearLog();
        QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return !targetsOf(rig.board.records(), 0x8005).x.empty(); }, kHangMs))
            << alerts.titles.join(", ").toStdString();
        EXPECT_TRUE(processUntil([&] { return !dialog.running() && !rig.owner.isBusy(); }, kHangMs));
        marked = targetsOf(rig.board.records(), 0x8005);
        QCoreApplication::processEvents();
        finishedEvents = events.types().count(int(JobFinished));
        donePulses = 0;
        bool doneOn = false;
        for (const JczCmd &c : rig.board.commands()) {
            if (c.opcode != 0x21)
                continue;
            const bool on = c.p[0] & 0x08;
            donePulses += on && !doneOn;
            doneOn = on;
        }
        dialog.buttonBox->button(QDialogButtonBox::Close)->click();
        return dialog.result();
    });
    QTest::mouseClick(fixture.window.ui->pbFrame, Qt::LeftButton);

    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
    EXPECT_TRUE(openWhileFraming);
    EXPECT_EQ(framed.x, corners);
    EXPECT_EQ(framed.y, corners);
    EXPECT_GT(dx, 0.0f);
    EXPECT_EQ(moved.y, corners) << "a step right leaves y alone";
    EXPECT_EQ(marked.x, (std::set<uint16_t>{boardWord(-5 + dx), boardWord(5 + dx)})) << "the job runs where it was moved";
    EXPECT_EQ(marked.y, corners);
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_EQ(donePulses, 1);
    EXPECT_FALSE(advancedFrameOpen());
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();

    EXPECT_TRUE(rig.stop());
    cut->doOutput = cutOutput;
    appState().protocol = nullptr;
    appState().device = nullptr;
}

namespace {

// The marks (0x8005) of each job the board was given, split at the list
// prepare (0x12) that opens every list; lists without marks (frames) left out.
QList<std::set<std::pair<uint16_t, uint16_t>>> marksPerJob(const std::vector<FakeJczBoard::Record> &records)
{
    QList<std::set<std::pair<uint16_t, uint16_t>>> jobs;
    std::set<std::pair<uint16_t, uint16_t>> current;
    auto close = [&] {
        if (!current.empty())
            jobs << current;
        current.clear();
    };
    for (const FakeJczBoard::Record &r : records) {
        if (!r.packet) {
            if (r.command.opcode == 0x12)
                close();
            continue;
        }
        for (const JczCmd &c : r.commands)
            if (c.opcode == 0x8005)
                current.insert({c.p[0], c.p[1]});
    }
    close();
    return jobs;
}

// The window's live framing on the fake board, the protocol and device made
// current; the test's body runs inside the open dialog.
struct LiveFramingRig
{
    LiveFramingRig()
    {
        device.width = device.height = 100.0f;
        rig.owner.setDevice(&device);
        rig.owner.loadDeviceSettings();
        started = rig.startIdle();
        appState().protocol = &rig.owner;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        cut = appState().defaultVectorCuts.value(1);
        cutOutput = cut->doOutput;
        cut->doOutput = true;
        frameRepeatCount = 0;
    }
    ~LiveFramingRig()
    {
        rig.stop();
        cut->doOutput = cutOutput;
        frameRepeatCount = 0;
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
    // Opens Live Framing by the window's Frame button and runs body inside it.
    QList<QByteArray> frame(const std::function<void(FrameAdvanced &)> &body)
    {
        ScriptedDialogs dialogs;
        dialogs.answer("FrameAdvanced", [&](QDialog &d) {
            auto &dialog = static_cast<FrameAdvanced &>(d);
            body(dialog);
            dialog.buttonBox->button(QDialogButtonBox::Close)->click();
            return dialog.result();
        });
        fixture.window.updateOutputButtons();
        QTest::mouseClick(fixture.window.ui->pbFrame, Qt::LeftButton);
        return dialogs.run();
    }

    ActionsFixture fixture;
    AlertRecorder alerts;
    JczRig rig;
    LaserDevice device;
    bool started = false;
    CutSetting *cut = nullptr;
    bool cutOutput = false;
};

} // namespace

// Run Continuously, and the board's link is lost under the run; the board
// comes back powered down and idle. The run is not counted, the series ends
// with its word, and no job runs again by itself.
TEST(MainWindowGalvoRuns, ALiveFramingRunCutOffByALostLinkIsNotCountedOrRunAgain)
{
    LiveFramingRig live;
    ASSERT_TRUE(live.started);
    JczRig &rig = live.rig;
    appState().document->addShape(squareAt(45, 45, 10, live.cut), true);
    bool ended = false;
    QList<std::set<std::pair<uint16_t, uint16_t>>> afterReturn = {{}};
    const QList<QByteArray> run = live.frame([&](FrameAdvanced &dialog) {
        dialog.cbContinuous->setChecked(true);
        // The job, not the frame before it, lasts until it is cut off (a
        // frame's stop would drop the hold).
        rig.board.beforeBulkTransfer = [&] {
            if (rig.thread->jobMode)
                rig.board.holdList = true;
        };
        QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return rig.thread->executionStarted.load(); }, kHangMs));
        rig.board.unplug();
        EXPECT_TRUE(processUntil([&] { return rig.thread->linkState == Protocol_JCZFiber_Thread::kDisconnected; }, kHangMs));
        rig.board.locked([&] {
            rig.board.beforeBulkTransfer = {};
            rig.board.executing = false;
            rig.board.stored.clear();
            rig.board.holdList = false;
        });
        rig.board.clearLog();
        rig.board.plugIn();
        ended = processUntil([&] { return !dialog.running(); }, kHangMs);
        processUntil([] { return false; }, 300); // framing again; no run may follow
        afterReturn = marksPerJob(rig.board.records());
    });
    EXPECT_EQ(run, QList<QByteArray>{"FrameAdvanced"});
    EXPECT_TRUE(ended);
    EXPECT_EQ(frameRepeatCount, 0);
    EXPECT_TRUE(afterReturn.isEmpty()) << "a job ran again";
    EXPECT_TRUE(live.alerts.titles.contains(QStringLiteral("Run cut off"))) << live.alerts.titles.join(", ").toStdString();
}

// Repeat 3 of a design with an advancing serial number: every part is built
// again and marks its own number.
TEST(MainWindowGalvoRuns, EachRepeatOfAnAdvancingSerialNumberMarksItsOwnNumber)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    if (family.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    LiveFramingRig live;
    ASSERT_TRUE(live.started);
    VariableText &text = variableText();
    const VariableText textWas = text;
    text.autoAdvance = true;
    text.current = text.start = 1;
    auto *serial = new TextShape;
    serial->font.family = family;
    serial->font.displayName = family;
    serial->font.font = QFont(family);
    serial->height = 10.0f;
    serial->setText(QStringLiteral("d"));
    serial->variableMode = 3;
    serial->layer = live.cut;
    serial->translate(Point2(45.0f, 45.0f));
    appState().document->addShape(serial, true);
    ASSERT_TRUE(appState().document->hasVariableTextShapes());

    QList<std::set<std::pair<uint16_t, uint16_t>>> jobs;
    live.frame([&](FrameAdvanced &dialog) {
        dialog.cbRepeat->setChecked(true);
        dialog.sbRepeatCount->setValue(3);
        live.rig.board.clearLog();
        QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return frameRepeatCount == 3 && !dialog.running(); }, kHangMs))
            << frameRepeatCount << " " << live.alerts.titles.join(", ").toStdString();
        jobs = marksPerJob(live.rig.board.records());
    });
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_NE(jobs[0], jobs[1]);
    EXPECT_NE(jobs[1], jobs[2]);
    EXPECT_NE(jobs[0], jobs[2]);
    text = textWas;
}
