// A repeat-marking series through the real main window's job output on the
// JCZ protocol and its fake board thread: each run's job reaches the board,
// the motor turns a quarter between runs and comes back the shorter way.

#include "ui/galvo/repeat/repeatmarking_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/repeat/externalaxissetup_galvo.h"
#include "support/waitfor.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The real window over the board thread on the fake board, the device with
// its external motor and a line to mark made current; the boxes recorded.
struct RepeatJczRig
{
    RepeatJczRig()
    {
        device.width = device.height = 300.0f;
        writeExternalAxis(&device, ExternalAxisSetup_Galvo::defaultConfig(), 0);
        rig.owner.setDevice(&device);
        rig.owner.loadDeviceSettings();
        started = rig.startIdle();
        appState().protocol = &rig.owner;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(300.0f, 300.0f));
        addToDocument({lineFrom(10, 10, 20, 10, &layer)});
        setRepeatMarkMotor(0);
        rig.board.clearLog();
    }
    ~RepeatJczRig()
    {
        rig.stop();
        appState().protocol = nullptr;
        appState().device = nullptr;
    }

    ActionsFixture fixture;
    AlertRecorder boxes;
    JczRig rig;
    LaserDevice device;
    CutSetting layer;
    bool started = false;
};

} // namespace

TEST(RepeatMarkingJcz, ThreeRunsGoThroughTheWindowsJobOutputToTheBoard)
{
    RepeatJczRig series;
    ASSERT_TRUE(series.started);
    ActionsFixture &fixture = series.fixture;
    ASSERT_EQ(galvoWindowHost(), static_cast<GalvoWindowHost *>(&fixture.window));
    const QStringList &boxes = series.boxes.titles;
    JczRig &rig = series.rig;
    LaserDevice &device = series.device;

    {
        RepeatMarking_Galvo dialog(&fixture.window, &rig.owner, &device);
        dialog.show();
        dialog.sbRepCount->setValue(3);
        dialog.sbPauseAfterMove->setValue(0);
        dialog.pbStart->click();
        ASSERT_TRUE(dialog.running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running(); }, kHangMs))
            << "stuck in step " << int(dialog.step()) << "; boxes: " << boxes.join(", ").toStdString();
        EXPECT_EQ(dialog.sbCompleted->value(), 3);
        EXPECT_FALSE(jobSeriesActive());
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(", ").toStdString();

    // In the order the board saw them: a job, a quarter turn, a job, a
    // quarter turn, a job, and from half a turn on, the way back: forwards by
    // half a turn, as an exact half goes from a backward remainder.
    // Each move is prepared (0x03 zeroes the board's counter where the axis
    // stands) and carries its distance, so every run starts a quarter turn
    // (1250 steps) on from the one before, and the series ends a whole turn
    // on, where it began.
    QStringList folded;
    QList<int32_t> runStarts;
    for (const FakeJczBoard::Record &r : rig.board.records()) {
        if (r.packet) {
            if (folded.isEmpty() || folded.last() != QLatin1String("job")) { // a job may take several packets
                folded << QStringLiteral("job");
                runStarts << r.axisStands;
            }
        } else if (r.command.opcode == 0x29) {
            folded << QString::number(int32_t(uint32_t(r.command.p[0]) | uint32_t(r.command.p[1]) << 16));
        }
    }
    EXPECT_EQ(folded, (QStringList{"job", "1250", "job", "1250", "job", "2500"}));
    EXPECT_EQ(runStarts, (QList<int32_t>{0, 1250, 2500}));
    EXPECT_EQ(rig.board.locked([&] { return rig.board.axisStands; }), 5000);
}

// The board's link is lost under the first run of a series and comes back
// (the board powered down meanwhile): the cut-off run is not counted, the
// series ends with its word, and nothing more runs or turns by itself.
TEST(RepeatMarkingJcz, ALinkLostUnderARunEndsTheSeriesWithoutAnotherRun)
{
    RepeatJczRig series;
    ASSERT_TRUE(series.started);
    JczRig &rig = series.rig;
    rig.board.locked([&] { rig.board.holdList = true; }); // the run lasts until it is cut off
    {
        RepeatMarking_Galvo dialog(&series.fixture.window, &rig.owner, &series.device);
        dialog.show();
        dialog.sbRepCount->setValue(3);
        dialog.sbPauseAfterMove->setValue(0);
        dialog.pbStart->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.board.packets().empty(); }, kHangMs));
        rig.board.unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.thread->linkState == Protocol_JCZFiber_Thread::kDisconnected; },
                                    kHangMs));
        rig.board.locked([&] {
            rig.board.executing = false;
            rig.board.stored.clear();
            rig.board.holdList = false;
        });
        rig.board.clearLog();
        rig.board.plugIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running(); }, kHangMs))
            << "stuck in step " << int(dialog.step());
        EXPECT_EQ(dialog.sbCompleted->value(), 0);
        EXPECT_EQ(dialog.lblStatus->text(), QStringLiteral("Run 1 of 3 was cut off: the series has stopped."));
        QTest::qWait(300); // nothing more may follow
        EXPECT_FALSE(jobSeriesActive());
    }
    const QStringList &boxes = series.boxes.titles;
    EXPECT_TRUE(boxes.contains(QStringLiteral("Run cut off"))) << boxes.join(", ").toStdString();
    EXPECT_TRUE(rig.board.packets().empty()) << "a second run";
    EXPECT_TRUE(commandsFrom(rig.board.commands(), 0x29).empty()) << "a motor step";
}
