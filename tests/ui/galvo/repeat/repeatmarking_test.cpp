// Repeat marking against the recording galvo protocol and a recording
// window host: the run's moves and jobs for rotary and linear motors, the
// shorter way back, pause, stop, the external inputs, jogs, the stored
// keys, and a close refused while a run is under way.

#include "ui/galvo/repeat/repeatmarking_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/galvo/repeat/externalaxissetup_galvo.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the dialogs' calls on the window: each job start is noted with the
// series flag as it stood, and keeps the machine busy for a few queries.
struct RecordingRepeatHost : GalvoWindowHost
{
    // Borrowed, not owned. SetUp sets it before a dialog opens, since outputJob() writes through
    // it without a check when the job is taken.
    RecordingGalvoProtocol *protocol = nullptr;
    QList<bool> jobSeriesAtStart;
    QList<int> jobModes;
    int jobBusyQueries = 3;
    // Copied into the protocol's busy flag at each taken start. With it set the dialog stays in
    // WaitJob, which gives a test time to press Pause, Stop or Escape under a running job.
    bool jobStaysBusy = false;
    QList<QList<bool>> frames;
    // Handed back through frameGalvo()'s completed, as if the user had pressed Start in the frame
    // dialog.
    bool frameStarts = false;
    bool jobTaken = true; // false: the window's job road refuses every start

    // The mode and the series flag are noted before the refusal is decided, so a refused start
    // still shows in jobModes. The machine turns busy only for a job that was taken.
    bool outputJob(int mode, CutPlan *plan) override
    {
        EXPECT_EQ(plan, nullptr);
        jobModes << mode;
        jobSeriesAtStart << jobSeriesActive();
        if (!jobTaken)
            return false;
        protocol->busyQueries = jobBusyQueries;
        // Assigned for each job rather than only raised, so a later job without jobStaysBusy also
        // clears a busy flag left by an earlier one.
        protocol->busy = jobStaysBusy;
        return true;
    }
    void frameGalvo(bool allowMove, bool allowScaleRotate, bool applyToShapes, bool runInDialog,
                    bool *completed) override
    {
        frames << QList<bool>{allowMove, allowScaleRotate, applyToShapes, runInDialog};
        // The pointer may be null, so the answer is written only when the caller wants one.
        if (completed)
            *completed = frameStarts;
    }
};

// The protocol, the window host, the motor number, the series flag, the alert handler and the
// resume wait are global, so TearDown has to undo what SetUp or a test left in them. The dialogs
// hold pointers into this fixture; as locals of the test bodies they are gone before TearDown
// runs.
struct RepeatMarking : ::testing::Test
{
    RecordingGalvoProtocol protocol;
    LaserDevice device;
    RecordingRepeatHost host;
    QStringList alerts;

    void SetUp() override
    {
        protocol.setDevice(&device);
        host.protocol = &protocol;
        setGalvoWindowHost(&host);
        appState().protocol = &protocol;
        setRepeatMarkMotor(0);
        setJobSeriesActive(false);
        // A resume the machine never confirms is waited out in full, so the limit is cut to 20 ms
        // here. TearDown puts kResumeWaitMs back because the value is static and would carry over
        // into other tests.
        RepeatMarking_Galvo::resumeWaitMs = 20;
        // The handler captures this fixture and must be removed in TearDown, before the fixture is
        // destroyed. Each alert is kept as "title / text" and answered with 0, so no box blocks
        // the event loop.
        setAlertHandler([this](const AlertBoxRequest &r) {
            alerts << r.title + QStringLiteral(" / ") + r.text;
            return 0;
        });
    }
    void TearDown() override
    {
        setAlertHandler({});
        setGalvoWindowHost(nullptr);
        appState().protocol = nullptr;
        setJobSeriesActive(false);
        setRepeatMarkMotor(0);
        RepeatMarking_Galvo::resumeWaitMs = RepeatMarking_Galvo::kResumeWaitMs;
    }

