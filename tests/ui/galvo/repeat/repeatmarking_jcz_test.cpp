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

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

TEST(RepeatMarkingJcz, ThreeRunsGoThroughTheWindowsJobOutputToTheBoard)
{
    ActionsFixture fixture;
    ASSERT_EQ(galvoWindowHost(), static_cast<GalvoWindowHost *>(&fixture.window));
    QStringList boxes;
    setAlertHandler([&](const AlertBoxRequest &b) {
        boxes << b.title;
        return b.defaultIndex < 0 ? 0 : b.defaultIndex;
    });

    JczRig rig;
    LaserDevice device;
    device.width = device.height = 300.0f;
    ASSERT_TRUE(writeExternalAxis(&device, ExternalAxisSetup_Galvo::defaultConfig(), 0));
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    ASSERT_TRUE(rig.startIdle());
    appState().protocol = &rig.owner;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(300.0f, 300.0f));
    CutSetting layer;
    addToDocument({lineFrom(10, 10, 20, 10, &layer)});
    setRepeatMarkMotor(0);
    rig.board.clearLog();

    {
        RepeatMarking_Galvo dialog(&fixture.window, &rig.owner, &device);
        dialog.show();
        dialog.sbRepCount->setValue(3);
        dialog.sbPauseAfterMove->setValue(0);
        dialog.pbStart->click();
        ASSERT_TRUE(dialog.running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running(); }, 30000))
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

    rig.stop();
    setAlertHandler(nullptr);
    appState().protocol = nullptr;
    appState().device = nullptr;
}