    // Writes the whole record for one motor into the device's settings. Call it before open(),
    // because an open dialog keeps the configuration it has loaded until a setup is accepted. A
    // failed ASSERT leaves only this helper, not the calling test.
    void setAxis(float steps, bool rotary, bool reverse = false, int motor = 0)
    {
        ExternalAxisConfig c = ExternalAxisSetup_Galvo::defaultConfig();
        c.Steps = steps;
        c.IsRotary = rotary;
        c.Reverse = reverse;
        c.ReturnSpeed = 2000; // told apart from the run moves' 3000
        ASSERT_TRUE(writeExternalAxis(&device, c, motor));
    }

    // The pause after a move is zeroed after loading, so runs do not wait on the clock. This
    // overrides a stored RepeatMark_Delay too; a test that needs the loaded value has to build the
    // dialog itself.
    std::unique_ptr<RepeatMarking_Galvo> open()
    {
        auto d = std::make_unique<RepeatMarking_Galvo>(nullptr, &protocol, &device);
        d->show();
        d->sbPauseAfterMove->setValue(0);
        return d;
    }

    // Turns of the event loop until the condition holds, bounded.
    static bool spinUntil(const std::function<bool()> &done, int turns = 200000)
    {
        // The bound counts turns, not time: processEvents() returns at once when nothing is
        // pending. The condition is tested before each turn, so one that already holds runs no
        // events, and once more after the last turn.
        for (int i = 0; i < turns; ++i) {
            if (done())
                return true;
            QCoreApplication::processEvents();
        }
        return done();
    }
    static bool finish(RepeatMarking_Galvo &d)
    {
        return spinUntil([&] { return !d.running(); });
    }

    // A run whose first job keeps the machine busy, paused during that job;
    // null when it never got there.
    std::unique_ptr<RepeatMarking_Galvo> pausedDuringAJob()
    {
        setAxis(5000.0f, true);
        // Without this the job would end after three busy queries and the pause could land in a
        // later step.
        host.jobStaysBusy = true;
        auto d = open();
        d->pbStart->click();
        if (!spinUntil([&] { return d->step() == RepeatMarkStep::WaitJob; }))
            return nullptr;
        d->pbPause->click();
        // The pause is waited for, not read straight after the click, as it may take effect only
        // in a later turn of the event loop.
        if (!spinUntil([&] { return d->paused(); }))
            return nullptr;
        return d;
    }

    // Signed distances in steps, in the order the moves were accepted. Refused moves appear only
    // in the protocol's calls, so a move that is retried until taken is listed once.
    QList<int> targets() const
    {
        QList<int> out;
        for (const GalvoAxisMove &m : protocol.moves)
            out << m.target;
        return out;
    }
};

} // namespace

TEST(RepeatShorterMove, TakesTheShorterWayRoundARotation)
{
    struct Case
    {
        int d;
        float steps;
        int move;
    };
    // Whole turns drop out first: -8750 over 5000 leaves -3750, and going on by 1250 is shorter.
    // An exact half turn changes sign, so 2500 gives -2500. A fractional step count is cut to
    // whole steps: 6250 over 5000.9 leaves 1250, where rounding up to 5001 would leave 1249.
    const Case cases[] = {
        {-3750, 5000.0f, 1250}, {3750, 5000.0f, -1250}, {1000, 5000.0f, 1000},   {-1000, 5000.0f, -1000},
        {2500, 5000.0f, -2500}, {-2500, 5000.0f, 2500}, {0, 5000.0f, 0},         {-11250, 5000.0f, -1250},
        {6250, 5000.9f, 1250},  {-8750, 5000.0f, 1250},
    };
    for (const Case &c : cases)
        EXPECT_EQ(repeatShorterMove(c.d, c.steps), c.move) << c.d << " over " << c.steps;
}

TEST_F(RepeatMarking, TheFormAndTheStoredValues)
{
    // The keys must be in place before open(), since the dialog takes its values from them as it
    // is built. Motor 1 gets a linear axis, which is why millimetres are expected below.
    device.setSettingInt("RepeatMark_Motor", 1);
    device.setSettingInt("RepeatMark_Count", 6);
    device.setSettingFloat("RepeatMark_Increment", 45.5f);
    device.setSettingInt("RepeatMark_Delay", 120);
    device.setSettingBool("RepeatMark_Return", false);
    setAxis(80.0f, false, false, 1);
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Repeat Marking"));
    EXPECT_EQ(d->size(), QSize(507, 334));
    EXPECT_EQ(d->pbStart->shortcut(), QKeySequence(QStringLiteral("F2")));
    EXPECT_GE(d->pbStart->minimumHeight(), 40);
    EXPECT_EQ(d->sbRepCount->maximum(), 999999);
    EXPECT_EQ(d->sbJogDist->singleStep(), 2.5);
    EXPECT_EQ(repeatMarkMotor(), 1);
    EXPECT_EQ(d->sbRepCount->value(), 6);
    EXPECT_EQ(d->sbIncrement->value(), 45.5);
    EXPECT_EQ(d->sbPauseAfterMove->value(), 0); // set by open()
    EXPECT_EQ(d->sbJogDist->suffix(), QStringLiteral("mm"));
    EXPECT_EQ(d->sbIncrement->suffix(), QStringLiteral("mm"));
    EXPECT_FALSE(d->pbCalc->isEnabled()); // a linear motor
    // One read, of the stored motor: the choice of motor has to be loaded before the position is
    // asked for.
    EXPECT_EQ(protocol.axisValueAxes, QList<int>{1});
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 0.00mm"));

    d->sbRepCount->setValue(9);
    // The values are stored on reject() as well, so closing the dialog does not lose them. Only
    // the count and the delay have changed since loading; the other keys must come back as they
    // were.
    d->reject();
    // Each variable starts at a value other than the one expected, so a key that was never written
    // cannot pass by chance.
    int32_t count = 0, delay = -1, motor = -1;
    bool ret = true;
    float increment = 0.0f;
    EXPECT_TRUE(device.getSettingInt("RepeatMark_Count", count));
    EXPECT_TRUE(device.getSettingInt("RepeatMark_Delay", delay));
    EXPECT_TRUE(device.getSettingInt("RepeatMark_Motor", motor));
    EXPECT_TRUE(device.getSettingFloat("RepeatMark_Increment", increment));
    EXPECT_TRUE(device.getSettingBool("RepeatMark_Return", ret));
    EXPECT_EQ(count, 9);
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(motor, 1);
    EXPECT_EQ(increment, 45.5f);
    EXPECT_FALSE(ret);
}

TEST_F(RepeatMarking, WithoutStoredValuesTheRunStartsFromFourRunsOfNinetyDegrees)
{
    // Built without open(), which would replace the default pause of 50 with 0.
    auto d = std::make_unique<RepeatMarking_Galvo>(nullptr, &protocol, &device);
    d->show();
    EXPECT_EQ(d->sbRepCount->value(), 4);
    EXPECT_EQ(d->sbIncrement->value(), 90.0);
    EXPECT_EQ(d->sbPauseAfterMove->value(), 50);
    EXPECT_TRUE(d->returnSetting());
    EXPECT_TRUE(d->pbCalc->isEnabled());
    d->sbRepCount->setValue(6);
    // One full turn is shared out over the count: 360 / 6 = 60 degrees.
    d->pbCalc->click();
    EXPECT_EQ(d->sbIncrement->value(), 60.0);
}

TEST_F(RepeatMarking, RotaryRunsMoveAQuarterTurnEachAndReturnTheShorterWay)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reversed" : "forward");
        // The moves and flags start afresh for each direction, while jobModes keeps growing. Two
        // directions of four runs give the eight entries checked after the loop.
        protocol.moves.clear();
        host.jobSeriesAtStart.clear();
        setAxis(5000.0f, true, reverse);
        auto d = open();
        d->pbStart->click();
        EXPECT_FALSE(d->pbStart->isEnabled());
        EXPECT_FALSE(d->buttonBox->button(QDialogButtonBox::Close)->isEnabled());
        ASSERT_TRUE(finish(*d));
        const int q = reverse ? -1250 : 1250;
        // Four jobs have three moves between them, 5000 / 4 = 1250 steps each. They end at 3750,
        // from where the way back is -3750, or 1250 onwards, so the return has the same distance
        // as a run move and only its speed tells them apart.
        EXPECT_EQ(targets(), (QList<int>{q, q, q, q}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(protocol.moves[i].maxSpeed, 3000);
        EXPECT_EQ(protocol.moves[3].maxSpeed, 2000); // the return speed
        for (const GalvoAxisMove &m : protocol.moves) {
            EXPECT_EQ(m.axis, 0);
            EXPECT_TRUE(m.relative);
        }
        // The last job ends like a normal one.
        EXPECT_EQ(host.jobSeriesAtStart, (QList<bool>{true, true, true, false}));
        EXPECT_FALSE(jobSeriesActive());
        EXPECT_EQ(d->sbCompleted->value(), 4);
        // The moves add up to a whole turn of 5000 steps, yet the dialog counts itself back at its
        // start. Without that the position would grow by 360 degrees with every series.
        EXPECT_EQ(d->currentSteps(), 0);
        EXPECT_TRUE(d->pbStart->isEnabled());
        EXPECT_TRUE(d->buttonBox->button(QDialogButtonBox::Close)->isEnabled());
        EXPECT_TRUE(d->lblStatus->text().isEmpty());
        EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 0.0deg"));
    }
    EXPECT_EQ(host.jobModes, QList<int>(8, 1));
}

// A start the window refused is no run: the series stops at it with its
// reason in the status line, counts nothing and steps the motor no further.
TEST_F(RepeatMarking, ARefusedRunStopsTheSeriesUncountedAndUnmoved)
{
    setAxis(5000.0f, true);
    host.jobTaken = false;
    auto d = open();
    d->pbStart->click();
    ASSERT_TRUE(finish(*d));
    // A single entry: a refused job is not tried again, unlike a refused motor move.
    EXPECT_EQ(host.jobModes, QList<int>{1});
    EXPECT_EQ(d->sbCompleted->value(), 0);
    EXPECT_TRUE(targets().isEmpty());
    EXPECT_EQ(d->lblStatus->text(), QStringLiteral("Run 1 of 4 did not start: the series has stopped."));
    EXPECT_FALSE(jobSeriesActive());
    EXPECT_TRUE(d->pbStart->isEnabled());
}

TEST_F(RepeatMarking, LinearRunsStartAThousandStepsApartAndReturnStraightBack)
{
    setAxis(80.0f, false);
    protocol.axisValue = 500; // the motor's origin
    auto d = open();
    d->sbRepCount->setValue(3);
    // 12.5 mm at 80 steps per mm is 1000 steps.
    d->sbIncrement->setValue(12.5);
    protocol.refuseMoves = 2; // the first run move is retried until taken
    d->pbStart->click();
    QString status;
    // The condition also catches the first status text on its way, because the line changes while
    // the run goes on. That text is already about run 2, so the first run leaves the line empty.
    ASSERT_TRUE(spinUntil([&] {
        if (!d->lblStatus->text().isEmpty() && status.isEmpty())
            status = d->lblStatus->text();
        return !d->running();
    }));
    EXPECT_EQ(status, QStringLiteral("Processing run 2 of 3"));
    EXPECT_EQ(protocol.calls.count(QStringLiteral("moveGalvoAxis refused")), 2);
    // A linear axis cannot go on round to its start, so the return is the sum of the run moves
    // with its sign turned: -(1000 + 1000).
    EXPECT_EQ(targets(), (QList<int>{1000, 1000, -2000}));
    EXPECT_EQ(d->originSteps(), 500);
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 6.25mm")); // 500 / 80
}

TEST_F(RepeatMarking, ASingleRunStartsAtOnceAndReturnsByNothing)
{
    setAxis(5000.0f, true);
    auto d = open();
    d->sbRepCount->setValue(1);
    d->sbPauseAfterMove->setValue(5000); // no settle before the first job
    d->pbStart->click();
    ASSERT_TRUE(finish(*d));
    EXPECT_EQ(host.jobSeriesAtStart, QList<bool>{false});
    // With nothing to undo the return move is still sent, with a distance of 0.
    EXPECT_EQ(targets(), QList<int>{0});

    // Without the return, no move at all.
    ExternalAxisConfig c = ExternalAxisSetup_Galvo::defaultConfig();
    // Written over motor 0's record and picked up by the second dialog, as each dialog loads the
    // record when it opens.
    c.ReturnToStart = false;
    ASSERT_TRUE(writeExternalAxis(&device, c, 0));
    protocol.moves.clear();
    auto e = open();
    e->sbRepCount->setValue(1);
    e->pbStart->click();
    ASSERT_TRUE(finish(*e));
    EXPECT_TRUE(protocol.moves.isEmpty());
}

TEST_F(RepeatMarking, APauseDuringTheMoveHoldsTheNextJobUntilResume)
{
    setAxis(5000.0f, true);
    auto d = open();
    d->sbRepCount->setValue(2);
    protocol.axisMovingQueries = 1 << 30; // the move after the first job never ends
    d->pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return d->step() == RepeatMarkStep::WaitMove; }));
    // Pressed while the axis still turns. The move is then allowed to end, and the dialog holds in
    // StartJob, before the second job.
    d->pbPause->click();
    protocol.axisMovingQueries = 0;
    ASSERT_TRUE(spinUntil([&] { return d->paused(); }));
    EXPECT_EQ(d->pbPause->text(), QStringLiteral("Resume"));
    // The machine was idle: only the dialog pauses.
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("pause()")));
    // Enough turns for a job to start if the pause did not hold it; without them the count below
    // would prove nothing.
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(host.jobModes.size(), 1);
    EXPECT_EQ(d->step(), RepeatMarkStep::StartJob);
    d->pbPause->click(); // Resume
    EXPECT_EQ(d->pbPause->text(), QStringLiteral("Pause"));
    ASSERT_TRUE(finish(*d));
    EXPECT_EQ(host.jobModes.size(), 2);
}

TEST_F(RepeatMarking, PauseAndStopDuringAJobGoThroughTheMachine)
{
    auto d = pausedDuringAJob();
    ASSERT_TRUE(d);
    EXPECT_TRUE(protocol.calls.contains(QStringLiteral("pause()")));
    EXPECT_EQ(d->pbPause->text(), QStringLiteral("Resume"));

    // Resume waits for the machine, but not beyond its limit.
    protocol.resumeClearsPause = false;
    d->pbPause->click();
    EXPECT_TRUE(protocol.calls.contains(QStringLiteral("resume()")));
    // The dialog drops its own pause once the wait has run out, even though the protocol still
    // reports one. It takes the pause up again only in a later turn.
    EXPECT_FALSE(d->paused());
    // The machine still reports paused (as from its own input): the dialog follows.
    ASSERT_TRUE(spinUntil([&] { return d->paused(); }));
    // Cleared by hand, as the first resume was set not to do it. Otherwise the dialog would follow
    // the machine back into the pause.
    protocol.machinePaused = false;
    protocol.resumeClearsPause = true;
    d->pbPause->click();
    EXPECT_FALSE(d->paused());

    d->pbStop->click();
    ASSERT_TRUE(finish(*d));
    EXPECT_TRUE(protocol.calls.contains(QStringLiteral("stop()")));
    EXPECT_EQ(host.jobModes.size(), 1);
    EXPECT_TRUE(protocol.moves.isEmpty()); // no return
    EXPECT_EQ(d->sbCompleted->value(), 0);
    EXPECT_FALSE(jobSeriesActive());
}

// A stop the board did not confirm is asked again each tick and said once
// per press; the series ends when a later one is taken.
TEST_F(RepeatMarking, AnUnconfirmedStopIsSaidOnceAndAskedAgainUntilTaken)
{
    setAxis(5000.0f, true);
    host.jobStaysBusy = true;
    auto d = open();
    d->pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return d->step() == RepeatMarkStep::WaitJob; }));
    protocol.stopAnswer = false;
    d->pbStop->click();
    // Three requests from one press show the repetition; the single alert below shows that the
    // message is not repeated with them.
    ASSERT_TRUE(spinUntil([&] { return protocol.calls.count(QStringLiteral("stop()")) >= 3; }));
    EXPECT_EQ(alerts, QStringList{QString::fromUtf8("Stop not confirmed / The machine did not confirm Stop — use "
                                                    "its own stop button")});
    EXPECT_TRUE(d->running());
    protocol.stopAnswer = true;
    ASSERT_TRUE(finish(*d));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(d->sbCompleted->value(), 0);
}

TEST_F(RepeatMarking, StopWhilePausedEndsTheRunAtOnce)
{
    auto d = pausedDuringAJob();
    ASSERT_TRUE(d);
    d->pbStop->click();
    // Checked with no turn of the event loop in between: a stop from the pause takes effect inside
    // the click.
    EXPECT_EQ(d->step(), RepeatMarkStep::Idle);
    EXPECT_EQ(d->pbPause->text(), QStringLiteral("Pause"));
    ASSERT_TRUE(finish(*d));
    EXPECT_TRUE(protocol.moves.isEmpty());
}

TEST_F(RepeatMarking, ACloseDuringARunIsRefusedAndTheSeriesFlagEndsWithTheRun)
{
    setAxis(5000.0f, true);
    host.jobStaysBusy = true;
    auto d = open();
    d->sbRepCount->setValue(3);
    d->pbStart->click();
    ASSERT_TRUE(spinUntil([&] { return d->step() == RepeatMarkStep::WaitJob; }));
    EXPECT_TRUE(jobSeriesActive());
    // Escape, the window's close and a direct reject() are separate ways out, and each has to be
    // refused while a run is under way.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    d->close();
    d->reject();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->running());
    int32_t stored = 0;
    // A refused close must not store the form either; the key is still absent and appears only
    // after the reject() that follows the stop.
    EXPECT_FALSE(device.getSettingInt("RepeatMark_Count", stored));

    d->pbStop->click();
    ASSERT_TRUE(finish(*d));
    EXPECT_FALSE(jobSeriesActive()); // a stopped series ends too
    d->reject();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(device.getSettingInt("RepeatMark_Count", stored));
}

TEST_F(RepeatMarking, DoorOpenOrNotConnectedStartsNothing)
{
    auto d = open();
    protocol.connected = false;
    d->pbStart->click();
    EXPECT_FALSE(d->running());
    protocol.connected = true;
    protocol.doorOpen = true;
    d->pbStart->click();
    EXPECT_FALSE(d->running());
    // Only the door is reported. The start without a connection, tried first, is dropped without a
    // message.
    EXPECT_EQ(alerts, QStringList{"Cannot start with door open / Please close door / check the door switch and "
                                  "try again"});
}

TEST_F(RepeatMarking, TheInputsGoStopThenFrameThenStartAndADisabledButtonIgnoresItsInput)
{
    setAxis(5000.0f, true);
    auto d = open();
    d->sbRepCount->setValue(1);
    // All three are raised together, so the order in which the flags fall is the dialog's order of
    // priority. The ones still up after each wait show that a single poll takes no more than one
    // input.
    protocol.stopInput = protocol.frameInput = protocol.startInput = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.stopInput; }, kHangMs));
    EXPECT_TRUE(protocol.frameInput);
    EXPECT_TRUE(protocol.startInput);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.frameInput; }, kHangMs));
    EXPECT_TRUE(protocol.startInput);
    ASSERT_TRUE(spinUntil([&] { return !host.frames.isEmpty(); }));
    // Moving, scaling with rotating, and applying to the shapes are allowed; running in the dialog
    // is not.
    EXPECT_EQ(host.frames, (QList<QList<bool>>{{true, true, true, false}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.startInput; }, kHangMs));
    ASSERT_TRUE(spinUntil([&] { return !host.jobModes.isEmpty(); }));
    ASSERT_TRUE(finish(*d));

    // A disabled Frame button: the input is taken and nothing happens.
    d->pbFrame->setEnabled(false);
    protocol.frameInput = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.frameInput; }, kHangMs));
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(host.frames.size(), 1);

    // Frame whose dialog hands back Start runs the series.
    d->pbFrame->setEnabled(true);
    host.frameStarts = true;
    d->pbFrame->click();
    EXPECT_TRUE(d->running());
    ASSERT_TRUE(finish(*d));
    // One job came from the start input and one from the frame's Start, each a series of a single
    // run.
    EXPECT_EQ(host.jobModes.size(), 2);
}

TEST_F(RepeatMarking, JogsAndZeroMoveTheRunsMotorAndShowDegrees)
{
    setAxis(5000.0f, true, false, 1);
    setRepeatMarkMotor(1);
    protocol.axisValue = 5000; // one full turn
    auto d = open();
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 360.0deg"));
    d->pbSetZero->click();
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 0.0deg"));
    d->pbJogPos->click(); // 5 deg of 5000 steps: 69.44
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 5.0deg"));
    d->pbJogNeg->click();
    d->pbJogNeg->click();
    d->pbJogZero->click();
    // Zeroing sends a move of 0. The jogs are cut to whole steps, 5 / 360 * 5000 = 69.44 giving
    // 69, and after one forward and two back the axis stands at -69, so the jog to zero is +69.
    EXPECT_EQ(targets(), (QList<int>{0, 69, -69, -69, 69}));
    for (const GalvoAxisMove &m : protocol.moves)
        EXPECT_EQ(m.axis, 1);
    EXPECT_EQ(d->lblPosition->text(), QStringLiteral("Pos: 0.0deg"));

    // A refused jog keeps the position.
    protocol.moveAnswer = false;
    d->pbJogPos->click();
    EXPECT_EQ(d->position(), 0.0f);
}

TEST_F(RepeatMarking, SetupChoosesTheMotorAndReloadsItsSettings)
{
    setAxis(80.0f, false, false, 1);
    auto d = open();
    EXPECT_EQ(d->sbJogDist->suffix(), QStringLiteral("deg"));
    ScriptedDialogs dialogs;
    dialogs.answer("ExternalAxisSetup_Galvo", [](QDialog &dialog) {
        auto &setup = static_cast<ExternalAxisSetup_Galvo &>(dialog);
        // The setup has to open on the motor in use. Motors count from 0, so rbMotor2 selects
        // motor 1.
        EXPECT_EQ(setup.motor, 0);
        setup.show();
        setup.rbMotor2->click();
        return int(QDialog::Accepted);
    });
    d->pbSetup->click();
    EXPECT_EQ(repeatMarkMotor(), 1);
    EXPECT_EQ(d->axisConfig().Steps, 80.0f);
    EXPECT_EQ(d->sbJogDist->suffix(), QStringLiteral("mm"));
    EXPECT_FALSE(d->pbCalc->isEnabled());

    dialogs.answer("ExternalAxisSetup_Galvo", int(QDialog::Rejected));
    // The motor is changed behind the dialog's back. A reload would fetch motor 0's record, so the
    // 80 steps still standing prove that a rejected setup loads nothing.
    setRepeatMarkMotor(0);
    d->pbSetup->click();
    EXPECT_EQ(repeatMarkMotor(), 0);
    EXPECT_EQ(d->axisConfig().Steps, 80.0f); // nothing reloaded
}

// Through the real window on a board that takes no job: the window says the
// transfer failed and answers the refusal, and the series counts nothing.
TEST(RepeatMarkingWindow, ARefusingBoardMarksNothingAndCountsNothing)
{
    ActionsFixture fixture;
    AlertRecorder boxes;
    RecordingGalvoProtocol protocol;
    LaserDevice device;
    device.width = device.height = 100.0f;
    protocol.setDevice(&device);
    // The refusal comes from the protocol here, below the real window, not from a host that
    // answers false.
    protocol.jobAnswer = false;
    ExternalAxisConfig axis = ExternalAxisSetup_Galvo::defaultConfig();
    axis.IsRotary = true;
    ASSERT_TRUE(writeExternalAxis(&device, axis, 0));
    appState().protocol = &protocol;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));
    CutSetting layer;
    addToDocument({lineFrom(10, 10, 20, 10, &layer)});
    setRepeatMarkMotor(0);
    {
        // The inner block destroys the dialog while the window, protocol and device it points to
        // still exist.
        RepeatMarking_Galvo dialog(&fixture.window, &protocol, &device);
        dialog.show();
        dialog.sbPauseAfterMove->setValue(0);
        dialog.pbStart->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running(); }, kHangMs));
        EXPECT_EQ(dialog.sbCompleted->value(), 0);
        EXPECT_TRUE(protocol.moves.isEmpty());
        // The board is asked once and not again after its refusal.
        EXPECT_EQ(protocol.take().count(QStringLiteral("runGalvoJob()")), 1);
    }
    EXPECT_EQ(boxes.titles, QStringList{"Transfer failed"});
    // The application state outlives this test while the protocol and device are locals, so its
    // pointers must be cleared before they go out of scope.
    appState().protocol = nullptr;
    appState().device = nullptr;
}
